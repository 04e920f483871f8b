#include "vyk/htutils/Blur.h"

#include <gtest/gtest.h>

#include <vector>

namespace vyk {
namespace {

int32_t Tap(const THtGaussKernel& K, int j) { return K.IntTaps[j + HtGaussMaxRadius]; }

TEST(BlurTest, KernelRadiusFollowsSigma) {
  struct Case {
    float sigma;
    int32_t radius;
  };
  for (const Case c : {Case{1, 2}, Case{2, 5}, Case{5, 14}}) {
    THtGaussKernel k;
    HtGaussKernel(k, c.sigma, 255, 1);
    EXPECT_EQ(k.Radius, c.radius) << c.sigma;
    double sum = 0;
    int64_t intSum = 0;
    for (int j = -k.Radius; j <= k.Radius; ++j) {
      sum += k.Taps[j + HtGaussMaxRadius];
      intSum += Tap(k, j);
      EXPECT_EQ(Tap(k, j), Tap(k, -j));
      if (j > 0) {
        EXPECT_LE(Tap(k, j), Tap(k, j - 1));
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-5) << c.sigma;
    // Each tap is rounded up, so the fixed-point taps carry at least 0xFFFFFF.
    EXPECT_GE(intSum, 0xFFFFFF);
    EXPECT_LE(intSum, 0xFFFFFF + 2 * k.Radius + 2);
  }
}

TEST(BlurTest, KernelRejectsSigmaOutOfRange) {
  THtGaussKernel k;
  for (float sigma : {0.1f, 0.0f, -1.0f, 1000.0f, 5000.0f})
    EXPECT_THROW(HtGaussKernel(k, sigma, 255, 1), EAssertionFailed) << sigma;
  EXPECT_NO_THROW(HtGaussKernel(k, 0.11f, 255, 1));
  EXPECT_EQ(k.Radius, 1);  // the radius never drops below 1
  EXPECT_NO_THROW(HtGaussKernel(k, 999.0f, 255, 1));
  EXPECT_EQ(k.Radius, 29);  // nearly flat: the outermost pair alone carries too much
}

struct BlurFixture : ::testing::Test {
  THtGaussKernel kernel;
  void SetUp() override { HtGaussKernel(kernel, 2, 255, 1); }
  std::vector<uint32_t> Blur(std::vector<uint32_t> row, int first, int last, int skipFrom = -1, int skipTo = -1) {
    std::vector<uint32_t> scratch(row.size(), 0xDEADBEEF);
    HtBlurRow(row.data(), static_cast<int32_t>(row.size()) - 1, kernel, scratch.data(), first, last, skipFrom, skipTo);
    return row;
  }
};

TEST_F(BlurFixture, ConstantRowStaysConstant) {
  const std::vector<uint32_t> row(40, 0x80402010);
  EXPECT_EQ(Blur(row, 0, 39), row);
  const std::vector<uint32_t> white(40, 0xFFFFFFFF);
  EXPECT_EQ(Blur(white, 0, 39), white);
}

TEST_F(BlurFixture, ImpulseSpreadsByTheTaps) {
  std::vector<uint32_t> row(41, 0);
  row[20] = 0xFF000000;  // only the alpha byte
  const std::vector<uint32_t> out = Blur(row, 0, 40);
  for (int i = 0; i <= 40; ++i) {
    const int j = 20 - i;
    const uint32_t expected = j >= -kernel.Radius && j <= kernel.Radius ? (uint32_t(Tap(kernel, j)) * 255u) >> 24 : 0;
    EXPECT_EQ(out[i], expected << 24) << i;
  }
  EXPECT_GT(out[20] >> 24, out[21] >> 24);
  EXPECT_EQ(out[19], out[21]);
}

TEST_F(BlurFixture, ClampsAtTheRangeAndLeavesTheRestAlone) {
  std::vector<uint32_t> row(20, 0x00000011);
  row[3] = 0x000000FF;  // First
  row[2] = 0x000000FF;  // outside the range: must neither change nor be read
  const std::vector<uint32_t> out = Blur(row, 3, 15);
  EXPECT_EQ(out[2], 0x000000FFu);
  EXPECT_EQ(out[0], 0x00000011u);
  EXPECT_EQ(out[16], 0x00000011u);
  // Pixel 3 sees itself for every offset left of it.
  uint32_t expected = 0;
  for (int j = -kernel.Radius; j <= kernel.Radius; ++j) expected += uint32_t(Tap(kernel, j)) * (j <= 0 ? 0xFF : 0x11);
  EXPECT_EQ(out[3], expected >> 24);
  // The pixel at Last sees only the plain value around it, clamped to itself on the right.
  EXPECT_EQ(out[15], 0x00000011u);
}

TEST_F(BlurFixture, SkipsCoveredPixelsWhoseKernelFitsInside) {
  std::vector<uint32_t> row(30, 0);
  for (int i = 0; i < 30; i += 2) row[i] = 0x00FF00FF;
  const std::vector<uint32_t> plain = Blur(row, 0, 29);
  const std::vector<uint32_t> skipped = Blur(row, 0, 29, 2, 20);
  for (int i = 0; i < 30; ++i) {
    const bool fits = i - kernel.Radius >= 0 && i + kernel.Radius <= 29;
    if (i >= 2 && i <= 20 && fits)
      EXPECT_EQ(skipped[i], row[i]) << i;
    else
      EXPECT_EQ(skipped[i], plain[i]) << i;
  }
  EXPECT_NE(plain[10], row[10]);
}

TEST_F(BlurFixture, OutOfRangeBoundsAreCut) {
  const std::vector<uint32_t> row(10, 0x01020304);
  EXPECT_EQ(Blur(row, -5, 50), row);
  EXPECT_EQ(Blur(row, 7, 3), row);  // empty range
}

}  // namespace
}  // namespace vyk
