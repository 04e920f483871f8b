#include "vyk/htutils/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace vyk {
namespace {

struct FloatCase {
  const char16_t* Text;
  double Expected;
};

TEST(HtStrToFloat, ReadsLenientNumbers) {
  const FloatCase cases[] = {
      {u" -12.5", -12.5},   {u"3,25", 3.25},      {u"1e3", 1000},       {u"1e+3", 0},
      {u"1e17", 0},         {u"1e16", static_cast<double>(1e16f)},      {u"12px", 0},         {u".5", 0.5},
      {u"0.123456789", 0.1234567}, {u"", 0},      {u"abc", 0},          {u"+7", 7},
      {u"2.5e-1", 2.5 * static_cast<double>(0.1f)}, {u"12 ", 0},      {u",5", 0.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(HtStrToFloat(c.Text), c.Expected) << std::u16string(c.Text).size();
}

TEST(HtStrToFloat, IgnoresTheMachineLocale) {
  // A locale with a comma separator must not change what is read.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "C");
  EXPECT_DOUBLE_EQ(HtStrToFloat(u"1.25"), 1.25);
  EXPECT_EQ(HtFloatToStr(1.25, 2), u"1.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HtStrToFloatStrict, SkipsThousandsAndRaisesOnBadInput) {
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"1 234.5", u'.', u' '), 1234.5);
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"1.234,5", u',', u'.'), 1234.5);
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"-2e2", u'.', u','), -200);
  for (const char16_t* bad : {u"12a", u"x1", u"1e17", u"1.5 "}) {
    try {
      HtStrToFloatStrict(bad, u'.', u',');
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), u"Invalid number " + std::u16string(bad));
    }
  }
}

TEST(HtHexToInt, ReadsPrefixesAndSuffixes) {
  EXPECT_EQ(HtHexToInt(u"0x1F"), 31);
  EXPECT_EQ(HtHexToInt(u"1Fh"), 31);
  EXPECT_EQ(HtHexToInt(u"ff"), 255);
  EXPECT_EQ(HtHexToInt(u"FFFFFFFF"), -1);
  EXPECT_EQ(HtHexToInt(u""), 0);
}

TEST(HtRound, RoundsHalfAwayFromZero) {
  EXPECT_EQ(HtRound(2.5), 3);
  EXPECT_EQ(HtRound(-2.5), -3);
  EXPECT_EQ(HtRound(2.4999), 2);
  EXPECT_EQ(HtRound(-0.4), 0);
}

struct FormatCase {
  double Value;
  int Digits;
  const char16_t* Expected;
};

TEST(HtFloatToStr, FormatsWithPointAndNoLeadingZero) {
  const FormatCase cases[] = {
      {2.0, 3, u"2"},     {2.5, 0, u"2"},      {3.5, 0, u"4"},     {3.14159, 2, u"3.14"},
      {0.5, 2, u".5"},    {-0.05, 2, u"-.05"}, {-1.25, 1, u"-1.2"}, {1234567.125, 3, u"1234567.125"},
      {0.001, 2, u"0"},   {-3, 2, u"-3"},  {100.5, 1, u"100.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtFloatToStr(c.Value, c.Digits), c.Expected) << c.Value << " " << c.Digits;
}

TEST(HtFormatFloat, AppliesPicturesWithPointAndSpace) {
  EXPECT_EQ(HtFormatFloat(u"0.00", 1), u"1.00");
  EXPECT_EQ(HtFormatFloat(u"0.##", 1.5), u"1.5");
  EXPECT_EQ(HtFormatFloat(u"0.##", 1), u"1");
  EXPECT_EQ(HtFormatFloat(u"#,##0.00", 1234567.891), u"1 234 567.89");
  EXPECT_EQ(HtFormatFloat(u"0.0", -2.25), u"-2.3");
  EXPECT_EQ(HtFormatFloat(u"000", 7), u"007");
  EXPECT_EQ(HtFormatFloat(u"0.0;(0.0)", -1.5), u"(1.5)");
  EXPECT_EQ(HtFormatFloat(u"0.0;-0.0;'zero'", 0), u"zero");
  EXPECT_EQ(HtFormatFloat(u"0 'px'", 12), u"12 px");
}

TEST(HtStrToEnum, FindsKeywordsWithoutDashesIgnoringCase) {
  const std::u16string_view names[] = {u"tdNone", u"tdUnderline", u"tdLineThrough"};
  int32_t value = 99;
  EXPECT_TRUE(HtStrToEnum(u"td", u"line-through", names, value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(HtStrToEnum(u"td", u"blink", names, value));
  EXPECT_EQ(value, -1);
}

TEST(HtFillDWord, FillsEveryWord) {
  uint32_t words[19] = {};
  HtFillDWord(0xDEADBEEF, words + 1, 17);
  EXPECT_EQ(words[0], 0u);
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(words[i], 0xDEADBEEFu);
  EXPECT_EQ(words[18], 0u);
}

}  // namespace
}  // namespace vyk
