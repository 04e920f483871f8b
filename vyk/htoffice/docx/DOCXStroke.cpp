/*
 * Formats a shape outline as a CSS border or SVG attributes, both empty when IsNone holds and both
 * writing the width through Number.
 */
#include "vyk/htoffice/docx/DOCXStroke.h"

#include "vyk/htutils/FastString.h"

namespace vyk {

String THtStroke::Number(double Value, int32_t Digits) {
  TFastString out;
  out.Add(Value, Digits, true);
  return out.AsString();
}

bool THtStroke::IsNone() const { return Dash == 5 || Color.empty() || Width == 0; }

String THtStroke::CssBorder() const {
  if (IsNone()) return {};
  // CSS borders have no dash-dot style, so Dash 3 and 4 come out solid; SvgAttributes keeps their
  // patterns.
  const char16_t* style = Dash == 1 ? u"dashed " : Dash == 2 ? u"dotted " : u"solid ";
  return style + Color + u" " + Number(Width, 1) + u"px";
}

String THtStroke::SvgAttributes() const {
  if (IsNone()) return {};
  // The four dash patterns of the shape outlines, in stroke widths.
  static constexpr const char16_t* kDashArrays[] = {
      u"",
      u" stroke-dasharray=\"8\" ",
      u" stroke-dasharray=\"1\" ",
      u" stroke-dasharray=\"8,1,1,1\" ",
      u" stroke-dasharray=\"8,1,1,1,1,1\" ",
  };
  String out = u" stroke-width=\"" + Number(Width, 1) + u"\" stroke=\"" + Color + u"\"";
  // Without the upper bound, a Dash above 5 would read past the table.
  if (Dash >= 1 && Dash <= 4) out += kDashArrays[Dash];
  return out;
}

}  // namespace vyk
