// The drawing scenes on the reference canvas against their reference pictures: the
// scenes every canvas draws and the reference canvas's own. With
// TESSIVO_WRITE_REFERENCES=1 the test writes the pictures instead (they are checked by
// eye before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDI/ScenesGDI.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"

namespace tests {
namespace {

using platform::graphics::TSurface;

constexpr int kChannelTolerance = 24;
constexpr double kOutlierShare = 0.002;

std::vector<TDrawingScene> AllScenes() {
  std::vector<TDrawingScene> all(DrawingScenes().begin(), DrawingScenes().end());
  all.insert(all.end(), GdiScenes().begin(), GdiScenes().end());
  return all;
}

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasgdi" / (std::string(Scene.Name) + ".png");
}

bool WritingReferences() {
  const char* v = std::getenv("TESSIVO_WRITE_REFERENCES");
  return v && std::string(v) == "1";
}

std::unique_ptr<TSurface> Draw(const TDrawingScene& Scene) {
  auto fonts = std::unique_ptr<vyk::THtFontCollection>(vyk::THtCanvasGDI::ClassInfo.CreateFontCollection());
  TGPSceneOf<vyk::THtCanvasGDI> s(Scene.Width, Scene.Height);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFFFFFFFF), 0, 0, static_cast<float>(Scene.Width),
                         static_cast<float>(Scene.Height));
  Scene.Draw(s.Canvas, *fonts);
  s.End();
  return s.Surface.Copy();
}

int64_t Outliers(const TSurface& A, const TSurface& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return int64_t{A.Width()} * A.Height() + 1;
  int64_t out = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const uint32_t p = A.Pixel(x, y), q = B.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > kChannelTolerance) {
          ++out;
          break;
        }
    }
  return out;
}

class TGdiSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TGdiSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  auto drawn = Draw(scene);
  if (WritingReferences()) {
    std::filesystem::create_directories(ReferenceFile(scene).parent_path());
    ASSERT_TRUE(drawn->WritePng(ReferenceFile(scene).string()));
    GTEST_SKIP() << "written " << ReferenceFile(scene);
  }
  auto reference = TSurface::ReadPng(ReferenceFile(scene).string());
  ASSERT_TRUE(reference) << ReferenceFile(scene);
  EXPECT_LE(Outliers(*drawn, *reference), static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height()))
      << scene.Name;
  EXPECT_EQ(Outliers(*drawn, *Draw(scene)), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TGdiSceneReference, testing::ValuesIn(AllScenes()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests
