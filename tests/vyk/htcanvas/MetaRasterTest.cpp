// The road of a page on the default raster canvas: each drawing scene recorded on a
// recording canvas, written to the page stream and read back, and replayed onto the
// raster canvas gives the pixels the scene gives when drawn directly; a fill replayed
// at half opacity comes out at half alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/graphics/Surface.h"
#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {
namespace {

using namespace vyk;
using platform::graphics::TSurface;

// Pixels may differ by this much in a channel (edges anti-aliased a little apart) ...
constexpr int kChannelTolerance = 24;
// ... and this share of pixels by more.
constexpr double kOutlierShare = 0.002;

int64_t Outliers(const TSurface& A, const TSurface& B) {
  int64_t out = 0;
  for (int y = 0; y < A.Height(); ++y)
    for (int x = 0; x < A.Width(); ++x) {
      const uint32_t p = A.Pixel(x, y), q = B.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
            kChannelTolerance) {
          ++out;
          break;
        }
    }
  return out;
}

// Scenes whose pixels a recording cannot give back, and why; they still run the road.
struct TKnownDifference {
  const char* Scene;
  // The in-memory replay differs too; else only the page stream's copy does.
  bool Replay;
  const char* Why;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"clips", true, "SetClip leaves no record"},
    {"pictures", true,
     "the image colour matrix leaves no record, and the base tiles with whole pictures where the raster canvas "
     "fills only the area"},
    {"shadows", true, "BlurRect leaves no record, and the page stream keeps no shadows"},
    {"text", false, "the page stream keeps no fill, stroke or spacing of text"},
};

const TKnownDifference* KnownDifference(const char* Scene) {
  for (const TKnownDifference& k : kKnownDifferences)
    if (std::string(k.Scene) == Scene) return &k;
  return nullptr;
}

std::unique_ptr<TSurface> Direct(const TDrawingScene& Scene, THtFontCollection& Fonts) {
  TGPScene s(Scene.Width, Scene.Height);
  s.Canvas.Clear(0xFFFFFFFF);
  Scene.Draw(s.Canvas, Fonts);
  s.End();
  return s.Surface.Copy();
}

std::unique_ptr<TSurface> Replayed(const TDrawingScene& Scene, THtMetaList& List) {
  TGPScene s(Scene.Width, Scene.Height);
  List.Play(&s.Canvas, 1);
  s.End();
  return s.Surface.Copy();
}

// The scene recorded on white.
void Record(THtMetaCanvas& Meta, const TDrawingScene& Scene, THtFontCollection& Fonts) {
  THtCanvasScene metaScene;
  metaScene.Init({0, 0, Scene.Width, Scene.Height}, nullptr);
  Meta.BeginScene(metaScene);
  Meta.Clear(0xFFFFFFFF);
  Scene.Draw(Meta, Fonts);
}

int64_t Allowed(const TDrawingScene& Scene) {
  return static_cast<int64_t>(kOutlierShare * Scene.Width * Scene.Height);
}

const TDrawingScene& SceneNamed(const std::string& Name) {
  for (const TDrawingScene& s : DrawingScenes())
    if (Name == s.Name) return s;
  throw std::out_of_range(Name);
}

class TMetaRasterRoad : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TMetaRasterRoad, RecordedAndStreamedPagesReplayToTheSamePixels) {
  const TDrawingScene& scene = GetParam();
  TRefCanvasScope ref(&THtCanvasGP::ClassInfo);
  std::unique_ptr<THtFontCollection> fonts(THtCanvasGP::ClassInfo.CreateFontCollection());
  const auto direct = Direct(scene, *fonts);

  THtMetaCanvas meta;
  Record(meta, scene, *fonts);
  const int64_t allowed = Allowed(scene);
  const TKnownDifference* known = KnownDifference(scene.Name);
  const int64_t replayed = Outliers(*Replayed(scene, *meta.Meta()), *direct);

  platform::TMemoryStream stream;
  meta.Meta()->SavetoStream(stream);
  stream.Seek(0, platform::SeekOrigin::Beginning);
  THtMetaList back(true);
  back.LoadfromStream(stream, &THtCanvasGP::ClassInfo, fonts.get());
  const int64_t streamed = Outliers(*Replayed(scene, back), *direct);

  if (!known || !known->Replay) {
    EXPECT_LE(replayed, allowed) << "replayed";
  }
  if (known) GTEST_SKIP() << "pixels differ by design: " << known->Why;
  EXPECT_LE(streamed, allowed) << "streamed";
}

INSTANTIATE_TEST_SUITE_P(Scenes, TMetaRasterRoad, testing::ValuesIn(DrawingScenes().begin(), DrawingScenes().end()),
                         [](const testing::TestParamInfo<TDrawingScene>& Info) { return std::string(Info.param.Name); });

// Pens recorded with the base classes reach the raster canvas as its own reusable pen
// given their relative dashes: dashed lines, paths and ellipses stay dashed.
TEST(MetaRasterRoad, DashesOfPensOfAnotherClassReplayDashed) {
  const TDrawingScene& scene = SceneNamed("dashes");
  std::unique_ptr<THtFontCollection> fonts(THtCanvasGP::ClassInfo.CreateFontCollection());
  const auto direct = Direct(scene, *fonts);
  THtMetaCanvas meta;
  {
    TRefCanvasScope ref(&TSameCanvas::ClassInfo);
    Record(meta, scene, *fonts);
  }
  EXPECT_LE(Outliers(*Replayed(scene, *meta.Meta()), *direct), Allowed(scene));
}

// The base tiles with whole pictures while the raster canvas fills just the area, so a
// recording keeps tiles running past the area's edges; under the clip a background's
// painter sets first, the replay gives the raster canvas's pixels up to those edges.
TEST(MetaRasterRoad, TilesAtTheAreasEdgesReplayUnderTheCallersClip) {
  TRefCanvasScope ref(&THtCanvasGP::ClassInfo);
  std::unique_ptr<THtImage> picture(THtCanvasGP::ClassInfo.ImageClass()->CreateFromData(RampBmp(24, 16)));
  const TDrawingScene scene{"tiles", 160, 100, nullptr};
  // Neither edge on the tile grid: the first tiles start 7 and 5 units before the area.
  const TRectF area{20, 20, 130, 70};
  const auto tile = [&](THtCanvas& C, bool Clip) {
    if (Clip) {
      C.SaveState();
      C.IntersectClip(area);
    }
    C.TileImage(picture.get(), 24, 16, area, {7, 5}, true, true, 1, 0);
    if (Clip) C.RestoreState();
  };
  for (const bool clip : {true, false}) {
    SCOPED_TRACE(clip ? "clipped" : "unclipped");
    TGPScene direct(scene.Width, scene.Height);
    direct.Canvas.Clear(0xFFFFFFFF);
    tile(direct.Canvas, clip);
    direct.End();
    THtMetaCanvas meta;
    THtCanvasScene metaScene;
    metaScene.Init({0, 0, scene.Width, scene.Height}, nullptr);
    meta.BeginScene(metaScene);
    meta.Clear(0xFFFFFFFF);
    tile(meta, clip);
    const auto replayed = Replayed(scene, *meta.Meta());
    // Inside the area both agree either way.
    for (const auto& [x, y] : {std::pair{20, 20}, {21, 45}, {129, 69}, {75, 20}, {75, 69}})
      EXPECT_EQ(replayed->Pixel(x, y), direct.Surface.Pixel(x, y)) << x << ',' << y;
    // Just outside: white on the raster canvas; whole tiles reach there unless clipped.
    for (const auto& [x, y] : {std::pair{19, 45}, {130, 45}, {75, 19}, {75, 70}}) {
      EXPECT_EQ(direct.Surface.Pixel(x, y), 0xFFFFFFFFu) << x << ',' << y;
      EXPECT_EQ(replayed->Pixel(x, y) == 0xFFFFFFFFu, clip) << x << ',' << y;
    }
    if (clip) {
      EXPECT_EQ(Outliers(*replayed, direct.Surface), 0);
    }
  }
}

TEST(MetaRasterRoad, HalfOpacityGivesHalfAlpha) {
  TRefCanvasScope ref(&THtCanvasGP::ClassInfo);
  THtMetaCanvas meta;
  THtCanvasScene scene;
  scene.Init({0, 0, 20, 20}, nullptr);
  meta.BeginScene(scene);
  meta.FillRectangle(meta.GetBrush(0xFFFF0000), 0, 0, 10, 10);
  std::unique_ptr<THtPath> path(meta.ClassType()->PathClass()->Create(false));
  path->AddRectangle(10, 10, 10, 10);
  meta.FillPath(meta.GetBrush(0xFF0000FF), path.get());
  TGPScene s(20, 20);
  meta.Meta()->Play(&s.Canvas, 0.5f);
  s.End();
  EXPECT_EQ(StraightPixel(s.Surface, 5, 5), 0x80FF0000u);
  EXPECT_EQ(StraightPixel(s.Surface, 15, 15), 0x800000FFu);
  EXPECT_EQ(StraightPixel(s.Surface, 15, 5), 0u);
}

}  // namespace
}  // namespace tests
