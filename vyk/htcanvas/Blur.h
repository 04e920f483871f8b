// BlurPixels32: the fast box blur the raster canvases use for their blurred
// rectangles: two rounds of a horizontal and a vertical running-sum pass, so the
// cost per pixel does not depend on the radius.
#pragma once

#include <cstdint>

#include "vyk/htutils/Geometry.h"

namespace vyk {

// Blurs Rect (left and top inclusive, right and bottom exclusive; clipped to the
// buffer) of a top-down buffer of 32-bit pixels, each byte a channel of its own. The
// radius is cut to half the smaller side less one; nothing happens below 1. Pixels
// outside the rectangle are neither read nor changed.
void BlurPixels32(uint8_t* Pixels, int32_t Width, int32_t Height, int32_t Stride, const TRect& Rect, int32_t Radius);

}  // namespace vyk
