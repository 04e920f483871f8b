// The drawing scenes on the raster canvas against their reference pictures. With
// TESSIVO_WRITE_REFERENCES=1 the test writes the pictures instead (they are checked by
// eye before they are committed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"

namespace tests {
namespace {

using platform::graphics::TSurface;

// Pixels may differ by this much in a channel ...
constexpr int kChannelTolerance = 24;
// ... and this share of pixels by more.
constexpr double kOutlierShare = 0.002;

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasgp" / (std::string(Scene.Name) + ".png");
}

bool WritingReferences() {
  const char* v = std::getenv("TESSIVO_WRITE_REFERENCES");
  return v && std::string(v) == "1";
}

// The scene drawn by the raster canvas on white.
std::unique_ptr<TSurface> Draw(const TDrawingScene& Scene) {
  auto fonts = std::unique_ptr<vyk::THtFontCollection>(vyk::THtCanvasGP::ClassInfo.CreateFontCollection());
  TGPScene s(Scene.Width, Scene.Height);
  s.Canvas.Clear(0xFFFFFFFF);
  Scene.Draw(s.Canvas, *fonts);
  s.End();
  return s.Surface.Copy();
}

// The number of pixels whose channels differ by more than the tolerance; a size
// difference counts every pixel.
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

class TSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  auto drawn = Draw(scene);
  if (WritingReferences()) {
    std::filesystem::create_directories(ReferenceFile(scene).parent_path());
    ASSERT_TRUE(drawn->WritePng(ReferenceFile(scene).string()));
    GTEST_SKIP() << "written " << ReferenceFile(scene);
  }
  auto reference = TSurface::ReadPng(ReferenceFile(scene).string());
  ASSERT_TRUE(reference) << ReferenceFile(scene);
  const int64_t outliers = Outliers(*drawn, *reference);
  EXPECT_LE(outliers, static_cast<int64_t>(kOutlierShare * drawn->Width() * drawn->Height())) << scene.Name;
  // Drawing twice gives the same pixels.
  EXPECT_EQ(Outliers(*drawn, *Draw(scene)), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TSceneReference, testing::ValuesIn(DrawingScenes().begin(), DrawingScenes().end()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests
