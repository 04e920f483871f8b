// THtSVGWriter: the text builder that writes SVG markup: path data with the shortest
// separators that stay valid, the basic shapes, text elements and pens' stroke
// attributes, numbers in the library's short form. Attribute values and text that
// callers pass are escaped for where they go; only the ready-made attribute text
// (`Attr`, `Attrs`) is written as given.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

using platform::String;

class THtSVGWriter : public TFastString {
 public:
  // AChunk: the least capacity of a new chunk, in characters.
  explicit THtSVGWriter(int32_t AChunk) : TFastString(AChunk) {}

  // --- path commands; numbers in coordinate form (at most four decimals) ---
  // The letter, or only a separating blank when it repeats the last command.
  THtSVGWriter& Com(char16_t ACommand);
  THtSVGWriter& Move(float X, float Y);
  THtSVGWriter& MoveRel(float dx, float dy);
  THtSVGWriter& LineTo(float X, float Y);
  // h, v or l, whichever is shortest.
  THtSVGWriter& LineRel(double dx, double dy);
  THtSVGWriter& h(float Value);
  THtSVGWriter& HRel(float Delta);
  THtSVGWriter& V(float Value);
  THtSVGWriter& VRel(float Delta);
  THtSVGWriter& Arc(float Rx, float Ry, float Angle, int32_t large, int32_t sweep, float X, float Y);
  THtSVGWriter& Z();
  THtSVGWriter& F(float Value);
  THtSVGWriter& FS(float Value);
  // Raw text; the next command writes its letter again.
  THtSVGWriter& s(std::u16string_view Value);
  THtSVGWriter& Color(uint32_t AColor);

  // --- elements and attributes ---
  void AddFillStroke(uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  void Line(float x1, float y1, float x2, float y2, uint32_t Stroke, float StrokeWidth);
  void Circle(float CX, float CY, float R, uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  void Ellipse(float CX, float CY, float RX, float RY, uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  // Attr is attribute text written as given, with its own leading blank.
  void Rect(float X, float Y, float W, float H, uint32_t Fill, uint32_t Stroke, float StrokeWidth,
            std::u16string_view Style, float RX, float RY, std::u16string_view Attr);
  // Opens a path element up to its d attribute; the caller appends path data and
  // closes with EndPath. Attr is attribute text written as given.
  void BeginPath(uint32_t Fill, uint32_t Stroke, float StrokeWidth, std::u16string_view Style, bool CrispEdges,
                 std::u16string_view Attr);
  void EndPath();
  void Path(std::u16string_view APath, uint32_t Fill, uint32_t Stroke, float StrokeWidth);
  // Attrs is attribute text written as given.
  void Text(float X, float Y, std::u16string_view Anchor, std::u16string_view Value, std::u16string_view Style,
            std::u16string_view Transform, std::u16string_view Attrs);
  void Stroke(uint32_t AColor, float AWidth);
  // The pen's colour and width, then its dashes: its own pattern (HtPenDashPattern) as
  // absolute lengths with its offset, or its style's pattern in multiples of its width,
  // as the raster canvases draw them.
  void Stroke(const THtPen* APen);
  void StrokePath(const THtPath* Path, const THtPen* Pen);

  static String StrokeStyle(uint32_t AColor, float AWidth, THtPenStyle AStyle, const TSingleArray& DashArray);
  static String StrokeStyleCSS(uint32_t AColor, float AWidth, THtPenStyle AStyle, const TSingleArray& DashArray);

  // Nothing written yet.
  bool Empty() const { return TotalLength() == 0; }

  // A number in coordinate form and in the two-decimal form of widths and opacities.
  void AddCoord(double Value) { Add(Value, 4, false); }
  void AddTwoDecimals(float Value) { Add(static_cast<double>(Value), 2, false); }
  // Text escaped as an attribute value or element content.
  void AddEscaped(std::u16string_view Value);
  // An attribute: a blank, Name, and the value in coordinate form in quotes.
  void AddCoordAttr(std::u16string_view Name, float Value);

 private:
  void AddDash(const THtPen& APen);

  char16_t FLastCommand = 0;
};

// Text made safe inside a quoted attribute value or as element content: &, <, >, both
// quotes and the white-space controls become character references, the other controls,
// U+FFFE and U+FFFF (not XML characters) are dropped, and a lone surrogate becomes
// U+FFFD.
String HtSvgEscape(std::u16string_view Value);
// Text made safe inside a quoted CSS string: quotes, backslash, the controls and the
// markup characters < > & become CSS escapes ("\27 " for an apostrophe).
String HtCssStringEscape(std::u16string_view Value);
// A font family for a CSS declaration: as it stands when it is plain words, otherwise
// as a double-quoted CSS string, so a name can never end the declaration or the rule.
String HtCssFamilyName(std::u16string_view Family);

}  // namespace vyk
