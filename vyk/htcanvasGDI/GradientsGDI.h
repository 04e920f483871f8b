// The reference canvas's gradient rasterisers: axis-aligned linear gradients as shaded
// bands, oblique ones as a triangle mesh sliced as finely as the colours need, radial
// ones as 48 concentric ellipses, and gradients with translucent stops or a focal
// point outside their circle as a per-pixel premultiplied bitmap through a 257-entry
// colour table.
#pragma once

#include <cstdint>

#include "vyk/htutils/Geometry.h"

namespace platform::graphics {
class TGraphics;
}

namespace vyk {

class THtBrush;

// ExactGeometry, or an angle other than 90 and 180.
bool IsObliqueGradient(const THtBrush& Brush);
// A radial brush with ExactGeometry whose focal point lies on or outside its circle.
bool FocalOutsideCircle(const THtBrush& Brush);
bool HasTranslucentStops(const THtBrush& Brush);
// The stop colour at T for the ellipse bands (opaque where interpolated).
uint32_t RadialBandColor(const THtBrush& Brush, double T);
// The stop colour at T with all four channels interpolated.
uint32_t GradientColorAt(const THtBrush& Brush, double T);

// The bands between neighbouring stops over R: top to bottom for an angle of exactly
// 180, left to right otherwise.
void FillGradientBands(platform::graphics::TGraphics& G, const THtBrush& Brush, const TRect& R);
// The mesh of an oblique linear gradient over R; false when there is nothing to draw
// with (too few stops, no gradient line, no triangle).
bool FillObliqueGradient(platform::graphics::TGraphics& G, const THtBrush& Brush, const TRect& R);

}  // namespace vyk
