// THtStroke: the outline of a word-processing shape as read from its a:ln (or the theme
// line style it refers to), with the CSS border and SVG stroke forms it is written in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct THtStroke {
  // CSS pixels.
  float Width = 0;
  // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none.
  uint8_t Dash = 0;
  // CSS colour text; empty means no outline.
  String Color;
  // A custom dash pattern; the outline's forms here do not write it.
  std::vector<float> DashArray;

  bool IsNone() const;
  // "solid #4472c4 1.3px"; empty when none.
  String CssBorder() const;
  // The stroke-width, stroke and stroke-dasharray attributes, each after a blank;
  // empty when none.
  String SvgAttributes() const;

  // Value with at most Digits decimals and a 0 before the point ("0.3").
  static String Number(double Value, int32_t Digits);
};

}  // namespace vyk
