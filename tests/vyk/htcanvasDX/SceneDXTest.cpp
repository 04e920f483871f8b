// The drawing scenes of the raster canvas drawn by the second family's canvas: each
// against its own reference picture, and against the raster canvas's drawing of the
// same scene. Text is left out of both until this family draws text. With
// TESSIVO_WRITE_REFERENCES=1 the test writes the pictures instead (they are checked by
// eye before they are committed).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasDX/DXSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {
namespace {

using platform::graphics::TSurface;

// Against its own picture: pixels may differ by this much in a channel, and this
// share of pixels by more.
constexpr int kChannelTolerance = 24;
constexpr double kOutlierShare = 0.002;

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasdx" / (std::string(Scene.Name) + ".png");
}

template <class TCanvas>
std::unique_ptr<TSurface> Draw(const TDrawingScene& Scene) {
  auto fonts = std::unique_ptr<vyk::THtFontCollection>(vyk::THtCanvasGP::ClassInfo.CreateFontCollection());
  TGPSceneOf<TWithoutText<TCanvas>> s(Scene.Width, Scene.Height);
  s.Canvas.Clear(0xFFFFFFFF);
  Scene.Draw(s.Canvas, *fonts);
  s.End();
  return s.Surface.Copy();
}

class TDXSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TDXSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  auto drawn = Draw<vyk::THtCanvasDX>(scene);
  if (WritingReferences()) {
    std::filesystem::create_directories(ReferenceFile(scene).parent_path());
    ASSERT_TRUE(drawn->WritePng(ReferenceFile(scene).string()));
    GTEST_SKIP() << "written " << ReferenceFile(scene);
  }
  auto reference = TSurface::ReadPng(ReferenceFile(scene).string());
  ASSERT_TRUE(reference) << ReferenceFile(scene);
  EXPECT_LE(Outliers(*drawn, *reference, kChannelTolerance),
            static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height()))
      << scene.Name;
  // Drawing twice gives the same pixels.
  EXPECT_EQ(Outliers(*drawn, *Draw<vyk::THtCanvasDX>(scene), kChannelTolerance), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TDXSceneReference, testing::ValuesIn(DrawingScenes().begin(), DrawingScenes().end()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

// How far this canvas's picture of a scene may stray from the raster canvas's: pixels
// differing by more than Tolerance in a channel, at most Share of them; and why the
// two canvases draw them differently.
struct TRasterComparison {
  const char* Scene;
  int Tolerance;
  double Share;
  const char* Why;
};

constexpr TRasterComparison kRasterComparisons[] = {
    {"shapes", 24, 0.0005, "the same fills"},
    {"strokes", 24, 0.03,
     "straight lines are not snapped (a 1-pixel line on whole coordinates covers two rows at half strength), and a "
     "rounded outline lies inside its rectangle"},
    {"dashes", 24, 0.05,
     "named dashes are 2 widths on and 2 off lengthened by square caps, a pen's own dashes end flat"},
    {"gradients", 96, 0.06,
     "radial gradients mirror beyond their radius, and angled linear gradients run between the points the canvas's "
     "own table gives"},
    {"clips", 24, 0.008, "path clips have antialiased edges"},
    {"text", 24, 0, "text is left out of both"},
    {"pictures", 96, 0.015,
     "the image colour matrix is not applied, and a tile that does not repeat down covers the picture's whole "
     "height"},
    {"shadows", 96, 0.002, "shadows are Gaussian, from cached slices, and the blur fades at the rectangle's border"},
    {"widgets", 96, 0.004, "check boxes and radio buttons are drawn through a bitmap"},
};

class TDXSceneAgainstRaster : public testing::TestWithParam<TRasterComparison> {};

TEST_P(TDXSceneAgainstRaster, StaysNearTheRasterCanvas) {
  const TRasterComparison& c = GetParam();
  const auto scene = std::find_if(DrawingScenes().begin(), DrawingScenes().end(),
                                  [&](const TDrawingScene& S) { return std::string(S.Name) == c.Scene; });
  ASSERT_NE(scene, DrawingScenes().end());
  const auto ours = Draw<vyk::THtCanvasDX>(*scene);
  const auto raster = Draw<vyk::THtCanvasGP>(*scene);
  EXPECT_LE(Outliers(*ours, *raster, c.Tolerance), static_cast<int64_t>(c.Share * ours->Width() * ours->Height()))
      << c.Scene << " differs where " << c.Why;
}

INSTANTIATE_TEST_SUITE_P(Scenes, TDXSceneAgainstRaster, testing::ValuesIn(kRasterComparisons),
                         [](const testing::TestParamInfo<TRasterComparison>& Info) {
                           return std::string(Info.param.Scene);
                         });

}  // namespace
}  // namespace tests
