// The Chrome line-box arithmetic and the font-data digest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <thread>

#include "vyk/htcanvas/LineMetrics.h"

namespace vyk {
namespace {

TEST(TLineMetrics, SnapLayoutUnit) {
  EXPECT_EQ(SnapLayoutUnit(1e9), 33554431);
  EXPECT_EQ(SnapLayoutUnit(-1e9), -33554432);
  EXPECT_EQ(SnapLayoutUnit(1.01), 1);
  EXPECT_EQ(SnapLayoutUnit(1.015625), 1.015625);
  EXPECT_EQ(SnapLayoutUnit(-0.001), -0.015625);
  EXPECT_EQ(SnapLayoutUnit(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(TLineMetrics, ChromeFontMetrics) {
  float ascent = 0, descent = 0, spacing = 0;
  // Round half up of 14.48, 3.39 and 0.52.
  EXPECT_EQ(ChromeFontMetrics(16, 1854, 434, 67, 2048, ascent, descent, spacing), 1);
  EXPECT_EQ(ascent, 14);
  EXPECT_EQ(descent, 3);
  EXPECT_EQ(spacing, 18);
  // A gap of 3 pixels puts one above the ascent.
  EXPECT_EQ(ChromeFontMetrics(100, 800, 200, 30, 1000, ascent, descent, spacing), 3);
  EXPECT_EQ(ascent, 81);
  EXPECT_EQ(spacing, 103);
  // A face without units per em has no metrics.
  EXPECT_EQ(ChromeFontMetrics(16, 1854, 434, 67, 0, ascent, descent, spacing), 0);
  EXPECT_EQ(ascent + descent + spacing, 0);
}

TEST(TLineMetrics, LineHeightAndHalfLeading) {
  EXPECT_FLOAT_EQ(ChromeLineHeightMultiple(16, 1.5f), 24);
  EXPECT_FLOAT_EQ(ChromeLineHeightMultiple(13, 1.15f), 14.9375f);  // 14.95 floored to 1/64
  EXPECT_FLOAT_EQ(ChromeLineHeightMultiple(-5, 2), 0);
  float baseline = 0, below = 0;
  ChromeHalfLeading(14, 4, 24, baseline, below);  // (1536 - 1152) / 2 = 192 units
  EXPECT_FLOAT_EQ(baseline, 17);
  EXPECT_FLOAT_EQ(below, 7);
  ChromeHalfLeading(14, 4, 17, baseline, below);  // a negative half leading floors
  EXPECT_FLOAT_EQ(baseline, 13);
  EXPECT_FLOAT_EQ(below, 4);
}

TEST(TLineMetrics, SupSubShift) {
  EXPECT_FLOAT_EQ(ChromeSupSubShift(16, true), 6.328125f);
  EXPECT_FLOAT_EQ(ChromeSupSubShift(16, false), 4.1875f);
  EXPECT_FLOAT_EQ(ChromeSupSubShift(-3, true), 1);
}

TEST(TLineMetrics, ThreadMode) {
  EXPECT_TRUE(NoChromeLineBox());
  SetThreadChromeLineBox(true);
  EXPECT_FALSE(NoChromeLineBox());
  bool other = false;
  std::thread([&] { other = NoChromeLineBox(); }).join();
  EXPECT_TRUE(other);  // per thread
  SetThreadChromeLineBox(false);
}

// Expected values worked out apart from this code, from the digest's definition.
TEST(TFontDataDigest, Values) {
  const struct {
    std::string_view Data;
    uint64_t Digest;
  } cases[] = {
      {"", 0x82735d9bb4723580},
      {"a", 0x1310a79c7b1dde09},
      {"abc", 0xd6fa78742558f3e6},
      {"abcd", 0x27acd3acbd60d6ab},
      {"0123456789abcdef", 0x3b8adb586e0bb41c},
      {"0123456789abcdefXYZ", 0x3ed7f61e9a2610dd},
      {"The quick brown fox jumps over the lazy dog", 0x90603287c63a190c},
  };
  for (const auto& c : cases) EXPECT_EQ(FontDataDigest(c.Data.data(), c.Data.size()), c.Digest) << c.Data;
  EXPECT_EQ(FontDataDigest(nullptr, 5), FontDataDigest("", 0));
}

}  // namespace
}  // namespace vyk
