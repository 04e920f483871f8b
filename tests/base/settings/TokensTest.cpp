/*
 * Pins the string helpers for splitting, trimming, padding, replacing and comparing, mostly on
 * UTF-16 text, with a last check on the invariant format settings. Tokens are numbered from 1 and
 * delimiters come as a character set; a token that does not exist reads as empty text instead of
 * failing. The tests share nothing but one constant set.
 */
#include <gtest/gtest.h>

#include "base/InvariantFormat.h"
#include "base/Tokens.h"

using namespace base;

namespace {
const TCharSet kBackslash{'\\'};
}

TEST(Tokens, RunsOfDelimitersSeparateAndEndsAreIgnored) {
  const std::u16string s = u"\\A\\\\B\\";
  EXPECT_EQ(TokenCount(s, kBackslash), 2);
  EXPECT_EQ(GetToken(s, 1, kBackslash), u"A");
  EXPECT_EQ(GetToken(s, 2, kBackslash), u"B");
  EXPECT_EQ(GetToken(s, 3, kBackslash), u"");
  EXPECT_EQ(TokenPos(s, 1, kBackslash), 2);
  EXPECT_EQ(TokenPos(s, 2, kBackslash), 5);
  EXPECT_EQ(TokenPos(s, 3, kBackslash), 0);
  EXPECT_EQ(TokenPos(s, 0, kBackslash), 2);  // 0 counts as 1
  EXPECT_EQ(GetToken(s, 0, kBackslash), u"");
}

TEST(Tokens, EmptyAndDelimiterOnlyStrings) {
  EXPECT_EQ(TokenCount(std::u16string_view(u""), kBackslash), 0);
  EXPECT_EQ(GetToken(std::u16string_view(u""), 1, kBackslash), u"");
  EXPECT_EQ(TokenCount(std::u16string_view(u"\\\\\\"), kBackslash), 0);
}

TEST(Tokens, CharactersAbove255NeverSplit) {
  // U+045C has the low byte 0x5C, the backslash.
  const std::u16string s = u"a\u045Cb";
  EXPECT_EQ(TokenCount(s, kBackslash), 1);
  EXPECT_EQ(GetToken(s, 1, kBackslash), s);
}

TEST(Tokens, PointPartsAsTheStoreSplitsThem) {
  const std::u16string s = u"[3,4]";
  // The bracket on the wanted side must be in the set. With ',' and '[' the text splits into "3"
  // and "4]", so the second part needs ']' instead.
  EXPECT_EQ(GetToken(s, 1, TCharSet{',', '['}), u"3");
  EXPECT_EQ(GetToken(s, 2, TCharSet{',', ']'}), u"4");
}

TEST(Tokens, ByteFormAgreesWithWideForm) {
  EXPECT_EQ(TokenCount(std::string_view("a;b,,c"), TCharSet{',', ';'}), 3);
  EXPECT_EQ(GetToken(std::string_view("a;b,,c"), 3, TCharSet{',', ';'}), "c");
}

TEST(Tokens, Trimming) {
  std::u16string s = u"\\\\ab\\c\\";
  TrimCharSet(s, kBackslash);
  EXPECT_EQ(s, u"ab\\c");
  EXPECT_EQ(TrimCharArray(std::u16string_view(u"\r\nx\ny\r\n"), std::u16string_view(u"\r\n")), u"x\ny");
  EXPECT_TRUE(CharInArray(u'b', u"abc"));
  EXPECT_FALSE(CharInArray(u'd', u"abc"));
}

TEST(Tokens, PadString) {
  struct Case {
    int mode;
    std::u16string expected;
  } cases[] = {{0, u"ab*****"}, {1, u"*****ab"}, {2, u"***ab**"}, {3, u"ab"}};
  // Seven minus two leaves five fill characters. Mode 2 splits them with the odd one in front,
  // three before and two after, and mode 3 leaves the text alone.
  for (const Case& c : cases) {
    std::u16string s = u"ab";
    PadString(s, u'*', 7, c.mode);
    EXPECT_EQ(s, c.expected) << c.mode;
  }
  std::u16string longer = u"abcdefgh";
  PadString(longer, u'*', 7, 0);
  EXPECT_EQ(longer, u"abcdefgh");
}

TEST(Tokens, ReplaceAll) {
  // Matching runs from the left without overlap: the first two letters become b and the third has
  // no partner.
  EXPECT_EQ(ReplaceAll(std::u16string_view(u"aaa"), u"aa", u"b"), u"ba");
  EXPECT_EQ(ReplaceAll(std::u16string_view(u"abc"), u"", u"x"), u"abc");
  EXPECT_EQ(ReplaceAll(std::u16string_view(u"a.b.c"), u".", u".."), u"a..b..c");  // never rescanned
  EXPECT_EQ(ReplaceAll(std::u16string_view(u"Aa"), u"a", u"x"), u"Ax");            // exact
}

TEST(Tokens, TextEqualsFoldsOnlyAscii) {
  EXPECT_TRUE(TextEquals(std::u16string_view(u"AB"), std::u16string_view(u"ab")));
  EXPECT_FALSE(TextEquals(std::u16string_view(u"\u00C4"), std::u16string_view(u"\u00E4")));
  EXPECT_TRUE(TextInArray(u"TRUE", {u"1", u"True"}));
  EXPECT_FALSE(TextInArray(u"yes", {u"1", u"True"}));
  const std::u16string_view items[] = {u"x"};
  EXPECT_EQ(TextInArrayByte(u"X", items), 1);
}

TEST(InvariantFormat, FilledAtStartUp) {
  const TFormatSettings* f = InvariantFormatSettings();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->DecimalSeparator, u'.');
  EXPECT_EQ(f->TimeSeparator, u':');
  EXPECT_EQ(f->ShortDateFormat, u"MM/dd/yyyy");
  EXPECT_EQ(f->LongMonthNames[0], u"January");
}
