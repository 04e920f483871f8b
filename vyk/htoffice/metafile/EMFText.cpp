// Text of THtEMFImage: font objects, the EMF text records (EXTTEXTOUTA, EXTTEXTOUTW,
// SMALLTEXTOUT) and the WMF ones (TEXTOUT, EXTTEXTOUT) as SVG text elements, clip
// groups of clipped text, and characters recovered from glyph indices. Layouts:
// [MS-EMF] 2.2.5, 2.3.5.8, 2.3.7.8; [MS-WMF] 2.2.1.2, 2.3.3.5.
#include <atomic>
#include <cmath>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htoffice/SymbolFontUnicode.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafileGlyphs.h"
#include "vyk/htoffice/metafile/MetafileReader.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_NO_RECT = 0x100,
                   ETO_SMALL_CHARS = 0x200;

// Clip ids stay unique across pictures, and across conversions on several threads, as
// the pictures of one document share one page.
std::atomic<int32_t> TextClipIds{0};

uint16_t StyleOf(int32_t Weight, uint8_t Italic, uint8_t Underline, uint8_t StrikeOut) {
  uint16_t style = 0;
  if (Weight > 400) style |= kEmfBold;
  if (Italic) style |= kEmfItalic;
  if (Underline) style |= kEmfUnderline;
  if (StrikeOut) style |= kEmfStrikeOut;
  return style;
}

void SetFont(TEMFObject& O, String Face, float Height, uint16_t Charset, uint16_t Style, int32_t Orientation) {
  O.Kind = eokFont;
  O.FontFace = std::move(Face);
  O.FontHeight = Height;
  O.TextCharset = Charset;
  O.FontStyle = Style;
  O.FontRotation = static_cast<float>(Orientation) / 10;
}

std::vector<uint16_t> ReadGlyphs(TMetafileReader& R, uint32_t Count, bool Bytes) {
  std::vector<uint16_t> glyphs(Count);
  for (uint16_t& g : glyphs) g = Bytes ? R.U8() : R.U16();
  return glyphs;
}

String ReadUtf16(TMetafileReader& R, uint64_t Count) {
  const auto bytes = R.Bytes(Count * 2);
  String out(static_cast<size_t>(Count), u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return out;
}

// Text in a symbol font as the characters it shows, one piece a character: no face here
// draws the font's own codes, which came out as letters (a Webdings "n" for a large
// dot, a Symbol "a" for alpha). Face gets the face that draws them. False, with Pieces
// empty, for a font without a table or a text it gives no meaning.
bool SymbolTextShown(std::u16string_view FontFace, std::u16string_view Text, std::vector<String>& Pieces,
                     String& Face) {
  Pieces.clear();
  bool mapped = false, special = false;
  for (char16_t c : Text) {
    const char32_t u = c > 0x20 ? SymbolFontUnicode(FontFace, c) : 0;
    if (u == 0) {
      Pieces.emplace_back(1, c);
      continue;
    }
    mapped = true;
    special = special || SymbolUnicodeFace(u) != u"Arial";
    if (u > 0xFFFF)
      Pieces.push_back(String{static_cast<char16_t>(0xD7C0 + (u >> 10)), static_cast<char16_t>(0xDC00 | (u & 0x3FF))});
    else
      Pieces.emplace_back(1, static_cast<char16_t>(u));
  }
  if (!mapped) {
    Pieces.clear();
    return false;
  }
  Face = special ? u"Segoe UI Symbol" : u"Arial";
  return true;
}

String Joined(const std::vector<String>& Pieces) {
  String out;
  for (const String& p : Pieces) out += p;
  return out;
}

String ReadAnsi(TMetafileReader& R, uint64_t Count) {
  const auto bytes = R.Bytes(Count);
  return platform::AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// --- fonts ---

void THtEMFImage::EmfCreateFont(TMetafileReader& R) {
  const uint32_t index = R.U32();
  // LOGFONTW; writers may end the record there, so the rest of the block is not read.
  const int32_t height = R.I32();
  R.Skip(8);  // lfWidth, lfEscapement
  const int32_t orientation = R.I32();
  const int32_t weight = R.I32();
  const uint8_t italic = R.U8(), underline = R.U8(), strikeOut = R.U8(), charset = R.U8();
  R.Skip(4);
  String face;
  for (int i = 0; i < 32; ++i) {
    const char16_t c = R.U16();
    if (c == 0) break;
    face += c;
  }
  TEMFObject* o = ObjectSlot(int64_t{index} - 1);
  if (!o) return;
  SetFont(*o, std::move(face), std::fabs(static_cast<float>(height)), 1, StyleOf(weight, italic, underline, strikeOut),
          orientation);
  o->FontWeight = weight;
  o->GlyphCharset = charset;
}

void THtEMFImage::WmfCreateFont(TMetafileReader& R) {
  const int16_t height = R.I16();
  R.Skip(4);  // Width, Escapement
  const int16_t orientation = R.I16();
  const int16_t weight = R.I16();
  const uint8_t italic = R.U8(), underline = R.U8(), strikeOut = R.U8(), charset = R.U8();
  R.Skip(4);
  // The face name is up to 32 bytes; records often end after its terminator.
  const auto name = R.Bytes(std::min<size_t>(32, R.Remaining()));
  size_t length = 0;
  while (length < name.size() && name[length] != 0) ++length;
  if (TEMFObject* o = FreeObjectSlot())
    SetFont(*o, platform::AnsiToString(std::string_view(reinterpret_cast<const char*>(name.data()), length)), height,
            charset, StyleOf(weight, italic, underline, strikeOut), orientation);
}

// --- common pieces ---

int32_t THtEMFImage::TextSize() const {
  // Deliberately the size is taken whole: a flipping transform must not make it negative.
  return std::abs(HtRoundToInt(ScaleFontSize(std::fabs(FState.FontHeight))));
}

String THtEMFImage::TextColorValue() const {
  return HtColorToHTML(HtColorToARGB(static_cast<int32_t>(FState.TextColor)) | 0xFF000000);
}

String THtEMFImage::RotationAttr(const String& X, const String& Y) const {
  if (FState.FontRotation == 0) return {};
  return u" transform=\"rotate(" + HtFloatToStr(-FState.FontRotation, 0) + u", " + X + u", " + Y + u")\"";
}

String THtEMFImage::RecoverGlyphs(std::span<const uint16_t> Glyphs) {
  return GlyphsToText(FState.FontFace, FState.FontWeight, (FState.FontStyle & kEmfItalic) != 0, FState.GlyphCharset,
                      Glyphs, &FGlyphMapBudget);
}

bool THtEMFImage::BeginTextClip(const TRect& Rect) {
  if (!(Rect.Left < Rect.Right && Rect.Top < Rect.Bottom)) return false;
  const TPoint p1 = LogicalToDevice(Rect.Left, Rect.Top), p2 = LogicalToDevice(Rect.Right, Rect.Bottom);
  if (p1.X == p2.X || p1.Y == p2.Y) return false;
  const String id = EmfDecimal(TextClipIds.fetch_add(1, std::memory_order_relaxed) + 1);
  // The clip limits text vertically only.
  FDefs += u"<clipPath id=\"emftc" + id + u"\"><rect x=\"-1000000\" y=\"" + EmfDecimal(std::min(p1.Y, p2.Y)) +
           u"\" width=\"2000000\" height=\"" + EmfDecimal(std::abs(int64_t{p2.Y} - p1.Y)) + u"\"/></clipPath>";
  FBody->Add(u"<g clip-path=\"url(#emftc").Add(id).Add(u")\">");
  ++FOpenGroups;
  return true;
}

void THtEMFImage::WriteEmfText(const TPoint& P, const String& Text, bool FromGlyphs, const String& Dy) {
  const TEMFState& s = FState;
  const String x = EmfDecimal(P.X), y = EmfDecimal(P.Y);
  // Characters recovered from glyphs are already what the installed face shows.
  std::vector<String> pieces;
  String face = s.FontFace;
  const bool symbol = !FromGlyphs && SymbolTextShown(s.FontFace, Text, pieces, face);
  TFastString& b = *FBody;
  b.Add(u"<text x=\"").Add(x).Add(u"\" y=\"").Add(y).AddChar(u'"');
  b.Add(RotationAttr(x, y));
  if (s.HAlign == kEmfAlignCenter)
    b.Add(u" text-anchor=\"middle\"");
  else if (s.HAlign == kEmfAlignRight)
    b.Add(u" text-anchor=\"end\"");
  if (!Dy.empty()) b.Add(u" dy=\"").Add(Dy).AddChar(u'"');
  b.Add(u" font-family=\"").Add(HtSvgEscape(face)).Add(u"\" style=\"");
  if (s.FontStyle & kEmfBold) b.Add(u"font-weight:bold;");
  if (s.FontStyle & kEmfItalic) b.Add(u"font-style:italic;");
  if (s.FontStyle & kEmfUnderline) b.Add(u"text-decoration:underline;");
  if (s.FontStyle & kEmfStrikeOut) b.Add(u"text-decoration:line-through;");
  if (FromGlyphs) b.Add(u"direction:ltr;text-align:left;");
  b.Add(u"fill:").Add(TextColorValue()).Add(u";font-size: ").Add(int64_t{TextSize()}).Add(u"px\">");
  // Deliberately escaped for XML, not with the named entities of HTML: the picture must
  // stay well-formed wherever it goes.
  b.Add(HtSvgEscape(symbol ? Joined(pieces) : Text)).Add(u"</text>");
}

// --- EMF text records ---

void THtEMFImage::ExtTextOut(uint32_t Type, TMetafileReader& R) {
  R.Skip(16 + 12);  // rclBounds, iGraphicsMode, exScale, eyScale
  const int32_t refX = R.I32(), refY = R.I32();
  const uint32_t chars = R.U32(), offString = R.U32(), options = R.U32();
  // The rectangle is left out by some writers when ETO_NO_RECT is set.
  const TRect rect = R.Holds(16) ? R.Rect32() : TRect{};
  if ((options & ETO_OPAQUE) && !(options & ETO_NO_RECT) && !TextOnly)
    FillRectColor(rect.Left, rect.Top, rect.Right, rect.Bottom,
                  HtColorToARGB(static_cast<int32_t>(FState.BkColor)) | 0xFF000000);
  if (chars == 0) return;
  const bool clipped = (options & ETO_CLIPPED) && !(options & ETO_NO_RECT) && BeginTextClip(rect);
  const auto closeClip = [&] {
    if (!clipped) return;
    FBody->Add(u"</g>");
    --FOpenGroups;
  };
  const uint64_t recordSize = R.End() - R.Start();
  String text;
  bool fromGlyphs = false;
  if (options & ETO_GLYPH_INDEX) {
    // Glyph indices that do not fit in the record give no text.
    if (offString >= 8 && recordSize >= uint64_t{chars} * 2 + offString) {
      R.SeekFromStart(offString);
      text = RecoverGlyphs(ReadGlyphs(R, chars, false));
    }
    if (text.empty()) {
      closeClip();
      return;
    }
    text = VisualOrderRtl(text);
    fromGlyphs = true;
  } else {
    R.SeekFromStart(offString);
    text = Type == 83 ? ReadAnsi(R, chars) : ReadUtf16(R, chars);
  }
  const int32_t size = TextSize();
  String dy;
  if (FState.VAlign == kEmfAlignTop)
    dy = HtFloatToStr(size * 0.8, 2);
  else if (FState.VAlign == kEmfAlignBottom)
    dy = HtFloatToStr(-size * 0.2, 2);
  WriteEmfText(LogicalToDevice(refX, refY), text, fromGlyphs, dy);
  closeClip();
}

void THtEMFImage::SmallTextOut(TMetafileReader& R) {
  const int32_t x = R.I32(), y = R.I32();
  const uint32_t chars = R.U32(), options = R.U32(), graphicsMode = R.U32();
  R.Skip(8);  // exScale, eyScale
  if (!(options & ETO_NO_RECT)) {
    const TRect rect = R.Rect32();
    if ((options & ETO_OPAQUE) && !TextOnly)
      FillRectColor(rect.Left, rect.Top, rect.Right, rect.Bottom,
                    HtColorToARGB(static_cast<int32_t>(FState.BkColor)) | 0xFF000000);
  }
  if (chars == 0) return;
  const bool small = (options & ETO_SMALL_CHARS) != 0;
  String text;
  bool fromGlyphs = false;
  if (options & ETO_GLYPH_INDEX) {
    if (R.Holds(uint64_t{chars} * (small ? 1 : 2))) text = RecoverGlyphs(ReadGlyphs(R, chars, small));
    if (text.empty()) return;
    text = VisualOrderRtl(text);
    fromGlyphs = true;
  } else {
    text = small ? ReadAnsi(R, chars) : ReadUtf16(R, chars);
  }
  const TPoint p = graphicsMode == 2 ? LogicalToDevice(x, y) : MapWindowToViewport(x, y);
  const int32_t size = TextSize();
  String dy;
  if (FState.VAlign == kEmfAlignTop)
    dy = EmfDecimal(HtRoundToInt(size * 0.8));
  else if (FState.VAlign == kEmfAlignBottom)
    dy = u"-" + EmfDecimal(HtRoundToInt(size * 0.2));
  WriteEmfText(p, text, fromGlyphs, dy);
}

// --- WMF text records ---

void THtEMFImage::WmfTextOut(uint16_t Function, TMetafileReader& R) {
  const bool ext = Function == 0x0A32;
  TPoint point;
  int16_t length;
  uint16_t options = 0;
  TRect rect;
  std::span<const uint8_t> bytes;
  std::vector<int16_t> dx;
  if (!ext) {
    length = R.I16();
    if (length <= 0) return;
    bytes = R.Bytes(static_cast<uint64_t>(length));
    if (length % 2) R.Skip(1);
    point.Y = R.I16();
    point.X = R.I16();
  } else {
    point.Y = R.I16();
    point.X = R.I16();
    length = R.I16();
    options = R.U16();
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
      rect.Left = R.I16();
      rect.Top = R.I16();
      rect.Right = R.I16();
      rect.Bottom = R.I16();
    }
    if ((options & ETO_OPAQUE) && !TextOnly)
      FillRectColor(rect.Left, rect.Top, rect.Right, rect.Bottom,
                    HtColorToARGB(static_cast<int32_t>(FState.BkColor)) | 0xFF000000);
    if (length <= 0) return;
    bytes = R.Bytes(static_cast<uint64_t>(length));
    const uint64_t pad = length % 2;
    if (R.Holds(pad + uint64_t(length) * 2)) {
      R.Skip(pad);
      dx.resize(static_cast<size_t>(length));
      for (int16_t& d : dx) d = R.I16();
    }
  }
  const String text = DecodeCharsetText(bytes, FState.TextCharset);
  const bool clipped = ext && (options & ETO_CLIPPED) && BeginTextClip(rect);
  const TPoint p = FState.UpdateCP ? FCurrentPos : LogicalToDevice(point.X, point.Y);
  std::vector<String> pieces;
  String face = FState.FontFace;
  const bool symbol = SymbolTextShown(FState.FontFace, text, pieces, face);
  // Symbol text is written in Times New Roman, which draws its Greek letters and signs.
  // Deliberately the written face only, not the state's: the next text of the same font
  // must still know it is Symbol's.
  if (FState.FontFace == u"Symbol") face = u"Times New Roman";
  if (!symbol)
    for (char16_t c : text) pieces.emplace_back(1, c);
  const int32_t size = TextSize();
  const String dy = FState.VAlign == kEmfAlignTop ? u" dy=\"" + EmfDecimal(HtRoundToInt(size * 0.8)) + u"\"" : String();
  const String font = u" font-family=\"" + HtSvgEscape(face) + u"\" style=\"font-size: " + EmfDecimal(size) +
                      u"px;fill:" + TextColorValue() + u"\">";
  TFastString& b = *FBody;
  const String y = EmfDecimal(p.Y);
  if (!dx.empty() && dx.size() == text.size()) {
    // One element per character at its advance, along the baseline: rotated text
    // advances in its own direction (up for 90 degrees), not across the picture.
    float total = 0;
    for (int16_t d : dx) total += ScaleAdvance(d);
    const bool rotated = FState.FontRotation != 0;
    const double angle = FState.FontRotation * M_PI / 180;
    const auto snap = [](double V) { return std::fabs(V) < 1e-9 ? 0.0 : V; };
    const double ux = rotated ? snap(std::cos(angle)) : 1, uy = rotated ? snap(-std::sin(angle)) : 0;
    double x = p.X, yy = p.Y;
    const float lead = FState.HAlign == kEmfAlignCenter ? total / 2 : FState.HAlign == kEmfAlignRight ? total : 0;
    x -= lead * ux;
    yy -= lead * uy;
    for (size_t i = 0; i < text.size(); ++i) {
      const String xs = HtFloatToStr(x, 2);
      const String ys = rotated ? HtFloatToStr(yy, 2) : y;
      b.Add(u"<text x=\"").Add(xs).Add(u"\" y=\"").Add(ys).AddChar(u'"').Add(RotationAttr(xs, ys));
      b.Add(dy).Add(font).Add(HtSvgEscape(pieces[i])).Add(u"</text>");
      x += ScaleAdvance(dx[i]) * ux;
      yy += ScaleAdvance(dx[i]) * uy;
    }
  } else {
    const String xs = EmfDecimal(p.X);
    b.Add(u"<text x=\"").Add(xs).Add(u"\" y=\"").Add(y).AddChar(u'"').Add(RotationAttr(xs, y));
    if (FState.HAlign == kEmfAlignCenter)
      b.Add(u" text-anchor=\"middle\"");
    else if (FState.HAlign == kEmfAlignRight)
      b.Add(u" text-anchor=\"end\"");
    b.Add(dy).Add(font).Add(HtSvgEscape(symbol ? Joined(pieces) : text)).Add(u"</text>");
  }
  if (clipped) {
    b.Add(u"</g>");
    --FOpenGroups;
  }
}

}  // namespace vyk
