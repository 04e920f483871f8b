// Helpers of the raster canvas tests: a scene on a surface of pixels, and rows of
// pixels as text.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {

// A canvas painting a scene on a surface of its own for as long as it lives.
template <class TCanvas = vyk::THtCanvasGP>
class TGPSceneOf {
 public:
  TGPSceneOf(int32_t Width, int32_t Height, float Scale = 1) : Surface(Width, Height) {
    vyk::THtCanvasScene scene;
    scene.Init({0, 0, Width, Height}, static_cast<platform::graphics::TPaintTarget*>(&Surface));
    scene.Scale = Scale;
    Canvas.BeginScene(scene);
  }
  ~TGPSceneOf() { End(); }

  TCanvas Canvas;
  platform::graphics::TSurface Surface;

  // Ends the scene (the drawing is then in Surface); nothing when already ended.
  void End() {
    if (!FOpen) return;
    FOpen = false;
    Canvas.EndScene();
  }

 private:
  bool FOpen = true;
};

using TGPScene = TGPSceneOf<>;

// Row Y as '#' for pixels whose alpha is at least Level, '.' for the others.
std::string AlphaRow(const platform::graphics::TSurface& S, int32_t Y, uint8_t Level = 255);
// The straight colour 0xAARRGGBB of a premultiplied pixel.
uint32_t StraightPixel(const platform::graphics::TSurface& S, int32_t X, int32_t Y);

}  // namespace tests
