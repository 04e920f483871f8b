#include <gtest/gtest.h>

#include <cstdint>

#include "vyk/htutils/Colors.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Geometry.h"

namespace vyk {
namespace {

constexpr int32_t SystemColor(int Index) { return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(Index)); }

TEST(ColorUtilsTest, PlatformAndLibraryColours) {
  EXPECT_EQ(HtRGB(0x11, 0x22, 0x33), 0x00112233u);
  EXPECT_EQ(HtSwapRB(0x11223344), 0x00443322u);
  EXPECT_EQ(HtColorToARGB(0x000000FF), 0xFFFF0000u);  // platform red
  EXPECT_EQ(HtColorToARGB(0x00332211), 0xFF112233u);
  EXPECT_EQ(HtSysColorToRGB(0x00123456), 0x00123456);
  // System colours resolve through the palette: the window is white, window text black.
  EXPECT_EQ(HtColorToARGB(SystemColor(5)), 0xFFFFFFFFu);
  EXPECT_EQ(HtColorToARGB(SystemColor(8)), 0xFF000000u);
  EXPECT_EQ(static_cast<uint32_t>(HtSysColorToRGB(SystemColor(15))), HtSwapRB(HtDefaultThemeColor(15)));
  EXPECT_EQ(HtColorToARGB(SystemColor(15)), HtDefaultThemeColor(15));
}

TEST(ColorUtilsTest, Opacity) {
  EXPECT_EQ(HtApplyOpacity(0x80FF0000, 0.5f), 0x40FF0000u);
  EXPECT_EQ(HtApplyOpacity(0x80FF0000, 1.0f), 0x80FF0000u);
  EXPECT_EQ(HtApplyOpacity(0x80FF0000, 3.0f), 0xFFFF0000u);  // capped
  EXPECT_EQ(HtApplyOpacity(0x81123456, 0.5f), 0x40123456u);  // 64.5 rounds to even
  EXPECT_EQ(HtApplyOpacity(0x83123456, 0.5f), 0x42123456u);  // 65.5 rounds to even
  EXPECT_EQ(HtApplyOpacity(0xFF123456, 0.0f), 0x00123456u);
}

TEST(ColorUtilsTest, LightenAndDarken) {
  EXPECT_EQ(HtLightenColor(0x00000000, 50), 0x00808080u);  // MulDiv rounds 127.5 up
  EXPECT_EQ(HtDarkenColor(0x00FFFFFF, 50), 0x007F7F7Fu);
  EXPECT_EQ(HtLightenColor(0x80102030, 0), 0x80102030u);
  EXPECT_EQ(HtLightenColor(0x80102030, 100), 0x80FFFFFFu);  // alpha kept
  EXPECT_EQ(HtDarkenColor(0x80102030, 100), 0x80000000u);
  EXPECT_EQ(HtDarkenColor(0x00FF8040, 25), 0x00BF6030u);  // 255-64, 128-32, 64-16
}

TEST(ColorUtilsTest, RGBToHSV) {
  struct Case {
    uint32_t color;
    double h, s, v;
  };
  const Case cases[] = {
      {0x00FF0000, 0, 100, 100},   {0x0000FF00, 120, 100, 100}, {0x000000FF, 240, 100, 100},
      {0x00FFFF00, 60, 100, 100},  {0x00FF00FF, 300, 100, 100}, {0x00808080, 300, 0, 128 * 100.0 / 255},
      {0x00000000, 300, 0, 0},     {0xFF7F0000, 0, 100, 127 * 100.0 / 255},  // the alpha byte is ignored
      {0x00FF0080, 360 - 128 * 60.0 / 255, 100, 100},
  };
  for (const Case& c : cases) {
    double h, s, v;
    HtRGBToHSV(c.color, h, s, v);
    EXPECT_DOUBLE_EQ(h, c.h) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(s, c.s) << std::hex << c.color;
    EXPECT_DOUBLE_EQ(v, c.v) << std::hex << c.color;
  }
}

TEST(ColorUtilsTest, HSVToRGB) {
  struct Case {
    double h, s, v;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, 100, 100, 0x00FF0000},   {120, 100, 100, 0x0000FF00}, {240, 100, 100, 0x000000FF},
      {60, 100, 100, 0x00FFFF00},  {180, 100, 100, 0x0000FFFF}, {300, 100, 100, 0x00FF00FF},
      {360, 100, 100, 0x00FF0000}, {0, 0, 50, 0x00808080},      {300, 0, 100, 0x00FFFFFF},
      {0, 100, 0, 0x00000000},     {240, 50, 80, 0x006666CC},
      // V x 2.55 is a shade under 255 in binary, so 127.5 comes out as 127.4999...
      {0, 50, 100, 0x00FF7F7F},
  };
  for (const Case& c : cases) EXPECT_EQ(HtHSVToRGB(c.h, c.s, c.v), c.expected) << c.h << " " << c.s << " " << c.v;
}

TEST(ColorUtilsTest, HSVRoundTripOfPureHues) {
  for (uint32_t c : {0x00FF0000u, 0x00FFFF00u, 0x0000FF00u, 0x0000FFFFu, 0x000000FFu, 0x00FF00FFu, 0x00FFFFFFu}) {
    double h, s, v;
    HtRGBToHSV(c, h, s, v);
    EXPECT_EQ(HtHSVToRGB(h, s, v), c) << std::hex << c;
  }
}

TEST(GeometryTest, Overlaps) {
  struct Case {
    TRect a, b;
    bool overlap;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false},  // a shared edge only
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtRectsIntersect(c.a, c.b), c.overlap);
    EXPECT_EQ(HtRectsIntersect(c.b, c.a), c.overlap);
    EXPECT_EQ(HtRectFsIntersect(HtRectToRectF(c.a), HtRectToRectF(c.b)), c.overlap);
    EXPECT_EQ(HtRectsOverlapS(HtRectToRectF(c.a), HtRectToRectF(c.b)), c.overlap);
  }
  EXPECT_TRUE(HtRectsOverlapS({0, 0, 1.5f, 1}, {1.25f, 0, 3, 1}));
}

TEST(GeometryTest, ContainmentAndIntersection) {
  EXPECT_TRUE(HtRectContainsRect({2, 2, 5, 5}, {0, 0, 10, 10}));
  EXPECT_TRUE(HtRectContainsRect({0, 0, 10, 10}, {0, 0, 10, 10}));
  EXPECT_FALSE(HtRectContainsRect({0, 0, 10, 10}, {2, 2, 5, 5}));
  EXPECT_FALSE(HtRectContainsRect({2, 2, 11, 5}, {0, 0, 10, 10}));

  const TRect cut = HtIntersectRect({0, 0, 10, 10}, {5, 2, 15, 8});
  EXPECT_TRUE(HtSameRect(cut, {5, 2, 10, 8}));
  const TRect inverted = HtIntersectRect({0, 0, 10, 10}, {20, 30, 40, 50});
  EXPECT_TRUE(HtSameRect(inverted, {20, 30, 10, 10}));
  EXPECT_GT(inverted.Left, inverted.Right);
  const TRectF cutF = HtIntersectRectF({0, 0, 10.5f, 10}, {5.25f, 2, 15, 8});
  EXPECT_FLOAT_EQ(cutF.Left, 5.25f);
  EXPECT_FLOAT_EQ(cutF.Right, 10.5f);
  EXPECT_FALSE(HtSameRect({0, 0, 1, 1}, {0, 0, 1, 2}));
}

TEST(GeometryTest, PointsAreInsideFromLeftAndTopOnly) {
  const TRectF r{1, 1, 3, 3};
  EXPECT_TRUE(HtRectFHasPoint(r, {1, 1}));
  EXPECT_TRUE(HtRectFHasPoint(r, {2, 2}));
  EXPECT_FALSE(HtRectFHasPoint(r, {3, 2}));
  EXPECT_FALSE(HtRectFHasPoint(r, {2, 3}));
  EXPECT_FALSE(HtRectFHasPoint(r, {0, 2}));
  EXPECT_TRUE(HtRectFHasPointF(r, {2.999f, 1.0f}));
  EXPECT_FALSE(HtRectFHasPointF(r, {0.999f, 2.0f}));
}

TEST(GeometryTest, RoundsEdgesHalfToEven) {
  EXPECT_TRUE(HtSameRect(HtRectFToRect({0.5f, 1.5f, 2.5f, 3.5f}), {0, 2, 2, 4}));
  EXPECT_TRUE(HtSameRect(HtRectFToRect({-0.5f, -1.5f, 2.49f, 2.51f}), {0, -2, 2, 3}));
  EXPECT_TRUE(HtSameRect(HtRectFToRect({-1e12f, 0, 1e12f, 0}), {INT32_MIN, 0, INT32_MAX, 0}));
  const TRectF f = HtRectToRectF({-3, 4, 5, 6});
  EXPECT_FLOAT_EQ(f.Left, -3.0f);
  EXPECT_FLOAT_EQ(f.Bottom, 6.0f);
}

}  // namespace
}  // namespace vyk
