#include "vyk/htcanvas/Blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/rtl/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Blur.h"

namespace vyk {
namespace {

// A top-down buffer of 32-bit pixels.
struct TPixels {
  TPixels(int32_t W, int32_t H, uint32_t Fill = 0) : Width(W), Height(H), Data(size_t(W) * H, Fill) {}
  uint32_t& At(int32_t X, int32_t Y) { return Data[size_t(Y) * Width + X]; }
  void Blur(const TRect& R, int32_t Radius) {
    BlurPixels32(reinterpret_cast<uint8_t*>(Data.data()), Width, Height, Width * 4, R, Radius);
  }
  int32_t Width, Height;
  std::vector<uint32_t> Data;
};

// The plain reference: each pass reads a copy, clamps at the rectangle's ends and
// rounds the single-precision average halves to even.
void ReferenceBlur(TPixels& P, const TRect& R, int32_t Radius) {
  const int32_t w = R.Right - R.Left, h = R.Bottom - R.Top;
  const int32_t r = std::min({Radius, w / 2 - 1, h / 2 - 1});
  if (r <= 0) return;
  const float scale = 1.0f / float(2 * r + 1);
  const auto pass = [&](bool Horizontal) {
    const TPixels source = P;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t out = 0;
        for (int c = 0; c < 32; c += 8) {
          int32_t sum = 0;
          for (int32_t k = -r; k <= r; ++k) {
            const int32_t sx = Horizontal ? std::clamp(x + k, 0, w - 1) : x;
            const int32_t sy = Horizontal ? y : std::clamp(y + k, 0, h - 1);
            sum += (source.Data[size_t(R.Top + sy) * P.Width + R.Left + sx] >> c) & 0xFF;
          }
          out |= uint32_t(std::nearbyint(float(sum) * scale)) << c;
        }
        P.At(R.Left + x, R.Top + y) = out;
      }
  };
  for (int round = 0; round < 2; ++round) {
    pass(true);
    pass(false);
  }
}

TEST(BlurPixels32, SmallRectanglesAreLeftAlone) {
  std::mt19937 random(3);
  TPixels p(5, 5);
  for (uint32_t& v : p.Data) v = random();
  const auto before = p.Data;
  p.Blur({1, 1, 4, 4}, 10);
  EXPECT_EQ(p.Data, before);
  p.Blur({0, 0, 5, 5}, 0);
  EXPECT_EQ(p.Data, before);
}

TEST(BlurPixels32, UniformAreasStayUniform) {
  TPixels p(12, 9, 0x80402010);
  p.Blur({0, 0, 12, 9}, 3);
  for (uint32_t v : p.Data) ASSERT_EQ(v, 0x80402010u);
}

TEST(BlurPixels32, PointSpreadsOverFiveByFive) {
  TPixels p(9, 9, 0xFF000000);
  p.At(4, 4) = 0xFFFFFFFF;
  p.Blur({0, 0, 9, 9}, 1);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      const bool inside = std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2;
      EXPECT_EQ((p.At(x, y) & 0xFF) != 0, inside) << x << "," << y;
      EXPECT_EQ(p.At(x, y) >> 24, 0xFFu);
    }
  // Two rounds of a 3-pixel box: the centre weighs 3 x 3 of 9 x 9 per axis.
  EXPECT_EQ(p.At(4, 4) & 0xFF, uint32_t(std::nearbyint(255.0f * 9 / 81)) & 0xFF);
}

TEST(BlurPixels32, MatchesThePlainReferenceAndLeavesTheOutsideAlone) {
  std::mt19937 random(9);
  const struct {
    TRect R;
    int32_t Radius;
  } cases[] = {{{0, 0, 4, 4}, 5}, {{2, 3, 30, 20}, 2}, {{1, 1, 40, 33}, 7}, {{-5, -5, 50, 50}, 40}, {{5, 0, 6, 40}, 3}};
  for (const auto& c : cases) {
    TPixels p(41, 37);
    for (uint32_t& v : p.Data) v = random();
    TPixels expected = p;
    TRect clipped{std::max(c.R.Left, 0), std::max(c.R.Top, 0), std::min(c.R.Right, 41), std::min(c.R.Bottom, 37)};
    ReferenceBlur(expected, clipped, c.Radius);
    p.Blur(c.R, c.Radius);
    ASSERT_EQ(p.Data, expected.Data) << "radius " << c.Radius << " right " << c.R.Right;
  }
}

// --- effects on the runtime's bottom-up bitmaps ---

uint32_t PixelAt(platform::TBitmap& B, int32_t X, int32_t Y) {
  return reinterpret_cast<uint32_t*>(B.ScanLine(Y))[X];
}

TEST(BitmapEffects, PremultipliedFills) {
  uint32_t pixels[3 * 2] = {};
  FillPixelsPremultiplied(pixels, 3, 2, {1, 0, 9, 1}, 0x80FF0000);
  // Image row 0 is the upper row: the last in memory.
  EXPECT_EQ(pixels[4], 0x80800000u);
  EXPECT_EQ(pixels[5], 0x80800000u);
  EXPECT_EQ(pixels[3], 0u);
  EXPECT_EQ(pixels[1], 0u);
  FillPixelsPremultiplied(pixels, 3, 2, {-2, -2, 0, 5}, 0xFFFFFFFF);
  EXPECT_EQ(pixels[0], 0u);
  auto bitmap = CreateBitmap32(3, 2, 0x40FFFFFF);
  EXPECT_EQ(bitmap->PixelFormat(), platform::TPixelFormat::pf32bit);
  EXPECT_EQ(PixelAt(*bitmap, 2, 1), 0x40404040u);
  FillBitmapRect(*bitmap, {0, 1, 3, 2}, 0xFF102030);
  EXPECT_EQ(PixelAt(*bitmap, 0, 1), 0xFF102030u);
  EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0x40404040u);
  EXPECT_EQ(CreateBitmap32(0, 4, 0xFFFFFFFF)->Height(), 0);
}

TEST(BitmapEffects, AlphaSetting) {
  auto bitmap = CreateBitmap32(2, 1, 0);
  reinterpret_cast<uint32_t*>(bitmap->ScanLine(0))[0] = 0x10FFFFFF;
  reinterpret_cast<uint32_t*>(bitmap->ScanLine(0))[1] = 0x10123456;
  SetBitmapAlphaExcept(*bitmap, 255, 0xFFFFFF);
  EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0x10FFFFFFu);
  EXPECT_EQ(PixelAt(*bitmap, 1, 0), 0xFF123456u);
  SetBitmapAlpha(*bitmap, 7);
  EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0x07FFFFFFu);
}

TEST(BitmapEffects, ToolkitColours) {
  EXPECT_EQ(StyledColorToARGB(0x000000FF), 0xFFFF0000u);
  EXPECT_EQ(ColorRefToARGB(0x00332211), 0xFF112233u);
  EXPECT_EQ(MakeARGB(0x80, 1, 2, 3), 0x80010203u);
  // A system colour by its index, as the theme answers it.
  EXPECT_EQ(StyledColorToARGB(static_cast<int32_t>(0xFF00000F)), HtThemeColorHook(15) | 0xFF000000u);
}

TEST(BitmapEffects, BlurBitmapPreconditions) {
  platform::TBitmap rgb;
  rgb.SetSize(4, 4);
  EXPECT_THROW(
      {
        try {
          BlurBitmap(rgb, {1, 1, 3, 3}, 2, 0xFF000000, 0, true);
        } catch (const platform::Exception& e) {
          EXPECT_STREQ(e.what(), "Blur only works for 32-bit bitmaps");
          throw;
        }
      },
      platform::Exception);
  BlurBitmap(rgb, {1, 1, 3, 3}, 0.05f, 0xFF000000, 0, true);
  auto bitmap = CreateBitmap32(8, 8, 0);
  FillBitmapRect(*bitmap, {2, 2, 6, 6}, 0xFF000000);
  std::vector<uint32_t> before;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) before.push_back(PixelAt(*bitmap, x, y));
  BlurBitmap(*bitmap, {2, 2, 6, 6}, 0.05f, 0xFF000000, 0, true);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(*bitmap, x, y), before[size_t(y * 8 + x)]);
}

TEST(BitmapEffects, ShadowOfALargeShapeIsSymmetricAndKeepsItsInside) {
  const int32_t size = 80;
  const TRect shape{20, 24, 60, 56};
  for (const bool mirror : {true, false}) {
    auto bitmap = CreateBitmap32(size, size, 0);
    FillBitmapRect(*bitmap, shape, 0xFF000000);
    BlurBitmap(*bitmap, shape, 3, 0xFF000000, 0, mirror);
    // Mirror images left to right and top to bottom about the shape's centre.
    for (int32_t y = 0; y < size; ++y)
      for (int32_t x = 0; x < size; ++x) {
        const int32_t mx = shape.Left + shape.Right - 1 - x, my = shape.Top + shape.Bottom - 1 - y;
        if (mx < 0 || mx >= size || my < 0 || my >= size) continue;
        ASSERT_EQ(PixelAt(*bitmap, x, y) >> 24, PixelAt(*bitmap, mx, y) >> 24) << x << "," << y;
        ASSERT_EQ(PixelAt(*bitmap, x, y) >> 24, PixelAt(*bitmap, x, my) >> 24) << x << "," << y;
      }
    // Fading outward across the left edge at mid-height, untouched far away and inside.
    const int32_t mid = 40;
    for (int32_t x = 1; x < 40; ++x)
      EXPECT_GE(PixelAt(*bitmap, x, mid) >> 24, PixelAt(*bitmap, x - 1, mid) >> 24) << x;
    EXPECT_EQ(PixelAt(*bitmap, 2, mid), 0u);
    EXPECT_GT(PixelAt(*bitmap, shape.Left - 2, mid) >> 24, 0u);
    EXPECT_LT(PixelAt(*bitmap, shape.Left - 2, mid) >> 24, 128u);
    EXPECT_EQ(PixelAt(*bitmap, 40, 40), 0xFF000000u);
  }
}

TEST(BitmapEffects, BlurBitmapRectSkipsItsSkipArea) {
  THtGaussKernel kernel;
  HtGaussKernel(kernel, 2, 255, 1);
  auto bitmap = CreateBitmap32(20, 20, 0);
  FillBitmapRect(*bitmap, {0, 0, 10, 20}, 0xFFFFFFFF);
  BlurBitmapRect(*bitmap, kernel, {0, 0, 19, 19}, {8, 8, 12, 12});
  // The skipped columns keep their pixels in every row; the others blur.
  for (int32_t y = 0; y < 20; ++y) {
    EXPECT_EQ(PixelAt(*bitmap, 9, y), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*bitmap, 11, y), 0u);
    EXPECT_NE(PixelAt(*bitmap, 13, y), 0u);
  }
  // Rows of one colour are not convolved.
  auto plain = CreateBitmap32(6, 6, 0xFF808080);
  BlurBitmapRect(*plain, kernel, {0, 0, 5, 5}, {-1, -1, -1, -1});
  EXPECT_EQ(PixelAt(*plain, 0, 0), 0xFF808080u);
}

}  // namespace
}  // namespace vyk
