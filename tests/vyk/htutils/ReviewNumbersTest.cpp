// Number writing and reading in detail: every writer of CSS, SVG and PDF text goes
// through these, so each rounding and formatting rule is pinned by a table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/String.h"
#include "vyk/htutils/FastRawString.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {
namespace {

std::string Narrow(const std::u16string& s) { return platform::StringToUtf8(s); }

struct FixedCase {
  double Value;
  int64_t Digits;
  bool Zero;
  const char* Expected;
};

// The builder's writer: whole numbers and values within half a unit of the last
// decimal have no point; halves go to even; no exponent; the 0 before the point only
// with Zero.
TEST(ReviewNumberWriter, BuilderWritesEveryRuleOfTheFixedPointForm) {
  const FixedCase cases[] = {
      // the documented examples
      {3.14159, 2, false, "3.14"},
      {0.5, 4, false, ".5"},
      {0.5, 4, true, "0.5"},
      {-0.25, 4, false, "-.25"},
      {-0.5, 4, true, "-0.5"},
      {2.5, 3, false, "2.5"},
      {1.99999, 4, false, "2"},
      {12.5, 0, false, "12"},
      {13.5, 0, false, "14"},
      {-12.5, 0, false, "-12"},
      {0.00006, 4, false, ".0001"},
      {0.00004, 4, false, "0"},
      {7, 4, false, "7"},
      {2.00004, 4, false, "2"},
      // halves of the last decimal go to even (exact binary halves)
      {0.125, 2, false, ".12"},
      {0.375, 2, false, ".38"},
      {-0.125, 2, false, "-.12"},
      {-0.375, 2, true, "-0.38"},
      {2.625, 2, false, "2.62"},
      // trailing zeros cut, inner zeros kept
      {10.5, 2, false, "10.5"},
      {100.05, 2, false, "100.05"},
      {1000, 2, false, "1000"},
      {-1000, 4, false, "-1000"},
      {0.0625, 4, false, ".0625"},
      {0.000125, 4, false, ".0001"},
      // zero and values that round to zero never carry a sign
      {0, 2, false, "0"},
      {-0.0, 2, false, "0"},
      {-0.00001, 4, false, "0"},
      {-0.4, 0, false, "0"},
      // the scale is 10^8 beyond 7 digits
      {0.123456789, 7, false, ".1234568"},
      {0.123456789, 8, false, ".12345679"},
      {1.00390625, 8, false, "1.00390625"},
      // no exponent for big or small values
      {1e15, 2, false, "1000000000000000"},
      {123456789.25, 2, false, "123456789.25"},
      {0.00000001, 8, true, "0.00000001"},
      // beyond the 64-bit range the digits are still exact, never clamped
      {1e19, 2, false, "10000000000000000000"},
      {-1e20, 4, true, "-100000000000000000000"},
      {1180591620717411303424.0, 0, false, "1180591620717411303424"},
      {1e15 + 0.5, 4, false, "1000000000000000.5"},
      {-(1e12 + 0.25), 7, false, "-1000000000000.25"},
      {123456789012.5, 8, false, "123456789012.5"},
  };
  for (const auto& c : cases) {
    TFastString s(16);
    s.Add(c.Value, c.Digits, c.Zero);
    EXPECT_EQ(Narrow(s.AsString()), c.Expected) << c.Value << " digits " << c.Digits << " zero " << c.Zero;
    char bytes[48];
    const int n = HtFormatFixed(bytes, c.Value, c.Digits, c.Zero);
    EXPECT_EQ(std::string(bytes, n), c.Expected) << "byte form of " << c.Value;
  }
}

TEST(ReviewNumberWriter, BuilderReservesTheNumberInOneChunk) {
  // A number is one append: it is never split between two chunks.
  TFastString s(8);
  s.Add(u"abcdef");
  s.Add(-1234.5678, 4, true);
  EXPECT_EQ(s.AsString(), u"abcdef-1234.5678");
  EXPECT_EQ(s.FirstChunk()->Used, 6);
  EXPECT_EQ(s.TailChunk()->Used, 10);
}

struct FloatToStrCase {
  double Value;
  int32_t Digits;
  const char* Expected;
};

TEST(ReviewNumberWriter, HtFloatToStrFollowsTheSameRules) {
  const FloatToStrCase cases[] = {
      {2.0, 3, "2"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-2.5, 0, "-2"},
      {-3.5, 0, "-4"},
      {3.14159, 2, "3.14"},
      {0.5, 2, ".5"},
      {-0.05, 2, "-.05"},
      {0.125, 2, ".12"},
      {0.875, 2, ".88"},
      {-0.875, 2, "-.88"},
      {0.001, 2, "0"},
      {-0.001, 2, "0"},
      {0.1, 1, ".1"},
      {0.1, 10, ".1"},
      {1.5, 10, "1.5"},
      {123.456, 1, "123.5"},
      {99.96, 1, "100"},
      {-99.96, 1, "-100"},
      {1e-9, 9, ".000000001"},
      {4294967296.5, 0, "4294967296"},
      {4294967297.5, 0, "4294967298"},
      {1e19, 2, "10000000000000000000"},
      {-9.5e18, 0, "-9500000000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Narrow(HtFloatToStr(c.Value, c.Digits)), c.Expected) << c.Value << " digits " << c.Digits;
}

TEST(ReviewNumberWriter, RawBuilderWritesThirtyTwoBitIntegers) {
  TFastRawString s(4);
  s.AddInt(0).AddChar(' ').AddInt(-7).AddChar(' ').AddInt(99).AddChar(' ').AddInt(100).AddChar(' ');
  s.AddInt(2147483647).AddChar(' ').AddInt(-2147483647);
  EXPECT_EQ(s.AsString(), "0 -7 99 100 2147483647 -2147483647");
}

TEST(ReviewNumberWriter, BuilderWritesSixtyFourBitIntegers) {
  TFastString s(4);
  s.Add(int64_t{9}).AddChar(u' ').Add(int64_t{10}).AddChar(u' ').Add(int64_t{-10}).AddChar(u' ');
  s.Add(int64_t{4294967301}).AddChar(u' ').Add(int64_t{9223372036854775807});
  EXPECT_EQ(s.AsString(), u"9 10 -10 4294967301 9223372036854775807");
}

struct RoundCase {
  double Value;
  int64_t Expected;
};

TEST(ReviewNumberReader, HtRoundGoesHalfAwayFromZero) {
  const RoundCase cases[] = {
      {0.5, 1},   {1.5, 2},   {2.5, 3},          {-0.5, -1},          {-1.5, -2},        {-2.5, -3},
      {0.49, 0},  {-0.49, 0}, {1e10 + 0.5, 10000000001}, {-1e10 - 0.5, -10000000001}, {0, 0}, {7, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(HtRound(c.Value), c.Expected) << c.Value;
}

struct ParseCase {
  const char16_t* Text;
  double Expected;
};

TEST(ReviewNumberReader, LenientParserTable) {
  const ParseCase cases[] = {
      {u"", 0},
      {u"   ", 0},
      {u"  7", 7},
      {u"\t7", 0},  // only U+0020 is a leading space
      {u"+", 0},
      {u"-", 0},
      {u"-0.5", -0.5},
      {u"-.5", -0.5},
      {u"-,25", -0.25},
      {u"1.", 1},
      {u"1,5", 1.5},
      {u"1.2.3", 0},
      {u"0.12345678", 0.1234567},
      {u"12.99999999", 12.9999999},
      {u"1e0", 1},
      {u"1E2", 100},
      {u"1e", 1},
      {u"1e-", 1},
      {u"1e16", static_cast<double>(1e16f)},
      {u"1e-2", static_cast<double>(std::pow(10.0f, -2.0f))},
      {u"1e-17", 0},  // an exponent above 16 sets the value to 0, whatever its sign
      {u"2e00000000003", 2},  // only seven exponent digits count
      {u"1e+3", 0},
      {u"5px", 0},
      {u"--5", 0},
      {u"e5", 0},
      {u"123456789012", 123456789012.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(HtStrToFloat(c.Text), c.Expected) << Narrow(c.Text);
}

TEST(ReviewNumberReader, StrictParserRaisesWithTheWholeText) {
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"1 234 567,25", u',', u' '), 1234567.25);
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u",5", u',', u'.'), 0.5);
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"-1e2", u'.', u','), -100);
  EXPECT_DOUBLE_EQ(HtStrToFloatStrict(u"", u'.', u','), 0);
  for (const char16_t* bad : {u"12a", u"a", u"1,5", u"1e17", u"1e+2", u"1.5."}) {
    try {
      HtStrToFloatStrict(bad, u'.', u' ');
      ADD_FAILURE() << "no exception for " << Narrow(bad);
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), u"Invalid number " + std::u16string(bad));
    }
  }
}

struct HexCase {
  const char16_t* Text;
  int32_t Expected;
};

TEST(ReviewNumberReader, HexTextTable) {
  const HexCase cases[] = {
      {u"0x1F", 31}, {u"1Fh", 31},   {u"1fH", 31},        {u"ff", 255},        {u"FF", 255},
      {u"0X10", 33 * 256 + 16},  // only a lower-case x is a prefix; 'X' counts as a digit worth 33
      {u"7fffffff", 2147483647},     {u"80000000", static_cast<int32_t>(0x80000000u)},
      {u"0x", 0},    {u"h", 0},      {u"-1", -16 + 1}  /* a character outside the digits is worth -1 */,
  };
  for (const auto& c : cases) EXPECT_EQ(HtHexToInt(c.Text), c.Expected) << Narrow(c.Text);
}

}  // namespace
}  // namespace vyk
