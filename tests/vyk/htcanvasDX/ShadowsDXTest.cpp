// The second family's box shadows and blur: which boxes are drawn whole and which in
// slices, the generic drawing for inset shadows and several radii, the cache of
// tiles, the element's box kept clear, hard tiles without blur, and BlurRect.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/ShadowsDX.h"

namespace vyk {
namespace {

using tests::AlphaRow;
using tests::StraightPixel;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

THtShadowProps Shadow(const TRectF& R, float Radius, float Offset, float Blur, bool OneRadius = true, bool Inset = false) {
  THtShadowProps p;
  MakeShadowProps(p, R, Radius, OneRadius, Offset, Offset, Blur, 0xFF000000, 255, Inset);
  return p;
}

struct TSliceCase {
  const char* Name;
  float W, H;
  bool Small;
};

class TShadowSizeTable : public testing::TestWithParam<TSliceCase> {};

TEST_P(TShadowSizeTable, TakesThePath) {
  const TSliceCase& c = GetParam();
  TDXScene s(300, 300);
  s.Canvas.DrawShadow(nullptr, Shadow({20, 20, 20 + c.W, 20 + c.H}, 0, 4, 3));
  ASSERT_NE(s.Canvas.BlurCache(), nullptr);
  EXPECT_EQ(s.Canvas.BlurCache()->Small, c.Small);
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 1);
  s.End();
  // Either way the shadow shows beyond the box's far corner and not far from it.
  EXPECT_GT(StraightPixel(s.Surface, static_cast<int32_t>(20 + c.W + 2), static_cast<int32_t>(20 + c.H / 2)) >> 24,
            100u);
  EXPECT_EQ(StraightPixel(s.Surface, static_cast<int32_t>(20 + c.W + 20), static_cast<int32_t>(20 + c.H / 2)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TShadowSizeTable,
                         testing::Values(TSliceCase{"Box99x101", 99, 101, true}, TSliceCase{"Box101x99", 101, 99, true},
                                         TSliceCase{"Box100x100", 100, 100, false},
                                         TSliceCase{"Box200x50", 200, 50, false}),
                         [](const testing::TestParamInfo<TSliceCase>& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasDXShadows, InsetShadowsAndSeveralRadiiGoToTheGenericDrawing) {
  for (const bool inset : {true, false}) {
    TDXScene s(100, 100);
    s.Canvas.DrawShadow(nullptr, Shadow({20, 20, 80, 80}, 4, 4, 3, inset, inset));
    ASSERT_NE(s.Canvas.BlurCache(), nullptr);
    EXPECT_EQ(s.Canvas.BlurCache()->Builds, 0);
    s.End();
    // The generic drawing reaches the pixels.
    int32_t drawn = 0;
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 100; ++x) drawn += (s.Surface.Pixel(x, y) >> 24) > 0;
    EXPECT_GT(drawn, 100) << inset;
  }
}

TEST(THtCanvasDXShadows, TheElementsBoxStaysClearUnlessItHidesTheMiddle) {
  struct TCase {
    bool HasBackground;
    float Down;
    bool MiddlePainted;
  };
  // The slice is 8 pixels for these: a shadow moved further shows its middle beside
  // the element, which is painted when the element hides its own box.
  for (const TCase c : {TCase{false, 4, false}, TCase{true, 4, false}, TCase{true, 30, true}, TCase{false, 30, false}}) {
    TDXScene s(300, 300);
    THtShadowProps p = Shadow({50, 50, 250, 250}, 0, 0, 3);
    p.VOffset = c.Down;
    p.HasBackground = c.HasBackground;
    s.Canvas.DrawShadow(nullptr, p);
    s.End();
    EXPECT_EQ(StraightPixel(s.Surface, 150, 150) != 0, c.MiddlePainted) << c.HasBackground << " " << c.Down;
    if (c.Down > 8) {
      EXPECT_EQ(StraightPixel(s.Surface, 150, 265), 0xFF000000u) << c.HasBackground;
    }
  }
}

TEST(THtCanvasDXShadows, TilesServeShadowsOfTheSameLook) {
  TDXScene s(400, 400);
  s.Canvas.DrawShadow(nullptr, Shadow({10, 10, 200, 200}, 6, 4, 3));
  s.Canvas.DrawShadow(nullptr, Shadow({20, 220, 380, 380}, 6, 4, 3.3f));
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 1);
  // Another colour, or an offset that widens the slice, makes new tiles.
  THtShadowProps red = Shadow({10, 10, 200, 200}, 6, 4, 3);
  red.Color = 0xFFFF0000;
  s.Canvas.DrawShadow(nullptr, red);
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 2);
  red.HOffset = 30;
  s.Canvas.DrawShadow(nullptr, red);
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 3);
  // Small shadows with other offsets cut their hole elsewhere: made again.
  s.Canvas.DrawShadow(nullptr, Shadow({10, 10, 50, 50}, 0, 4, 3));
  s.Canvas.DrawShadow(nullptr, Shadow({10, 10, 50, 50}, 0, 4, 3));
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 4);
  s.Canvas.DrawShadow(nullptr, Shadow({10, 10, 50, 50}, 0, 8, 3));
  EXPECT_EQ(s.Canvas.BlurCache()->Builds, 5);
  s.End();
}

TEST(THtCanvasDXShadows, WithoutBlurTheEdgesAreHard) {
  for (const float blur : {0.05f, 0.1f}) {
    TDXScene s(300, 300);
    s.Canvas.DrawShadow(nullptr, Shadow({50, 50, 250, 250}, 0, 10, blur));
    s.End();
    // Across the right edge of the shadow: full, then nothing.
    const std::string row = AlphaRow(s.Surface, 150, 1);
    EXPECT_EQ(row, AlphaRow(s.Surface, 150, 255)) << blur;
    EXPECT_EQ(row.substr(252, 12), "########....") << blur;
  }
}

TEST(THtCanvasDXShadows, BlurRectSoftensInsideItsRectangleOnly) {
  TDXScene s(60, 20);
  s.Canvas.Clear(0xFFFFFFFF);
  s.Canvas.FillRectangle(s.Canvas.GetBrush(0xFF000000), 30, 0, 30, 20);
  s.Canvas.BlurRect({10, 5, 50, 15}, nullptr, 0);
  EXPECT_EQ(StraightPixel(s.Surface, 29, 10), 0xFFFFFFFFu);  // nothing yet: radius 0
  s.Canvas.BlurRect({10, 5, 50, 15}, nullptr, 3);
  s.End();
  const uint32_t edge = StraightPixel(s.Surface, 29, 10);
  EXPECT_NE(edge, 0xFFFFFFFFu);
  EXPECT_NE(edge, 0xFF000000u);
  EXPECT_EQ(StraightPixel(s.Surface, 29, 2), 0xFFFFFFFFu);  // outside the rectangle
  EXPECT_EQ(StraightPixel(s.Surface, 55, 10), 0xFF000000u);
}

}  // namespace
}  // namespace vyk
