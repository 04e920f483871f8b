#include "vyk/htcanvas/SVGWriter.h"

#include <span>

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htutils/Colors.h"

namespace vyk {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The stroke-dasharray values of the pen styles; empty for solid and clear pens.
std::u16string_view DashValues(THtPenStyle AStyle) {
  switch (AStyle) {
    case hpsDash:
      return u"8";
    case hpsDot:
      return u"1";
    case hpsDashDot:
      return u"8,1,1,1";
    case hpsDashDotDot:
      return u"8,1,1,1,1,1";
    default:
      return {};
  }
}

// The patterns the desktop pen styles draw, in multiples of the pen's width.
std::span<const float> StyleDashes(THtPenStyle AStyle) {
  static constexpr float kDash[] = {3, 1}, kDot[] = {1, 1}, kDashDot[] = {3, 1, 1, 1},
                         kDashDotDot[] = {3, 1, 1, 1, 1, 1};
  switch (AStyle) {
    case hpsDash: return kDash;
    case hpsDot: return kDot;
    case hpsDashDot: return kDashDot;
    case hpsDashDotDot: return kDashDotDot;
    default: return {};
  }
}

String TwoDecimals(float Value) {
  TFastString fs(32);
  fs.Add(static_cast<double>(Value), 2, false);
  return fs.AsString();
}

// The alpha byte as an opacity from 0 to 1.
float Opacity(uint32_t AColor) { return static_cast<float>((AColor >> 24) / 255.0); }

// The dash lengths rounded to integers, separated by commas.
String RoundedDashes(const TSingleArray& DashArray) {
  TFastString fs(64);
  for (size_t i = 0; i < DashArray.size(); ++i) {
    if (i > 0) fs.AddChar(u',');
    fs.Add(static_cast<int64_t>(HtRoundToInt(DashArray[i])));
  }
  return fs.AsString();
}

}  // namespace

// --- escaping ---

String HtSvgEscape(std::u16string_view Value) {
  String out;
  out.reserve(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) {
    const char16_t c = Value[i];
    switch (c) {
      case u'&': out += u"&amp;"; continue;
      case u'<': out += u"&lt;"; continue;
      case u'>': out += u"&gt;"; continue;
      case u'"': out += u"&quot;"; continue;
      case u'\'': out += u"&#39;"; continue;
      case u'\t': out += u"&#9;"; continue;
      case u'\n': out += u"&#10;"; continue;
      case u'\r': out += u"&#13;"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) continue;
    if (IsHighSurrogate(c) && i + 1 < Value.size() && IsLowSurrogate(Value[i + 1])) {
      out += c;
      out += Value[++i];
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out += u'\uFFFD';
    } else {
      out += c;
    }
  }
  return out;
}

String HtCssStringEscape(std::u16string_view Value) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  String out;
  out.reserve(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) {
    char16_t c = Value[i];
    if (IsHighSurrogate(c) && i + 1 < Value.size() && IsLowSurrogate(Value[i + 1])) {
      out += c;
      out += Value[++i];
      continue;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) c = u'\uFFFD';
    const bool special = c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'\\' || c == u'<' ||
                         c == u'>' || c == u'&';
    if (!special) {
      out += c;
      continue;
    }
    out += u'\\';
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (c >> shift) & 15;
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      out += kHex[digit];
    }
    // A blank ends the escape, so a following hex digit is not read into it.
    out += u' ';
  }
  return out;
}

String HtCssFamilyName(std::u16string_view Family) {
  bool plain = true;
  bool wordStart = true;
  for (size_t i = 0; i < Family.size() && plain; ++i) {
    const char16_t c = Family[i];
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                        (c >= 0x80 && c != 0xFFFE && c != 0xFFFF && !IsHighSurrogate(c) && !IsLowSurrogate(c));
    if (c == u' ') {
      wordStart = true;
      continue;
    }
    if (wordStart) {
      // A word of an unquoted family name must read as a CSS identifier.
      const char16_t next = i + 1 < Family.size() ? Family[i + 1] : u'\0';
      if (IsDigit(c) || (c == u'-' && (IsDigit(next) || next == u'-'))) plain = false;
    }
    if (!letter && !IsDigit(c) && c != u'-') plain = false;
    wordStart = false;
  }
  if (plain) return String(Family);
  return u"\"" + HtCssStringEscape(Family) + u"\"";
}

void THtSVGWriter::AddEscaped(std::u16string_view Value) { Add(HtSvgEscape(Value)); }

void THtSVGWriter::AddCoordAttr(std::u16string_view Name, float Value) {
  AddChar(u' ').Add(Name).Add(u"=\"");
  AddCoord(Value);
  AddChar(u'"');
}

// --- path commands ---

THtSVGWriter& THtSVGWriter::Com(char16_t ACommand) {
  if (ACommand == FLastCommand) {
    if (TotalLength() > 0 && IsDigit(LastChar())) AddChar(u' ');
  } else {
    AddChar(ACommand);
  }
  // Coordinates after a move are line coordinates. Unlike a repeated M, a repeated m
  // would read as a line too, so a relative move is followed by l as well.
  if (ACommand == u'M')
    FLastCommand = u'L';
  else if (ACommand == u'm')
    FLastCommand = u'l';
  else
    FLastCommand = ACommand;
  return *this;
}

THtSVGWriter& THtSVGWriter::Move(float X, float Y) {
  Com(u'M');
  AddCoord(X);
  AddChar(u' ');
  AddCoord(Y);
  return *this;
}

THtSVGWriter& THtSVGWriter::MoveRel(float dx, float dy) {
  Com(u'm');
  AddCoord(dx);
  AddChar(u' ');
  AddCoord(dy);
  AddChar(u' ');
  return *this;
}

THtSVGWriter& THtSVGWriter::LineTo(float X, float Y) {
  Com(u'L');
  AddCoord(X);
  AddChar(u' ');
  AddCoord(Y);
  return *this;
}

THtSVGWriter& THtSVGWriter::LineRel(double dx, double dy) {
  if (dy == 0) {
    Com(u'h');
    AddCoord(dx);
  } else if (dx != 0) {
    Com(u'l');
    AddCoord(dx);
    AddChar(u' ');
    AddCoord(dy);
  } else {
    Com(u'v');
    AddCoord(dy);
  }
  AddChar(u' ');
  return *this;
}

THtSVGWriter& THtSVGWriter::h(float Value) {
  Com(u'H');
  return FS(Value);
}

THtSVGWriter& THtSVGWriter::HRel(float Delta) {
  Com(u'h');
  return FS(Delta);
}

THtSVGWriter& THtSVGWriter::V(float Value) {
  Com(u'V');
  return FS(Value);
}

THtSVGWriter& THtSVGWriter::VRel(float Delta) {
  Com(u'v');
  return FS(Delta);
}

THtSVGWriter& THtSVGWriter::Arc(float Rx, float Ry, float Angle, int32_t large, int32_t sweep, float X, float Y) {
  Com(u'A');
  FS(Rx).FS(Ry).FS(Angle);
  Add(large).AddChar(u' ');
  Add(sweep).AddChar(u' ');
  return FS(X).FS(Y);
}

THtSVGWriter& THtSVGWriter::Z() {
  Com(u'z');
  AddChar(u' ');
  return *this;
}

THtSVGWriter& THtSVGWriter::F(float Value) {
  AddCoord(Value);
  return *this;
}

THtSVGWriter& THtSVGWriter::FS(float Value) {
  AddCoord(Value);
  AddChar(u' ');
  return *this;
}

THtSVGWriter& THtSVGWriter::s(std::u16string_view Value) {
  Add(Value);
  FLastCommand = 0;
  return *this;
}

THtSVGWriter& THtSVGWriter::Color(uint32_t AColor) { return s(HtColorToHTML(AColor)); }

// --- elements and attributes ---

void THtSVGWriter::AddFillStroke(uint32_t Fill, uint32_t Stroke, float StrokeWidth) {
  if (Fill != 0) Add(u" fill=\"").Add(HtColorToHTML(Fill)).AddChar(u'"');
  if (Stroke != 0) Add(u" stroke=\"").Add(HtColorToHTML(Stroke)).AddChar(u'"');
  if (StrokeWidth != 0) {
    Add(u" stroke-width=\"");
    AddTwoDecimals(StrokeWidth);
    AddChar(u'"');
  }
}

void THtSVGWriter::Line(float x1, float y1, float x2, float y2, uint32_t Stroke, float StrokeWidth) {
  Add(u"<line");
  AddCoordAttr(u"x1", x1);
  AddCoordAttr(u"y1", y1);
  AddCoordAttr(u"x2", x2);
  AddCoordAttr(u"y2", y2);
  AddFillStroke(0, Stroke, StrokeWidth);
  Add(u"/>");
}

void THtSVGWriter::Circle(float CX, float CY, float R, uint32_t Fill, uint32_t Stroke, float StrokeWidth) {
  Add(u"<circle");
  AddCoordAttr(u"r", R);
  AddCoordAttr(u"cx", CX);
  AddCoordAttr(u"cy", CY);
  AddFillStroke(Fill, Stroke, StrokeWidth);
  Add(u"/>");
}

void THtSVGWriter::Ellipse(float CX, float CY, float RX, float RY, uint32_t Fill, uint32_t Stroke,
                           float StrokeWidth) {
  Add(u"<ellipse");
  AddCoordAttr(u"rx", RX);
  AddCoordAttr(u"ry", RY);
  AddCoordAttr(u"cx", CX);
  AddCoordAttr(u"cy", CY);
  AddFillStroke(Fill, Stroke, StrokeWidth);
  Add(u"/>");
}

void THtSVGWriter::Rect(float X, float Y, float W, float H, uint32_t Fill, uint32_t Stroke, float StrokeWidth,
                        std::u16string_view Style, float RX, float RY, std::u16string_view Attr) {
  Add(u"<rect");
  AddCoordAttr(u"x", X);
  AddCoordAttr(u"y", Y);
  AddCoordAttr(u"width", W);
  AddCoordAttr(u"height", H);
  if (RX != 0) AddCoordAttr(u"rx", RX);
  if (RY != 0) AddCoordAttr(u"ry", RY);
  AddFillStroke(Fill, Stroke, StrokeWidth);
  if (!Style.empty()) {
    Add(u" style=\"");
    AddEscaped(Style);
    AddChar(u'"');
  }
  Add(Attr);
  Add(u"/>");
}

void THtSVGWriter::BeginPath(uint32_t Fill, uint32_t Stroke, float StrokeWidth, std::u16string_view Style,
                             bool CrispEdges, std::u16string_view Attr) {
  Add(u"<path ");
  if (Fill != 0) {
    Add(u" fill=\"#").Add(HtColorToHex6(Fill & 0xFFFFFF)).Add(u"\" fill-opacity=\"");
    AddTwoDecimals(Opacity(Fill));
    AddChar(u'"');
  } else if (Attr.find(u"fill=") == std::u16string_view::npos) {
    Add(u" fill=\"none\"");
  }
  if (Stroke != 0) {
    Add(u" stroke=\"#").Add(HtColorToHex6(Stroke & 0xFFFFFF)).Add(u"\" stroke-opacity=\"");
    AddTwoDecimals(Opacity(Stroke));
    AddChar(u'"');
  }
  if (StrokeWidth != 0) {
    Add(u" stroke-width=\"");
    AddTwoDecimals(StrokeWidth);
    AddChar(u'"');
  }
  if (!Style.empty()) {
    Add(u" style=\"");
    AddEscaped(Style);
    AddChar(u'"');
  }
  if (CrispEdges) Add(u" shape-rendering=\"crispEdges\"");
  AddChar(u' ');
  Add(Attr);
  Add(u" d=\"");
}

void THtSVGWriter::EndPath() { Add(u"\"/>"); }

void THtSVGWriter::Path(std::u16string_view APath, uint32_t Fill, uint32_t Stroke, float StrokeWidth) {
  BeginPath(Fill, Stroke, StrokeWidth, {}, false, {});
  AddEscaped(APath);
  EndPath();
}

void THtSVGWriter::Text(float X, float Y, std::u16string_view Anchor, std::u16string_view Value,
                        std::u16string_view Style, std::u16string_view Transform, std::u16string_view Attrs) {
  Add(u"<text x=\"");
  AddCoord(X);
  Add(u" \" y=\"");
  AddCoord(Y);
  Add(u" \"");
  auto attribute = [&](std::u16string_view Name, std::u16string_view AValue) {
    if (AValue.empty()) return;
    AddChar(u' ');
    Add(Name);
    Add(u"=\"");
    AddEscaped(AValue);
    AddChar(u'"');
  };
  attribute(u"text-anchor", Anchor);
  attribute(u"style", Style);
  attribute(u"transform", Transform);
  if (!Attrs.empty()) {
    AddChar(u' ');
    Add(Attrs);
  }
  AddChar(u'>');
  AddEscaped(Value);
  Add(u"</text>");
}

void THtSVGWriter::Stroke(uint32_t AColor, float AWidth) {
  Add(u" stroke=\"").Add(HtColorToHTML(AColor)).Add(u"\" stroke-width=\"");
  AddTwoDecimals(AWidth);
  AddChar(u'"');
}

// Deliberately what the pen draws rather than fixed values: its own pattern where it
// has one, else its style's pattern at its width, as the raster canvases draw it.
void THtSVGWriter::AddDash(const THtPen& APen) {
  TSingleArray dashes;
  float offset = 0;
  if (!HtPenDashPattern(APen, dashes, offset)) {
    const float unit = APen.Width() > 0 ? APen.Width() : 1;
    for (float d : StyleDashes(APen.Style())) dashes.push_back(d * unit);
  }
  if (dashes.empty()) return;
  Add(u" stroke-dasharray=\"");
  for (size_t i = 0; i < dashes.size(); ++i) {
    if (i > 0) AddChar(u',');
    AddCoord(dashes[i]);
  }
  AddChar(u'"');
  if (offset != 0) AddCoordAttr(u"stroke-dashoffset", offset);
}

void THtSVGWriter::Stroke(const THtPen* APen) {
  Stroke(APen->Color(), APen->Width());
  AddDash(*APen);
}

void THtSVGWriter::StrokePath(const THtPath* Path, const THtPen* Pen) {
  Add(u"<path fill=\"none\"");
  Stroke(Pen);
  Add(u" d=\"");
  AddEscaped(Path->AsString());
  Add(u"\"/>");
}

String THtSVGWriter::StrokeStyle(uint32_t AColor, float AWidth, THtPenStyle AStyle, const TSingleArray& DashArray) {
  String out = u"stroke=\"" + HtColorToHTML(AColor) + u"\" stroke-width=\"" + TwoDecimals(AWidth) + u"\"";
  if (!DashArray.empty()) return out + u" stroke-dasharray=\"" + RoundedDashes(DashArray) + u"\"";
  const std::u16string_view dashes = DashValues(AStyle);
  if (!dashes.empty()) out += u" stroke-dasharray=\"" + String(dashes) + u"\"";
  return out;
}

String THtSVGWriter::StrokeStyleCSS(uint32_t AColor, float AWidth, THtPenStyle AStyle,
                                    const TSingleArray& DashArray) {
  String out = u"stroke:" + HtColorToHTML(AColor) + u"; stroke-width:" + TwoDecimals(AWidth) + u";";
  if (!DashArray.empty()) return out + u" stroke-dasharray:" + RoundedDashes(DashArray) + u";";
  const std::u16string_view dashes = DashValues(AStyle);
  if (!dashes.empty()) out += u" stroke-dasharray:" + String(dashes) + u";";
  return out;
}

}  // namespace vyk
