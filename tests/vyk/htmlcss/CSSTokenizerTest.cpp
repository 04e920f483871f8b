#include "vyk/htmlcss/CSSTokenizer.h"

#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmlcss/CSSSwitchScope.h"

namespace vyk::tests {
namespace {

struct TokenCase {
  const char* Label;
  std::u16string_view Input;
  const char* Expected;
};

const TokenCase kCases[] = {
    {"DeclarationWithExponent", u"margin:-5.5e1px",
     "Ident \"margin\" 1-6\nColon \":\" 7-7\nDimension \"-5.5e1px\" 8-15 -55 PX"},
    // Before: "+" was a delimiter and "5" a number of its own.
    {"SignsAndPoints", u"+5 .5 -.5 .a",
     "Number \"+5\" 1-2 5 None\nSpace \" \" 3-3\nNumber \".5\" 4-5 0.5 None\nSpace \" \" 6-6\n"
     "Number \"-.5\" 7-9 -0.5 None\nSpace \" \" 10-10\nDelimiter \".\" 11-11\nIdent \"a\" 12-12"},
    {"EmExAndExponent", u"1em 2ex 3e2 3E2px",
     "Dimension \"1em\" 1-3 1 EM\nSpace \" \" 4-4\nDimension \"2ex\" 5-7 2 EX\nSpace \" \" 8-8\n"
     "Number \"3e2\" 9-11 300 None\nSpace \" \" 12-12\nDimension \"3E2px\" 13-17 300 PX"},
    {"ExponentTooLargeIsIgnored", u"1e39 99e37",
     "Number \"1e39\" 1-4 1 None\nSpace \" \" 5-5\nNumber \"99e37\" 6-10 0 None"},
    {"AbsoluteAndTimeUnits", u"1in 2cm 3mm 4pt 5pc 6ms 7s 8deg 9rem 1ch 2PX",
     "Dimension \"1in\" 1-3 1 IN\nSpace \" \" 4-4\nDimension \"2cm\" 5-7 2 CM\nSpace \" \" 8-8\n"
     "Dimension \"3mm\" 9-11 3 MM\nSpace \" \" 12-12\nDimension \"4pt\" 13-15 4 Pt\nSpace \" \" 16-16\n"
     "Dimension \"5pc\" 17-19 5 PC\nSpace \" \" 20-20\nDimension \"6ms\" 21-23 6 MS\nSpace \" \" 24-24\n"
     "Dimension \"7s\" 25-26 7 S\nSpace \" \" 27-27\nDimension \"8deg\" 28-31 8 Deg\nSpace \" \" 32-32\n"
     "Dimension \"9rem\" 33-36 9 REM\nSpace \" \" 37-37\nDimension \"1ch\" 38-40 1 CH\nSpace \" \" 41-41\n"
     "Dimension \"2PX\" 42-44 2 PX"},
    {"ViewportAndContainerUnits", u"1vmin 2dvh 3cqi 4cqb 5svmax 6lvw 7Vw 8vb 9cqmax",
     "Dimension \"1vmin\" 1-5 1 VMIN\nSpace \" \" 6-6\nDimension \"2dvh\" 7-10 2 VH\nSpace \" \" 11-11\n"
     "Dimension \"3cqi\" 12-15 3 CQW\nSpace \" \" 16-16\nDimension \"4cqb\" 17-20 4 CQH\nSpace \" \" 21-21\n"
     "Dimension \"5svmax\" 22-27 5 VMAX\nSpace \" \" 28-28\nDimension \"6lvw\" 29-32 6 VW\nSpace \" \" 33-33\n"
     "Dimension \"7Vw\" 34-36 7 VW\nSpace \" \" 37-37\nDimension \"8vb\" 38-40 8 VH\nSpace \" \" 41-41\n"
     "Dimension \"9cqmax\" 42-47 9 CQMAX"},
    {"UnitRunIsConsumedWhole", u"10pxyz", "Dimension \"10pxyz\" 1-6 10 PX"},
    {"CmNeedsItsEnd", u"2cm3 2emx",
     "Dimension \"2cm\" 1-3 2 None\nNumber \"3\" 4-4 3 None\nSpace \" \" 5-5\nDimension \"2emx\" 6-9 2 None"},
    {"UnknownUnitsAndColourLikeWords", u"12qux 123abc 00ff00 12abcdefg",
     "Dimension \"12qux\" 1-5 12 None\nSpace \" \" 6-6\nIdent \"123abc\" 7-12\nSpace \" \" 13-13\n"
     "Ident \"00ff00\" 14-19\nSpace \" \" 20-20\nDimension \"12abcdefg\" 21-29 12 None"},
    {"Percentages", u"50% 50 % 5a%",
     "Percentage \"50%\" 1-3 50 Percent\nSpace \" \" 4-4\nPercentage \"50 %\" 5-8 50 Percent\nSpace \" \" 9-9\n"
     "Percentage \"5a%\" 10-12 5 Percent"},
    {"FunctionNamesLowered", u"RGB(1,2) URL(x)",
     "Function \"rgb\" 1-3\nOpenPar \"(\" 4-4\nNumber \"1\" 5-5 1 None\nComma \",\" 6-6\nNumber \"2\" 7-7 2 None\n"
     "ClosePar \")\" 8-8\nSpace \" \" 9-9\nURI \"x\" 10-15"},
    {"UrlQuotedAndPlain", u"url( 'a b.png' ) url(a b.png)",
     "URI \"a b.png\" 1-16\nSpace \" \" 17-17\nURI \"a b.png\" 18-29"},
    {"UrlQuotedHoldsParenthesisAndOtherQuote", u"url(\"a)'b\")x", "URI \"a)'b\" 1-11\nIdent \"x\" 12-12"},
    {"UrlEmpty", u"url() url(  )", "URI \"\" 1-5\nSpace \" \" 6-6\nURI \"\" 7-13"},
    {"UrlUnterminated", u"url( x y ", "URI \"x y\" 1-9"},
    {"HashAtKeywordAndPrefixes", u"#FFF @media -webkit-box --main-color",
     "Hash \"FFF\" 1-4\nSpace \" \" 5-5\nAtKeyword \"@media\" 6-11\nSpace \" \" 12-12\nIdent \"-webkit-box\" 13-23\n"
     "Space \" \" 24-24\nIdent \"--main-color\" 25-36"},
    {"EmptyHashAndAt", u"# @", "Hash \"\" 1-1\nSpace \" \" 2-2\nAtKeyword \"@\" 3-3"},
    {"EscapeWithSpace", u"\\41 B", "Ident \"AB\" 1-5"},
    {"EscapeZeroAndSurrogateBecomeReplacement", u"a\\0 b\\D800", "Ident \"a\\uFFFDb\\uFFFD\" 1-10"},
    {"EscapeAboveBmp", u"\\1F600", "Ident \"\\uD83D\\uDE00\" 1-6"},
    {"EscapeOfNonHex", u"\\g\\:x", "Ident \"g:x\" 1-5"},
    {"EscapeEatsCrLf", u"\\41\r\nB", "Ident \"AB\" 1-6"},
    {"BackslashBeforeLineBreakEndsName", u"a\\\nb", "Ident \"a\\\\\" 1-2\nSpace \"\\u000A\" 3-3\nIdent \"b\" 4-4"},
    {"BackslashAtEnd", u"a\\", "Ident \"a\\uFFFD\" 1-2"},
    {"StringEscapes", u"'a\\'b' \"x\\\"y\"",
     "String \"a'b\" 1-6\nSpace \" \" 7-7\nString \"x\\\"y\" 8-13"},
    {"StringContinuationAndHex", u"'c\\\r\nd' 'e\\41 f'",
     "String \"cd\" 1-7\nSpace \" \" 8-8\nString \"eAf\" 9-16"},
    // Before: U+0000.
    {"StringHexZeroIsReplacement", u"'\\0 x'", "String \"\\uFFFDx\" 1-6"},
    {"StringEndedByCarriageReturn", u"'un\rterm",
     "String \"un\" 1-4\nIdent \"term\" 5-8"},
    {"StringOtherQuoteAndLineFeedAreOrdinary", u"\"it's\na\"", "String \"it's\\u000Aa\" 1-8"},
    {"StringUnterminated", u"'abc", "String \"abc\" 1-4"},
    {"Comments", u"/* c */a/b /* open",
     "Comment \" c \" 1-7\nIdent \"a\" 8-8\nSlash \"/\" 9-9\nIdent \"b\" 10-10\nSpace \" \" 11-11\n"
     "Comment \" open\" 12-18"},
    {"CdoCdc", u"<!-- --> <a", "CDO \"<!--\" 1-4\nSpace \" \" 5-5\nCDC \"-->\" 6-8\nSpace \" \" 9-9\n"
                                "Delimiter \"<\" 10-10\nIdent \"a\" 11-11"},
    {"UnicodeRangeIsNoSingleToken", u"U+0025-00FF",
     "Ident \"U\" 1-1\nNumber \"+0025\" 2-6 25 None\nDimension \"-00FF\" 7-11 0 None"},
    {"TrailingWhiteSpaceEndsTheStream", u"a ", "Ident \"a\" 1-1\nSpace \" \" 2-2 (last)"},
    {"ByteOrderMarkAndLeadingBlanks", u"\uFEFF \t a", "Ident \"a\" 5-5"},
    // Before: U+0080 to U+00FF were delimiters, so "\u00E9" stood apart.
    {"DelimitersAndNonAsciiNames", u"!\f\u00E9\u0100*", "Delimiter \"!\" 1-1\nDelimiter \"\\u000C\" 2-2\n"
                                                     "Ident \"\\u00E9\\u0100\" 3-4\nDelimiter \"*\" 5-5"},
    {"Brackets", u"[a]{;}", "OpenBr \"[\" 1-1\nIdent \"a\" 2-2\nCloseBr \"]\" 3-3\nBlockStart \"{\" 4-4\n"
                            "Semicolon \";\" 5-5\nBlockEnd \"}\" 6-6"},
    // U+0000 reads as U+FFFD (before: a white-space run took it in, and anywhere else it
    // ended the text).
    {"NulAmongWhiteSpace", std::u16string_view(u"a \0 b", 5),
     "Ident \"a\" 1-1\nSpace \" \" 2-2\nIdent \"\\uFFFD\" 3-3\nSpace \" \" 4-4\nIdent \"b\" 5-5"},
    {"NulInAName", std::u16string_view(u"a\0b", 3), "Ident \"a\\uFFFDb\" 1-3"},
    {"NulInStringAndComment", std::u16string_view(u"'a\0'/*\0*/x:1", 12),
     "String \"a\\uFFFD\" 1-4\nComment \"\\uFFFD\" 5-9\nIdent \"x\" 10-10\nColon \":\" 11-11\nNumber \"1\" 12-12 1 None"},
    {"NulBeforeADeclaration", std::u16string_view(u"\0;color:red", 11),
     "Ident \"\\uFFFD\" 1-1\nSemicolon \";\" 2-2\nIdent \"color\" 3-7\nColon \":\" 8-8\nIdent \"red\" 9-11"},
    // A sign before a digit, or "." and a digit, starts a number (before: "+" was a
    // delimiter, and "+5px" read as "+" and 5px).
    {"SignedNumbers", u"+5px +.5em +34 +-5 +a",
     "Dimension \"+5px\" 1-4 5 PX\nSpace \" \" 5-5\nDimension \"+.5em\" 6-10 0.5 EM\nSpace \" \" 11-11\n"
     "Number \"+34\" 12-14 34 None\nSpace \" \" 15-15\nDelimiter \"+\" 16-16\nNumber \"-5\" 17-18 -5 None\n"
     "Space \" \" 19-19\nDelimiter \"+\" 20-20\nIdent \"a\" 21-21"},
    // A "." belongs to a number only before a digit (before: "3." and "-." were numbers,
    // and "3.e5" was 300000).
    {"FullStopAfterANumber", u"3. 3.e5 -3.x -.x",
     "Number \"3\" 1-1 3 None\nDelimiter \".\" 2-2\nSpace \" \" 3-3\nNumber \"3\" 4-4 3 None\nDelimiter \".\" 5-5\n"
     "Ident \"e5\" 6-7\nSpace \" \" 8-8\nNumber \"-3\" 9-10 -3 None\nDelimiter \".\" 11-11\nIdent \"x\" 12-12\n"
     "Space \" \" 13-13\nIdent \"-\" 14-14\nDelimiter \".\" 15-15\nIdent \"x\" 16-16"},
    // Every code point from U+0080 up is a name code point (before: "caf" and a delimiter).
    {"NonAsciiNames", u".caf\u00E9 Liberation S\u00E9rif r\u00EAd \u0080x",
     "Delimiter \".\" 1-1\nIdent \"caf\\u00E9\" 2-5\nSpace \" \" 6-6\nIdent \"Liberation\" 7-16\nSpace \" \" 17-17\n"
     "Ident \"S\\u00E9rif\" 18-22\nSpace \" \" 23-23\nIdent \"r\\u00EAd\" 24-26\nSpace \" \" 27-27\nIdent \"\\u0080x\" 28-29"},
    // Escapes in strings and url() are decoded; an escaped line break adds nothing
    // (before: url() kept backslashes, a string kept the line feed and U+D800).
    {"StringEscapedLineBreaks", u"'a\\\nb\\\fc\\\r\nd' '\\D800'",
     "String \"abcd\" 1-13\nSpace \" \" 14-14\nString \"\\uFFFD\" 15-21"},
    {"UrlEscapes", u"url(Lo\\rem) url(a\\ b) url( a\\)b ) url('x\\'y') url(\"\\41 \")",
     "URI \"Lorem\" 1-11\nSpace \" \" 12-12\nURI \"a b\" 13-21\nSpace \" \" 22-22\nURI \"a)b\" 23-33\nSpace \" \" 34-34\n"
     "URI \"x'y\" 35-45\nSpace \" \" 46-46\nURI \"A\" 47-57"},
    {"HyphenFunction", u"-x(", "Function \"-x\" 1-2\nOpenPar \"(\" 3-3"},
};

// Where this tokenizer's own rules read otherwise than CSS Syntax does, kept: a unit is
// the run of ASCII letters after the number, escapes are no part of it, a character
// after the number and before "%" makes a percentage, "@" and "#" take whatever name
// follows (none too), a backslash before a line break is a name of its own, and a
// quoted url() ends at its closing quote with the rest up to ")" passed over.
const TokenCase kOwnRules[] = {
    {"UnitIsALetterRun", u"12red0 12r\u00EAd 12px0 3_a",
     "Dimension \"12red\" 1-5 12 None\nNumber \"0\" 6-6 0 None\nSpace \" \" 7-7\nDimension \"12r\" 8-10 12 None\n"
     "Ident \"\\u00EAd\" 11-12\nSpace \" \" 13-13\nDimension \"12px\" 14-17 12 PX\nNumber \"0\" 18-18 0 None\n"
     "Space \" \" 19-19\nNumber \"3\" 20-20 3 None\nIdent \"_a\" 21-22"},
    {"EscapeEndsTheNumber", u"3\\65-2 12\\% 4\\70x",
     "Number \"3\" 1-1 3 None\nIdent \"e-2\" 2-6\nSpace \" \" 7-7\nPercentage \"12\\\\%\" 8-11 12 Percent\n"
     "Space \" \" 12-12\nNumber \"4\" 13-13 4 None\nIdent \"px\" 14-17"},
    {"AtAndHashTakeAnyName", u"@0media @ @-x #",
     "AtKeyword \"@0media\" 1-7\nSpace \" \" 8-8\nAtKeyword \"@\" 9-9\nSpace \" \" 10-10\nAtKeyword \"@-x\" 11-13\n"
     "Space \" \" 14-14\nHash \"\" 15-15"},
    {"BackslashBeforeALineBreak", u"\\\nx", "Ident \"\\\\\" 1-1\nSpace \"\\u000A\" 2-2\nIdent \"x\" 3-3"},
    {"QuotedUrlPassesOverTheRest", u"url('a' b) url(\"c\"d)", "URI \"a\" 1-10\nSpace \" \" 11-11\nURI \"c\" 12-20"},
};


class CSSTokenizerCase : public ::testing::TestWithParam<TokenCase> {};

TEST_P(CSSTokenizerCase, Dump) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(DumpCSSTokens(String(c.Input)), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CSSTokenizerCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Label); });
INSTANTIATE_TEST_SUITE_P(Kept, CSSTokenizerCase, ::testing::ValuesIn(kOwnRules),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(CSSTokenizer, WithoutValuesNumbersAreOnlyDelimited) {
  EXPECT_EQ(DumpCSSTokens(u"10px -2.5%", false),
            "Dimension \"10px\" 1-4 0 PX\nSpace \" \" 5-5\nPercentage \"-2.5%\" 6-10 0 Percent");
}

TEST(CSSTokenizer, NoDVHUnitsSwitch) {
  CSSSwitchScope on("DVHUNITS", "1");
  EXPECT_EQ(DumpCSSTokens(u"1vmin 2dvh 3vw 4vb"),
            "Dimension \"1vmin\" 1-5 1 VH\nSpace \" \" 6-6\nDimension \"2dvh\" 7-10 2 None\nSpace \" \" 11-11\n"
            "Dimension \"3vw\" 12-14 3 VW\nSpace \" \" 15-15\nDimension \"4vb\" 16-18 4 VH");
}

TEST(CSSTokenizer, SwitchesCountOnlyWhenExactlyOne) {
  CSSSwitchScope yes("DVHUNITS", "yes");
  EXPECT_EQ(DumpCSSTokens(u"2dvh"), "Dimension \"2dvh\" 1-4 2 VH");
}

TEST(CSSTokenizer, NoUnitDropSwitch) {
  {
    TCSSTokens tokens = CSSValueTokens(u"12qux");
    EXPECT_TRUE(HasUnknownUnit(&tokens));
  }
  CSSSwitchScope on("UNITDROP", "1");
  EXPECT_EQ(DumpCSSTokens(u"12qux 12abc"),
            "Ident \"12\" 1-2\nIdent \"qux\" 3-5\nSpace \" \" 6-6\nIdent \"12abc\" 7-11");
  const TCSSTokens tokens = CSSValueTokens(u"12qux");
  EXPECT_FALSE(HasUnknownUnit(&tokens));
}

TEST(CSSTokenizer, BlockDepthNeverGoesBelowZero) {
  TCSSTokenizer t(u"{{}}}{", true);
  std::vector<int32_t> depths;
  while (t.Next()) depths.push_back(t.BlockDepth);
  EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 1, 0, 0, 1}));
  EXPECT_TRUE(t.Eof);
  EXPECT_FALSE(t.Next());
}

TEST(CSSTokenizer, StaysAtTheEnd) {
  TCSSTokenizer t(u"a", true);
  EXPECT_TRUE(t.Next());
  EXPECT_FALSE(t.Next());
  EXPECT_TRUE(t.Eof);
  EXPECT_FALSE(t.Next());
  TCSSTokenizer empty(u"", true);
  EXPECT_FALSE(empty.Next());
  EXPECT_TRUE(empty.Eof);
}

TEST(CSSTokenList, Queries) {
  const TCSSTokens tokens = CSSValueTokens(u"calc(1rem + 2cqw) 50% 3px");
  EXPECT_TRUE(HasRemUnit(&tokens));
  EXPECT_TRUE(HasContainerUnit(&tokens));
  EXPECT_TRUE(HasPercentToken(&tokens));
  EXPECT_FALSE(HasUnknownUnit(&tokens));
  const TCSSTokens plain = CSSValueTokens(u"3px 4em");
  EXPECT_FALSE(HasRemUnit(&plain));
  EXPECT_FALSE(HasContainerUnit(&plain));
  EXPECT_FALSE(HasPercentToken(&plain));
  EXPECT_FALSE(HasUnknownUnit(nullptr));
  EXPECT_FALSE(HasPercentToken(nullptr));
}

TEST(CSSTokenSequence, WalksForwardAndBack) {
  const TCSSTokens tokens = CSSValueTokens(u"a b c");
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  EXPECT_FALSE(ts.Eof);
  EXPECT_EQ(ts.T->Name, u"a");
  EXPECT_TRUE(ts.Next(2));
  EXPECT_EQ(ts.T->Name, u"c");
  EXPECT_EQ(ts.Position(), 2);
  EXPECT_FALSE(ts.Next());
  EXPECT_TRUE(ts.Eof);
  EXPECT_EQ(ts.T, nullptr);
  EXPECT_EQ(ts.Position(), 2);  // the length - 1 without a current token
  EXPECT_TRUE(ts.Next(1 - ts.Index));
  EXPECT_EQ(ts.T->Name, u"b");
}

TEST(CSSTokenSequence, EmptyAndNil) {
  const TCSSTokens none;
  TCSSTokenSequence ts;
  ts.Init(&none);
  EXPECT_TRUE(ts.Eof);
  EXPECT_EQ(ts.T, nullptr);
  EXPECT_EQ(ts.Position(), -1);
  ts.Init(nullptr);
  EXPECT_TRUE(ts.Eof);
  EXPECT_FALSE(ts.Next());
  EXPECT_FALSE(ts.Next(-5));  // never before the first token
}

TEST(CSSTokenSequence, NextNonSpaceSkipsCommentsAndSpace) {
  TCSSTokens tokens;
  TCSSTokenizer t(u"a /* c */ b", true);
  while (t.Next()) tokens.push_back(t.Token);
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  EXPECT_TRUE(ts.NextNonSpace());
  EXPECT_EQ(ts.T->Name, u"b");
  EXPECT_FALSE(ts.NextNonSpace());
}

TEST(CSSTokenSequence, StoredCopiesWalkTheirOwnTokens) {
  TCSSTokenSequence copy;
  {
    TCSSTokenSequence ts;
    ts.InitStore(CSSValueTokens(u"x y"));
    ts.Next();
    copy = ts;
  }
  ASSERT_FALSE(copy.Eof);
  EXPECT_EQ(copy.T->Name, u"y");
  EXPECT_EQ(copy.FPTokens, &copy.FOwnTokens);
}

}  // namespace
}  // namespace vyk::tests
