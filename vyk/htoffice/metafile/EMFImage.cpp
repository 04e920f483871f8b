/*
 * Turns an EMF or WMF metafile into one SVG string. The constructor tells the two kinds apart and
 * finds where the records start and end. ToSvg then clears the drawing state and runs one of two
 * loops, which hand a record, with a reader held to its own bytes, to a dispatcher. State records
 * change FState or the object table, while drawing records add to the pending FPath or to FBody. A
 * pending path is flushed before changes it must not see, and BuildSvg runs last because the
 * picture's box can depend on the state the records leave behind.
 */
#include "vyk/htoffice/metafile/EMFImage.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"
#include "vyk/htoffice/metafile/MetafileReader.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// EMF object indices are 16-bit in the header's handle count; WMF slots likewise.
constexpr int64_t kMaxObjects = 65536;
// Deeper SAVEDC nesting is counted but not copied.
constexpr size_t kMaxSavedStates = 4096;

// Only the first byte of the input is compared with this. An EMF begins with record type 1, so its
// first byte is 1 and the two cannot be confused.
constexpr uint32_t kEmfPlaceableKeyByte = 0xD7;
// Reaches just past the last header field read here, the 4-byte device height in micrometres at
// offset 104. It also serves as the test for whether a header is long enough to hold that field.
constexpr size_t kEmfHeaderSize = 108;
constexpr size_t kPlaceableHeaderSize = 22;

// EMF record types ([MS-EMF] 2.1.1).
enum : uint32_t {
  EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5, EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27, EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
  EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47,
  EMR_LINETO = 54, EMR_ARCTO = 55, EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83, EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87, EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95, EMR_SMALLTEXTOUT = 108, EMR_GRADIENTFILL = 118, EMR_GDICOMMENT = 70, EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77, EMR_STRETCHDIBITS = 81, EMR_ALPHABLEND = 114,
};

// The identifier of a comment that carries EMF+ records: "EMF+".
constexpr uint32_t kEmfPlusComment = 0x2B464D45;
// What a picture may write: so many characters for each byte of the metafile, and a
// fixed allowance. Records that draw a stored object (an EMF+ path or image) again
// are refused past it, so that a few small records cannot repeat a large object
// without end.
constexpr size_t kOutputPerInputByte = 64;
// A metafile of 1000 bytes may therefore write 65536 + 64 * 1000 = 129536 characters.
constexpr size_t kOutputAllowance = 65536;

// WMF record functions ([MS-WMF] 2.1.1.1).
enum : uint16_t {
  META_EOF = 0x0000, META_SAVEDC = 0x001E, META_CREATEPALETTE = 0x00F7, META_SETBKMODE = 0x0102,
  META_SETPOLYFILLMODE = 0x0106, META_RESTOREDC = 0x0127, META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E,
  META_DIBCREATEPATTERNBRUSH = 0x0142, META_DELETEOBJECT = 0x01F0, META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B, META_SETWINDOWEXT = 0x020C,
  META_SETVIEWPORTORG = 0x020D, META_SETVIEWPORTEXT = 0x020E, META_LINETO = 0x0213, META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB, META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324, META_POLYLINE = 0x0325, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
  META_FRAMEREGION = 0x0429, META_TEXTOUT = 0x0521, META_POLYPOLYGON = 0x0538, META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF, META_BITBLT = 0x0922, META_DIBBITBLT = 0x0940, META_EXTTEXTOUT = 0x0A32,
  META_STRETCHBLT = 0x0B23, META_DIBSTRETCHBLT = 0x0B41, META_STRETCHDIB = 0x0F43,
};

// Shared by all pictures of the process, so that ids stay distinct when several SVGs end up in one
// page. It is atomic because conversions may run on different threads.
std::atomic<int32_t> GradientIds{0};

// A field that does not lie wholly inside B reads as 0, so a truncated header gives zero fields
// instead of an error. The copy through memcpy allows odd offsets.
uint16_t HeaderU16(std::span<const uint8_t> B, size_t Offset) {
  uint16_t v = 0;
  if (Offset + sizeof v <= B.size()) std::memcpy(&v, B.data() + Offset, sizeof v);
  return v;
}

// Also reads the record headers in the two loops, which check beforehand that the bytes are there;
// the 0 for a missing field matters only for the file headers.
uint32_t HeaderU32(std::span<const uint8_t> B, size_t Offset) {
  uint32_t v = 0;
  if (Offset + sizeof v <= B.size()) std::memcpy(&v, B.data() + Offset, sizeof v);
  return v;
}

int32_t HeaderI32(std::span<const uint8_t> B, size_t Offset) { return static_cast<int32_t>(HeaderU32(B, Offset)); }

TRect HeaderRect(std::span<const uint8_t> B, size_t Offset) {
  return {HeaderI32(B, Offset), HeaderI32(B, Offset + 4), HeaderI32(B, Offset + 8), HeaderI32(B, Offset + 12)};
}

// Values outside the 32-bit range stick to its nearest end instead of wrapping to the opposite
// side of the picture.
int32_t ClampToInt32(int64_t V) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// The text alignment flags of SETTEXTALIGN ([MS-WMF] 2.1.2.3).
void ApplyTextAlign(TEMFState& S, uint32_t Flags) {
  // Baseline (0x18) contains the bottom bit (8), so both bits must be tested before the single
  // one; the other order would turn baseline text into bottom-aligned text.
  if ((Flags & 0x18) == 0x18)
    S.VAlign = kEmfAlignBaseline;
  else if (Flags & 8)
    S.VAlign = kEmfAlignBottom;
  else
    S.VAlign = kEmfAlignTop;
  // The same holds here: centre is 6 and contains the right-align bit 2.
  if ((Flags & 6) == 6)
    S.HAlign = kEmfAlignCenter;
  else if (Flags & 2)
    S.HAlign = kEmfAlignRight;
  else
    S.HAlign = kEmfAlignLeft;
}

// Any mode other than 1 and 2 leaves the current fill rule as it was.
void ApplyFillMode(TEMFState& S, int32_t Mode) {
  if (Mode == 1)
    S.Winding = false;
  else if (Mode == 2)
    S.Winding = true;
}

// The value 0x1FFFFFFF is stored as 0, which is black; other values pass through unchanged.
uint32_t StoredTextColor(uint32_t V) { return V == 0x1FFFFFFF ? 0 : V; }

void ReadPoint32(TMetafileReader& R, TPoint& P) {
  P.X = R.I32();
  P.Y = R.I32();
}

THtMatrixData ReadXForm(TMetafileReader& R) {
  THtMatrixData m;
  // The values are read by separate declarators, which run in order. As arguments of one call
  // their order of evaluation would be unspecified and the elements could change places.
  const float a11 = R.F32(), a12 = R.F32(), a21 = R.F32(), a22 = R.F32(), a31 = R.F32(), a32 = R.F32();
  m.Init(a11, a12, a21, a22, a31, a32);
  m.UpdateFlags();
  return m;
}

}  // namespace

// The longest 64-bit value has 20 characters with its sign, so the buffer of 24 cannot be too
// small and the conversion's error code needs no check.
String EmfDecimal(int64_t V) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, V).ptr;
  return String(digits, end);
}

// --- input detection ---

THtEMFImage::THtEMFImage(std::span<const uint8_t> Bytes) : FBytes(Bytes) {
  // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
  if (!Bytes.empty()) std::memcpy(FEmfHeader, Bytes.data(), std::min(Bytes.size(), kEmfHeaderSize));
  size_t start = 0;
  if (FEmfHeader[0] == kEmfPlaceableKeyByte) {
    // Placeable WMF: the bounding box in logical units of Inch to the inch.
    const uint16_t inch = HeaderU16(Bytes, 14);
    // The box coordinates are signed 16-bit values: without the inner cast 0xFFFF would become
    // 65535 instead of -1.
    const int32_t box[4] = {static_cast<int16_t>(HeaderU16(Bytes, 6)), static_cast<int16_t>(HeaderU16(Bytes, 8)),
                            static_cast<int16_t>(HeaderU16(Bytes, 10)), static_cast<int16_t>(HeaderU16(Bytes, 12))};
    // Deliberately a box of no unit size (Inch 0) leaves the bounds empty instead of
    // dividing by zero.
    if (inch != 0) {
      int32_t px[4];
      // This amounts to 96 pixels to the inch (1440 / 15). With Inch 1000, a coordinate of 500
      // gives 500 * 1440 / 15000 = 48.
      for (int i = 0; i < 4; ++i) px[i] = HtRoundToInt(box[i] * 1440.0 / (inch * 15.0));
      FBounds = {px[0], px[1], px[2], px[3]};
    }
    // The ordinary WMF header follows the placeable one, so the header offsets used below count
    // from here.
    start = kPlaceableHeaderSize;
    FWmf = true;
  } else if (FEmfHeader[0] == 1 && HeaderU16(Bytes, 4) == 0x0300) {
    // An EMF starts with a byte 1 as well, so the word at offset 4 decides: it is the version in a
    // WMF, but the low half of the first record's size in an EMF.
    FWmf = true;
  }
  if (FWmf) {
    // The bytes copied above are no EMF header. Once cleared, its fields read as 0 and
    // EmfFrameToPixels would find no device size in them.
    std::memset(FEmfHeader, 0, sizeof FEmfHeader);
    FWmfHeaderWords = HeaderU16(Bytes, start + 2);
    FWmfSizeWords = HeaderU32(Bytes, start + 6);
    // WMF sizes count 16-bit words. A header of 9 words behind a placeable header puts the first
    // record at 22 + 18 = 40, and the total size too is counted from the end of the placeable
    // header.
    FStartPosition = start + size_t{FWmfHeaderWords} * 2;
    FEndPosition = start + size_t{FWmfSizeWords} * 2;
  } else {
    // The EMF header is itself the first record, so its size is the position of the second one.
    // The field at offset 48 is the length of the whole metafile in bytes.
    FStartPosition = HeaderU32(Bytes, 4);
    FEndPosition = HeaderU32(Bytes, 48);
    FEmfBounds = HeaderRect(Bytes, 8);
    FBounds = FEmfBounds;
  }
}

THtEMFImage::~THtEMFImage() = default;

String THtEMFImage::EmfBytesToSvg(std::span<const uint8_t> Bytes, const TRect& R, std::u16string_view Style,
                                  bool TextOnly) {
  THtEMFImage image(Bytes);
  // Must be set before ToSvg, since the dispatchers ask it before they draw shapes and bitmaps.
  image.TextOnly = TextOnly;
  return image.ToSvg(R, Style);
}

// --- conversion ---

void THtEMFImage::ResetState() {
  // Clears what an earlier conversion left, so that ToSvg can be called again. The positions, the
  // kind and the bounds found by the constructor are not touched, and FBody is created by ToSvg
  // itself.
  FState = TEMFState{};
  FSavedStates.clear();
  FUnsavedStates = 0;
  FObjects.clear();
  FWmfWindowExt = {};
  FCurrentPos = FFigureStart = FPathPoint = {};
  FDiagonal = FInPath = FPathDraws = false;
  FDefs.clear();
  FOpenGroups = 0;
  FPath.reset();
  FGlyphMapBudget = kMaxGlyphMapsPerPicture;
  FRasterOp = 0;
  FPaintStart = FPaintEnd = 0;
  FPaintWidth = 0;
  FPlusObjects.clear();
  FPlusWorld = HtIdentityMatrix();
  FPlusDual = FPlusImageDrawn = false;
}

bool THtEMFImage::WithinOutputBudget(size_t Adding) const {
  const size_t limit = kOutputAllowance + kOutputPerInputByte * FBytes.size();
  // FBody must exist here, so this may be asked only while ToSvg is running.
  const size_t have = static_cast<size_t>(FBody->TotalLength());
  // The first test keeps limit - have from wrapping below zero, and comparing Adding with the
  // difference avoids a sum that could overflow.
  return have <= limit && Adding <= limit - have;
}

String THtEMFImage::ToSvg(const TRect& R, std::u16string_view Style) {
  // A metafile shorter than its header says converts to nothing.
  if (FBytes.size() < FEndPosition) return {};
  // Two kinds of failure differ here: an ERecordOverrun is caught inside and still gives a partial
  // picture, while anything else, such as the error for a zero length record, gives an empty
  // string.
  try {
    ResetState();
    FBody = std::make_unique<TFastString>(4096);
    try {
      if (FWmf) {
        ReadWmfRecords(FEndPosition);
      } else {
        ReadEmfRecords(FEndPosition);
        // A SRCPAINT bitmap no SRCAND bitmap took as its mask is drawn on its own.
        if (!FPlusImageDrawn) DrawRememberedPaint();
      }
    } catch (const ERecordOverrun&) {
      // Deliberately a record whose contents reach past its own size, or past the end of
      // the metafile, ends the picture with what was drawn before it.
    }
    // Shapes still waiting in the path, also after an overrun, have to reach FBody before BuildSvg
    // takes it over.
    FlushPath(true, true);
    String out = BuildSvg(R, Style);
    FBody.reset();
    FPath.reset();
    return out;
  } catch (...) {
    // The buffers are released on failure too, so the object keeps no half-built picture.
    FBody.reset();
    FPath.reset();
    return {};
  }
}

// Converts the header's frame, in hundredths of a millimetre, to pixels of the reference device.
// False means the header gives no usable frame; Frame may have been written by then, so it counts
// only when the answer is true.
bool THtEMFImage::EmfFrameToPixels(std::span<const uint8_t> Header, TRectF& Frame) {
  const int32_t deviceX = HeaderI32(Header, 72), deviceY = HeaderI32(Header, 76);
  if (deviceX <= 0 || deviceY <= 0) return false;
  const int32_t mmX = HeaderI32(Header, 80), mmY = HeaderI32(Header, 84);
  const int32_t umX = HeaderI32(Header, 100), umY = HeaderI32(Header, 104);
  float sx, sy;
  // A shorter header ends before the micrometre fields, and the bytes at their offsets then belong
  // to the next record. Where present they are preferred, being finer than whole millimetres.
  if (HeaderU32(Header, 4) >= kEmfHeaderSize && umX > 0 && umY > 0) {
    sx = static_cast<float>(deviceX) * 10 / static_cast<float>(umX);
    sy = static_cast<float>(deviceY) * 10 / static_cast<float>(umY);
  } else if (mmX > 0 && mmY > 0) {
    // Pixels for each hundredth of a millimetre: 1920 pixels over 480 mm give 1920 / 48000 = 0.04,
    // so a frame 10000 units wide is 400 pixels. The micrometre branch gives the same from 1920 *
    // 10 / 480000.
    sx = static_cast<float>(deviceX) / (static_cast<float>(mmX) * 100);
    sy = static_cast<float>(deviceY) / (static_cast<float>(mmY) * 100);
  } else {
    return false;
  }
  const TRect frame = HeaderRect(Header, 24);
  Frame = {frame.Left * sx, frame.Top * sy, frame.Right * sx, frame.Bottom * sy};
  // A frame narrower or lower than one pixel is refused, which also covers one whose edges are
  // reversed.
  if (!(Frame.Right - Frame.Left >= 1) || !(Frame.Bottom - Frame.Top >= 1)) return false;
  const TRect bounds = HeaderRect(Header, 8);
  if (bounds.Right > bounds.Left && bounds.Bottom > bounds.Top) {
    // A frame that lies wholly apart from the drawing's bounds would show an empty picture, so it
    // is not used. Empty bounds say nothing about the frame and are not held against it.
    if (bounds.Left > Frame.Right || Frame.Left > bounds.Right || bounds.Top > Frame.Bottom ||
        Frame.Top > bounds.Bottom)
      return false;
  }
  return true;
}

String THtEMFImage::BuildSvg(const TRect& R, std::u16string_view Style) {
  // Groups the records left open are closed here, otherwise the SVG would not be well formed.
  while (FOpenGroups > 0) {
    FBody->Add(u"</g>");
    --FOpenGroups;
  }
  TRectF frame;
  const bool useFrame = !FWmf && EmfFrameToPixels({FEmfHeader, sizeof FEmfHeader}, frame);
  TRect rcl = FEmfBounds;
  // The view box falls back in steps: the header's bounds, the window extent in force after the
  // last record, for a WMF the extent saved by WmfRecord, and finally FBounds.
  if (rcl.Right <= rcl.Left) rcl = {0, 0, FState.WindowExt.X, FState.WindowExt.Y};
  if (FWmf && rcl.Right <= rcl.Left && FWmfWindowExt.X != 0 && FWmfWindowExt.Y != 0)
    rcl = {0, 0, FWmfWindowExt.X, FWmfWindowExt.Y};
  // A rectangle from the caller decides the picture's size whenever its width is not zero; its
  // height is not tested.
  if (R.Right - R.Left != 0) {
    FBounds = R;
  } else if (useFrame) {
    FBounds = {0, 0, std::max(1, HtRoundToInt(frame.Right - frame.Left)),
               std::max(1, HtRoundToInt(frame.Bottom - frame.Top))};
  }
  // The two boxes fill in for each other: an empty view box takes the picture's size first, and a
  // picture without any size then takes the view box's.
  if (rcl.Right == rcl.Left || rcl.Bottom == rcl.Top) rcl = FBounds;
  if (FBounds.Right == FBounds.Left && FBounds.Bottom == FBounds.Top) FBounds = rcl;

  String viewBox;
  if (useFrame) {
    // The text deliberately runs past its attribute: it closes the viewBox quote and opens
    // preserveAspectRatio, whose closing quote is the one written after viewBox below. The frame
    // is thereby stretched to the given width and height.
    viewBox = HtFloatToStr(frame.Left, 3) + u" " + HtFloatToStr(frame.Top, 3) + u" " +
              HtFloatToStr(frame.Right - frame.Left, 3) + u" " + HtFloatToStr(frame.Bottom - frame.Top, 3) +
              u"\" preserveAspectRatio=\"none";
  } else {
    // Sizes must be positive in SVG, but a window extent may be negative: an extent of 1000 by
    // -800 gives "0 0 1000 800". The differences are taken in 64 bits so that far apart edges do
    // not overflow.
    viewBox = EmfDecimal(rcl.Left) + u" " + EmfDecimal(rcl.Top) + u" " +
              EmfDecimal(std::abs(int64_t{rcl.Right} - rcl.Left)) + u" " +
              EmfDecimal(std::abs(int64_t{rcl.Bottom} - rcl.Top));
  }
  TFastString out(FBody->TotalLength() + FDefs.size() + 512);
  out.Add(u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
  // A style that contains "width:" anywhere, also within "max-width:", is left to set the size,
  // and both attributes are omitted.
  if (std::u16string_view(Style).find(u"width:") == std::u16string_view::npos) {
    out.Add(u" width=\"").Add(std::abs(int64_t{FBounds.Right} - FBounds.Left));
    out.Add(u"\" height=\"").Add(std::abs(int64_t{FBounds.Bottom} - FBounds.Top)).AddChar(u'"');
  }
  // Deliberately the caller's style is escaped: it often comes from the document.
  out.Add(u" viewBox=\"").Add(viewBox).Add(u"\" style=\"").Add(HtSvgEscape(Style)).Add(u"\">");
  if (!FDefs.empty()) out.Add(u"<defs>").Add(FDefs).Add(u"</defs>");
  out.Grab(*FBody);
  out.Add(u"</svg>");
  return out.AsString();
}

// --- coordinates ---

TPoint THtEMFImage::MapWindowToViewport(int32_t X, int32_t Y) const {
  const TEMFState& s = FState;
  const bool wmf = FWmf;
  // Deliberately the extent's product is formed in 64 bits: no coordinate wraps.
  const auto axis = [wmf](int32_t V, int32_t ViewExt, int32_t WinExt, int32_t WinOrg, int32_t ViewOrg) {
    // With a viewport extent of 500, a window extent of 1000, a window origin of 100 and a
    // viewport origin of 10, V = 300 becomes 500 * 200 / 1000 + 10 = 110. If either extent is 0
    // there is no scale, and only the origins count.
    if (ViewExt != 0 && WinExt != 0)
      return HtRoundToInt(static_cast<double>(int64_t{ViewExt} * (int64_t{V} - WinOrg)) / WinExt + ViewOrg);
    // Unlike the format's text alone, a WMF window whose extent runs backwards (the y
    // axis up) is mapped onto the picture with that sign kept, as the device a placeable
    // metafile plays on does: the window's origin at the picture's top or left edge and
    // its far end at the other, instead of a drawing outside the picture's box.
    const int64_t d = int64_t{V} - WinOrg;
    // For a WMF window with extent -800 and origin 800, V = 600 gives d = -200, which is turned
    // into 200 from the viewport's origin.
    return ClampToInt32((wmf && WinExt < 0 ? -d : d) + ViewOrg);
  };
  return {axis(X, s.ViewportExt.X, s.WindowExt.X, s.WindowOrg.X, s.ViewportOrg.X),
          axis(Y, s.ViewportExt.Y, s.WindowExt.Y, s.WindowOrg.Y, s.ViewportOrg.Y)};
}

// The world transform comes first, then the window mapping. The result is rounded between the two,
// so a world coordinate of 0.4 is 0 before the viewport scale is applied.
TPoint THtEMFImage::LogicalToDevice(int32_t X, int32_t Y) const {
  const THtMatrixData& m = FState.WorldTransform;
  const float x = static_cast<float>(X), y = static_cast<float>(Y);
  const float wx = x * m.a11() + y * m.a21() + m.a31();
  const float wy = x * m.a12() + y * m.a22() + m.a32();
  return MapWindowToViewport(HtRoundToInt(wx), HtRoundToInt(wy));
}

// The world scale is followed by the horizontal viewport ratio: a height of 20 with a22 = 3 and
// extents of 500 over 1000 gives 30. The sign of H carries through.
float THtEMFImage::ScaleFontSize(float H) const {
  float size = H * FState.WorldTransform.a22();
  if (FState.ViewportExt.X != 0 && FState.WindowExt.X != 0)
    size = size * static_cast<float>(FState.ViewportExt.X) / static_cast<float>(FState.WindowExt.X);
  return size;
}

// Unlike the font size, an advance does not take the world transform into account: 10 units with
// extents of 500 over 1000 give 5.
float THtEMFImage::ScaleAdvance(float D) const {
  if (FState.ViewportExt.X != 0 && FState.WindowExt.X != 0)
    return D * static_cast<float>(FState.ViewportExt.X) / static_cast<float>(FState.WindowExt.X);
  return D;
}

// --- state stack and objects ---

void THtEMFImage::SaveState() {
  FlushPath(true, true);
  // Saves past the limit are only counted, so a file that nests without end cannot fill the
  // memory, yet each still finds its matching restore.
  if (FSavedStates.size() < kMaxSavedStates)
    FSavedStates.push_back(FState);
  else
    ++FUnsavedStates;
}

void THtEMFImage::RestoreState() {
  FlushPath(true, true);
  // The counted saves are the innermost ones, so they are undone first. After 4097 saves the first
  // restore only lowers the counter and the second one pops a real state.
  if (FUnsavedStates > 0) {
    --FUnsavedStates;
    return;
  }
  // A RESTOREDC without a saved state changes nothing.
  if (FSavedStates.empty()) return;
  FState = std::move(FSavedStates.back());
  FSavedStates.pop_back();
}

TEMFObject* THtEMFImage::ObjectSlot(int64_t Index) {
  // Refusing wild indices also limits how far one record can make the table grow. Callers have to
  // expect null.
  if (Index < 0 || Index >= kMaxObjects) return nullptr;
  if (static_cast<size_t>(Index) >= FObjects.size()) FObjects.resize(static_cast<size_t>(Index) + 1);
  return &FObjects[static_cast<size_t>(Index)];
}

// WMF creation records carry no index: a new object takes the lowest free slot, and later records
// name it by that number. With slots 0 to 2 in use and 1 deleted, the next object becomes 1. A
// reused slot keeps its old fields, so the caller must set those it needs.
TEMFObject* THtEMFImage::FreeObjectSlot() {
  for (TEMFObject& o : FObjects) {
    if (!o.InUse) {
      o.InUse = true;
      return &o;
    }
  }
  if (static_cast<int64_t>(FObjects.size()) >= kMaxObjects) return nullptr;
  FObjects.emplace_back().InUse = true;
  return &FObjects.back();
}

// The counter's old value is returned by the addition, hence the + 1, which makes the first id 1.
// Relaxed order is enough, since only distinctness matters.
int32_t THtEMFImage::NextId() { return GradientIds.fetch_add(1, std::memory_order_relaxed) + 1; }

void THtEMFImage::EnsurePath() {
  // A path already begun is continued, so consecutive drawing records can share one.
  if (FPath) return;
  FPath = std::make_unique<THtSVGWriter>(4096);
  FPathClosed = false;
}

// Needs an existing path; callers test FPath or create it first.
void THtEMFImage::ClosePath() {
  FPath->Z();
  FPathClosed = true;
}

// --- record loops ---

void THtEMFImage::ReadEmfRecords(size_t EndPosition) {
  size_t pos = FStartPosition;
  while (pos < EndPosition) {
    if (EndPosition - pos < 8) throw ERecordOverrun();
    const uint32_t type = HeaderU32(FBytes, pos);
    const uint32_t size = HeaderU32(FBytes, pos + 4);
    // Tested before the size, so this type ends the picture normally whatever size follows it.
    if (type == 0xFFFFFFFF) break;
    // A smaller size could not cover the record's own header, and a size of 0 would keep the loop
    // at the same position for ever.
    if (size < 8) throw EHtOfficeFileCorrupted(std::string_view("Incorrect EMF: zero length record"));
    // Compared with the bytes left rather than by adding to pos. ToSvg has already made sure that
    // EndPosition lies inside FBytes.
    if (size > EndPosition - pos) throw ERecordOverrun();
    TMetafileReader r(FBytes, pos, pos + size);
    r.Skip(8);
    EmfRecord(type, r);
    // The step is the declared size, not what the handler read, so records that are ignored or
    // read only in part do not disturb the next one.
    pos += size;
  }
}

void THtEMFImage::ReadWmfRecords(size_t EndPosition) {
  size_t pos = FStartPosition;
  while (pos < EndPosition) {
    if (EndPosition - pos < 6) throw ERecordOverrun();
    const uint32_t words = HeaderU32(FBytes, pos);
    const uint16_t function = HeaderU16(FBytes, pos + 4);
    if (function == META_EOF) break;
    if (words < 3) throw EHtOfficeFileCorrupted(std::string_view("Incorrect WMF: zero length record"));
    // Doubled in 64 bits: 0x80000001 words would wrap to 2 bytes in 32 bits and pass the check
    // below.
    const uint64_t size = uint64_t{words} * 2;
    if (size > EndPosition - pos) throw ERecordOverrun();
    TMetafileReader r(FBytes, pos, pos + static_cast<size_t>(size));
    r.Skip(6);
    // The high byte of a function is its parameter count without a bitmap.
    const bool hasBitmap = words != (function >> 8) + 3u;
    // Function 0x0940, for example, has the high byte 9, so a record of 9 + 3 = 12 words has no
    // bitmap and one of another length counts as having one.
    WmfRecord(function, hasBitmap, static_cast<uint32_t>(size), r);
    pos += static_cast<size_t>(size);
  }
}

void THtEMFImage::EmfRecord(uint32_t Type, TMetafileReader& R) {
  TEMFState& s = FState;
  switch (Type) {
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO16:
      // Under TextOnly shapes are skipped, but records that set mappings, colours or objects still
      // run, because the text depends on them.
      if (!TextOnly) EmfPolyBezier(Type, R);
      break;
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
      if (!TextOnly) EmfPoly(Type, R);
      break;
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16:
      if (!TextOnly) EmfPolyPoly(Type, R);
      break;
    case EMR_SETWINDOWEXTEX:
      ReadPoint32(R, s.WindowExt);
      break;
    case EMR_SETWINDOWORGEX:
      ReadPoint32(R, s.WindowOrg);
      break;
    case EMR_SETVIEWPORTEXTEX:
      ReadPoint32(R, s.ViewportExt);
      break;
    case EMR_SETVIEWPORTORGEX:
      ReadPoint32(R, s.ViewportOrg);
      break;
    case EMR_SETMAPMODE:
      s.MapMode = R.I32();
      break;
    case EMR_SETBKMODE:
      s.BkMode = R.I32();
      break;
    case EMR_SETPOLYFILLMODE:
      ApplyFillMode(s, R.I32());
      break;
    case EMR_SETTEXTALIGN:
      ApplyTextAlign(s, R.U32());
      break;
    case EMR_SETTEXTCOLOR:
      s.TextColor = StoredTextColor(R.U32());
      break;
    case EMR_SETBKCOLOR:
      s.BkColor = R.U32();
      break;
    case EMR_MOVETOEX: {
      TPoint p;
      ReadPoint32(R, p);
      EnsurePath();
      // The point is mapped to the device at once, so later window or viewport records do not move
      // what is already in the path.
      MoveOrLine(true, LogicalToDevice(p.X, p.Y));
      break;
    }
    case EMR_SAVEDC:
      SaveState();
      break;
    case EMR_RESTOREDC:
      // Every RESTOREDC pops one state, whatever its relative index says.
      RestoreState();
      break;
    case EMR_SETWORLDTRANSFORM: {
      FlushPath(true, true);
      s.WorldTransform = ReadXForm(R);
      break;
    }
    case EMR_MODIFYWORLDTRANSFORM:
      FlushPath(true, true);
      ModifyWorldTransform(R);
      break;
    case EMR_SELECTOBJECT:
      // The flush must precede the selection, while the pen the pending lines were drawn with is
      // still current.
      FlushPath(true, false);
      SelectObject(R.I32());
      break;
    case EMR_CREATEPEN:
      EmfCreatePen(R);
      break;
    case EMR_CREATEBRUSHINDIRECT:
      EmfCreateBrush(R);
      break;
    case EMR_ELLIPSE:
      if (!TextOnly) EmfEllipse(R);
      break;
    case EMR_RECTANGLE:
    case EMR_ROUNDRECT:
      if (!TextOnly) EmfRectangle(Type, R);
      break;
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE:
      if (!TextOnly) EmfArc(Type, R);
      break;
    case EMR_LINETO:
      if (!TextOnly) {
        TPoint p;
        ReadPoint32(R, p);
        EnsurePath();
        MoveOrLine(false, LogicalToDevice(p.X, p.Y));
      }
      break;
    case EMR_SETARCDIRECTION:
      s.ArcDirection = R.I32();
      break;
    case EMR_BEGINPATH:
      FlushPath(true, true);
      EnsurePath();
      FInPath = true;
      break;
    case EMR_ENDPATH:
      // The path itself stays in FPath, waiting for the record that fills or strokes it.
      FInPath = false;
      break;
    case EMR_CLOSEFIGURE:
      if (FPath) ClosePath();
      break;
    case EMR_FILLPATH:
      if (FPath) ClosePath();
      FlushPath(false, true);
      break;
    case EMR_STROKEANDFILLPATH:
      if (FPath) ClosePath();
      FlushPath(true, true);
      break;
    case EMR_STROKEPATH:
      // The figure is not closed first, unlike in the two filling cases, so an open line stays
      // open.
      FlushPath(true, false);
      break;
    case EMR_EXTCREATEFONTINDIRECTW:
      EmfCreateFont(R);
      break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW:
      ExtTextOut(Type, R);
      break;
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
      EmfPatternBrush(R);
      break;
    case EMR_EXTCREATEPEN:
      EmfExtCreatePen(R);
      break;
    case EMR_SMALLTEXTOUT:
      SmallTextOut(R);
      break;
    case EMR_GRADIENTFILL:
      if (!TextOnly) GradientFill(R);
      break;
    case EMR_GDICOMMENT: {
      const uint32_t dataSize = R.U32();
      // The data size includes the 4 bytes of the identifier, so 40 bytes leave 36 for EMF+
      // records. The first test keeps the subtraction from wrapping and the identifier from being
      // read when it is not there.
      if (dataSize >= 4 && R.U32() == kEmfPlusComment) ReadEmfPlusRecords(R, dataSize - 4);
      break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
      // Once FPlusImageDrawn is set, the plain EMF bitmap records are passed over, so the same
      // image is not drawn a second time.
      if (!TextOnly && !FPlusImageDrawn) BitBltRecord(Type == EMR_STRETCHBLT, R);
      break;
    case EMR_STRETCHDIBITS:
      if (!TextOnly && !FPlusImageDrawn) StretchDIBitsRecord(R);
      break;
    case EMR_ALPHABLEND:
      if (!TextOnly && !FPlusImageDrawn) AlphaBlendRecord(R);
      break;
    default:
      // Every other record (the brush origin, clipping, layout and comment records
      // among them) leaves no mark on the picture.
      break;
  }
}

void THtEMFImage::ModifyWorldTransform(TMetafileReader& R) {
  // Read even when the mode resets to identity, because the mode is stored after the matrix.
  THtMatrixData m = ReadXForm(R);
  const uint32_t mode = R.U32();
  THtMatrixData& world = FState.WorldTransform;
  switch (mode) {
    case 1:  // MWT_IDENTITY
      world = HtIdentityMatrix();
      break;
    case 2:  // MWT_LEFTMULTIPLY: M is applied first
      world.Multiply(m);
      break;
    case 3:  // MWT_RIGHTMULTIPLY: M is applied after
      m.Multiply(world);
      world = m;
      break;
    default:
      world = m;
      world.UpdateFlags();
      break;
  }
}

void THtEMFImage::WmfRecord(uint16_t Function, bool HasBitmap, uint32_t RecordBytes, TMetafileReader& R) {
  TEMFState& s = FState;
  // Points are stored y first.
  const auto point = [&R](TPoint& P) {
    P.Y = R.I16();
    P.X = R.I16();
  };
  switch (Function) {
    case META_SAVEDC:
      SaveState();
      break;
    case META_CREATEPALETTE:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEREGION:
      // Palettes and regions take a slot although they draw nothing here; without it, objects
      // created later would get other numbers than the file uses. With a full table the record is
      // ignored.
      if (TEMFObject* o = FreeObjectSlot()) {
        if (Function == META_CREATEREGION) {
          o->Kind = eokRegion;
        } else if (Function == META_CREATEPALETTE) {
          o->Kind = eokPalette;
        } else {
          o->Kind = eokBrush;
          o->BrushARGB = 0;
          o->BrushHatch = -1;
        }
      }
      break;
    case META_SETBKMODE:
      s.BkMode = R.I16();
      break;
    case META_SETPOLYFILLMODE:
      ApplyFillMode(s, R.I16());
      break;
    case META_RESTOREDC:
      // The window extent of the outermost saved state is about to be lost with the restore, so it
      // is kept for BuildSvg, which needs it when the restored state has no extent of its own.
      if (FSavedStates.size() == 1 && s.WindowExt.X != 0 && s.WindowExt.Y != 0) FWmfWindowExt = s.WindowExt;
      RestoreState();
      break;
    case META_SELECTOBJECT:
      // WMF slots count from 0 and are passed one higher, so slot 0 goes in as 1; EMF handles are
      // passed as they stand. The sum is formed in 64 bits.
      SelectObject(int64_t{R.U16()} + 1);
      break;
    case META_SETTEXTALIGN: {
      const uint16_t flags = R.U16();
      ApplyTextAlign(s, flags);
      s.UpdateCP = (flags & 1) != 0;
      break;
    }
    case META_DELETEOBJECT: {
      const uint16_t index = R.U16();
      // The entry is only marked free and the table does not shrink, so other objects keep their
      // numbers. An unknown index is ignored.
      if (index < FObjects.size()) FObjects[index].InUse = false;
      break;
    }
    case META_SETBKCOLOR:
      s.BkColor = R.U32();
      break;
    case META_SETTEXTCOLOR:
      s.TextColor = StoredTextColor(R.U32());
      break;
    case META_SETWINDOWORG:
      point(s.WindowOrg);
      break;
    case META_SETWINDOWEXT:
      point(s.WindowExt);
      break;
    case META_SETVIEWPORTORG:
      point(s.ViewportOrg);
      break;
    case META_SETVIEWPORTEXT:
      point(s.ViewportExt);
      break;
    case META_LINETO:
      WmfLineTo(R);
      break;
    case META_MOVETO: {
      TPoint p;
      point(p);
      // Only the position is remembered, already in device units; no path is begun here, unlike
      // for the EMF move.
      FCurrentPos = FFigureStart = LogicalToDevice(p.X, p.Y);
      break;
    }
    case META_CREATEPENINDIRECT:
      WmfCreatePen(R);
      break;
    case META_CREATEFONTINDIRECT:
      WmfCreateFont(R);
      break;
    case META_CREATEBRUSHINDIRECT:
      WmfCreateBrush(R);
      break;
    case META_POLYGON:
    case META_POLYLINE:
      if (!TextOnly) WmfPoly(Function, R);
      break;
    case META_ELLIPSE:
      WmfEllipse(R);
      break;
    case META_RECTANGLE:
      WmfRectangle(R);
      break;
    case META_FRAMEREGION:
      FlushPath(true, false);
      break;
    case META_TEXTOUT:
    case META_EXTTEXTOUT:
      WmfTextOut(Function, R);
      break;
    case META_POLYPOLYGON:
      if (!TextOnly) WmfPolyPolygon(R);
      break;
    case META_PATBLT:
      if (!TextOnly) WmfPatBlt(Function, R);
      break;
    case META_BITBLT:
    case META_STRETCHBLT:
      // Without a bitmap the record is handled as a pattern fill of its rectangle; with one
      // attached it draws nothing.
      if (!TextOnly && !HasBitmap) WmfPatBlt(Function, R);
      break;
    case META_DIBBITBLT:
      if (HasBitmap)
        WmfDibBitBlt(RecordBytes, R);
      else if (!TextOnly)
        WmfPatBlt(Function, R);
      break;
    case META_DIBSTRETCHBLT:
      if (TextOnly) break;
      if (HasBitmap)
        WmfDibStretchBlt(RecordBytes, R);
      else
        WmfPatBlt(Function, R);
      break;
    case META_STRETCHDIB:
      // HasBitmap is not asked, as this record is read as carrying a DIB in every case.
      if (!TextOnly) WmfStretchDib(RecordBytes, R);
      break;
    default:
      break;
  }
}

}  // namespace vyk
