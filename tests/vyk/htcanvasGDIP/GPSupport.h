// Helpers of the raster canvas tests: a scene on a surface of pixels, and rows of
// pixels as text.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {

// A canvas painting a scene on a surface of its own for as long as it lives.
class TGPScene {
 public:
  TGPScene(int32_t Width, int32_t Height, float Scale = 1);
  ~TGPScene();

  vyk::THtCanvasGP Canvas;
  platform::graphics::TSurface Surface;

  // Ends the scene (the drawing is then in Surface); nothing when already ended.
  void End();

 private:
  bool FOpen = true;
};

// Row Y as '#' for pixels whose alpha is at least Level, '.' for the others.
std::string AlphaRow(const platform::graphics::TSurface& S, int32_t Y, uint8_t Level = 255);
// The straight colour 0xAARRGGBB of a premultiplied pixel.
uint32_t StraightPixel(const platform::graphics::TSurface& S, int32_t X, int32_t Y);

}  // namespace tests
