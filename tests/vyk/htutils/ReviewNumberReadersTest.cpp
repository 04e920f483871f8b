// The string parser's number readers in detail: CSS, SVG and path data are read
// through them, so each reader's limits, signs and list separators are pinned.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htutils/Errors.h"

namespace vyk {
namespace {

std::string Narrow(const std::u16string& s) { return platform::StringToUtf8(s); }

struct NumCase {
  const char16_t* Text;
  double Expected;
  const char16_t* Rest;
};

TEST(ReviewNumberReaders, ReadNumTable) {
  const NumCase cases[] = {
      {u"3.14159265", 3.1415926, u""},
      {u"12345678901", 1234567890, u"1"},
      {u"2147483649", 2147483649.0, u""},
      {u" , -2.5x", -2.5, u"x"},
      {u"+-4", -4, u""},
      {u"-+4", 0, u"+4"},
      {u".5", 0.5, u""},
      {u"1e3", 1, u"e3"},  // no exponent in ReadNum
      {u",,1", 0, u",1"},  // only one comma is a separator
      {u"1.23456789 2", 1.2345678, u" 2"},
      {u"", 0, u""},
  };
  for (const auto& c : cases) {
    TStringParser p{String(c.Text)};
    EXPECT_DOUBLE_EQ(p.ReadNum(), c.Expected) << Narrow(c.Text);
    EXPECT_EQ(p.Tail(), c.Rest) << Narrow(c.Text);
  }
  TStringParser zero{String(u"-0")};
  EXPECT_TRUE(std::signbit(zero.ReadNum()));
}

TEST(ReviewNumberReaders, ReadNumExTable) {
  const NumCase cases[] = {
      {u"1.5e3", 1500, u""},
      {u"2e40", 2, u""},
      {u"2e-3", 0.002, u""},
      {u"1E+2", 100, u""},
      {u"3e", 3, u"e"},
      {u"3ex", 3, u"ex"},
      {u"12345678901234", 12345678901234.0, u""},
      {u", 7", 7, u""},
      {u"-1.25e1,", -12.5, u","},
  };
  for (const auto& c : cases) {
    TStringParser p{String(c.Text)};
    EXPECT_DOUBLE_EQ(p.ReadNumEx(), c.Expected) << Narrow(c.Text);
    EXPECT_EQ(p.Tail(), c.Rest) << Narrow(c.Text);
  }
  TStringParser strict{String(u"2e40")};
  strict.RaiseException = true;
  EXPECT_DOUBLE_EQ(strict.ReadNumEx(), 2e40);
}

TEST(ReviewNumberReaders, IntegerReadersTable) {
  struct IntCase {
    const char16_t* Text;
    int64_t Int, Int1, Hex, Bin;
  };
  const IntCase cases[] = {
      {u"-42x", -42, -4, -0x42, 0},
      {u" , 12", 12, 1, 0x12, 0},
      {u"+101", 101, 1, 0x101, 5},
      {u"+-11", 0, u'-' - u'0', -0x11, -3},
      {u"ff", 0, u'f' - u'0', 0xff, 0},
      {u"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TStringParser a{String(c.Text)}, b{String(c.Text)}, h{String(c.Text)}, n{String(c.Text)};
    EXPECT_EQ(a.ReadInt(), c.Int) << Narrow(c.Text);
    EXPECT_EQ(b.ReadInt1(), c.Int1) << Narrow(c.Text);
    EXPECT_EQ(h.ReadHex(), c.Hex) << Narrow(c.Text);
    EXPECT_EQ(n.ReadBin(), c.Bin) << Narrow(c.Text);
  }
  // ReadBin takes no list comma.
  TStringParser bin{String(u", 11")};
  EXPECT_EQ(bin.ReadBin(), 0);
  EXPECT_EQ(bin.Tail(), u", 11");
  // ReadHex wraps around in 64 bits.
  TStringParser hex{String(u"1ffffffffffffffff")};
  EXPECT_EQ(hex.ReadHex(), -1);
}

TEST(ReviewNumberReaders, ReadIntOrFloatTable) {
  struct Case {
    const char16_t* Text;
    bool IsInt;
    int64_t Int;
    double Ext;
    const char16_t* Rest;
  };
  const Case cases[] = {
      {u"12", true, 12, 0, u""},
      {u"-12", true, -12, 0, u""},
      {u"+12", true, 12, 0, u""},
      {u"12.0", false, 12, 12.0, u""},
      {u"-12.5", false, 12, -12.5, u""},
      {u"3..4", true, 3, 0, u"..4"},
      {u"1e2", false, 1, 100, u""},
      {u"1e300", false, 1, 1, u""},
      {u"9223372036854775807", true, 9223372036854775807, 0, u""},
      {u"9223372036854775808", false, 922337203685477580, 9223372036854775808.0, u""},
      {u"99999999999999999999", false, 999999999999999999, 99999999999999999999.0, u""},
      {u"5,", true, 5, 0, u","},
  };
  for (const auto& c : cases) {
    TStringParser p{String(c.Text)};
    int64_t i = -1;
    double e = 0;
    EXPECT_EQ(p.ReadIntOrFloat(i, e), c.IsInt) << Narrow(c.Text);
    if (c.IsInt) {
      EXPECT_EQ(i, c.Int) << Narrow(c.Text);
    } else {
      EXPECT_DOUBLE_EQ(e, c.Ext) << Narrow(c.Text);
    }
    EXPECT_EQ(p.Tail(), c.Rest) << Narrow(c.Text);
  }
}

TEST(ReviewNumberReaders, StrictReadersRaiseOnlyOnTheListedCases) {
  auto raises = [](const char16_t* text, auto read) {
    TStringParser p{String(text)};
    p.RaiseException = true;
    try {
      read(p);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Incorrect number");
      return true;
    }
    return false;
  };
  auto numEx = [](TStringParser& p) { p.ReadNumEx(); };
  auto intOrFloat = [](TStringParser& p) {
    int64_t i;
    double e;
    p.ReadIntOrFloat(i, e);
  };
  auto readInt = [](TStringParser& p) { p.ReadInt(); };
  EXPECT_TRUE(raises(u"  ", numEx));
  EXPECT_TRUE(raises(u"-x", numEx));
  EXPECT_TRUE(raises(u"007", numEx));
  EXPECT_TRUE(raises(u"1.", numEx));
  EXPECT_FALSE(raises(u"0.5", numEx));
  EXPECT_FALSE(raises(u"0", numEx));
  EXPECT_TRUE(raises(u" ", intOrFloat));
  EXPECT_TRUE(raises(u"01", intOrFloat));
  EXPECT_TRUE(raises(u"1.x", intOrFloat));
  EXPECT_FALSE(raises(u"1..2", intOrFloat));
  EXPECT_TRUE(raises(u"-", readInt));
  EXPECT_FALSE(raises(u"", readInt));
}

}  // namespace
}  // namespace vyk
