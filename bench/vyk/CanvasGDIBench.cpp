// The reference canvas beside the raster canvas on the same work. Measuring: every
// word of a long English text measured in Arial at 16 px, each side placing the word as
// glyphs at an em of 1000 units with HarfBuzz (the reference canvas also prepares the
// text and checks for selectors). Gradients: an 800 x 600 rectangle filled with a
// three-stop linear gradient, opaque at 45 degrees (the reference canvas slices a
// triangle mesh, the raster canvas fills with cairo's linear pattern) and with a
// translucent stop (the reference canvas computes a premultiplied pixel per pixel from
// its 257-entry table and blends it through the path, the raster canvas lets cairo
// interpolate the pattern).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace {

using namespace vyk;

std::vector<String> Words() {
  static const String text =
      u"When in the course of human events it becomes necessary for one people to dissolve the political bands which "
      u"have connected them with another and to assume among the powers of the earth the separate and equal station "
      u"to which the laws of nature and of nature's God entitle them a decent respect to the opinions of mankind "
      u"requires that they should declare the causes which impel them to the separation";
  std::vector<String> words;
  for (int repeat = 0; repeat < 30; ++repeat)
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(u' ', at);
      if (end == String::npos) end = text.size();
      words.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  return words;
}

void Measure(benchmark::State& State, const THtCanvasClassInfo& Class) {
  bench::StartLibrary();
  std::unique_ptr<THtFontCollection> fonts(Class.CreateFontCollection());
  THtFont* font = fonts->GetFont(u"Arial", 16, {});
  const std::vector<String> words = Words();
  const THtTextStyle style;
  for (auto _ : State) {
    float total = 0;
    for (const String& w : words) total += Class.MeasureString(w, font, style, 1, 1, -1);
    benchmark::DoNotOptimize(total);
  }
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * words.size()));
}

void BM_MeasureWords_Reference(benchmark::State& State) { Measure(State, THtCanvasGDI::ClassInfo); }
void BM_MeasureWords_Raster(benchmark::State& State) { Measure(State, THtCanvasGP::ClassInfo); }

template <class TCanvas>
void Gradient(benchmark::State& State, float Angle, uint32_t Middle) {
  bench::StartLibrary();
  platform::graphics::TSurface surface(800, 600);
  TCanvas canvas;
  THtCanvasScene scene;
  scene.Init({0, 0, 800, 600}, static_cast<platform::graphics::TPaintTarget*>(&surface));
  canvas.BeginScene(scene);
  const TRectF r{0, 0, 800, 600};
  std::unique_ptr<THtBrush> brush(canvas.ClassType()->BrushClass()->CreateGradient(r, 0, 0, Angle, r));
  brush->SetGradientColors({0, 0.5f, 1}, {0xFFE74C3C, Middle, 0xFF3498DB});
  for (auto _ : State) {
    canvas.FillRectangle(brush.get(), 0, 0, 800, 600);
    surface.Flush();
  }
  canvas.EndScene();
  State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * 800 * 600));
}

void BM_ObliqueGradient_Reference(benchmark::State& State) { Gradient<THtCanvasGDI>(State, 45, 0xFFF1C40F); }
void BM_ObliqueGradient_Raster(benchmark::State& State) { Gradient<THtCanvasGP>(State, 45, 0xFFF1C40F); }
void BM_TranslucentGradient_Reference(benchmark::State& State) { Gradient<THtCanvasGDI>(State, 90, 0x80F1C40F); }
void BM_TranslucentGradient_Raster(benchmark::State& State) { Gradient<THtCanvasGP>(State, 90, 0x80F1C40F); }

BENCHMARK(BM_MeasureWords_Reference);
BENCHMARK(BM_MeasureWords_Raster);
BENCHMARK(BM_ObliqueGradient_Reference);
BENCHMARK(BM_ObliqueGradient_Raster);
BENCHMARK(BM_TranslucentGradient_Reference);
BENCHMARK(BM_TranslucentGradient_Raster);

}  // namespace
