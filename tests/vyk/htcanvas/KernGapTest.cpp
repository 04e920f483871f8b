// Cross-run kerning and its process-wide cache, with a meter whose pair kerning is known.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "tests/vyk/htcanvas/FaceCanvas.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {
namespace {

// Every character 10 wide, with a few kerned pairs; counts its measurements.
class TKernMeterClass : public THtCanvasClassInfo {
 public:
  using THtCanvasClassInfo::THtCanvasClassInfo;

  static std::atomic<int>& Calls() {
    static std::atomic<int> calls{0};
    return calls;
  }

  float MeasureString(const String& s, THtFont*, const THtTextStyle&, float Scale, int32_t AFirstChar,
                      int32_t ALength) const override {
    ++Calls();
    static const std::map<std::u16string, float> kPairs = {
        {u"AV", -2}, {u"A ", -1}, {u" V", -0.5f}, {u"o ", -0.7f}, {u"xy", -0.0005f}, {u"WW", -9}, {u"\u200BV", -0.25f}};
    const String t = s.substr(static_cast<size_t>(AFirstChar - 1), static_cast<size_t>(ALength));
    float w = 0;
    for (char16_t c : t) w += c == 0x200B ? 0 : 10;
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (auto hit = kPairs.find(t.substr(i, 2)); hit != kPairs.end()) w += hit->second;
    return w * Scale;
  }
};

class TKernMeter : public THtCanvas {
  HT_CANVAS_CLASS(TKernMeter, TKernMeterClass)
};
HT_CANVAS_CLASS_IMPL(TKernMeter, THtCanvas, TKernMeterClass);

class TOtherFont : public THtFont {
  HT_FONT_CLASS(TOtherFont, THtFontClassInfo)
 public:
  using THtFont::THtFont;
};
HT_FONT_CLASS_IMPL(TOtherFont, THtFont, THtFontClassInfo);

class TKernGap : public ::testing::Test {
 protected:
  void SetUp() override { TrimKernGapCache(); }

  template <class T = THtFont>
  std::unique_ptr<THtFont> FontOf(float Height, float Scale = 1) {
    auto font = std::make_unique<T>(nullptr, u"Arial", Height, THtFontStyles{});
    font->SetFontKey(u"arial|12|0");
    font->SetScale(Scale);
    font->SpaceWidth = 10;
    return font;
  }

  // The gap, and how many measurements it took.
  std::pair<float, int> Gap(THtFont* Font, char16_t Prev, char16_t Next, int32_t Spaces, std::u16string_view Extra = u"") {
    const int before = TKernMeterClass::Calls();
    const float gap = KernGap(Meter, Font, Prev, Next, Spaces, Extra);
    return {gap, TKernMeterClass::Calls() - before};
  }

  THtCanvasClass Meter = &TKernMeter::ClassInfo;
};

TEST_F(TKernGap, MeasuresOnceAndCaches) {
  auto font = FontOf(16);
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 0), std::make_pair(-2.0f, 3));
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 0), std::make_pair(-2.0f, 0));
  // "A V" is 28.5 wide: 30, less the pairs A-space and space-V. The widths of A and V
  // alone are known by now: only the pair is measured.
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 1), std::make_pair(-1.5f, 1));
  // Five spaces count as three, in the key and in the text.
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 5), std::make_pair(-1.5f, 1));
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 3), std::make_pair(-1.5f, 0));
  // Without a character before, the spaces and the next character are measured.
  EXPECT_EQ(Gap(font.get(), 0, u'V', 1), std::make_pair(-0.5f, 1));
  // Extra text (of no width) between the two characters.
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 0, u"\u200B"), std::make_pair(-0.25f, 1));
  EXPECT_EQ(KernGapCacheCount(), 5);
}

TEST_F(TKernGap, TinyAndHugeGapsAreZeroAndCached) {
  auto font = FontOf(16);
  EXPECT_EQ(Gap(font.get(), u'x', u'y', 0), std::make_pair(0.0f, 3));
  EXPECT_EQ(Gap(font.get(), u'W', u'W', 0), std::make_pair(0.0f, 2));  // more than half the height; W once
  EXPECT_EQ(Gap(font.get(), u'x', u'y', 0), std::make_pair(0.0f, 0));
  EXPECT_EQ(Gap(font.get(), u'W', u'W', 0), std::make_pair(0.0f, 0));
}

TEST_F(TKernGap, NothingToMeasure) {
  auto font = FontOf(16);
  auto flat = FontOf(0);
  const std::pair<float, int> none{0.0f, 0};
  EXPECT_EQ(Gap(font.get(), 0xA0, u'V', 0), none);  // a no-break space is a space
  EXPECT_EQ(Gap(font.get(), u'A', 0xA0, 0), none);
  EXPECT_EQ(Gap(font.get(), u'A', u' ', 0), none);
  EXPECT_EQ(Gap(font.get(), u'A', u'\u4E2D', 0), none);  // not kernable
  EXPECT_EQ(Gap(font.get(), u'\u4E2D', u'A', 0), none);
  EXPECT_EQ(Gap(font.get(), u'A', 0, 0), none);
  EXPECT_EQ(Gap(font.get(), 0, u'A', 0), none);
  EXPECT_EQ(Gap(font.get(), u'A', u'V', -1), none);
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 1, u"-"), none);  // extra text needs adjacent characters
  EXPECT_EQ(Gap(flat.get(), u'A', u'V', 0), none);
  EXPECT_EQ(KernGap(nullptr, font.get(), u'A', u'V', 0, u""), 0);
  EXPECT_EQ(KernGap(Meter, nullptr, u'A', u'V', 0, u""), 0);
}

TEST_F(TKernGap, KeysSeparateFontsByClassHeightAndScale) {
  auto font = FontOf(16);
  Gap(font.get(), u'A', u'V', 0);
  EXPECT_EQ(Gap(FontOf(16, 1.0004f).get(), u'A', u'V', 0).second, 0);  // scale rounds to thousandths
  EXPECT_EQ(Gap(FontOf(16, 1.002f).get(), u'A', u'V', 0).second, 3);
  EXPECT_EQ(Gap(FontOf(16.001f).get(), u'A', u'V', 0).second, 0);  // height rounds to 1/64
  EXPECT_EQ(Gap(FontOf(16.01f).get(), u'A', u'V', 0).second, 3);
  EXPECT_EQ(Gap(FontOf<TOtherFont>(16).get(), u'A', u'V', 0).second, 3);
  EXPECT_EQ(KernGapCacheCount(), 4);
  THtFontCollection fonts(nullptr, false);
  fonts.TrimCache();
  EXPECT_EQ(KernGapCacheCount(), 0);
}

// Another face key, the characters swapped or in another case, or another space count
// is another entry; the same key on another font object is the same one.
TEST_F(TKernGap, KeysSeparateFaceKeysAndCharacters) {
  auto font = FontOf(16);
  Gap(font.get(), u'A', u'V', 0);
  auto same = FontOf(16);
  auto other = FontOf(16);
  other->SetFontKey(u"arial|12|1");
  const struct {
    THtFont* Font;
    char16_t Prev, Next;
    int32_t Spaces;
    int Measured;
  } cases[] = {{same.get(), u'A', u'V', 0, 0}, {other.get(), u'A', u'V', 0, 3}, {font.get(), u'V', u'A', 0, 1},
               {font.get(), u'a', u'V', 0, 2},       {font.get(), u'A', u'v', 0, 2},  {font.get(), u'A', u'V', 2, 1},
               {other.get(), u'A', u'V', 0, 0}};
  for (const auto& k : cases)
    EXPECT_EQ(Gap(k.Font, k.Prev, k.Next, k.Spaces).second, k.Measured)
        << char(k.Prev) << char(k.Next) << " " << k.Spaces;
  EXPECT_EQ(KernGapCacheCount(), 6);
}

// A character's width alone is kept with the gaps of its font (printable ASCII only)
// and goes when they go; the gaps measured with kept widths are those measured afresh.
TEST_F(TKernGap, KeepsCharacterWidthsWithTheFontsGaps) {
  auto font = FontOf(16);
  auto scaled = FontOf(16, 2);
  const std::pair<float, int> first = Gap(font.get(), u'A', u'V', 1);
  EXPECT_EQ(first, std::make_pair(-1.5f, 3));
  const struct {
    THtFont* Font;
    char16_t Prev, Next;
    bool Trim;
    int Measured;
  } cases[] = {{font.get(), u'V', u'A', false, 1},        {scaled.get(), u'V', u'A', false, 3},
               {font.get(), u'\u00E9', u'A', false, 2},   {font.get(), u'\u00E9', u'V', false, 2},
               {font.get(), u'A', u'A', true, 2},         {font.get(), u'V', u'A', false, 2}};
  for (const auto& k : cases) {
    if (k.Trim) TrimKernGapCache();
    EXPECT_EQ(Gap(k.Font, k.Prev, k.Next, 0).second, k.Measured) << int(k.Prev) << " " << char(k.Next);
  }
  TrimKernGapCache();
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 1), first);
  TrimKernGapCache();
  Gap(font.get(), u'A', u'A', 0);
  Gap(font.get(), u'V', u'V', 0);
  EXPECT_EQ(Gap(font.get(), u'A', u'V', 1), std::make_pair(first.first, 1));
}

TEST_F(TKernGap, CacheStartsOverWhenFull) {
  auto font = FontOf(16);
  int added = 0;
  for (char16_t prev = 0x100; prev <= 0x24F && added <= kMaxKernGapEntries; ++prev)
    for (char16_t next = 0x370; next <= 0x482 && added <= kMaxKernGapEntries; ++next, ++added)
      KernGap(Meter, font.get(), prev, next, 0, u"");
  EXPECT_EQ(KernGapCacheCount(), kMaxKernGapEntries + 1);
  KernGap(Meter, font.get(), u'A', u'V', 0, u"");
  EXPECT_EQ(KernGapCacheCount(), 1);
}

TEST_F(TKernGap, BetweenRuns) {
  auto font = FontOf(16);
  const String s = u"To  AV\t\u05D0\u05D1 A";
  THtTextRuns runs;
  THtCanvas::ClassInfo.SplitString(s, &runs, nullptr, false);
  ASSERT_EQ(runs.Count(), 7);  // To, 2 spaces, AV, tab, Hebrew, space, A
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 0, false), 0);  // a space run follows
  // Two spaces between "o" and "A": "o  A" is 39.3 wide.
  EXPECT_NEAR(KernBetweenRuns(Meter, font.get(), s, &runs, 1, false), -0.7f, 1e-5);
  const int32_t entries = KernGapCacheCount();
  EXPECT_NEAR(KernBetweenRuns(Meter, font.get(), s, &runs, 1, true), -0.7f, 1e-5);  // collapsed to one
  EXPECT_EQ(KernGapCacheCount(), entries + 1);  // one space is another key
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 2, false), 0);  // a tab follows
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 3, false), 0);  // after a tab
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 4, false), 0);  // right to left
  // After the space, no character before it qualifies (right to left).
  EXPECT_FLOAT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 5, false), 0);
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, 6, false), 0);  // the last run
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, &runs, -1, false), 0);
  EXPECT_EQ(KernBetweenRuns(Meter, font.get(), s, nullptr, 0, false), 0);
  // Two word runs that meet: "A" then "V" measured apart.
  THtTextRuns pair;
  auto* a = new THtTextRun();
  a->Start = 1;
  a->Count = 1;
  a->Bidi = bdLTR;
  auto* v = new THtTextRun();
  v->Start = 2;
  v->Count = 1;
  v->Bidi = bdLTR;
  pair.Add(a);
  pair.Add(v);
  EXPECT_FLOAT_EQ(KernBetweenRuns(Meter, font.get(), u"AV", &pair, 0, false), -2);
}

// The shaped advances of Liberation Sans: A and V kern.
TEST_F(TKernGap, RealFaceKernsAV) {
  THtFontCollection fonts(&tests::TFaceCanvas::ClassInfo, false);
  auto* font = static_cast<tests::TFaceFont*>(fonts.GetFont(u"Arial", 64, {}));
  ASSERT_TRUE(font->Face);
  ASSERT_EQ(font->Face->File(), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const float gap = KernGap(&tests::TFaceCanvas::ClassInfo, font, u'A', u'V', 0, u"");
  EXPECT_LT(gap, -1);
  EXPECT_FLOAT_EQ(gap, font->Advance(u"AV") - font->Advance(u"A") - font->Advance(u"V"));
  EXPECT_EQ(KernGap(&tests::TFaceCanvas::ClassInfo, font, u'o', u'o', 0, u""), 0);
}

// Threads measure and cache the same pairs at once; each key keeps one entry.
TEST_F(TKernGap, SharedAcrossThreads) {
  auto font = FontOf(16);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        if (KernGap(Meter, font.get(), u'A', u'V', i % 4, u"") != (i % 4 ? -1.5f : -2.0f)) ++wrong;
        KernGap(Meter, font.get(), static_cast<char16_t>(u'a' + i % 26), u'b', 0, u"");
        if (i % 97 == 0) TrimKernGapCache();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(KernGapCacheCount(), 30);
}

}  // namespace
}  // namespace vyk
