// The drawing scenes of the raster canvas drawn by the second family's canvas: each
// against its own reference picture, and against the raster canvas's drawing of the
// same scene. Each canvas takes its fonts from a collection of its own class, so the
// text is shaped and drawn by that family. With TESSIVO_WRITE_REFERENCES=1 the test
// writes the pictures instead (they are checked by eye before they are committed).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace tests {
namespace {

using platform::graphics::TSurface;

std::filesystem::path ReferenceFile(const TDrawingScene& Scene) {
  return DataDir() / "canvasdx" / (std::string(Scene.Name) + ".png");
}

template <class TCanvas>
std::unique_ptr<TSurface> Draw(const TDrawingScene& Scene) {
  auto fonts = std::unique_ptr<vyk::THtFontCollection>(TCanvas::ClassInfo.CreateFontCollection());
  TGPSceneOf<TCanvas> s(Scene.Width, Scene.Height);
  s.Canvas.Clear(0xFFFFFFFF);
  Scene.Draw(s.Canvas, *fonts);
  s.End();
  return s.Surface.Copy();
}

class TDXSceneReference : public testing::TestWithParam<TDrawingScene> {};

TEST_P(TDXSceneReference, MatchesItsPicture) {
  const TDrawingScene& scene = GetParam();
  ExpectSceneMatchesReference(scene.Name, ReferenceFile(scene), [&] { return Draw<vyk::THtCanvasDX>(scene); });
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
    {"pictures", 96, 0.015,
     "the image colour matrix is not applied, and a tile that does not repeat down covers the picture's whole "
     "height"},
    {"shadows", 96, 0.002, "shadows are Gaussian, from cached slices, and the blur fades at the rectangle's border"},
    {"widgets", 96, 0.02,
     "check boxes and radio buttons are drawn through a bitmap, dashed underlines take the family's dash, and glyph "
     "edges fall differently (see the text lines below)"},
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

// The ink of one line of the text scene: its bounding box and how much there is.
struct TInk {
  int32_t Left = INT32_MAX, Top = INT32_MAX, Right = -1, Bottom = -1;
  int64_t Amount = 0;
};

TInk InkIn(const TSurface& S, const vyk::TRect& Box) {
  TInk ink;
  for (int32_t y = Box.Top; y < Box.Bottom; ++y)
    for (int32_t x = Box.Left; x < Box.Right; ++x) {
      const uint32_t p = StraightPixel(S, x, y);
      const int32_t dark = 255 - static_cast<int32_t>(std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
      ink.Amount += dark;
      if (dark < 64) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y);
      ink.Bottom = std::max(ink.Bottom, y);
    }
  return ink;
}

// How a line of the text scene drawn by this family compares with the raster
// canvas's drawing of it.
enum class TLineRelation {
  // The ink's box within a pixel, the amount of ink within 2 %.
  Same,
  // The box within a pixel; the decoration lines differ, so the amount is not compared.
  SameBox,
  // As Same, but the line is LetterSpacing x (characters - 1) pixels shorter.
  Unspaced,
  // As wide within a pixel and as much ink, but ending at the right of its box.
  EndAligned,
};

struct TTextLine {
  const char* Line;
  vyk::TRect Box;
  TLineRelation Relation;
  const char* Why;
};

// The lines of the text scene (tests/vyk/htcanvasGDIP/Scenes.cpp). Both canvases shape
// with HarfBuzz in the same faces: this family lays a whole line out at once from an
// origin and baseline snapped to half pixels, the raster canvas places each glyph
// where its own measuring puts it; pixels along the glyph edges differ, where the ink
// lies does not.
constexpr TTextLine kTextLines[] = {
    {"Arial", {0, 5, 400, 27}, TLineRelation::Same, "plain text"},
    {"TimesBold", {0, 27, 400, 49}, TLineRelation::Same, "a bold face and ligatures"},
    {"CourierItalic", {0, 49, 400, 70}, TLineRelation::Same, "an italic face"},
    {"DejaVu", {0, 70, 400, 91}, TLineRelation::Same, "Cyrillic, Greek and ligatures"},
    {"Decorated", {0, 91, 400, 114}, TLineRelation::SameBox,
     "both underline across the box; this family strikes the text alone through its layout, in the text's colour, "
     "the raster canvas strikes the box in the decoration colour"},
    {"Spaced", {0, 114, 400, 134}, TLineRelation::Unspaced,
     "this family's plain string leaves letter spacing out (its extended strings and text objects add it, and "
     "measuring counts it)"},
    {"Hebrew", {0, 134, 400, 156}, TLineRelation::EndAligned,
     "right-to-left reading starts a line at the right of its box here, at the left on the raster canvas"},
    {"Fallback", {0, 156, 400, 178}, TLineRelation::Same, "Chinese from the installed fonts' fallback"},
    {"Gradient", {0, 178, 205, 220}, TLineRelation::Same, "glyphs filled with a gradient brush"},
    {"Outline", {205, 178, 400, 220}, TLineRelation::Same, "outlined glyphs"},
};
constexpr int32_t kSpacedCharacters = 14;  // "spaced letters"
constexpr float kSpacing = 3;
constexpr int32_t kTextBoxRight = 390;

class TDXTextAgainstRaster : public testing::TestWithParam<TTextLine> {};

TEST_P(TDXTextAgainstRaster, LiesWhereTheRasterCanvasPutsIt) {
  const TTextLine& c = GetParam();
  const auto scene = std::find_if(DrawingScenes().begin(), DrawingScenes().end(),
                                  [&](const TDrawingScene& S) { return std::string(S.Name) == "text"; });
  ASSERT_NE(scene, DrawingScenes().end());
  const TInk ours = InkIn(*Draw<vyk::THtCanvasDX>(*scene), c.Box);
  const TInk raster = InkIn(*Draw<vyk::THtCanvasGP>(*scene), c.Box);
  ASSERT_GE(raster.Right, 0) << "the raster canvas draws the line";
  ASSERT_GE(ours.Right, 0) << c.Line << " has no ink";
  EXPECT_NEAR(ours.Top, raster.Top, 1) << c.Why;
  EXPECT_NEAR(ours.Bottom, raster.Bottom, 1) << c.Why;
  if (c.Relation != TLineRelation::SameBox) {
    EXPECT_NEAR(static_cast<double>(ours.Amount), static_cast<double>(raster.Amount), 0.02 * raster.Amount) << c.Why;
  }
  switch (c.Relation) {
    case TLineRelation::Unspaced:
      EXPECT_NEAR(ours.Left, raster.Left, 1) << c.Why;
      EXPECT_NEAR(ours.Right, raster.Right - kSpacing * (kSpacedCharacters - 1), 1) << c.Why;
      break;
    case TLineRelation::EndAligned:
      EXPECT_NEAR(ours.Right - ours.Left, raster.Right - raster.Left, 1) << c.Why;
      EXPECT_NEAR(ours.Right, kTextBoxRight - 1, 2) << c.Why;
      break;
    default:
      EXPECT_NEAR(ours.Left, raster.Left, 1) << c.Why;
      EXPECT_NEAR(ours.Right, raster.Right, 1) << c.Why;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(TextScene, TDXTextAgainstRaster, testing::ValuesIn(kTextLines),
                         [](const testing::TestParamInfo<TTextLine>& Info) { return std::string(Info.param.Line); });

}  // namespace
}  // namespace tests
