#include "vyk/htmlcss/HtQuoteData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"

namespace vyk::tests {
namespace {

// The marks as text: each pair as "open close", pairs separated by " | ".
std::string Marks(const THtQuotePairs& Pairs) {
  std::string out;
  for (size_t i = 0; i < Pairs.size(); ++i) {
    if (i > 0) out += i % 2 ? " " : " | ";
    out += CSSDumpText(Pairs[i]);
  }
  return out;
}

TEST(HtQuotes, LanguageLookup) {
  const struct {
    const char16_t* Lang;
    const char* Marks;
  } cases[] = {
      {u"de", "\\u201E \\u201C | \\u201A \\u2018"},
      {u"de-CH", "\\u201E \\u201C | \\u201A \\u2018"},
      {u"fr_CA", "\\u00AB \\u00BB | \\u201D \\u201C"},
      {u"FR", "\\u00AB \\u00BB | \\u00AB \\u00BB"},
      {u"zh-Hant-TW", "\\u300C \\u300D | \\u300E \\u300F"},
      {u"hu", "\\u201E \\u201D | \\u00BB \\u00AB"},
      {u"pt-BR", "\\u201C \\u201D | \\u2018 \\u2019"},  // pt alone is not in the table
      {u"pt-PT", "\\u00AB \\u00BB | \\u201C \\u201D"},
      {u"xx", "\\u201C \\u201D | \\u2018 \\u2019"},
      {u"", "\\u201C \\u201D | \\u2018 \\u2019"},
      {u"-", "\\u201C \\u201D | \\u2018 \\u2019"},
  };
  for (const auto& c : cases) EXPECT_EQ(Marks(HtQuotePairsForLang(c.Lang)), c.Marks) << CSSDumpText(c.Lang);
  // Every row of the table is found by its own tag.
  for (const THtQuoteLang& row : HtQuoteLangs) {
    const THtQuotePairs pairs = HtQuotePairsForLang(row.Tag);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0][0], row.Open0);
    EXPECT_EQ(pairs[3][0], row.Close1);
  }
}

TEST(HtQuotes, NestingReusesTheInnermostPair) {
  const THtQuotePairs pairs{u"\u00AB", u"\u00BB", u"<", u">"};
  int32_t depth = 0;
  std::string text;
  for (THtQuoteKind k : {qkOpen, qkOpen, qkOpen, qkClose, qkClose, qkClose})
    text += CSSDumpText(QuoteText(k, pairs, depth));
  EXPECT_EQ(text, "\\u00AB<<>>\\u00BB");
  EXPECT_EQ(depth, 0);
  // At depth 0 a close-quote renders nothing and leaves the depth.
  EXPECT_EQ(QuoteText(qkClose, pairs, depth), u"");
  EXPECT_EQ(QuoteText(qkNoClose, pairs, depth), u"");
  EXPECT_EQ(depth, 0);
  // no-open-quote moves the depth without a mark; without pairs, quotes only count.
  EXPECT_EQ(QuoteText(qkNoOpen, pairs, depth), u"");
  EXPECT_EQ(QuoteText(qkOpen, pairs, depth), u"<");
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(QuoteText(qkOpen, {}, depth), u"");
  EXPECT_EQ(QuoteText(qkClose, {}, depth), u"");
  EXPECT_EQ(depth, 2);
}

TEST(HtQuotes, TemplateRendersFromTheDepthInForce) {
  // The content "A" open-quote "B" close-quote "C" as the element layer builds it.
  THtQuoteTemplate pieces;
  int32_t start = 1;
  HtQuoteAddQuote(pieces, u"A", start, qkOpen);
  EXPECT_EQ(start, 2);
  HtQuoteAddQuote(pieces, u"AB", start, qkClose);
  HtQuoteAddQuote(pieces, u"AB", start, qkNoOpen);  // nothing pending: no text piece
  HtQuoteAddTail(pieces, u"ABC", start);
  HtQuoteAddTail(pieces, u"ABC", 4);  // nothing left
  ASSERT_EQ(pieces.size(), 6u);
  EXPECT_EQ(pieces[4].IsQuote, true);
  EXPECT_EQ(pieces[5].Text, u"C");

  const int32_t before = THtQuoteData::Live();
  {
    auto data = std::make_unique<THtQuoteData>();
    EXPECT_EQ(THtQuoteData::Live(), before + 1);
    data->Pieces = pieces;
    data->Pairs = {u"\"", u"\"", u"'", u"'"};
    int32_t depth = 0;
    EXPECT_EQ(data->Render(depth), u"A\"B\"C");
    EXPECT_EQ(depth, 1);  // no-open-quote stays open
    depth = 1;
    EXPECT_EQ(data->Render(depth), u"A'B'C");
    EXPECT_EQ(depth, 2);
  }
  EXPECT_EQ(THtQuoteData::Live(), before);
}

TEST(HtQuotes, Keywords) {
  THtQuoteKind k = qkOpen;
  EXPECT_TRUE(HtQuoteKeyword(u"Open-Quote", k));
  EXPECT_EQ(k, qkOpen);
  EXPECT_TRUE(HtQuoteKeyword(u"no-close-quote", k));
  EXPECT_EQ(k, qkNoClose);
  EXPECT_TRUE(HtQuoteKeyword(u"CLOSE-QUOTE", k));
  EXPECT_EQ(k, qkClose);
  for (const char16_t* s : {u"quote", u"open-quotes", u"no-open-quote-", u"", u"open quote"})
    EXPECT_FALSE(HtQuoteKeyword(s, k)) << CSSDumpText(s);
}

TEST(HtQuotes, QuotesValues) {
  const struct {
    const char16_t* Value;
    int32_t Code;
    size_t Pairs;
  } cases[] = {
      {u"none", 2, 0},           {u"Auto", 3, 0},      {u"initial", 3, 0},   {u"inherit", 1, 0},
      {u"foo", 0, 0},            {u"none none", 0, 0}, {u"\"\u00AB\" \"\u00BB\"", 4, 2},
      {u"'a' 'b' 'c' 'd'", 4, 4}, {u"'a'", 0, 0},       {u"'a' 'b' 'c'", 0, 0}, {u"'a' b", 0, 0},
      {u"", 0, 0},
  };
  for (const auto& c : cases) {
    THtQuotePairs pairs{u"stale"};
    EXPECT_EQ(ParseQuotesValue(CSSValueTokens(c.Value), pairs), c.Code) << CSSDumpText(c.Value);
    EXPECT_EQ(pairs.size(), c.Pairs) << CSSDumpText(c.Value);
    EXPECT_EQ(IsValidQuotesValue(CSSValueTokens(c.Value)), c.Code != 0);
  }
  THtQuotePairs pairs;
  ParseQuotesValue(CSSValueTokens(u"\"\u00AB\" \"\u00BB\""), pairs);
  EXPECT_EQ(Marks(pairs), "\\u00AB \\u00BB");
}

}  // namespace
}  // namespace vyk::tests
