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

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasgp" / (std::string(Scene.Name) + ".png");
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

class TSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  ExpectSceneMatchesReference(scene.Name, ReferenceFile(scene), [&] { return Draw(scene); });
}

INSTANTIATE_TEST_SUITE_P(Scenes, TSceneReference, testing::ValuesIn(DrawingScenes().begin(), DrawingScenes().end()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests
