/*
 * Turns a QuickDraw picture into one SVG element. ParseDocument reads the bytes into FData, takes
 * the frame, then loops over word-aligned opcodes; Opcode either updates drawing state (colours,
 * pen, font, current rectangle) or calls a method that writes shapes, text or clip groups to
 * FWriter from that state. Consecutive lines share one open path element, so code that writes
 * something else or changes what the path was opened with must call EndPathElement first. Finish
 * runs last, because the view box and size can depend on a header opcode met inside the loop, and
 * puts the svg start tag in front of the collected body.
 */
#include "vyk/htoffice/pict/PictImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htoffice/SymbolFonts.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

HT_OFFICE_DOCUMENT_CLASS_IMPL(TPictImage, THtOfficeDocument);

namespace {

// Indexed by the byte minus 0x80, so byte 0x8A picks entry 10, 0x00E4. MacRomanToUnicode looks up
// without a bounds check, which holds as long as the table keeps all 128 entries.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// The data bytes an opcode needs at least; fewer left end the picture.
size_t MinimumLength(uint16_t Op) {
  // Two points for a line or the four words of a rectangle: 8 bytes in both cases.
  if (Op == 0x0020 || (Op >= 0x0030 && Op <= 0x0034) || (Op >= 0x0040 && Op <= 0x0044) ||
      (Op >= 0x0050 && Op <= 0x0054))
    return 8;
  // An arc with its own rectangle: 8 bytes of rectangle, then start angle and sweep at 2 bytes
  // each.
  if (Op >= 0x0060 && Op <= 0x0064) return 12;
  // A start point of 4 bytes plus two signed one-byte offsets.
  if (Op == 0x0022) return 6;
  // A text position of 4 bytes plus the character count. The characters themselves are checked in
  // Text, once the count is known.
  if (Op == 0x0028) return 5;
  // Either the end point of a line from the pen, or the two angles of an arc that reuses the
  // current rectangle.
  if (Op == 0x0021 || (Op >= 0x0068 && Op <= 0x006C)) return 4;
  // Two one-byte offsets and the character count.
  if (Op == 0x002B) return 3;
  if (Op == 0x0023 || Op == 0x0029 || Op == 0x002A || (Op >= 0x0070 && Op <= 0x0074)) return 2;
  // Zero lets the opcode through to its handler, where reads past the end yield zeros and Skip
  // stops at the end.
  return 0;
}

// Feeds drawingSeen in ParseDocument, which decides whether an unknown opcode ends the picture
// quietly or throws. Erase and invert verbs (low digit 2, 3, A or B) do not count as drawing here.
bool IsDrawingOpcode(uint16_t Op) {
  if ((Op >= 0x0020 && Op <= 0x0023) || (Op >= 0x0028 && Op <= 0x002B)) return true;
  if (Op == 0x0030 || Op == 0x0031 || Op == 0x0034 || Op == 0x0038 || Op == 0x0039 || Op == 0x003C) return true;
  if (Op >= 0x0040 && Op <= 0x007F) {
    // The shape groups repeat every 16 opcodes, so the low digit alone gives the verb: 0x0051 and
    // 0x0059 both paint an oval, the second one with the rectangle already in use.
    const uint16_t low = Op & 0x0F;
    return low == 0 || low == 1 || low == 4 || low == 8 || low == 9 || low == 0xC;
  }
  return Op == 0x0090 || Op == 0x0091 || (Op >= 0x0098 && Op <= 0x009B);
}

// Folds ASCII letters only; an accented letter must match exactly.
bool SameTextIgnoringCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char16_t a = A[i], b = B[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Space, '-', '.', '_', digits and ASCII letters only (an empty name passes).
bool IsPlainFontName(std::u16string_view Name) {
  return std::all_of(Name.begin(), Name.end(), [](char16_t c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
           (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  });
}

// Returns the trimmed name, or an empty string for a name that must not be written as a font
// family. PictFontFamily takes empty to mean that only the fallback family is used.
String CleanPictFontName(std::u16string_view Name) {
  while (!Name.empty() && Name.front() <= u' ') Name.remove_prefix(1);
  while (!Name.empty() && Name.back() <= u' ') Name.remove_suffix(1);
  // The name ends up between single quotes in a style string, so a quote or semicolon in it would
  // break out of the font-family value. Symbol fonts are left out here because Text chooses their
  // family from the flags.
  if (Name.empty() || IsSymbolFontName(Name) || !IsPlainFontName(Name)) return {};
  return String(Name);
}

String TwoDecimals(double V) { return HtFloatToStr(V, 2); }

// The picture head test at one offset (see PictHeaderOffset).
bool PictureAt(std::span<const uint8_t> Bytes, size_t Offset) {
  // Also keeps the subtraction in the next line from wrapping when the data is shorter than the
  // offset.
  if (Offset >= Bytes.size()) return false;
  const std::span<const uint8_t> b = Bytes.subspan(Offset, std::min<size_t>(14, Bytes.size() - Offset));
  if (b.size() < 12) return false;
  // Version 2: after the size word and the four frame words (10 bytes) come the opcode 0x0011 and
  // its data 0x02FF.
  if (b.size() == 14 && b[10] == 0x00 && b[11] == 0x11 && b[12] == 0x02 && b[13] == 0xFF) return true;
  // Version 1 has only the two bytes 11 01 to go by, which random data can match, so the frame
  // must be plausible too: edges in order, not empty in both directions, and at most 2048 units
  // each way. A frame of 0 by 100 passes, one of 0 by 0 does not.
  if (b[10] == 0x11 && b[11] == 0x01) {
    const auto word = [&](size_t At) { return static_cast<int16_t>(b[At] << 8 | b[At + 1]); };
    const int32_t top = word(2), left = word(4), bottom = word(6), right = word(8);
    return top <= bottom && left <= right && (top < bottom || left < right) && bottom - top <= 2048 &&
           right - left <= 2048;
  }
  return false;
}

// Reads a big-endian 16.16 fixed-point number still in raw form; callers divide by 65536. The
// bytes 00 48 00 00 give 0x00480000, that is 72.0. Neither this nor Word16 checks bounds, so
// callers test the header's length first.
int32_t Fixed32(const std::vector<uint8_t>& B, size_t At) {
  return static_cast<int32_t>(uint32_t{B[At]} << 24 | uint32_t{B[At + 1]} << 16 | uint32_t{B[At + 2]} << 8 | B[At + 3]);
}
int16_t Word16(const std::vector<uint8_t>& B, size_t At) { return static_cast<int16_t>(B[At] << 8 | B[At + 1]); }

// The view box: the frame, or the extended header's source rectangle, or a version -1
// header's fixed rectangle when it agrees with the frame.
TRectF PictViewBoxRect(const int16_t Frame[4], const std::vector<uint8_t>& Header) {
  // Frame is stored as top, left, bottom, right, while TRectF takes left, top, right, bottom,
  // hence the crossed indexes.
  TRectF r{static_cast<float>(Frame[1]), static_cast<float>(Frame[0]), static_cast<float>(Frame[3]),
           static_cast<float>(Frame[2])};
  // Covers a picture without a header opcode, where the vector is empty, and one cut off inside
  // the header.
  if (Header.size() < 24) return r;
  const int16_t version = Word16(Header, 0);
  if (version == -2) {
    // The source rectangle is four words from byte 12, in the order top, left, bottom, right.
    return {static_cast<float>(Word16(Header, 14)), static_cast<float>(Word16(Header, 12)),
            static_cast<float>(Word16(Header, 18)), static_cast<float>(Word16(Header, 16))};
  }
  if (version == -1) {
    // Here the rectangle is four fixed-point numbers from byte 4, in the order left, top, right,
    // bottom, unlike the word rectangles elsewhere.
    const double l = Fixed32(Header, 4) / 65536.0, t = Fixed32(Header, 8) / 65536.0,
                 rr = Fixed32(Header, 12) / 65536.0, b = Fixed32(Header, 16) / 65536.0;
    const bool frameEmpty = r.Right <= r.Left || r.Bottom <= r.Top;
    const bool near = std::abs(l - r.Left) <= 1 && std::abs(t - r.Top) <= 1 && std::abs(rr - r.Right) <= 1 &&
                      std::abs(b - r.Bottom) <= 1;
    // The header wins only if its rectangle has an area and either the frame has none or all four
    // edges lie within one unit of it. A frame edge of 100 against 100.5 takes the finer value;
    // against 102 the frame stays.
    if (rr > l && b > t && (frameEmpty || near))
      r = {static_cast<float>(l), static_cast<float>(t), static_cast<float>(rr), static_cast<float>(b)};
  }
  return r;
}

// Gives the display size when it differs from the view box, for version -2 headers only. W and H
// may have been written even when the result is false, so use them only on true.
bool PictPhysicalSize(const int16_t Frame[4], const std::vector<uint8_t>& Header, const TRectF& View, double& W,
                      double& H) {
  if (Header.size() < 24 || Word16(Header, 0) != -2) return false;
  const double vw = View.Right - View.Left, vh = View.Bottom - View.Top;
  // Written as a negated comparison so that a NaN is rejected as well.
  if (!(vw > 0) || !(vh > 0)) return false;
  W = static_cast<double>(Frame[3]) - Frame[1];
  H = static_cast<double>(Frame[2]) - Frame[0];
  if (W <= 0 || H <= 0) {
    // Without a usable frame the size follows from the source rectangle and the resolution in dots
    // per inch, at 72 units to the inch: 300 units at 150 dpi give 300 * 72 / 150 = 144.
    const double hRes = Fixed32(Header, 4) / 65536.0, vRes = Fixed32(Header, 8) / 65536.0;
    if (hRes <= 0 || vRes <= 0) return false;
    W = vw * 72 / hRes;
    H = vh * 72 / vRes;
  }
  // When both sizes agree the view box already says it all, and Finish writes no width or height.
  return std::abs(W - vw) > 0.001 || std::abs(H - vh) > 0.001;
}

}  // namespace

// Yields exactly one UTF-16 unit per byte. Text depends on this when it replaces characters by
// their byte index.
String MacRomanToUnicode(std::span<const uint8_t> Bytes) {
  String out;
  out.reserve(Bytes.size());
  for (uint8_t b : Bytes) out.push_back(b < 0x80 ? static_cast<char16_t>(b) : kMacRomanHigh[b - 0x80]);
  return out;
}

size_t PictHeaderOffset(std::span<const uint8_t> Bytes) {
  // Offset 512 is tested first and is also the answer when neither place looks like a picture; 0
  // is returned only if the data matches there and not at 512.
  return !PictureAt(Bytes, 512) && PictureAt(Bytes, 0) ? 0 : 512;
}

TPictImage::TPictImage() = default;
TPictImage::~TPictImage() = default;

// Runs a whole conversion on a temporary document. The settings must be in place before
// LoadFromStream, as Finish uses the target rectangle and style while the document is being
// parsed.
String TPictImage::PictToHTML(std::span<const uint8_t> Bytes, const TRectF& Rect, const String& Style,
                              bool TextOnly, const TPictPixelMapNamer& Namer) {
  TPictImage doc;
  doc.FNamer = Namer;
  doc.FTargetRect = Rect;
  doc.FStyle = Style;
  doc.SetImages(!TextOnly);
  platform::TMemoryStream stream(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  doc.LoadFromStream(&stream);
  return doc.GetHTML();
}

// --- reading ---

uint8_t TPictImage::U8() { return FPos < FData.size() ? FData[FPos++] : (FPos = FData.size(), 0); }

uint16_t TPictImage::U16() {
  // The high byte is read in its own statement because the operands of | have no fixed order of
  // evaluation; U32 does the same with its words.
  const uint16_t hi = U8();
  return static_cast<uint16_t>(hi << 8 | U8());
}

uint32_t TPictImage::U32() {
  const uint32_t hi = U16();
  return hi << 16 | U16();
}

// Moves on by Count bytes, or to the end of the data with a false result if fewer are left.
// Callers may ignore the result: the opcode loop then finds nothing more to read and finishes.
bool TPictImage::Skip(uint64_t Count) {
  if (Count > Left()) {
    FPos = FData.size();
    return false;
  }
  FPos += static_cast<size_t>(Count);
  return true;
}

TPoint TPictImage::ReadPoint() {
  // QuickDraw stores the vertical coordinate first, so it has to be read before the horizontal
  // one.
  const int16_t v = I16();
  return {I16(), v};
}

TRect TPictImage::ReadRect() {
  // The corners are top left and bottom right; separate declarators are initialised in order,
  // which keeps the two reads in sequence.
  const TPoint a = ReadPoint(), b = ReadPoint();
  return {a.X, a.Y, b.X, b.Y};
}

// --- the opcode loop ---

void TPictImage::ParseDocument() {
  FWriter = std::make_unique<THtSVGWriter>(65535);
  FStop = false;
  FData = ReadRest();
  // A file may start with a Macintosh application header; a stream is read from where it stands.
  if (!StreamIsExternal && !FileName.empty()) {
    const size_t offset = PictHeaderOffset(FData);
    // A file shorter than the offset is emptied rather than overrun. Erasing the header also makes
    // FPos 0 the picture's start, on which the word alignment in the loop relies.
    FData.erase(FData.begin(), FData.begin() + static_cast<ptrdiff_t>(std::min(offset, FData.size())));
  }
  FPos = 0;
  U16();  // the picture size: not to be trusted
  // The order is top, left, bottom, right; PictViewBoxRect and PictPhysicalSize index the array on
  // that basis.
  for (int16_t& v : FFrame) v = I16();
  bool version2 = false, drawingSeen = false;
  std::vector<uint8_t> headerOp;
  for (int64_t count = 0;; ++count) {
    // Opcodes are word-aligned from the picture's start.
    if (FPos & 1) ++FPos;
    if (Left() < 2) break;
    const uint16_t op = U16();
    // Data that stops in the middle of an opcode ends the picture without an error, and Finish
    // still closes what has been drawn.
    if (Left() < MinimumLength(op)) break;
    if (op == 0x0011 && count == 0) {
      // Only the very first opcode can mark the picture as version 2. The flag matters later, when
      // an unknown opcode turns up.
      version2 = Left() >= 2 && FData[FPos] == 0x02 && FData[FPos + 1] == 0xFF;
      Skip(2);
      continue;
    }
    if (!Opcode(op, version2, drawingSeen, headerOp)) break;
    if (FStop) break;
    if (op < 0x0100 && IsDrawingOpcode(op)) drawingSeen = true;
    if (op == 0x8200) drawingSeen = true;
  }
  Finish(headerOp);
}

// Handles one opcode whose number has just been read and must leave FPos behind its data,
// otherwise the loop would take data for opcodes. True means go on, false ends the picture but
// keeps the output so far, and an exception leaves ParseDocument without running Finish.
bool TPictImage::Opcode(uint16_t Op, bool Version2, bool DrawingSeen, std::vector<uint8_t>& HeaderOp) {
  const auto skipWord = [&] { return Skip(U16()); };
  const auto skipLong = [&] { return Skip(U32()); };
  switch (Op) {
    case 0x0000: case 0x0017: case 0x0018: case 0x0019: case 0x001C: case 0x001E:
    case 0x02FF: case 0x80FF:
      return true;
    case 0x0001:
      return Clip();
    case 0x0002: for (uint8_t& b : FBkPat) b = U8(); return true;
    case 0x0003: TxFont(U16()); return true;
    // Keeps the three style bits that Text can express: bold, italic and underline.
    case 0x0004: FTextFace = U8() & 7; return true;
    case 0x0005: FTextMode = U16(); return true;
    case 0x0006: Skip(4); return true;
    case 0x0007:
      FPenSizeV = I16();
      FPenSizeH = I16();
      // The open path already carries the old stroke width as an attribute, so the next line needs
      // a new element. The colour opcodes below end the path for the same reason.
      EndPathElement();
      return true;
    case 0x0008: FPenMode = U16(); return true;
    case 0x0009: for (uint8_t& b : FPnPat) b = U8(); return true;
    case 0x000A: for (uint8_t& b : FFillPat) b = U8(); return true;
    case 0x000B:
      FOvalV = I16();
      FOvalH = I16();
      return true;
    case 0x000C: {
      const TPoint p = ReadPoint();
      FTextLocation = p;
      FOriginV += p.Y;
      FOriginH += p.X;
      return true;
    }
    case 0x000D: FTextSize = U16(); return true;
    case 0x000E: FForeColor = U32(); EndPathElement(); return true;
    case 0x000F: FBackColor = U32(); EndPathElement(); return true;
    case 0x0010: for (uint8_t& b : FTextRatio) b = U8(); return true;
    case 0x0011: Skip(2); return true;  // VersionOp after the first opcode
    case 0x0012: case 0x0013: case 0x0014: {
      const uint16_t type = U16();
      Skip(8);
      if (type == 2) {
        const uint16_t r = U16(), g = U16(), b = U16();
        FForeColor = PictRGBColorToARGB(r, g, b);
      } else {
        ReadPixMapOpcode(true, false, false, false, true);
      }
      return true;
    }
    case 0x0015: FPenLocFrac = U16(); return true;
    case 0x0016: FCharExtra = U16(); return true;
    case 0x001A: case 0x001B: {
      const uint16_t r = U16(), g = U16(), b = U16();
      (Op == 0x001A ? FForeColor : FBackColor) = PictRGBColorToARGB(r, g, b);
      EndPathElement();
      return true;
    }
    case 0x001D: case 0x001F: Skip(6); return true;
    case 0x0020: case 0x0021: case 0x0022: case 0x0023:
      LineOp(Op);
      return true;
    case 0x0028: case 0x0029: case 0x002A: case 0x002B:
      return Text(Op);
    case 0x002C: FontName(); return true;
    case 0x002D: Skip(10); return true;
    case 0x0024: case 0x0025: case 0x0026: case 0x0027: case 0x002E: case 0x002F:
      skipWord();
      return true;
    default:
      break;
  }
  if (Op >= 0x0030 && Op <= 0x006F) {
    // The tens digit picks the shape and the low three bits the verb: 0 frame, 1 paint, 2 erase, 3
    // invert, 4 fill. Adding 8 means the same shape with the stored rectangle, so 0x0061 reads a
    // rectangle and two angles, while 0x0069 reads only the angles; both have verb 1.
    const int32_t group = Op & 0xF0, low = Op & 0x0F, verb = Op & 7;
    const bool arc = group == 0x60;
    const size_t data = arc ? 12 : 8;
    if (low >= 0x5 && low <= 0x7) return Skip(arc ? 12 : 8);          // reserved with data
    if (low >= 0xD) return arc ? Skip(4) : true;                       // reserved
    int16_t start = 0, sweep = 0;
    if (low <= 4) {
      if (Left() < data) return false;
      // Kept for the later opcodes with low digit 8 to C, which bring no rectangle of their own.
      FCurrentRect = ReadRect();
      FTextLocation = {FCurrentRect.Left, FCurrentRect.Top};
    }
    if (arc) {
      start = I16();
      sweep = I16();
    }
    // The shape methods write complete elements, which must not land inside the d attribute of a
    // path still open from LineOp.
    EndPathElement();
    switch (group) {
      case 0x30: DrawRectShape(verb); break;
      case 0x40: DrawRoundRectShape(verb); break;
      case 0x50: DrawOvalShape(verb); break;
      default: DrawArcShape(verb, start, sweep); break;
    }
    return true;
  }
  if (Op >= 0x0070 && Op <= 0x007F) {
    const int32_t low = Op & 0x0F;
    if (low <= 4) return Polygon(Op);
    if (low <= 7) {
      const uint16_t size = U16();
      // The size counts its own two bytes, which have been read by now.
      return size >= 2 && Skip(size - 2);
    }
    // Drawing the stored polygon again is refused past the output budget: a few bytes
    // must not make a large polygon many times over.
    if (low <= 0xC && static_cast<size_t>(FWriter->TotalLength()) + FPolygon.size() * 24 <= OutputBudget()) {
      EndPathElement();
      DrawPolygonShape(Op & 7);
    }
    return true;
  }
  if (Op >= 0x0080 && Op <= 0x0087) {
    const uint16_t size = U16();
    // A region holds at least its size word and an 8-byte bounding rectangle, hence 10.
    return size >= 10 && Skip(size - 2);
  }
  if (Op >= 0x0088 && Op <= 0x008F) return true;
  switch (Op) {
    case 0x0090: ReadPixMapOpcode(true, true, true, false, false); return true;
    case 0x0091: ReadPixMapOpcode(true, true, true, true, false); return true;
    case 0x0098: ReadPixMapOpcode(true, true, true, false, false); return true;
    case 0x0099: ReadPixMapOpcode(true, true, true, true, false); return true;
    case 0x009A: ReadPixMapOpcode(false, true, true, false, true); return true;
    case 0x009B: ReadPixMapOpcode(false, true, true, true, true); return true;
    case 0x00A0: Skip(2); return true;
    case 0x00A1: Skip(2); return skipWord();
    // The end-of-picture opcode; whatever follows it is not read.
    case 0x00FF: return false;
    case 0x01FF: Skip(2); return true;
    case 0x0BFE: Skip(4); return true;
    case 0x0BFF: Skip(22); return true;
    case 0x0C00:
      // Keeps the header for Finish. A truncated one is stored short, and the size helpers then
      // fall back because they want all 24 bytes.
      HeaderOp.assign(FData.begin() + static_cast<ptrdiff_t>(FPos),
                      FData.begin() + static_cast<ptrdiff_t>(FPos + std::min<size_t>(24, Left())));
      Skip(24);
      return true;
    case 0x7EFF: Skip(24); return true;
    case 0x7FFF: Skip(254); return true;
    case 0x8200:
      // 33280 is 0x8200 in decimal, the same form as the message for unknown opcodes.
      if (!ReadQuickTimeImage()) throw platform::Exception(std::string_view("Opcode 33280"));
      return true;
    case 0xFFFF: skipLong(); return true;
    default:
      break;
  }
  if ((Op >= 0x0092 && Op <= 0x0097) || (Op >= 0x009C && Op <= 0x009F) || (Op >= 0x00A2 && Op <= 0x00AF)) {
    skipWord();
    return true;
  }
  if (Op >= 0x00B0 && Op <= 0x00CF) return true;
  if (Op >= 0x00D0 && Op <= 0x00FE) {
    skipLong();
    return true;
  }
  // Not recognised: after drawing in a version-2 picture the rest is left out quietly.
  if (Version2 && DrawingSeen && Op != 0x8200 && Op != 0x8201) return false;
  throw platform::Exception(std::string_view("Opcode " + std::to_string(Op)));
}

// --- text ---

bool TPictImage::Text(uint16_t Op) {
  // Text is an element of its own, so an open path has to be closed before it.
  EndPathElement();
  switch (Op) {
    case 0x0028: FTextLocation = ReadPoint(); break;
    // One-byte offsets are unsigned and count from the last text position, which lines, shapes,
    // polygons and clips move as well.
    case 0x0029: FTextLocation.X += U8(); break;
    case 0x002A: FTextLocation.Y += U8(); break;
    default:
      FTextLocation.X += U8();
      FTextLocation.Y += U8();
      break;
  }
  const uint8_t count = U8();
  // A string that runs past the data ends the picture; a shortened text is not written.
  if (Left() < count) return false;
  const std::span<const uint8_t> bytes(FData.data() + FPos, count);
  FPos += count;
  String text = MacRomanToUnicode(bytes);
  String family;
  if (FSymbol || FWingdings) {
    family = FSymbol ? u"Symbol" : u"Wingdings";
    for (size_t i = 0; i < bytes.size(); ++i) {
      const uint8_t b = bytes[i];
      // Symbol characters move to the private range at 0xF000, so byte 0x61 becomes 0xF061. Bytes
      // outside the font's printable ranges, such as the space, keep their ordinary character.
      const bool mapped = FSymbol ? (b >= 0x21 && b <= 0x7E) || (b >= 0xA0 && b <= 0xFE) : b > 0x20 && b != 0x7F;
      if (mapped) text[i] = static_cast<char16_t>(0xF000 + b);
    }
  } else {
    family = PictFontFamily();
  }
  // The family may hold two names already joined by quote, comma, quote, so the outer quotes added
  // here complete a list such as 'Geneva','Tahoma'.
  String style = u"font-family: '" + family + u"';font-size:" + platform::Utf8ToString(std::to_string(FTextSize)) +
                 u"px;fill:" + HtColorToHTML(FForeColor) + u";";
  if (FTextFace & 1) style += u"font-weight:bold;";
  if (FTextFace & 2) style += u"font-style:italic;";
  if (FTextFace & 4) style += u"text-decoration:underline;";
  FWriter->Text(static_cast<float>(FTextLocation.X), static_cast<float>(FTextLocation.Y), u"start", text, style,
                {}, {});
  return true;
}

// Puts the picture's own font name before the generic family that TxFont chose. If a name record
// gives font 3 as Geneva and TxFont(3) then selects Tahoma, both are listed in that order; a name
// equal to the family is not repeated.
String TPictImage::PictFontFamily() const {
  for (auto it = FFontNames.rbegin(); it != FFontNames.rend(); ++it) {
    if (it->Number != FTextFont) continue;
    if (!it->Name.empty() && !SameTextIgnoringCase(it->Name, FFontFamily)) return it->Name + u"','" + FFontFamily;
    break;
  }
  return FFontFamily;
}

// Selects a font by number: a generic family by number range, and the symbol flags from an earlier
// name record if there is one. Without a record only number 23 counts as a symbol font.
void TPictImage::TxFont(uint16_t Number) {
  FTextFont = Number;
  if (Number <= 1 || Number == 21) FFontFamily = u"Arial";
  else if (Number <= 12) FFontFamily = u"Tahoma";
  else if (Number <= 20) FFontFamily = u"Times New Roman";
  else if (Number == 22) FFontFamily = u"Segoe UI";
  else FFontFamily = u"Arial";
  const auto it = std::find_if(FFontFlags.begin(), FFontFlags.end(),
                               [&](const TFontFlags& F) { return F.Number == Number; });
  FSymbol = it != FFontFlags.end() ? it->Symbol : Number == 23;
  FWingdings = it != FFontFlags.end() && it->Wingdings;
}

// Records a name and its symbol flags for a font number. A second record for the same number
// replaces the first, so each number has one entry in either list. FSymbol and FWingdings do not
// change until TxFont looks the number up.
void TPictImage::FontName() {
  U16();  // the data length: the name's own length byte is what counts
  const uint16_t number = U16();
  const uint8_t nameLength = U8();
  // The stated length is cut to what is left, as the bytes are taken straight from FData.
  const size_t n = std::min<size_t>(nameLength, Left());
  const String raw = MacRomanToUnicode({FData.data() + FPos, n});
  FPos += n;
  const String kept = FFontFamily;
  FFontFamily = raw;
  const String clean = CleanPictFontName(raw);
  const auto named = std::find_if(FFontNames.begin(), FFontNames.end(),
                                  [&](const TFontNameEntry& E) { return E.Number == number; });
  if (named != FFontNames.end()) named->Name = clean;
  else FFontNames.push_back({number, clean});
  const TFontFlags flags{number, SameTextIgnoringCase(raw, u"Symbol"), SameTextIgnoringCase(raw, u"Wingdings")};
  const auto it = std::find_if(FFontFlags.begin(), FFontFlags.end(),
                               [&](const TFontFlags& F) { return F.Number == number; });
  if (it != FFontFlags.end()) *it = flags;
  else FFontFlags.push_back(flags);
  // A name with other characters must not reach the style string through FFontFamily either, so
  // the previous family comes back.
  if (!IsPlainFontName(raw)) FFontFamily = kept;
}

// --- paths and shapes ---

void TPictImage::BeginPathElement(bool Fill, bool Stroke) {
  if (FPathOpen) return;
  const String color = HtColorToHTML(FForeColor);
  FWriter->Add(u"\r\n<path ");
  if (Fill) FWriter->Add(u"fill=\"").Add(color).Add(u"\" ");
  else FWriter->Add(u"fill=\"none\" ");
  if (Stroke) {
    FWriter->Add(u"stroke=\"").Add(color).Add(u"\" stroke-width=\"").Add(int32_t{FPenSizeV}).Add(u"\" ");
  } else {
    FWriter->Add(u"stroke=\"none\" ");
  }
  FWriter->s(u"d=\"");
  FPathOpen = true;
}

// Does nothing when no path is open, so callers need not check first.
void TPictImage::EndPathElement() {
  if (!FPathOpen) return;
  FWriter->s(u"\"/>");
  FPathOpen = false;
}

// Opcodes 0x0020 and 0x0022 bring a start point, the other two start at the pen; 0x0022 and 0x0023
// give the end as signed byte offsets. With start (10, 20) and the bytes 05 FB the offsets are 5
// and -5, so the line ends at (15, 15).
void TPictImage::LineOp(uint16_t Op) {
  TPoint start = FPenLocation;
  TPoint end;
  const bool fromPen = Op == 0x0021 || Op == 0x0023;
  if (!fromPen) {
    start = ReadPoint();
    FTextLocation = start;
  }
  if (Op == 0x0020) {
    end = ReadPoint();
  } else if (Op == 0x0021) {
    end = ReadPoint();
    FTextLocation = end;
  } else {
    const int8_t dh = static_cast<int8_t>(U8()), dv = static_cast<int8_t>(U8());
    end = {start.X + dh, start.Y + dv};
  }
  // A line from the pen that opens an element starts with a move to the pen: path data
  // must begin with a move.
  const bool opening = !FPathOpen;
  BeginPathElement(false, true);
  if (!fromPen || opening) FWriter->Move(static_cast<float>(start.X), static_cast<float>(start.Y));
  if (Op == 0x0020 || Op == 0x0021) FWriter->LineTo(static_cast<float>(end.X), static_cast<float>(end.Y));
  else FWriter->LineRel(end.X - start.X, end.Y - start.Y);
  // The path's last point and the pen now agree, so a following line from the pen can continue the
  // open path without a move.
  FPenLocation = end;
}

// The shape methods handle frame (0) themselves and return early on invert (3), so neither verb
// gets this far.
uint32_t TPictImage::VerbFill(int32_t Verb) const {
  // paint fills with the fore colour; erase with the background, as QuickDraw erases.
  if (Verb == 1) return FForeColor;
  if (Verb == 2 || Verb == 4) return FBackColor;
  return 0;
}

void TPictImage::DrawRectShape(int32_t Verb) {
  if (Verb == 3) return;
  const TRect& r = FCurrentRect;
  // Subtracting in 64 bits keeps the difference of two 32-bit coordinates from overflowing.
  const float w = static_cast<float>(int64_t{r.Right} - r.Left), h = static_cast<float>(int64_t{r.Bottom} - r.Top);
  if (Verb == 0) {
    FWriter->Rect(static_cast<float>(r.Left), static_cast<float>(r.Top), w, h, 0, FForeColor, FPenSizeV, {}, 0, 0,
                  {});
  } else {
    FWriter->Rect(static_cast<float>(r.Left), static_cast<float>(r.Top), w, h, VerbFill(Verb), 0, 0, {}, 0, 0, {});
  }
}

void TPictImage::DrawRoundRectShape(int32_t Verb) {
  if (Verb == 3) return;
  // The stored oval size is a full width and height, so half of each is the corner radius. If
  // either is zero or less, both become zero and the corners are square.
  float rx = FOvalH / 2.0f, ry = FOvalV / 2.0f;
  if (rx <= 0 || ry <= 0) rx = ry = 0;
  const TRect& r = FCurrentRect;
  const float w = static_cast<float>(int64_t{r.Right} - r.Left), h = static_cast<float>(int64_t{r.Bottom} - r.Top);
  FWriter->Rect(static_cast<float>(r.Left), static_cast<float>(r.Top), w, h, Verb == 0 ? 0 : VerbFill(Verb),
                Verb == 0 ? FForeColor : 0, Verb == 0 ? FPenSizeV : 0, {}, rx, ry, {});
}

void TPictImage::DrawOvalShape(int32_t Verb) {
  if (Verb == 3) return;
  const TRect& r = FCurrentRect;
  const float cx = (static_cast<float>(r.Left) + r.Right) / 2, cy = (static_cast<float>(r.Top) + r.Bottom) / 2;
  const float rx = (static_cast<float>(r.Right) - r.Left) / 2, ry = (static_cast<float>(r.Bottom) - r.Top) / 2;
  FWriter->Ellipse(cx, cy, rx, ry, Verb == 0 ? 0 : VerbFill(Verb), Verb == 0 ? FForeColor : 0,
                   Verb == 0 ? FPenSizeV : 0);
}

void TPictImage::DrawArcShape(int32_t Verb, int16_t Start, int16_t Arc) {
  if (Verb == 3) return;
  int32_t start = Start, sweep = Arc;
  // A negative sweep runs anticlockwise; starting at its other end gives the same arc with a
  // positive one. Start 90 and sweep -30 become start 60 and sweep 30, and the path then begins at
  // 60 - 90 = -30 degrees.
  if (sweep < 0) {
    start += sweep;
    sweep = -sweep;
  }
  const TRect& r = FCurrentRect;
  const float w = static_cast<float>(int64_t{r.Right} - r.Left), h = static_cast<float>(int64_t{r.Bottom} - r.Top);
  THtCustomPath path(false);
  // QuickDraw measures angles clockwise from twelve o'clock, the path from three.
  const float from = static_cast<float>(start - 90);
  if (Verb == 0) {
    path.AddArc(static_cast<float>(r.Left), static_cast<float>(r.Top), w, h, from, static_cast<float>(sweep), 0);
  } else {
    // Painted arcs are wedges: from the centre out to the arc and back.
    path.MoveTo(static_cast<float>(r.Left) + w / 2, static_cast<float>(r.Top) + h / 2);
    path.AddArc(static_cast<float>(r.Left), static_cast<float>(r.Top), w, h, from, static_cast<float>(sweep), 0);
    path.CloseFigure();
  }
  const String data = path.AsString();
  // An arc that yields no path data writes no element.
  if (data.empty()) return;
  FWriter->BeginPath(Verb == 0 ? 0 : VerbFill(Verb), Verb == 0 ? FForeColor : 0, FPenSizeV, {}, false, {});
  FWriter->s(data);
  FWriter->EndPath();
}

bool TPictImage::Polygon(uint16_t Op) {
  const uint16_t size = U16();
  // The size includes its own word, and the rest must be whole 4-byte points. The minimum of 10
  // guarantees two points, so front() below is valid.
  if (size < 10 || (size - 2) % 4 != 0 || Left() < size - 2u) return false;
  FPolygon.clear();
  // The first two points are the corners of the bounding box and the vertices start at index 2. A
  // size of 22 gives (22 - 2) / 4 = 5 points: two corners and three vertices. The list stays
  // stored for the opcodes that draw the same polygon again.
  for (int32_t i = 0; i < (size - 2) / 4; ++i) FPolygon.push_back(ReadPoint());
  FTextLocation = FPolygon.front();
  EndPathElement();
  DrawPolygonShape(Op & 7);
  return true;
}

void TPictImage::DrawPolygonShape(int32_t Verb) {
  // Four entries mean two vertices, the least that makes a line.
  if (Verb == 3 || FPolygon.size() < 4) return;
  EndPathElement();
  const uint32_t fill = Verb == 0 ? 0 : VerbFill(Verb);
  const uint32_t saved = FForeColor;
  // The element's one colour: the fore colour, or the verb's fill.
  if (Verb != 0) FForeColor = fill;
  BeginPathElement(Verb != 0, Verb == 0);
  FForeColor = saved;
  FWriter->Move(static_cast<float>(FPolygon[2].X), static_cast<float>(FPolygon[2].Y));
  for (size_t i = 3; i < FPolygon.size(); ++i)
    FWriter->LineTo(static_cast<float>(FPolygon[i].X), static_cast<float>(FPolygon[i].Y));
  // Only filled polygons are closed; a framed one stays an open line unless its last vertex
  // repeats the first.
  if (Verb != 0) FWriter->Z();
  EndPathElement();
}

// --- clipping ---

bool TPictImage::Clip() {
  // Clips to the region's bounding rectangle and skips the rest of its data, so a region of
  // another shape is reduced to its box.
  const uint16_t size = U16();
  if (size < 10 || Left() < size - 2u) return false;
  const TRect r = ReadRect();
  Skip(size - 10u);
  FTextLocation = {r.Left, r.Top};
  EndPathElement();
  // The former group is closed first because nested clip groups would intersect, whereas a new
  // clip replaces the old one.
  if (FClipGroupOpen) FWriter->Add(u"</g>");
  const auto n = [](int32_t V) { return TwoDecimals(V); };
  const String data = u"M" + n(r.Left) + u" " + n(r.Top) + u"L" + n(r.Right) + u" " + n(r.Top) + u"L" + n(r.Right) +
                      u" " + n(r.Bottom) + u"L" + n(r.Left) + u" " + n(r.Bottom) + u"z";
  FWriter->Add(u"<g clip-path=\"url(#").Add(AddClipPath(data)).Add(u")\">");
  FClipGroupOpen = true;
  return true;
}

// Collects the definition and returns its id. The count is raised before use, so no two clips of
// this document share an id; Finish writes all definitions together in one defs element.
String TPictImage::AddClipPath(const String& PathData) {
  const String id = u"cl" + platform::Utf8ToString(std::to_string(++FClipCount));
  FClipDefs += u"<clipPath id=\"" + id + u"\"><path d=\"" + PathData + u"\"/></clipPath>";
  return id;
}

// --- the svg element ---

void TPictImage::Finish(const std::vector<uint8_t>& HeaderOp) {
  // Closing goes from the inside out: path, clip group, then the svg element. The end tag goes to
  // FWriter, while the start tag is built in Html, and Grab at the end joins the two in the right
  // order.
  EndPathElement();
  if (FClipGroupOpen) FWriter->Add(u"</g>");
  FClipGroupOpen = false;
  if (!FClipDefs.empty()) FWriter->Add(u"<defs>").Add(FClipDefs).Add(u"</defs>");
  FWriter->Add(u"</svg>");
  const TRectF view = PictViewBoxRect(FFrame, HeaderOp);
  Html.Add(u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" fill=\"none\" "
            u"stroke=\"none\" viewBox=\"");
  Html.Add(TwoDecimals(view.Left)).AddChar(u' ').Add(TwoDecimals(view.Top)).AddChar(u' ');
  Html.Add(TwoDecimals(double{view.Right} - view.Left)).AddChar(u' ');
  Html.Add(TwoDecimals(double{view.Bottom} - view.Top)).AddChar(u'"');
  double w = 0, h = 0;
  bool sized = false;
  // A target rectangle with a width sets the size and overrides anything derived from the picture
  // itself.
  if (FTargetRect.Right - FTargetRect.Left != 0) {
    w = double{FTargetRect.Right} - FTargetRect.Left;
    h = double{FTargetRect.Bottom} - FTargetRect.Top;
    sized = true;
  } else {
    sized = PictPhysicalSize(FFrame, HeaderOp, view, w, h);
  }
  if (sized) Html.Add(u" width=\"").Add(TwoDecimals(w)).Add(u"\" height=\"").Add(TwoDecimals(h)).AddChar(u'"');
  if (!FStyle.empty()) Html.Add(u" style=\"").Add(HtSvgEscape(FStyle)).AddChar(u'"');
  Html.AddChar(u'>');
  Html.Grab(*FWriter);
}

}  // namespace vyk
