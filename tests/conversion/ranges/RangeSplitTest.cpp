#include "conversion/RangeSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using conversion::EConvertError;
using conversion::TRangeSplit;
using platform::String;

// The set's pages as "1 2 3" for readable failures.
std::string PagesOf(const TRangeSplit& set) {
  std::string out;
  for (int p = 1; p <= set.MaxPages(); ++p)
    if (set.Contains(p)) out += (out.empty() ? "" : " ") + std::to_string(p);
  return out;
}

struct AnalizeCase {
  const char16_t* text;
  const char* pages;
};

class RangeSplitAnalize : public ::testing::TestWithParam<AnalizeCase> {};

TEST_P(RangeSplitAnalize, AddsPagesOfTenPageSet) {
  TRangeSplit set(10);
  set.Analize(GetParam().text);
  EXPECT_EQ(PagesOf(set), GetParam().pages) << platform::StringToUtf8(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeSplitAnalize,
                         ::testing::Values(AnalizeCase{u"3-1", "1 2 3"}, AnalizeCase{u"8-20", "8 9 10"},
                                           AnalizeCase{u"20-30", ""}, AnalizeCase{u"0-2", "1 2"},
                                           AnalizeCase{u"15", "10"}, AnalizeCase{u"0", "1"},
                                           AnalizeCase{u"^0", "10"}, AnalizeCase{u"^2-^0", "8 9 10"},
                                           AnalizeCase{u"^12", "1"}, AnalizeCase{u"1,,3", "1 3"},
                                           AnalizeCase{u",5,", "5"}, AnalizeCase{u"  1-3,5,^1  ", "1 2 3 5 9"},
                                           AnalizeCase{u"1 - 3, 7", "1 2 3 7"}, AnalizeCase{u"2--4", "2 3 4"},
                                           AnalizeCase{u"", ""}, AnalizeCase{u"^1-3", "3 4 5 6 7 8 9"}));

TEST(RangeSplit, AnalizeAddsToWhatIsThere) {
  TRangeSplit set(10);
  set.Analize(u"1-2");
  set.Analize(u"9");
  EXPECT_EQ(PagesOf(set), "1 2 9");
}

TEST(RangeSplit, NonNumbersRaiseAndKeepEarlierItems) {
  for (const char16_t* text : {u"1-", u"x", u"-5", u"3x", u"^", u"99999999999"}) {
    TRangeSplit set(10);
    EXPECT_THROW(set.Analize(text), EConvertError) << platform::StringToUtf8(text);
  }
  TRangeSplit set(10);
  try {
    set.Analize(u"2,4-5,x,7");
    FAIL() << "no error raised";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'x' is not a valid integer value");
  }
  EXPECT_EQ(PagesOf(set), "2 4 5");
}

TEST(RangeSplit, InverseFlipsEveryPage) {
  TRangeSplit set(10);
  set.Analize(u"1-3");
  set.Inverse();
  EXPECT_EQ(PagesOf(set), "4 5 6 7 8 9 10");
  set.Inverse();
  EXPECT_EQ(PagesOf(set), "1 2 3");
}

TEST(RangeSplit, EmptySetForNoPagesTakesNothing) {
  TRangeSplit set(0);
  set.Analize(u"1,5-7,^0,0,^3-2");
  std::vector<String> list{u"stale"};
  EXPECT_EQ(set.Generate(list, 1, 0), 0);
  EXPECT_TRUE(list.empty());
}

struct GenerateCase {
  int n;
  std::vector<String> texts;
};

TEST(RangeSplit, GenerateGroupsRanges) {
  const GenerateCase cases[] = {
      {4, {u"1-3,5", u"7-8"}},
      {1, {u"1", u"2", u"3", u"5", u"7", u"8"}},
      {10, {u"1-3,5,7-8"}},
      {0, {u"1", u"2", u"3", u"5", u"7", u"8"}},  // below 1 counts as 1
      {2, {u"1-2", u"3,5", u"7-8"}},
      {3, {u"1-3", u"5,7-8"}},
  };
  TRangeSplit set(10);
  set.Analize(u"1-3,5,7,8");
  for (const GenerateCase& c : cases) {
    std::vector<String> list{u"stale"};
    EXPECT_EQ(set.Generate(list, c.n, 10), 6) << "N=" << c.n;
    EXPECT_EQ(list, c.texts) << "N=" << c.n;
  }
}

TEST(RangeSplit, GenerateSingleRunsAndEnds) {
  TRangeSplit set(10);
  set.Analize(u"1,3,5-6,10");
  std::vector<String> list;
  EXPECT_EQ(set.Generate(list, 100, 10), 5);
  EXPECT_EQ(list, std::vector<String>{u"1,3,5-6,10"});
}

TEST(RangeSplit, GenerateStopsAtMaxPages) {
  TRangeSplit set(10);
  set.Analize(u"1-10");
  std::vector<String> list;
  EXPECT_EQ(set.Generate(list, 10, 4), 4);
  EXPECT_EQ(list, std::vector<String>{u"1-4"});
  // A count beyond the set's own stays inside it.
  EXPECT_EQ(set.Generate(list, 10, 1000), 10);
  EXPECT_EQ(list, std::vector<String>{u"1-10"});
}

TEST(RangeSplit, GenerateOnEmptySetClearsList) {
  TRangeSplit set(5);
  std::vector<String> list{u"old"};
  EXPECT_EQ(set.Generate(list, 4, 5), 0);
  EXPECT_TRUE(list.empty());
}

}  // namespace
