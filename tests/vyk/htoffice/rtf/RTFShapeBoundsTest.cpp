#include "vyk/htoffice/rtf/RTFShapeBounds.h"

#include <gtest/gtest.h>

#include <limits>

namespace tests::rtf {
namespace {

TEST(RTFShapeBounds, FirstBoxIsTakenLaterOnesWiden) {
  vyk::TRTFShapeBounds b;
  // Even a box whose sides are the wrong way round is taken as it is.
  vyk::ExtendBounds(b, 10, 20, 5, 8);
  EXPECT_TRUE(b.Valid);
  EXPECT_EQ(b.MinX, 10);
  EXPECT_EQ(b.MinY, 20);
  EXPECT_EQ(b.MaxX, 5);
  EXPECT_EQ(b.MaxY, 8);
  vyk::ExtendBounds(b, 12, 0, 4, 30);
  EXPECT_EQ(b.MinX, 10);
  EXPECT_EQ(b.MinY, 0);
  EXPECT_EQ(b.MaxX, 5);
  EXPECT_EQ(b.MaxY, 30);
  vyk::ExtendBounds(b, -1, 1, 50, 2);
  EXPECT_EQ(b.MinX, -1);
  EXPECT_EQ(b.MaxX, 50);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  vyk::ExtendBounds(b, nan, nan, nan, nan);
  EXPECT_EQ(b.MinX, -1);
  EXPECT_EQ(b.MinY, 0);
  EXPECT_EQ(b.MaxX, 50);
  EXPECT_EQ(b.MaxY, 30);
}

}  // namespace
}  // namespace tests::rtf
