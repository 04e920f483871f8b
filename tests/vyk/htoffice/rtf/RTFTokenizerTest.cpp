#include "vyk/htoffice/rtf/RTFTokenizer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"

namespace tests::rtf {
namespace {

// Stored and compared as numbers by the readers that follow: the values are fixed.
static_assert(vyk::rtkGroupOpen == 0 && vyk::rtkGroupClose == 1 && vyk::rtkText == 2 && vyk::rtkChar == 3 &&
              vyk::rtkControlWord == 4 && vyk::rtkControlSymbol == 5 && vyk::rtkSemicolon == 7);

struct TTokenCase {
  const char* Name;
  std::string Rtf;
  int32_t CodePage;
  const char* Tokens;
};

class RTFTokenizerCase : public testing::TestWithParam<TTokenCase> {};

TEST_P(RTFTokenizerCase, GivesItsTokens) {
  const TTokenCase& c = GetParam();
  vyk::TRTFTokenizer tokenizer(Bytes(c.Rtf));
  tokenizer.SetCodePage(c.CodePage);
  std::string dump;
  while (tokenizer.Next()) dump += TokenLine(tokenizer.FToken) + "\n";
  EXPECT_EQ(dump, c.Tokens);
}

const TTokenCase kTokenCases[] = {
    {"EscapeInsideARun", "a\\'e9b", 1252, "char \"a\\u00E9b\"\n"},
    {"EscapeStartsAToken", "a\\par \\'E9b", 1252, "text \"a\"\nword par\nchar \"\\u00E9b\"\n"},
    {"UpperAndLowerHexDigitsAgree", "\\'E9\\'e9", 1252, "char \"\\u00E9\\u00E9\"\n"},
    // A double-byte character split over two escapes decodes whole.
    {"DoubleByteOverEscapes", "\\'82\\'a0", 932, "char \"\\u3042\"\n"},
    // Without a code page plain bytes keep their numbers, escapes read as 1252.
    {"NoCodePage", "\x80\\'80", 0, "char \"\\u0080\\u20AC\"\n"},
    // An unknown code page decodes as 1252 instead of failing.
    {"UnknownCodePage", "\\'80", 4242, "char \"\\u20AC\"\n"},
    // Symbol-font bytes become the characters they show (A is alpha).
    {"SymbolCodePage", "\\'41", 2, "char \"\\u0391\"\n"},
    {"UnicodeWithFallback", "\\u8364?x", 0, "char \"\\u20AC\"\ntext \"x\"\n"},
    {"NegativeUnicode", "\\u-4064?", 0, "char \"\\uF020\"\n"},
    {"UnicodeFallbackIsAnEscape", "\\u233\\'e9x", 0, "char \"\\u00E9\"\ntext \"x\"\n"},
    {"UnicodeFallbackIsAControlWord", "\\u233\\endash x", 0, "char \"\\u00E9\"\ntext \"x\"\n"},
    {"UnicodeFallbackStopsAtABrace", "{\\u233}", 0, "{\nchar \"\\u00E9\"\n}\n"},
    {"UnicodeWithoutNumberIsAWord", "\\u x", 0, "word u\ntext \"x\"\n"},
    {"SignWithoutDigitsIsText", "\\u- x\\u0 y", 0, "word u\ntext \"- x\"\nword u 0\ntext \"y\"\n"},
    {"NumbersClampToThirtyTwoBits", "\\fs99999999999999999999 \\li-99999999999 \\sl+7",
     0, "word fs 2147483647\nword li -2147483648\nword sl\ntext \"+7\"\n"},
    {"UnicodeKeepsItsModulo", "\\u70000 ?x", 0, "char \"\\u1170\"\ntext \"x\"\n"},
    // A \\u at the very end of the input is no character.
    {"UnicodeAtTheEnd", "\\u233", 0, "word u 233\n"},
    {"LineBreaksInARunAreDropped", "ab\r\ncd\ne", 0, "text \"abcde\"\n"},
    {"EscapesInsideARun", "a\\~b\\-c\\_d\\{e\\}\\\\f", 0, "text \"a\\u00A0b-c-d{e}\\u005Cf\"\n"},
    {"SymbolsAtTheStartOfAToken", "\\~\\-\\*\\\n", 0,
     "symbol \"~\"\nsymbol \"-\"\nsymbol \"*\"\nsymbol \"\\u000A\"\n"},
    {"Semicolons", "\\i0 ; see;x", 0, "word i 0\n;\ntext \" see;x\"\n"},
    {"GroupsAndTheLineAfterABrace", "{\r\n\\b x}", 0, "{\nword b\ntext \"x\"\n}\n"},
    {"HtmlRtfRegionVanishes", "a\\htmlrtf {\\b x}y\\htmlrtf0 z", 0, "text \"a\"\nword htmlrtf 0\ntext \"z\"\n"},
    {"HtmlRtfRegionSkipsItsBinaryData", "\\htmlrtf \\bin3 \\}{\\htmlrtf0 z", 0, "word htmlrtf 0\ntext \"z\"\n"},
    {"NulEndsAText", std::string("ab\0cd", 5), 0, "text \"ab\"\ntext \"cd\"\n"},
    {"TrailingBackslash", "a\\", 0, "text \"a\"\nsymbol \"\"\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFTokenizerCase, testing::ValuesIn(kTokenCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFTokenizer, SkipBinaryPassesTheDataBeforeAGroupOrWord) {
  vyk::TRTFTokenizer t(Bytes("\\bin5 ab}cd}"));
  ASSERT_TRUE(t.Next());
  EXPECT_TRUE(t.SkipBinary());
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(TokenLine(t.FToken), "}");
}

TEST(RTFTokenizer, SkipBinaryKeepsDataThatIsNotBinary) {
  vyk::TRTFTokenizer t(Bytes("\\bin2 abcd"));
  ASSERT_TRUE(t.Next());
  EXPECT_FALSE(t.SkipBinary());
  ASSERT_TRUE(t.Next());
  EXPECT_EQ(TokenLine(t.FToken), "text \"abcd\"");
}

TEST(RTFTokenizer, CutBinaryBeforeAClosingBraceSkipsNothing) {
  vyk::TRTFTokenizer t(Bytes("\\bin100 ab}\r\n"));
  ASSERT_TRUE(t.Next());
  EXPECT_FALSE(t.SkipBinary());
  vyk::TRTFTokenizer u(Bytes("\\bin100 ab"));
  ASSERT_TRUE(u.Next());
  EXPECT_TRUE(u.SkipBinary());
  EXPECT_FALSE(u.Next());
  EXPECT_TRUE(u.FEof);
}

TEST(RTFTokenizer, KeepsSectionAndHeaderFacts) {
  vyk::TRTFTokenizer t(Bytes("{\\rtf1\\facingp\\titlepg{\\header x}\\sect\\sectd\\sect\\titlepg1 a"));
  while (t.Next()) {
    if (t.FToken.Kind == vyk::rtkText && t.FToken.Text == u"x") {
      EXPECT_EQ(t.FHFDepth, 2);
      EXPECT_FALSE(t.FBodySeen);
    }
  }
  EXPECT_TRUE(t.FFacingPages);
  EXPECT_EQ(t.FSectionCount, 2);
  EXPECT_TRUE(t.SectionTitlePage(0));
  EXPECT_FALSE(t.SectionTitlePage(1));
  EXPECT_TRUE(t.SectionTitlePage(2));
  EXPECT_TRUE(t.FBodySeen);
  EXPECT_EQ(t.FHFDepth, 0);
}

TEST(RTFTokenizer, FacingPagesAfterBodyTextIsIgnored) {
  vyk::TRTFTokenizer t(Bytes("{\\rtf1 text\\facingp}"));
  while (t.Next()) {
  }
  EXPECT_TRUE(t.FBodySeen);
  EXPECT_FALSE(t.FFacingPages);
}

}  // namespace
}  // namespace tests::rtf
