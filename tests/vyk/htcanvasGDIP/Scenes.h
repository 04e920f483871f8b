// Drawing scenes that exercise a canvas: shapes, strokes with joins, caps and dashes,
// gradients, clips and transforms, and text in pinned fonts. The raster canvas's
// reference pictures are drawn from them, and the benchmark draws them too.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vyk {
class THtCanvas;
class THtFontCollection;
}  // namespace vyk

namespace tests {

struct TDrawingScene {
  const char* Name;
  int Width;
  int Height;
  // Draws inside a begun scene; fonts come from Fonts.
  void (*Draw)(vyk::THtCanvas& Canvas, vyk::THtFontCollection& Fonts);
};

std::span<const TDrawingScene> DrawingScenes();

// A 24-bit BMP of a colour ramp with a dark frame and a diagonal, Width x Height.
std::vector<uint8_t> RampBmp(int32_t Width, int32_t Height);

}  // namespace tests
