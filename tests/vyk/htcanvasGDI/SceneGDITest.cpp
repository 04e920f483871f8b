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

std::vector<TDrawingScene> AllScenes() {
  std::vector<TDrawingScene> all(DrawingScenes().begin(), DrawingScenes().end());
  all.insert(all.end(), GdiScenes().begin(), GdiScenes().end());
  return all;
}

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasgdi" / (std::string(Scene.Name) + ".png");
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

class TGdiSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TGdiSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  ExpectSceneMatchesReference(scene.Name, ReferenceFile(scene), [&] { return Draw(scene); });
}

INSTANTIATE_TEST_SUITE_P(Scenes, TGdiSceneReference, testing::ValuesIn(AllScenes()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests
