#include "vyk/htmlcss/CSSValue.h"

#include <gtest/gtest.h>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "vyk/htmlcss/CSSSyntax.h"
#include "vyk/htmlcss/InitialValues.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htutils/Digests.h"

namespace vyk::tests {
namespace {

// A declared value as the parser would hand it over: name token and value tokens
// without white space.
TCSSValue Declared(std::u16string_view Name, const String& Value, bool Important = false) {
  TCSSValue v;
  v.NameToken.CType = ctIdent;
  v.NameToken.Name = String(Name);
  v.Name = String(Name);
  v.Prop = FindPropRec(Name);
  v.Tokens = CSSValueTokens(Value);
  v.Important = Important;
  return v;
}

std::string Kinds(const TCSSTokens& Tokens) {
  std::string s;
  for (const TCSSToken& t : Tokens) s += (s.empty() ? "" : "\n") + DumpCSSToken(t).substr(0, DumpCSSToken(t).rfind('"') + 1);
  return s;
}

TEST(CSSValue, WideKeywords) {
  for (const char16_t* k : {u"inherit", u"INITIAL", u"unset", u"revert", u"Revert-Layer", u"default"})
    EXPECT_TRUE(IsCSSWideKeyword(k)) << CSSDumpText(k);
  for (const char16_t* k : {u"inherits", u"", u"none", u"revert layer"}) EXPECT_FALSE(IsCSSWideKeyword(k));
}

TEST(CSSValue, VarReferences) {
  struct Case {
    const char16_t* Text;
    bool WellFormed;
  };
  const Case cases[] = {{u"var(--a)", true},       {u"1px var(--a, 2px) 3px", true}, {u"var(--)", false},
                        {u"var(a)", false},         {u"var(--a", false},              {u"var --a", true},
                        {u"calc(var(--ab) + 1px)", true}, {u"VAR(--a", false},      {u"10px", true},
                        {u"var(--a) var(", false}};
  for (const Case& c : cases)
    EXPECT_EQ(VarRefsWellFormed(CSSValueTokens(c.Text)), c.WellFormed) << CSSDumpText(c.Text);
  // A var function token that no parenthesis follows.
  TCSSTokens bare = CSSValueTokens(u"var(--a)");
  bare.erase(bare.begin() + 1);
  EXPECT_FALSE(VarRefsWellFormed(bare));
}

TEST(CSSValue, ColorFunctionKinds) {
  EXPECT_EQ(ColorFunctionKind(u"HSLA"), 1);
  EXPECT_EQ(ColorFunctionKind(u"hwb"), 2);
  EXPECT_EQ(ColorFunctionKind(u"oklch"), 6);
  EXPECT_EQ(ColorFunctionKind(u"color-mix"), 8);
  EXPECT_EQ(ColorFunctionKind(u"light-dark"), 9);
  EXPECT_EQ(ColorFunctionKind(u"rgb"), 0);
  EXPECT_TRUE(IsColorFunction(u"lab"));
  EXPECT_FALSE(IsColorFunction(u"rgba"));
}

TEST(InitialValues, InheritedLists) {
  for (const char16_t* n : {u"color", u"font", u"text-shadow", u"overflow-wrap", u"word-spacing", u"visibility"})
    EXPECT_TRUE(IsInheritedProperty(n)) << CSSDumpText(n);
  for (const char16_t* n : {u"margin", u"Color", u"font-", u"text", u"shadow", u""})
    EXPECT_FALSE(IsInheritedProperty(n)) << CSSDumpText(n);
}

TEST(InitialValues, Texts) {
  EXPECT_EQ(InitialValueText(u"margin-top"), u"0");
  EXPECT_EQ(InitialValueText(u"background-position"), u"0% 0%");
  EXPECT_EQ(InitialValueText(u"flex-flow"), u"row nowrap");
  EXPECT_EQ(InitialValueText(u"flex"), u"0 1 auto");
  EXPECT_EQ(InitialValueText(u"background"), u"rgba(0,0,0,0)");
  EXPECT_EQ(InitialValueText(u"max-block-size"), u"none");
  EXPECT_EQ(InitialValueText(u"color"), u"");
  EXPECT_EQ(InitialValueText(u"flex-"), u"");
  EXPECT_EQ(InitialValueText(u"overflow-wrap"), u"normal");
  EXPECT_FALSE(HasInitialValue(u"overflow-wrap"));
  EXPECT_TRUE(HasInitialValue(u"inset-inline-end"));
  EXPECT_TRUE(HasInitialValue(u"max-block-size"));
  EXPECT_FALSE(HasInitialValue(u"color"));
  EXPECT_EQ(Kinds(InitialValueTokens(u"flex")), "Number \"0\"\nNumber \"1\"\nIdent \"auto\"");
  EXPECT_EQ(Kinds(InitialValueTokens(u"background")),
            "Function \"rgba\"\nOpenPar \"(\"\nNumber \"0\"\nComma \",\"\nNumber \"0\"\nComma \",\"\nNumber \"0\"\n"
            "Comma \",\"\nNumber \"0\"\nClosePar \")\"");
  EXPECT_TRUE(InitialValueTokens(u"color").empty());
  EXPECT_TRUE(HasKeywordDefault(u"font-family"));
  EXPECT_TRUE(HasKeywordDefault(u"color"));
  EXPECT_TRUE(HasKeywordDefault(u"width"));
  EXPECT_FALSE(HasKeywordDefault(u"content"));
}

TEST(InitialValues, ResolveInitialAndUnset) {
  TCSSValue width = Declared(u"width", u"initial");
  ResolveInitialUnset(width);
  EXPECT_EQ(Kinds(width.Tokens), "Ident \"auto\"");
  TCSSValue color = Declared(u"color", u"UNSET");
  ResolveInitialUnset(color);
  EXPECT_EQ(Kinds(color.Tokens), "Ident \"inherit\"");
  // color has no entry in the table, but initial still gives its initial value.
  TCSSValue initialColor = Declared(u"color", u"initial");
  ResolveInitialUnset(initialColor);
  EXPECT_EQ(Kinds(initialColor.Tokens), "Ident \"canvastext\"");
  TCSSValue margin = Declared(u"margin", u"unset");
  ResolveInitialUnset(margin);
  EXPECT_EQ(Kinds(margin.Tokens), "Number \"0\"");
  TCSSValue content = Declared(u"content", u"unset");
  ResolveInitialUnset(content);
  EXPECT_EQ(Kinds(content.Tokens), "Ident \"unset\"");
  TCSSValue two = Declared(u"width", u"initial initial");
  ResolveInitialUnset(two);
  EXPECT_EQ(two.Tokens.size(), 2u);
}

struct TextCase {
  const char16_t* Name;
  const char16_t* Value;
  bool Important;
  const char16_t* Expected;
};

const TextCase kTextCases[] = {
    {u"margin", u"0 auto", false, u"margin:0 auto;"},
    {u"color", u"#fff", true, u"color: #fff!important;"},
    {u"background", u"url(a.png)", false, u"background:url('a.png');"},
    {u"background", u"url(\"it's.png\") no-repeat", false, u"background:url(\"it's.png\") no-repeat;"},
    {u"font-family", u"\"Times New Roman\", serif", false, u"font-family:\"Times New Roman\", serif;"},
    {u"content", u"'say \"hi\"\\\\'", false, u"content:\"say \\\"hi\\\"\\\\\";"},
    {u"width", u"calc(100% - 20px)", false, u"width:calc( 100% - 20px);"},
    {u"quotes", u"'\\a'", false, u"quotes:\"\\a \";"},
    {u"grid-area", u"a\\ b", false, u"grid-area:a\\20 b;"},
    {u"font-family", u"\\31 23", false, u"font-family:\\31 23;"},
    {u"width", u"", false, u"width:;"},
    {u"x", u"a (b)", false, u"x:a ( b);"},
    {u"x", u"@a (b) #c (d)", false, u"x:@a ( b) #c ( d);"},
    {u"x", u"5  %", false, u"x:5  %;"},
    // Addresses are written quoted and escaped (before: this one unquoted, as read).
    {u"x", u"url(a\"b'c)", false, u"x:url('a\"b\\'c');"},
    {u"x", u"url(a\\\\b\\29 )", false, u"x:url('a\\\\b)');"},
    {u"x", u"a\x01", false, u"x:a\x01;"},
};

TEST(CSSValueToString, WritesTextThatReadsBack) {
  for (const TextCase& c : kTextCases) {
    const TCSSValue v = Declared(c.Name, c.Value, c.Important);
    const String text = CSSValueToString(v);
    EXPECT_EQ(text, c.Expected) << CSSDumpText(c.Value);
    // The value part reads back to the same tokens.
    const size_t colon = text.find(u':');
    String value = text.substr(colon + 1);
    value.pop_back();  // ";"
    if (c.Important) value.resize(value.size() - 10);
    EXPECT_EQ(Kinds(CSSValueTokens(value)), Kinds(v.Tokens)) << CSSDumpText(c.Value);
  }
}

TEST(CSSValueToString, FontFamiliesStayTwo) {
  const TCSSValue v = Declared(u"font-family", u"\"Times New Roman\", serif");
  const TCSSTokens again = CSSValueTokens(CSSValueToString(v).substr(12));
  ASSERT_GE(again.size(), 3u);
  EXPECT_EQ(again[0].CType, ctString);
  EXPECT_EQ(again[0].Name, u"Times New Roman");
  EXPECT_EQ(again[1].CType, ctComma);
  EXPECT_EQ(again[2].Name, u"serif");
}

TEST(CSSValue, Hash) {
  EXPECT_EQ(Declared(u"color", u"").Hash(), 0u);
  const TCSSValue v = Declared(u"margin", u"0 auto");
  EXPECT_EQ(v.Hash(), HtStrCRC32(u"0") ^ HtStrCRC32(u"auto"));
  TCSSValue empty = Declared(u"margin", u"#");  // an empty hash text counts as 0xFFFFFFFF
  EXPECT_EQ(empty.Hash(), 0xFFFFFFFFu);
  EXPECT_NE(Declared(u"margin", u"1px 2px").Hash(), Declared(u"margin", u"1px 3px").Hash());
}

TEST(CSSSyntax, SmallTokenTests) {
  EXPECT_TRUE(IsNoneOrPositiveInteger(CSSValueTokens(u"1")));
  EXPECT_TRUE(IsNoneOrPositiveInteger(CSSValueTokens(u"None")));
  for (const char16_t* t : {u"1.0", u"1e0", u"0", u"none none", u"-2", u"1px"})
    EXPECT_FALSE(IsNoneOrPositiveInteger(CSSValueTokens(t))) << CSSDumpText(t);
  EXPECT_TRUE(IsHexDigits(u"09afAF"));
  EXPECT_FALSE(IsHexDigits(u""));
  EXPECT_FALSE(IsHexDigits(u"0g"));
  EXPECT_EQ(DimensionUnit(u"-1.5e+3PX"), u"px");
  EXPECT_EQ(DimensionUnit(u"2em"), u"em");
  EXPECT_EQ(DimensionUnit(u"2e"), u"e");
  EXPECT_EQ(DimensionUnit(u"+.5Q"), u"q");
  EXPECT_TRUE(IsZeroNumberText(u"-0.00"));
  EXPECT_FALSE(IsZeroNumberText(u"+."));
  EXPECT_FALSE(IsZeroNumberText(u"0.1"));
}

TEST(CSSSyntax, ComponentEnds) {
  const TCSSTokens t = CSSValueTokens(u"+5 calc(1px + (2px)) (a) x f( + 6");
  EXPECT_EQ(SyntaxComponentEnd(t, 0), 0);    // +5, one number
  EXPECT_EQ(SyntaxComponentEnd(t, 1), 8);    // calc( ... )
  EXPECT_EQ(SyntaxComponentEnd(t, 9), 11);   // (a)
  EXPECT_EQ(SyntaxComponentEnd(t, 12), 12);  // x
  EXPECT_EQ(SyntaxComponentEnd(t, 13), -1);  // f( never closes
  EXPECT_EQ(SyntaxComponentEnd(t, 15), 16);  // + 6, a sign apart
  EXPECT_EQ(SyntaxComponentEnd(t, 99), -1);
}

struct SyntaxCase {
  uint8_t Kind;
  char16_t Multiplier;
  const char16_t* Value;
  bool Matches;
  const char16_t* Ident = u"";
};

const SyntaxCase kSyntaxCases[] = {
    {sckLength, u'#', u"1px, 2em", true},
    {sckLength, u'#', u"1px 2em", false},
    {sckLength, u'#', u"1px,", false},
    {sckLength, u'+', u"1px 2em", true},
    {sckLength, u'+', u"1px red", false},
    {sckLength, 0, u"0", true},
    {sckLength, 0, u"5", false},
    {sckLength, 0, u"3dvmin", true},
    {sckLength, 0, u"3cqb", true},
    {sckLength, 0, u"3foo", false},
    {sckLength, 0, u"calc(1px + 2px)", true},
    {sckLength, 0, u"rgb(1,2,3)", false},
    {sckLength, 0, u"+3px", true},
    {sckInteger, 0, u"2", true},
    {sckInteger, 0, u"2.0", false},
    {sckInteger, 0, u"2e0", false},
    {sckNumber, 0, u"2.5", true},
    {sckPercentage, 0, u"5%", true},
    {sckLengthPercentage, u'+', u"5% 2px", true},
    {sckColor, 0, u"#abcd", true},
    {sckColor, 0, u"#abcde", false},
    {sckColor, 0, u"canvastext", true},
    {sckColor, 0, u"CurrentColor", true},
    {sckColor, 0, u"rebeccapurple", true},
    {sckColor, 0, u"notacolor", false},
    {sckColor, 0, u"oklch(1 2 3)", true},
    {sckAngle, 0, u"1turn", true},
    {sckAngle, 0, u"1px", false},
    {sckTime, 0, u"2ms", true},
    {sckResolution, 0, u"2dppx", true},
    {sckString, 0, u"'a'", true},
    {sckUrl, 0, u"url(a)", true},
    {sckUrl, 0, u"src(a)", true},
    {sckImage, 0, u"linear-gradient(red, blue)", true},
    {sckTransformFunction, 0, u"rotate(1deg)", true},
    {sckTransformList, 0, u"x", false},
    {sckCustomIdent, 0, u"foo", true},
    {sckCustomIdent, 0, u"inherit", false},
    {sckIdent, 0, u"auto", true, u"auto"},
    {sckIdent, 0, u"Auto", false, u"auto"},
    {sckAny, 0, u"anything at all", false},
    {sckAny, u'+', u"anything at all", true},
};

TEST(CSSSyntax, ComponentsMatchValues) {
  for (const SyntaxCase& c : kSyntaxCases) {
    TCSSPropSynComp comp;
    comp.Kind = c.Kind;
    comp.Multiplier = c.Multiplier;
    comp.Ident = c.Ident;
    EXPECT_EQ(comp.Matches(CSSValueTokens(c.Value)), c.Matches)
        << "kind " << int(c.Kind) << " " << CSSDumpText(c.Value);
  }
  TCSSPropSynComp any;
  EXPECT_FALSE(any.Matches({}));
}

TEST(CSSSyntax, ComputedDependencies) {
  EXPECT_TRUE(HasComputedDependency(CSSValueTokens(u"calc(VAR(--a) + 1px)"), false));
  EXPECT_TRUE(HasComputedDependency(CSSValueTokens(u"env(x)"), false));
  EXPECT_FALSE(HasComputedDependency(CSSValueTokens(u"2em"), false));
  EXPECT_TRUE(HasComputedDependency(CSSValueTokens(u"2em"), true));
  EXPECT_TRUE(HasComputedDependency(CSSValueTokens(u"1px 2RLH"), true));
  EXPECT_FALSE(HasComputedDependency(CSSValueTokens(u"2px 3vw"), true));
}

}  // namespace
}  // namespace vyk::tests
