// The second canvas family's canvas drawing the test suite's scenes beside the raster
// canvas and beside cairo called directly. This program also holds the raster
// canvas's own benchmark (CanvasGPBench.cpp: "Canvas/" with text and "Cairo/", the
// same drawing made with cairo calls). Here "DX/" and "Raster/" draw each scene, text
// included (each with fonts from a collection of its own class), onto a white surface
// of the scene's size, through their brushes, pens, paths, pictures and text: DX/
// through its render target, cached brushes, Gaussian shadow tiles, bitmaps per
// picture size and one-line layouts, Raster/ through its graphics object. Compare DX/
// with Raster/ on every scene, and with Cairo/ on the scenes without text (shapes,
// strokes, dashes, gradients, clips, pictures).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/vyk/LibraryStartup.h"
#include "platform/graphics/PaintTarget.h"
#include "platform/graphics/Surface.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace {

template <class TCanvas>
void DrawScene(benchmark::State& State, const tests::TDrawingScene& Scene) {
  bench::StartLibrary();
  std::unique_ptr<vyk::THtFontCollection> fonts(TCanvas::ClassInfo.CreateFontCollection());
  platform::graphics::TSurface surface(Scene.Width, Scene.Height);
  TCanvas canvas;
  for (auto _ : State) {
    vyk::THtCanvasScene scene;
    scene.Init({0, 0, Scene.Width, Scene.Height}, static_cast<platform::graphics::TPaintTarget*>(&surface));
    canvas.BeginScene(scene);
    canvas.Clear(0xFFFFFFFF);
    Scene.Draw(canvas, *fonts);
    canvas.EndScene();
    benchmark::DoNotOptimize(surface.Pixel(1, 1));
  }
}

const bool kRegistered = [] {
  for (const tests::TDrawingScene& scene : tests::DrawingScenes()) {
    benchmark::RegisterBenchmark((std::string("DX/") + scene.Name).c_str(),
                                 [&scene](benchmark::State& s) { DrawScene<vyk::THtCanvasDX>(s, scene); });
    benchmark::RegisterBenchmark((std::string("Raster/") + scene.Name).c_str(),
                                 [&scene](benchmark::State& s) { DrawScene<vyk::THtCanvasGP>(s, scene); });
  }
  return true;
}();

}  // namespace
