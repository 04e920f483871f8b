#include "vyk/htutils/StringParser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vyk/htutils/Errors.h"

namespace vyk {
namespace {

TEST(TStringParser, CursorBasics) {
  TStringParser empty{String()};
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.First());
  EXPECT_EQ(empty.Current(), u'\0');
  EXPECT_EQ(empty.Pos(), 1);
  EXPECT_EQ(empty.Line(), 0);
  empty.Skip(3);
  EXPECT_EQ(empty.Next(), u'\0');
  EXPECT_EQ(empty.Tail(), u"");

  TStringParser p{String(u"ab\ncd\nef")};
  EXPECT_EQ(p.Tail(), u"ab\ncd\nef");
  EXPECT_EQ(p.CharPos(u'a'), 1);
  EXPECT_EQ(p.CharPos(u'd'), 5);
  EXPECT_EQ(p.CharPos(u'z'), 0);
  p.Skipto(u'd');
  EXPECT_EQ(p.Pos(), 5);
  EXPECT_EQ(p.Line(), 1);
  EXPECT_FALSE(p.First());
  EXPECT_EQ(p.Next(), u'\n');
  p.Skip(100);
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Line(), 2);
  EXPECT_EQ(p.Current(), u'\0');
  p.Skipto(u'x');
  EXPECT_TRUE(p.Empty());
}

TEST(TStringParser, StartsWithFoldsTextCapitals) {
  TStringParser p{String(u"<SCRIPT src>")};
  p.Next();
  EXPECT_TRUE(p.StartsWith(u"script"));
  EXPECT_FALSE(p.StartsWith(u"SCRIPT"));  // the wanted text is given in lower case
  EXPECT_FALSE(p.StartsWith(u""));
  EXPECT_FALSE(p.StartsWith(u"script src>!"));
  EXPECT_EQ(p.Pos(), 2);
}

TEST(TStringParser, SkipEndBlanksTrimsTheText) {
  TStringParser p{String(u"ab \r\n")};
  p.SkipEndBlanks();
  EXPECT_EQ(p.Text(), u"ab");
  TStringParser space{String(u" ")};
  space.SkipEndBlanks();
  EXPECT_EQ(space.Text(), u" ");
  TStringParser atEnd{String(u"a ")};
  atEnd.Skip(2);
  atEnd.SkipEndBlanks();
  EXPECT_EQ(atEnd.Text(), u"a ");
  TStringParser middle{String(u"abc  ")};
  middle.Skip(1);
  middle.SkipEndBlanks();
  EXPECT_EQ(middle.Tail(), u"bc");
}

TEST(TStringParser, BorrowedTextIsReadInPlaceAndCopiedBeforeItIsCut) {
  const String text(u"abc  ");
  TStringParser p;
  p.Borrow(text);
  EXPECT_EQ(p.PTail(), text.data());
  p.Skip(1);
  p.SkipEndBlanks();
  EXPECT_EQ(p.Tail(), u"bc");
  EXPECT_EQ(text, u"abc  ");
  EXPECT_NE(p.PTail(), text.data() + 1);
  p.Adopt(String(u"xy"));
  EXPECT_EQ(p.Current(), u'x');
  EXPECT_EQ(p.Text(), u"xy");
  p.Skip(2);
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Current(), u'\0');
}

TEST(TStringParser, ReadWordStopsAtDelimiters) {
  TStringParser p{String(u"  rgb(1,2) x\ty")};
  String s;
  p.ReadWord(s);
  EXPECT_EQ(s, u"rgb");
  EXPECT_EQ(p.Current(), u'(');
  p.ReadWord(s);  // the first code unit is taken even when it is a delimiter
  EXPECT_EQ(s, u"(1");
  p.Skipto(u'x');
  p.ReadWord(s);
  EXPECT_EQ(s, u"x");
  p.ReadWord(s, false);
  EXPECT_EQ(s, u"\ty");
  p.ReadWord(s);
  EXPECT_EQ(s, u"");
}

TEST(TStringParser, ReadParamWalksAnArgumentList) {
  TStringParser p{String(u"(1, 2)")};
  String s;
  EXPECT_TRUE(p.ReadParam(s));
  EXPECT_EQ(s, u"1");
  EXPECT_TRUE(p.ReadParam(s));
  EXPECT_EQ(s, u" 2");
  EXPECT_FALSE(p.ReadParam(s));
  EXPECT_EQ(s, u"");
  EXPECT_TRUE(p.Empty());
  EXPECT_FALSE(p.ReadParam(s));
}

TEST(TStringParser, ReadtoChar) {
  String s;
  TStringParser p{String(u" a b ,c")};
  p.ReadtoChar(u',', s, true);
  EXPECT_EQ(s, u"a b");
  EXPECT_EQ(p.Current(), u'c');
  TStringParser q{String(u",,a,b")};
  q.ReadtoChar(u',', s, true);
  EXPECT_EQ(s, u",,a");
  TStringParser r{String(u"a b ,c")};
  r.ReadtoChar(u',', s, false);
  EXPECT_EQ(s, u"a b ");
  EXPECT_EQ(r.Current(), u',');
  TStringParser none{String(u"abc")};
  none.ReadtoChar(u',', s, true);
  EXPECT_EQ(s, u"abc");
  EXPECT_TRUE(none.Empty());
}

TEST(TStringParser, ReadtoCharsAndReadLn) {
  String s;
  TStringParser p{String(u"  ab\u0130cd;ef")};
  p.ReadtoChars(THtCharSet(";\x30"), s);  // U+0130 has low byte 0x30 but is above 255
  EXPECT_EQ(s, u"ab\u0130cd");
  EXPECT_EQ(p.Current(), u';');

  TStringParser lines{String(u"one\r\ntwo\n\rthree")};
  lines.ReadLn(s);
  EXPECT_EQ(s, u"one");
  lines.ReadLn(s);
  EXPECT_EQ(s, u"two");
  lines.ReadLn(s);
  EXPECT_EQ(s, u"");
  lines.ReadLn(s);
  EXPECT_EQ(s, u"three");
  EXPECT_TRUE(lines.Empty());
}

std::vector<String> WordBreakUnits(const char16_t* text) {
  TStringParser p{String(text)};
  std::vector<String> units;
  String s;
  for (int guard = 0; guard < 50 && !p.Empty(); ++guard) {
    p.ReadtoWordBreak(s);
    units.push_back(s);
  }
  return units;
}

TEST(TStringParser, ReadtoWordBreakKeepsClosingMarksWithTheirIdeograph) {
  EXPECT_EQ(WordBreakUnits(u"中文。"), (std::vector<String>{u"中文", u"。"}));
  EXPECT_EQ(WordBreakUnits(u"ab,"), (std::vector<String>{u"ab,"}));
  EXPECT_EQ(WordBreakUnits(u"ab cd-ef/g"), (std::vector<String>{u"ab", u" cd", u"-ef", u"/g"}));
  EXPECT_EQ(WordBreakUnits(u"中文，好"), (std::vector<String>{u"中文，", u"好"}));
  EXPECT_EQ(WordBreakUnits(u"- x"), (std::vector<String>{u"- x"}));
}

TEST(TStringParser, ReadOperandHonoursQuotesAndBrackets) {
  String s;
  bool quoted = false, attribute = false;
  TStringParser p{String(u"@id='a b'")};
  p.ReadOperand(s, quoted, attribute);
  EXPECT_EQ(s, u"id");
  EXPECT_TRUE(attribute);
  EXPECT_FALSE(quoted);
  EXPECT_EQ(p.Current(), u'=');
  p.Next();
  attribute = false;
  p.ReadOperand(s, quoted, attribute);
  EXPECT_EQ(s, u"a b");
  EXPECT_TRUE(quoted);
  EXPECT_FALSE(attribute);
  TStringParser q{String(u"a[b=c] >x")};
  q.ReadOperand(s, quoted, attribute);
  EXPECT_EQ(s, u"a[b=c]");
  EXPECT_EQ(q.Current(), u' ');
}

TEST(TStringParser, ReadIntTakesTheFull32BitRange) {
  const std::tuple<const char16_t*, int32_t, char16_t> cases[] = {
      {u" , -42x", -42, u'x'},
      {u"2147483647", 2147483647, u'\0'},
      {u"-2147483648", INT32_MIN, u'\0'},
      {u"21474836470", 2147483647, u'0'},
      {u"2147483648", 214748364, u'8'},
      {u"+17,", 17, u','},
      {u"x", 0, u'x'},
      {u"", 0, u'\0'},
  };
  for (const auto& [text, value, rest] : cases) {
    TStringParser p{String(text)};
    EXPECT_EQ(p.ReadInt(), value) << std::u16string(text).size();
    EXPECT_EQ(p.Current(), rest);
  }
}

TEST(TStringParser, OtherIntegerReaders) {
  TStringParser hex{String(u"-ff +1A, 10")};
  EXPECT_EQ(hex.ReadHex(), -255);
  EXPECT_EQ(hex.ReadHex(), 26);
  EXPECT_EQ(hex.ReadHex(), 16);
  TStringParser bin{String(u"1012")};
  EXPECT_EQ(bin.ReadBin(), 5);
  EXPECT_EQ(bin.Current(), u'2');
  TStringParser one{String(u"-73")};
  EXPECT_EQ(one.ReadInt1(), -7);
  EXPECT_EQ(one.ReadInt1(), 3);
  EXPECT_EQ(one.ReadInt1(), 0);
}

TEST(TStringParser, ReadNumAndReadNumEx) {
  const std::tuple<const char16_t*, double, char16_t> num[] = {
      {u"3.14159265", 3.1415926, u'\0'},
      {u"12345678901", 1234567890, u'1'},
      {u" , +-2.5x", -2.5, u'x'},
      {u"1e3", 1, u'e'},
  };
  for (const auto& [text, value, rest] : num) {
    TStringParser p{String(text)};
    EXPECT_DOUBLE_EQ(p.ReadNum(), value);
    EXPECT_EQ(p.Current(), rest);
  }
  const std::pair<const char16_t*, double> ex[] = {
      {u"1.5e3", 1500},  {u"2e40", 2},     {u"12345678901", 12345678901.0},
      {u"-1.5E-2", -0.015}, {u"5e", 5},    {u"007", 7},
  };
  for (const auto& [text, value] : ex) {
    TStringParser p{String(text)};
    EXPECT_DOUBLE_EQ(p.ReadNumEx(), value);
  }
  TStringParser negativeZero{String(u"-0")};
  const double z = negativeZero.ReadNum();
  EXPECT_EQ(z, 0);
  EXPECT_TRUE(std::signbit(z));
}

TEST(TStringParser, ReadIntOrFloat) {
  struct Case {
    const char16_t* Text;
    bool IsInt;
    int64_t Int;
    double Ext;
    char16_t Rest;
  };
  const Case cases[] = {
      {u"12", true, 12, 0, u'\0'},
      {u"12.0", false, 0, 12.0, u'\0'},
      {u"99999999999999999999", false, 0, 99999999999999999999.0, u'\0'},
      {u"3..4", true, 3, 0, u'.'},
      {u"-9223372036854775807", true, -9223372036854775807LL, 0, u'\0'},
      {u"2e2", false, 0, 200, u'\0'},
      {u"-1.25", false, 0, -1.25, u'\0'},
  };
  for (const auto& c : cases) {
    TStringParser p{String(c.Text)};
    int64_t i = -1;
    double d = -1;
    EXPECT_EQ(p.ReadIntOrFloat(i, d), c.IsInt) << std::u16string(c.Text).size();
    if (c.IsInt) EXPECT_EQ(i, c.Int);
    else EXPECT_DOUBLE_EQ(d, c.Ext);
    EXPECT_EQ(p.Current(), c.Rest);
  }
}

TEST(TStringParser, StrictReadersRaiseIncorrectNumber) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"007", 0}, {u"   ", 0}, {u"-x", 0}, {u"1.", 0}, {u"1.x", 1}, {u"+", 2}, {u"-a", 3}, {u"2e40", -1},
  };
  for (const auto& [text, reader] : cases) {
    TStringParser p{String(text)};
    p.RaiseException = true;
    auto read = [&, reader = reader] {
      int64_t i;
      double d;
      switch (reader) {
        case 0: p.ReadNumEx(); break;
        case 1: p.ReadIntOrFloat(i, d); break;
        case 2: p.ReadInt(); break;
        case 3: p.ReadInt1(); break;
        default: break;
      }
    };
    if (reader < 0) {
      EXPECT_DOUBLE_EQ(p.ReadNumEx(), 2e40);  // the exponent applies when strict
      continue;
    }
    try {
      read();
      ADD_FAILURE() << "no exception for reader " << reader;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "Incorrect number");
    }
  }
  TStringParser lenient{String(u"007")};
  EXPECT_DOUBLE_EQ(lenient.ReadNumEx(), 7);
}

}  // namespace
}  // namespace vyk
