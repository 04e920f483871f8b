#include "vyk/htmlcss/KeywordValues.h"

#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/CSSSwitchScope.h"
#include "tests/vyk/htmlcss/StyleFixture.h"

namespace vyk::tests {
namespace {

TEST(KeywordValues, FontSizeKeywords) {
  TMeasure m;
  EXPECT_TRUE(FontSizeKeywordMeasure(u"LARGE", m));
  EXPECT_EQ(m.AsString(), u"18px");
  EXPECT_TRUE(FontSizeKeywordMeasure(u"larger", m));
  EXPECT_EQ(m.AsString(), u"120%");
  EXPECT_TRUE(FontSizeKeywordMeasure(u"smaller", m));
  EXPECT_EQ(m.FValue, 83.333336f);
  EXPECT_EQ(m.FMUnit, muPercent);
  EXPECT_TRUE(FontSizeKeywordMeasure(u"xxx-large", m));
  EXPECT_EQ(m.AsString(), u"48px");
  EXPECT_EQ(m.Flags, TMeasureFlags{mfNotAuto});
  TMeasure kept;
  kept.SetPx(7);
  EXPECT_FALSE(FontSizeKeywordMeasure(u"bigger", kept));
  EXPECT_EQ(kept.AsString(), u"7px");
  EXPECT_EQ(FontSizeKeywordIndex(u"Small"), 3);
  EXPECT_EQ(FontSizeKeywordIndex(u"larger"), 0);
  EXPECT_TRUE(IsFontSizeKeyword(u"larger"));
  EXPECT_FALSE(IsFontSizeKeyword(u"big"));
}

TEST(KeywordValues, KeywordSizesInPx) {
  EXPECT_EQ(FontSizeKeywordPx(3, false, false), 13);
  EXPECT_EQ(FontSizeKeywordPx(3, true, false), 12);
  EXPECT_EQ(FontSizeKeywordPx(3, true, true), 10);
  EXPECT_EQ(FontSizeKeywordPx(3, false, true), 13);
  EXPECT_EQ(FontSizeKeywordPx(8, true, true), 40);
  EXPECT_EQ(FontSizeKeywordPx(0, false, false), 16);
  EXPECT_EQ(FontSizeKeywordPx(9, true, false), 16);
}

TEST(KeywordValues, FontState) {
  int32_t index = 0;
  bool fixed = true, mono = true;
  DecodeFontState(0, index, fixed, mono);
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(fixed);
  EXPECT_FALSE(mono);
  DecodeFontState(0xE5, index, fixed, mono);
  EXPECT_EQ(index, 5);
  EXPECT_TRUE(fixed);
  EXPECT_TRUE(mono);
}

TEST(KeywordValues, MonospaceFamily) {
  TCSSValue v;
  v.Tokens = CSSValueTokens(u"Monospace");
  EXPECT_EQ(IsMonospaceFamily(v), 1);
  v.Tokens = CSSValueTokens(u"monospace, serif");
  EXPECT_EQ(IsMonospaceFamily(v), 0);
  v.Tokens = CSSValueTokens(u"'monospace'");
  EXPECT_EQ(IsMonospaceFamily(v), 0);
  v.IsInherit = true;
  EXPECT_EQ(IsMonospaceFamily(v), 2);
}

TEST(KeywordValues, TopLevelComma) {
  EXPECT_TRUE(HasTopLevelComma(CSSValueTokens(u"12px, 14px")));
  EXPECT_FALSE(HasTopLevelComma(CSSValueTokens(u"max(12px, 14px)")));
  EXPECT_TRUE(HasTopLevelComma(CSSValueTokens(u")) a, b")));  // depth never below 0
}

TEST(KeywordValues, FontSizeIdentDrop) {
  EXPECT_TRUE(FontSizeIdentDrop(CSSValueTokens(u"foo")));
  EXPECT_FALSE(FontSizeIdentDrop(CSSValueTokens(u"left")));
  EXPECT_FALSE(FontSizeIdentDrop(CSSValueTokens(u"inherit")));
  EXPECT_FALSE(FontSizeIdentDrop(CSSValueTokens(u"small")));
  EXPECT_FALSE(FontSizeIdentDrop(CSSValueTokens(u"12px")));
  EXPECT_FALSE(FontSizeIdentDrop({}));
  CSSSwitchScope on("FONTSIZEIDENTDROP", "1");
  EXPECT_FALSE(FontSizeIdentDrop(CSSValueTokens(u"foo")));
}

TEST(KeywordValues, BorderWidths) {
  TMeasure m;
  EXPECT_TRUE(BorderWidthKeyword(u"Medium", m));
  EXPECT_EQ(m.AsString(), u"3px");
  EXPECT_TRUE(BorderWidthKeyword(u"thin", m));
  EXPECT_EQ(m.Px(), 1);
  EXPECT_TRUE(BorderWidthKeyword(u"THICK", m));
  EXPECT_EQ(m.Px(), 5);
  EXPECT_FALSE(BorderWidthKeyword(u"wide", m));
  EXPECT_EQ(m.Px(), 5);
}

TEST(KeywordValues, PropertyGroups) {
  int longhands = 0, pairs = 0, box = 0, sizes = 0, physical = 0, borders = 0;
  for (int id = 0; id < CSSPropertyIdCount; ++id) {
    const auto p = static_cast<TCSSProperty>(id);
    longhands += IsLogicalLonghand(p);
    pairs += IsLogicalPairShorthand(p);
    box += IsLogicalBoxProperty(p);
    sizes += IsLogicalSizeProperty(p);
    physical += IsPhysicalSizeProperty(p);
    borders += IsBorderWidthProperty(p);
  }
  EXPECT_EQ(longhands, 24);
  EXPECT_EQ(pairs, 10);
  EXPECT_EQ(box, 36);
  EXPECT_EQ(sizes, 6);
  EXPECT_EQ(physical, 6);
  EXPECT_EQ(borders, 12);
  EXPECT_TRUE(IsBorderWidthProperty(cspOutlineWidth));
  EXPECT_TRUE(IsLogicalBoxProperty(cspBorderInline));
  EXPECT_FALSE(IsLogicalLonghand(cspBorderInline));
}

struct SizeCase {
  TCSSProperty Id;
  const char16_t* Text;
  int32_t Answer;
  const char* Measure;  // AsString when the answer is 2
};

const SizeCase kSizeCases[] = {
    {cspMaxWidth, u"stretch", 2, "100%"},
    {cspMaxWidth, u"-webkit-fill-available", 2, "100%"},
    {cspWidth, u"stretch", 1, nullptr},
    {cspMaxWidth, u"stretch stretch", 1, nullptr},
    {cspWidth, u"-webkit-min-content", 2, "auto"},
    {cspHeight, u"-webkit-fit-content 1px", 1, nullptr},
    {cspWidth, u"foo", 1, nullptr},
    {cspWidth, u"auto", 0, nullptr},
    {cspWidth, u"Fit-Content", 0, nullptr},
    {cspWidth, u"10px", 0, nullptr},
    {cspWidth, u"", 0, nullptr},
};

TEST(KeywordValues, SizeKeywords) {
  for (const SizeCase& c : kSizeCases) {
    TMeasure m;
    m.SetPx(5);
    EXPECT_EQ(SizeKeyword(c.Id, CSSValueTokens(c.Text), m), c.Answer) << CSSDumpText(c.Text);
    if (c.Answer == 2) {
      EXPECT_EQ(platform::StringToUtf8(m.AsString()), c.Measure) << CSSDumpText(c.Text);
    }
  }
  EXPECT_TRUE(IsBadSizeKeyword(CSSValueTokens(u"stretch")));
  EXPECT_FALSE(IsBadSizeKeyword(CSSValueTokens(u"initial")));
}

TEST(KeywordValues, ComputedFloat) {
  TStyleTree tree;
  EXPECT_EQ(tree.Div->BaseStyle()->Float(), fNone);
  tree.Declare(tree.Div, u"float", u"right");
  EXPECT_EQ(tree.Div->BaseStyle()->Float(), fRight);
  EXPECT_EQ(tree.Body->BaseStyle()->Float(), fNone);  // not inherited
  tree.Declare(tree.Body, u"float", u"sideways");      // an unknown keyword caches 999
  tree.Body->BaseStyle()->FProps.back()->Tokens[0].Color = CSSCachedUnknownKeyword;
  EXPECT_EQ(tree.Body->BaseStyle()->Float(), fNone);
}

}  // namespace
}  // namespace vyk::tests
