// Shared text styles: holders of equal values share one record, a write reaches only
// the holder that makes it, values that differ in any field or bit keep records of
// their own, and records outlive the thread that made them while they are held.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "vyk/htcanvas/SharedTextStyle.h"

namespace vyk {
namespace {

THtTextStyle Blue() {
  THtTextStyle s;
  s.Color = 0xFF0000FFu;
  s.LetterSpacing = 1.5f;
  return s;
}

TEST(THtSharedTextStyle, EqualValuesShareOneRecordAndAWriteReachesOnlyItsHolder) {
  THtSharedTextStyle a(Blue()), b(Blue());
  EXPECT_TRUE(a.SharesRecordWith(b));
  b.Set(&THtTextStyle::Opacity, 0.5f);
  EXPECT_FALSE(a.SharesRecordWith(b));
  EXPECT_EQ(a->Opacity, 1);
  EXPECT_EQ(b->Opacity, 0.5f);
  EXPECT_EQ(b->Color, 0xFF0000FFu);
  // Writing the old value back finds the record again.
  b.Set(&THtTextStyle::Opacity, 1.0f);
  EXPECT_TRUE(a.SharesRecordWith(b));
  // Assigned values and copies.
  THtSharedTextStyle c;
  EXPECT_FALSE(c.SharesRecordWith(a));
  c = Blue();
  EXPECT_TRUE(c.SharesRecordWith(a));
  THtSharedTextStyle d = c;
  d = THtTextStyle{};
  EXPECT_TRUE(d.SharesRecordWith(THtSharedTextStyle()));
  EXPECT_EQ(c->LetterSpacing, 1.5f);
}

// Each field on its own makes a style of its own.
TEST(THtSharedTextStyle, EveryFieldTellsStylesApart) {
  const std::vector<std::function<void(THtTextStyle&)>> changes = {
      [](THtTextStyle& s) { s.WordSpacing = 1; },
      [](THtTextStyle& s) { s.LetterSpacing = 1; },
      [](THtTextStyle& s) { s.Opacity = 0.25f; },
      [](THtTextStyle& s) { s.Overflow = TCSSTextOverflow(1); },
      [](THtTextStyle& s) { s.Shadow = true; },
      [](THtTextStyle& s) { s.RTL = true; },
      [](THtTextStyle& s) { s.EditorMode = true; },
      [](THtTextStyle& s) { s.Color = 1; },
      [](THtTextStyle& s) { s.ShadowColor = 1; },
      [](THtTextStyle& s) { s.DecorationColor = 1; },
      [](THtTextStyle& s) { s.DecorationStyle = TCSSTextDecorationStyle(1); },
      [](THtTextStyle& s) { s.ShadowX = 1; },
      [](THtTextStyle& s) { s.ShadowY = 1; },
      [](THtTextStyle& s) { s.ShadowBlur = 1; },
      [](THtTextStyle& s) { s.WritingMode = TCSSWritingMode(1); },
      [](THtTextStyle& s) { s.UnicodeBidi = TCSSUnicodeBidi(1); },
      [](THtTextStyle& s) { s.FontFeatures = u"\"liga\" 0"; },
  };
  const THtSharedTextStyle reset;
  std::vector<THtSharedTextStyle> made;
  for (size_t i = 0; i < changes.size(); ++i) {
    THtTextStyle values;
    changes[i](values);
    made.emplace_back(values);
    EXPECT_FALSE(made.back().SharesRecordWith(reset)) << "field " << i;
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(made.back().SharesRecordWith(made[j])) << "fields " << i << ", " << j;
    EXPECT_TRUE(HtSameTextStyleBits(*made.back(), values)) << "field " << i;
  }
}

TEST(THtSharedTextStyle, SignedZerosStayApartAndNaNsKeepTheirBits) {
  THtTextStyle positive, negative;
  negative.WordSpacing = -0.0f;
  const THtSharedTextStyle a(positive), b(negative);
  EXPECT_FALSE(a.SharesRecordWith(b));
  EXPECT_TRUE(std::signbit(b->WordSpacing));
  THtSharedTextStyle c(positive);
  c.Set(&THtTextStyle::WordSpacing, -0.0f);
  EXPECT_TRUE(c.SharesRecordWith(b));
  THtTextStyle nan;
  nan.LetterSpacing = std::numeric_limits<float>::quiet_NaN();
  const THtSharedTextStyle d(nan), e(nan);
  EXPECT_TRUE(d.SharesRecordWith(e));
  EXPECT_TRUE(std::isnan(e->LetterSpacing));
}

TEST(THtSharedTextStyle, SweepFreesOnlyRecordsNobodyHolds) {
  // The thread's table is made with its first style.
  THtSharedTextStyle first(Blue());
  HtSweepSharedTextStyles();
  const size_t before = HtSharedTextStyleCount();
  std::vector<THtSharedTextStyle> held;
  for (int i = 0; i < 300; ++i) {
    THtTextStyle values;
    values.Color = uint32_t(0x10000 + i);
    held.emplace_back(values);
    // Let go at once: only the table holds these.
    values.ShadowColor = 1;
    THtSharedTextStyle passing(values);
  }
  HtSweepSharedTextStyles();
  // The held ones and, at most, the last one looked up.
  EXPECT_LE(HtSharedTextStyleCount(), before + 300 + 1);
  EXPECT_GE(HtSharedTextStyleCount(), before + 300);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(held[size_t(i)]->Color, uint32_t(0x10000 + i));
    THtTextStyle values;
    values.Color = uint32_t(0x10000 + i);
    EXPECT_TRUE(THtSharedTextStyle(values).SharesRecordWith(held[size_t(i)]));
  }
  held.clear();
  HtSweepSharedTextStyles();
  EXPECT_LE(HtSharedTextStyleCount(), before + 1);
}

// A record made on a thread that has ended, held and let go here (the sanitizer build
// sees any use after free).
TEST(THtSharedTextStyle, RecordsOutliveTheThreadThatMadeThem) {
  std::vector<THtSharedTextStyle> fromThread;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      THtTextStyle values = Blue();
      values.Color = uint32_t(i);
      fromThread.emplace_back(values);
    }
    fromThread.push_back(fromThread.front());
  });
  worker.join();
  ASSERT_EQ(fromThread.size(), 101u);
  EXPECT_TRUE(fromThread.front().SharesRecordWith(fromThread.back()));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(fromThread[size_t(i)]->Color, uint32_t(i));
  // This thread's table makes records of its own for the same values.
  THtTextStyle values = Blue();
  values.Color = 7;
  THtSharedTextStyle here(values);
  EXPECT_EQ(here->Color, 7u);
  here = *fromThread[3];
  EXPECT_EQ(here->Color, 3u);
  fromThread.clear();
  EXPECT_EQ(here->LetterSpacing, 1.5f);
}

}  // namespace
}  // namespace vyk
