#include "vyk/htcanvasGDI/PageMetafileGDI.h"

#include <cmath>

#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/CanvasScene.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"

namespace vyk {

using platform::graphics::kMaxEmfSide;

namespace {

int32_t MetafileSide(float MM, int32_t DPI) {
  const float product = MM * static_cast<float>(DPI);
  const double side = std::nearbyint(static_cast<double>(product) / 25.4);
  if (!(side >= 0) || side > kMaxEmfSide) return 0;
  return static_cast<int32_t>(side);
}

}  // namespace

TPoint HtMetafileSize(float WidthMM, float HeightMM, int32_t DPI) {
  return {MetafileSide(WidthMM, DPI), MetafileSide(HeightMM, DPI)};
}

std::vector<uint8_t> HtPlayToMetafile(float WidthMM, float HeightMM, int32_t DPI, int32_t WidthPx, int32_t HeightPx,
                                      const std::function<void(THtCanvas&)>& Play) {
  const TPoint size = HtMetafileSize(WidthMM, HeightMM, DPI);
  if (size.X <= 0 || size.Y <= 0 || DPI <= 0) return {};
  platform::graphics::TSurface page(size.X, size.Y);
  if (page.Empty()) return {};
  platform::graphics::TGraphics g(page);
  // White under everything: bitmap records of translucent drawing are laid over it.
  g.Clear(0xFFFFFFFF);
  platform::graphics::TEmfWriter writer(size.X, size.Y, DPI);
  platform::graphics::TEmfRecorder recorder(writer, page);
  g.SetListener(&recorder);
  {
    THtCanvasGDI canvas;
    THtCanvasScene scene;
    scene.Init({0, 0, WidthPx, HeightPx}, static_cast<platform::graphics::TPaintTarget*>(&g));
    canvas.BeginScene(scene);
    try {
      if (Play) Play(canvas);
    } catch (...) {
      canvas.EndScene();
      g.SetListener(nullptr);
      throw;
    }
    canvas.EndScene();
  }
  g.SetListener(nullptr);
  return writer.Finish();
}

}  // namespace vyk
