// Media sets: the prelude's tokens and text, matching with a parsed query, with the
// parser's simple clauses and without either, nested blocks, and the default set.
#include <gtest/gtest.h>

#include <string>

#include "vyk/htcssmedia/HtMediaQuery.h"
#include "vyk/htmlcss/CSSMediaSet.h"
#include "vyk/htmlcss/CSSTokenizer.h"

namespace vyk {
namespace {

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

// A set as the parser makes it for "@media <Prelude> {".
std::unique_ptr<TCSSMediaSet> MediaBlock(const String& Prelude) {
  auto set = std::make_unique<TCSSMediaSet>();
  TCSSTokenizer tokenizer(Prelude + u"{", true);
  while (set->AppendPreludeToken(tokenizer) && tokenizer.Token.CType != ctBlockStart) {
  }
  set->Query = ParseMediaQuery(Prelude);
  return set;
}

TEST(CSSMediaSet, KeepsThePreludeText) {
  auto set = MediaBlock(u"print and (min-width: 600px)");
  EXPECT_EQ(U8(set->PreludeText()), "@media print and (min-width: 600px)");
  EXPECT_EQ(set->Tokens.back().CType, ctClosePar);
  auto semicolon = std::make_unique<TCSSMediaSet>();
  TCSSTokenizer tokenizer(u"screen;", true);
  while (semicolon->AppendPreludeToken(tokenizer) && tokenizer.Token.CType != ctSemicolon) {
  }
  EXPECT_EQ(U8(semicolon->PreludeText()), "@media screen");
  EXPECT_FALSE(semicolon->AppendPreludeToken(tokenizer));
}

TEST(CSSMediaSet, MatchesThroughItsQuery) {
  auto set = MediaBlock(u"screen and (min-width: 600px)");
  EXPECT_TRUE(set->Matches(cmScreen, 800, 0, 0, 0));
  EXPECT_FALSE(set->Matches(cmScreen, 500, 0, 0, 0));
  EXPECT_FALSE(set->Matches(cmPrint, 800, 0, 0, 0));
  // Media other than print evaluate as screen.
  EXPECT_TRUE(set->Matches(cmTV, 800, 0, 0, 0));
  auto devices = MediaBlock(u"(min-device-width: 1000px) and (orientation: portrait)");
  EXPECT_TRUE(devices->Matches(cmScreen, 800, 1200, 0, 0));
  EXPECT_FALSE(devices->Matches(cmScreen, 800, 0, 600, 0));
}

TEST(CSSMediaSet, NestedBlocksMatchOnlyWhenEveryLevelDoes) {
  auto outer = MediaBlock(u"screen");
  auto inner = MediaBlock(u"(max-width: 700px)");
  inner->Parent = outer.get();
  EXPECT_TRUE(inner->ChainMatches(cmScreen, 600, 0, 0, 0));
  EXPECT_FALSE(inner->ChainMatches(cmScreen, 800, 0, 0, 0));
  EXPECT_FALSE(inner->ChainMatches(cmPrint, 600, 0, 0, 0));
  EXPECT_TRUE(inner->Matches(cmPrint, 600, 0, 0, 0));
}

TEST(CSSMediaSet, MatchesWithoutAQuery) {
  TCSSMediaSet screen;
  screen.Media = CSSMediaBit(cmScreen);
  EXPECT_TRUE(screen.Matches(cmScreen, 500, 0, 0, 0));
  EXPECT_FALSE(screen.Matches(cmPrint, 500, 0, 0, 0));
  screen.SizeDependent = true;
  screen.MinWidth = 600;
  EXPECT_FALSE(screen.Matches(cmScreen, 500, 0, 0, 0));
  EXPECT_TRUE(screen.Matches(cmScreen, 600, 0, 0, 0));
  screen.MaxDeviceWidth = 1000;
  EXPECT_TRUE(screen.Matches(cmScreen, 700, 1000, 0, 0));
  EXPECT_FALSE(screen.Matches(cmScreen, 700, 1200, 0, 0));

  TCSSMediaSet all;
  all.Media = CSSMediaBit(cmAll);
  EXPECT_TRUE(all.Matches(cmPrint, 1, 0, 0, 0));
  TCSSMediaSet nothing;
  EXPECT_FALSE(nothing.Matches(cmScreen, 1, 0, 0, 0));

  TCSSMediaSet clauses;
  clauses.Clauses.push_back({true, CSSMediaBit(cmPrint), -1, -1, -1, -1});
  EXPECT_TRUE(clauses.Matches(cmScreen, 500, 0, 0, 0));
  EXPECT_FALSE(clauses.Matches(cmPrint, 500, 0, 0, 0));
  clauses.Clauses.push_back({false, 0, 400, 600, -1, -1});
  EXPECT_TRUE(clauses.Matches(cmPrint, 500, 0, 0, 0));
  EXPECT_FALSE(clauses.Matches(cmPrint, 700, 0, 0, 0));
}

TEST(CSSMediaSet, TheDefaultSetHasNoQuery) {
  ASSERT_NE(CSSDefaultMediaSet(), nullptr);
  EXPECT_EQ(CSSDefaultMediaSet()->Query, nullptr);
  EXPECT_FALSE(CSSDefaultMediaSet()->Excluded);
  EXPECT_EQ(CSSDefaultMediaSet()->Parent, nullptr);
}

}  // namespace
}  // namespace vyk
