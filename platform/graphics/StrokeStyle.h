// TStrokeStyle: how a graphics object strokes a path: paint, width, joins, caps and a
// dash pattern. Dash lengths and the dash offset are in multiples of the width, as a
// desktop graphics pen keeps them, so a wider pen keeps its pattern in proportion.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Paint.h"

namespace platform::graphics {

enum class TLineJoin : uint8_t { Miter, Bevel, Round };
enum class TLineCap : uint8_t { Flat, Square, Round };
// The named patterns, and Custom for DashPattern.
enum class TDashStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

struct TStrokeStyle {
  TPaint Paint;
  // 0 strokes one device pixel wide.
  double Width = 1;
  TLineJoin Join = TLineJoin::Miter;
  TLineCap StartCap = TLineCap::Flat;
  TLineCap EndCap = TLineCap::Flat;
  // The ends of the dashes inside a line.
  TLineCap DashCap = TLineCap::Flat;
  // The longest miter, in widths, before a join is bevelled.
  double MiterLimit = 10;
  TDashStyle DashStyle = TDashStyle::Solid;
  // Used by TDashStyle::Custom: dash and gap lengths in widths.
  std::vector<double> DashPattern;
  double DashOffset = 0;
  // The stroke lies inside a closed figure instead of centred on its outline.
  bool Inset = false;

  // The dash and gap lengths in widths that the style draws; empty for a solid line.
  std::vector<double> Dashes() const;
};

}  // namespace platform::graphics
