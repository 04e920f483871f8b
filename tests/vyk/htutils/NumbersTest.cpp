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

TEST(HtFormatFloat, WritesExponentPictures) {
  struct Case {
    const char16_t* Format;
    double Value;
    const char16_t* Expected;
  };
  const Case cases[] = {
      // Significant digits: every placeholder before the exponent; the placeholders
      // before the point say how many stand there.
      {u"0.000E+00", 12345, u"1.235E+04"},
      {u"0.000E+00", -12345, u"-1.235E+04"},
      {u"0.000E+00", 0.00012345, u"1.235E-04"},
      {u"0.000E+00", 0, u"0.000E+00"},
      {u"0.00E+00", 1234, u"1.23E+03"},
      {u"0.00E+00", 0.5, u"5.00E-01"},
      {u"0.00E+00", 1, u"1.00E+00"},
      // "E-" and "e-" write a sign only for negative exponents.
      {u"0.00e-00", 12345, u"1.23e04"},
      {u"0.00e-00", 0.00012345, u"1.23e-04"},
      {u"0.00E-0", 1.5e-7, u"1.50E-7"},
      {u"0.0e+0", 2500, u"2.5e+3"},
      {u"#.###E-0", 1234, u"1.234E3"},
      {u"#.###E-0", -1234, u"-1.234E3"},
      {u"#.###E-0", 0.5, u"5E-1"},
      {u"#.###E-0", 0, u"0E0"},
      {u"##0.0E+0", 12345, u"123.5E+2"},
      {u"##0.0E+0", 1.5, u"150.0E-2"},
      // Rounding that carries into a new digit moves the exponent.
      {u"0.00E+00", 9.999, u"1.00E+01"},
      {u"0.00E+00", 99999, u"1.00E+05"},
      // At most four exponent digits are required; more are written when needed.
      {u"0.0E+0000", 1.5e100, u"1.5E+0100"},
      {u"0.0E+000000", 1.5e100, u"1.5E+0100"},
      {u"0.0E+0", 1.5e-300, u"1.5E-300"},
      {u"0E+0", 5, u"5E+0"},
      {u".00E+00", 12345, u".12E+05"},
      // No grouping in scientific form; sections and literals still apply.
      {u"#,##0.0E+0", 12345, u"1234.5E+1"},
      {u"0.0E+0;(0.0E+0)", -250, u"(2.5E+2)"},
      {u"0.0E+0;;'none'", 0, u"none"},
      {u"0.0E+0 'm'", 4e3, u"4.0E+3 m"},
      // Without a sign after it, E is a literal; quoted "E+" is text.
      {u"0.0E", 4, u"4.0E"},
      {u"0.0 'E+0'", 4, u"4.0 E+0"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtFormatFloat(c.Format, c.Value), c.Expected) << platform::StringToUtf8(c.Format) << " " << c.Value;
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
