#include "vyk/htmlcss/CSSDeclarations.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmlcss/CSSSwitchScope.h"
#include "vyk/htmlcss/ApplyProcs.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htmlcss/KeywordValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"

namespace vyk::tests {
namespace {

std::string ApplyName(TCSSApplyProc Apply) {
  if (!Apply) return "-";
  if (Apply == ApplyGeneral) return "general";
  if (Apply == ApplyBackground) return "background";
  if (Apply == ApplyDisplay) return "display";
  if (Apply == ApplyFontWeight) return "font-weight";
  if (Apply == ApplyWhiteSpace) return "white-space";
  return "?";
}

std::string MeasureText(const TMeasure& M) {
  std::string s = CSSNumberText(M.FValue) + platform::StringToUtf8(TMeasureUnitInfo.MemberName(M.FMUnit).substr(2));
  std::string flags;
  for (int32_t f = 0; f < TMeasureFlagInfo.Count(); ++f)
    if (M.Flags.Contains(static_cast<TMeasureFlag>(f)))
      flags += (flags.empty() ? "" : ",") + platform::StringToUtf8(TMeasureFlagInfo.MemberName(f).substr(2));
  return s + "{" + flags + "}";
}

// What the preparation decided and decoded, in one line.
std::string Dump(const TCSSValue& V, bool Accepted) {
  std::string s = Accepted ? "ok" : "refused";
  s += " " + platform::StringToUtf8(V.Name);
  if (V.Prop && V.Prop->Name != V.Name) s += " prop=" + platform::StringToUtf8(V.Prop->Name);
  s += " apply=" + ApplyName(V.Apply);
  // The slot of a number token is its value, unless a keyword property cached a marker.
  const bool numeric = !V.Tokens.empty() && (!V.Prop || V.Prop->PropType != cptEnum) &&
                       (V.Tokens[0].CType == ctNumber || V.Tokens[0].CType == ctPercentage ||
                        V.Tokens[0].CType == ctDimension);
  if (!V.Tokens.empty() && !numeric) {
    const uint32_t slot = V.Tokens[0].Color;
    char buf[16];
    std::snprintf(buf, sizeof buf, slot > 0xFFFF ? "%08X" : "%u", slot);
    s += std::string(" slot=") + buf;
  }
  if (Accepted && V.Prop && V.Prop->PropType == cptLength && !V.IsInherit && !V.HasVar) {
    s += " m=" + MeasureText(V.Measure);
    if (!(V.Measure2.Flags == TMeasureFlags{mfInitial})) s += " m2=" + MeasureText(V.Measure2);
  }
  if (V.IsInherit) s += " inherit";
  if (V.IsRevert) s += " revert";
  if (V.HasVar) s += " var";
  if (V.Prefixed) s += " prefixed";
  std::string tokens;
  for (const TCSSToken& t : V.Tokens) tokens += (tokens.empty() ? "" : " ") + CSSDumpText(t.Name);
  return s + " [" + tokens + "]";
}

std::string Prepared(std::u16string_view Name, const String& Value, TCSSSection* Owner = nullptr) {
  TCSSValue v = CSSDeclaration(Name, Value);
  const bool ok = PrepareValue(v, Owner);
  return Dump(v, ok);
}

struct DeclarationCase {
  const char16_t* Name;
  const char16_t* Value;
  const char* Expected;
};

const DeclarationCase kDeclarationCases[] = {
    // CSS-wide keywords, mixed and alone
    {u"width", u"10px initial", "refused width apply=- [10px initial]"},
    {u"background", u"red unset", "refused background apply=- slot=0 [red unset]"},
    {u"color", u"red unset", "ok color apply=- slot=FFFF0000 [red unset]"},
    {u"margin", u"var(--a) initial", "ok margin apply=- slot=0 var [var ( --a ) initial]"},
    {u"color", u"revert", "ok color apply=- slot=0 revert [revert]"},
    {u"-x-foo", u"Revert", "ok -x-foo prop=unknown apply=- slot=0 revert prefixed [Revert]"},
    {u"color", u"revert red", "refused color apply=general slot=0 [revert red]"},
    {u"color", u"revert-layer", "refused color apply=general slot=0 [revert-layer]"},
    {u"color", u"unset", "ok color apply=- slot=888 inherit [inherit]"},
    {u"width", u"initial", "ok width apply=- slot=0 m=0None{} [auto]"},
    {u"all", u"unset", "ok all apply=- slot=0 [unset]"},
    {u"all", u"inherit", "ok all apply=- slot=888 inherit [inherit]"},
    {u"font-family", u"serif, inherit", "refused font-family apply=general slot=0 [serif , inherit]"},
    {u"font-family", u"\"Times New Roman\", serif", "ok font-family apply=- slot=0 [Times New Roman , serif]"},
    {u"font-family", u"unset", "ok font-family apply=- slot=888 inherit [inherit]"},
    // names, procedures and cached keywords
    {u"MARGIN-TOP", u"5px", "ok margin-top apply=- m=5PX{NotAuto} [5px]"},
    // Signed numbers (before: "+" and 5px, decoded as 0 without unit) and names with
    // letters past U+007F (before: cut at the letter).
    {u"width", u"+5px", "ok width apply=- m=5PX{NotAuto} [+5px]"},
    {u"margin-left", u"+.5em", "ok margin-left apply=- m=0.5EM{NotAuto} [+.5em]"},
    {u"font-family", u"Liberation S\u00E9rif, r\u00EAd", "ok font-family apply=- slot=0 [Liberation S\\u00E9rif , r\\u00EAd]"},
    {u"text-decoration", u"underline", "ok text-decoration apply=general slot=4 [underline]"},
    {u"text-decoration", u"line-through", "ok text-decoration apply=general slot=8 [line-through]"},
    {u"text-decoration-line", u"underline", "ok text-decoration-line apply=general slot=1 [underline]"},
    {u"display", u"table-footer-group", "ok display apply=display slot=6 [table-footer-group]"},
    {u"display", u"Flex", "ok display apply=display slot=9 [Flex]"},
    {u"display", u"bogus", "refused display apply=display slot=999 [bogus]"},
    {u"font-weight", u"550", "ok font-weight apply=font-weight slot=999 [550]"},
    {u"font-weight", u"bold", "ok font-weight apply=font-weight slot=1 [bold]"},
    {u"white-space", u"nowrap", "ok white-space apply=white-space slot=1 [nowrap]"},
    {u"background", u"#f00", "ok background apply=background slot=FFFF0000 [f00]"},
    {u"position", u"absolute", "ok position apply=general slot=2 [absolute]"},
    {u"float", u"left", "ok float apply=- slot=1 [left]"},
    {u"contenteditable", u"true", "ok contenteditable apply=- slot=0 [true]"},
    {u"color", u"inherit", "ok color apply=- slot=888 inherit [inherit]"},
    {u"color", u"var(--c)", "ok color apply=- slot=0 var [var ( --c )]"},
    {u"color", u"bogus", "refused color apply=- slot=1 [bogus]"},
    {u"--custom", u"1px", "ok --custom prop=unknown apply=- prefixed [1px]"},
    // lengths
    {u"line-height", u"1.5", "ok line-height apply=- m=1.5None{NotAuto} [1.5]"},
    {u"line-height", u"150%", "ok line-height apply=- m=150Percent{NotAuto} [150%]"},
    {u"line-height", u"/", "refused line-height apply=- slot=0 [/]"},
    {u"margin-top", u"10qux", "refused margin-top apply=- [10qux]"},
    {u"width", u"\"abc\"", "refused width apply=- slot=0 [abc]"},
    {u"width", u"#fff", "refused width apply=- slot=FFFFFFFF [fff]"},
    {u"font-size", u"large", "ok font-size apply=- slot=0 m=18PX{NotAuto} [large]"},
    {u"font-size", u"XX-Small", "ok font-size apply=- slot=0 m=9PX{NotAuto} [XX-Small]"},
    {u"font-size", u"smaller", "ok font-size apply=- slot=0 m=83.333336Percent{NotAuto} [smaller]"},
    {u"font-size", u"12px, 14px", "refused font-size apply=- [12px , 14px]"},
    {u"font-size", u"foo", "refused font-size apply=- slot=0 [foo]"},
    {u"max-width", u"stretch", "ok max-width apply=- slot=0 m=100Percent{NotAuto} [stretch]"},
    {u"width", u"stretch", "refused width apply=- slot=0 [stretch]"},
    {u"width", u"-webkit-fit-content", "ok width apply=- slot=0 m=0None{} [-webkit-fit-content]"},
    {u"width", u"foo", "refused width apply=- slot=0 [foo]"},
    {u"width", u"min-content", "ok width apply=- slot=0 m=0None{} [min-content]"},
    {u"inline-size", u"foo", "refused inline-size apply=- slot=0 [foo]"},
    {u"border-top-width", u"thick", "ok border-top-width apply=- slot=0 m=5PX{NotAuto} [thick]"},
    {u"outline-width", u"Thin", "ok outline-width apply=- slot=0 m=1PX{NotAuto} [Thin]"},
    // numbers, strings, colours
    {u"-webkit-line-clamp", u"0", "refused -webkit-line-clamp apply=general [0]"},
    {u"-webkit-line-clamp", u"3", "ok -webkit-line-clamp apply=- [3]"},
    {u"-webkit-line-clamp", u"none", "ok -webkit-line-clamp apply=- slot=0 [none]"},
    {u"-webkit-box-orient", u"vertical", "ok -webkit-box-orient apply=- slot=1 [vertical]"},
    {u"opacity", u"50%", "ok opacity apply=- [0.5]"},
    {u"opacity", u"calc(0.125 * 3)", "ok opacity apply=- [0.375]"},
    {u"opacity", u"red", "refused opacity apply=- slot=0 [red]"},
    {u"quotes", u"none", "ok quotes apply=- slot=0 [none]"},
    {u"quotes", u"foo", "refused quotes apply=- slot=0 [foo]"},
    {u"quotes", u"'a' 'b'", "ok quotes apply=- slot=0 [a b]"},
    {u"-webkit-text-fill-color", u"red", "ok -webkit-text-fill-color apply=- slot=FFFF0000 [red]"},
    {u"background-color", u"hsl(120 100% 50%)",
     "ok background-color apply=general slot=FF00FF00 [hsl ( 120 100% 50% )]"},
    {u"width", u"", "ok width apply=- []"},
};

TEST(CSSDeclarations, EachDeclarationIsAcceptedOrRefusedAndDecoded) {
  for (const DeclarationCase& c : kDeclarationCases)
    EXPECT_EQ(Prepared(c.Name, c.Value), c.Expected) << CSSDumpText(c.Name) << ": " << CSSDumpText(c.Value);
}

TEST(CSSDeclarations, FontSizeWordsKeptWhenTheSwitchIsSet) {
  CSSSwitchScope keep("FONTSIZEIDENTDROP", "1");
  EXPECT_EQ(Prepared(u"font-size", u"foo"), "ok font-size apply=- slot=0 m=0None{NotAuto} [foo]");
}

TEST(CSSDeclarations, HashTokensAreDecodedEverywhere) {
  TCSSValue v = CSSDeclaration(u"border", u"1px solid #f00 #zz");
  ASSERT_TRUE(PrepareValue(v, nullptr));
  EXPECT_EQ(v.Tokens[2].Color, 0xFFFF0000u);
  EXPECT_EQ(v.Tokens[3].Color, 0u);
  // A colour already cached stays.
  v = CSSDeclaration(u"border", u"#f00");
  v.Tokens[0].Color = 0xFF00FF00;
  ASSERT_TRUE(PrepareValue(v, nullptr));
  EXPECT_EQ(v.Tokens[0].Color, 0xFF00FF00u);
}

TEST(CSSDeclarations, CalcTokensBelongToTheSection) {
  TCSSSection section;
  TCSSValue inSheet = CSSDeclaration(u"width", u"calc(100% - 10px)");
  ASSERT_TRUE(PrepareValue(inSheet, &section));
  ASSERT_TRUE(section.FCalcValues);
  ASSERT_EQ(section.FCalcValues->Count(), 1);
  const auto* object = static_cast<const TCSSCalcValueObject*>(section.FCalcValues->Get(0));
  EXPECT_EQ(inSheet.Measure.Calc, &object->Tokens);
  EXPECT_EQ(object->Tokens.size(), inSheet.Tokens.size());
  // A copy of the record still evaluates: the tokens are the section's.
  TCSSValue copy = inSheet;
  inSheet.Tokens.clear();
  const float parent = 200;
  copy.Measure.Parent = &parent;
  EXPECT_FLOAT_EQ(copy.Measure.PxF(), 190);

  TCSSValue alone = CSSDeclaration(u"width", u"calc(100% - 10px)");
  ASSERT_TRUE(PrepareValue(alone, nullptr));
  EXPECT_EQ(alone.Measure.Calc, &alone.Tokens);
  // Other lengths make no copies.
  TCSSValue plain = CSSDeclaration(u"width", u"10px");
  ASSERT_TRUE(PrepareValue(plain, &section));
  EXPECT_EQ(section.FCalcValues->Count(), 1);
}

TEST(CSSDeclarations, ProcessWideFlags) {
  PrepareValue(*std::make_unique<TCSSValue>(CSSDeclaration(u"inset-block-start", u"1px")), nullptr);
  PrepareValue(*std::make_unique<TCSSValue>(CSSDeclaration(u"margin-inline-end", u"1px")), nullptr);
  PrepareValue(*std::make_unique<TCSSValue>(CSSDeclaration(u"max-block-size", u"bogus")),
               nullptr);  // refused, still set
  PrepareValue(*std::make_unique<TCSSValue>(CSSDeclaration(u"-webkit-background-clip", u"text")), nullptr);
  EXPECT_TRUE(LogicalInsetsUsed);
  EXPECT_TRUE(LogicalBoxPropsUsed);
  EXPECT_TRUE(LogicalSizesUsed);
  EXPECT_TRUE(BackgroundClipTextUsed);
  EXPECT_EQ(Prepared(u"-webkit-background-clip", u"text"),
            "ok -webkit-background-clip apply=- slot=3 [text]");
}

}  // namespace
}  // namespace vyk::tests
