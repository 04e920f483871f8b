#include "vyk/htmlcss/CSSCalc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vyk/htmlcss/StyleFixture.h"

namespace vyk::tests {
namespace {

struct CalcCase {
  const char16_t* Text;
  float Px;            // PxF against a 16 px font and a parent of 300
  TMeasureUnit Unit;   // after the evaluation
};

const CalcCase kCalcCases[] = {
    {u"calc(100% - 20px)", 280, muPX},
    {u"calc(2 * 3)", 6 * 300, muNone},  // a plain number: a factor of the parent
    {u"calc(2 * 10px)", 20, muPX},
    {u"calc(1px + 2px * 3)", 7, muPX},
    {u"calc((1px + 2px) * 3)", 9, muPX},
    {u"calc(10px / 0)", 10, muPX},
    {u"calc(1px + calc(2px * 3))", 7, muPX},
    {u"calc(10px + var(--x))", 10, muPX},
    {u"calc(2em + 10%)", 62, muPX},
    {u"calc(2 * -(3px))", -6, muPX},
    {u"calc(- (3px) + 10px)", 7, muPX},
    {u"CALC(1in - 6px)", 90, muPX},
    {u"calc(min(10px, 20px) * 2)", 20, muPX},
    {u"calc(10px * )", 10, muPX},
    {u"calc([1px + 2px] * 3)", 9, muPX},
    {u"calc()", 0, muNone},
    {u"min(10px, 2em)", 10, muPX},
    {u"max(10px, 2em)", 32, muPX},
    {u"clamp(10px, 5px, 20px)", 10, muPX},
    {u"clamp(10px, 30px, 20px)", 20, muPX},
    {u"clamp(10px, 20px)", 0, muPX},
    {u"min(10px + 5px, 12px)", 10, muPX},
    {u"max(10%, 20px)", 30, muPX},
    {u"min(max(1px, 5px), calc(2px * 4))", 5, muPX},
    {u"min()", 0, muPX},
    {u"min(1px, , 2px)", 0, muPX},
    // "+5px" is one signed number now; against an operand it still adds.
    {u"calc(10px+5px)", 15, muPX},
    {u"calc(+5px * 2)", 10, muPX},
};

TEST(CSSCalc, Evaluates) {
  TStyleTree tree;
  const float parent = 300;
  for (const CalcCase& c : kCalcCases) {
    const TCSSTokens tokens = CSSValueTokens(c.Text);
    TMeasure m = DecodedMeasure(tokens, tree.Div->BaseStyle(), &parent);
    ASSERT_EQ(m.Calc, &tokens) << CSSDumpText(c.Text);
    EXPECT_FLOAT_EQ(m.PxF(), c.Px) << CSSDumpText(c.Text);
    EXPECT_EQ(m.FMUnit, c.Unit) << CSSDumpText(c.Text);
    EXPECT_EQ(m.Calc, &tokens) << "Calc stays in place";
    EXPECT_FALSE(m.GetAuto());
  }
}

TEST(CSSCalc, FollowsTheParentAtEveryConversion) {
  TStyleTree tree;
  float parent = 300;
  const TCSSTokens tokens = CSSValueTokens(u"calc(50% + 1px)");
  TMeasure m = DecodedMeasure(tokens, tree.Div->BaseStyle(), &parent);
  EXPECT_EQ(m.PxF(), 151);
  parent = 100;
  EXPECT_EQ(m.PxF(), 51);
  EXPECT_EQ(m.Px(), 51);
  tree.Div->BaseStyle()->Zoom = 2;
  EXPECT_EQ(m.Px(), 102);
}

TEST(CSSCalc, DeepNestingIsBounded) {
  auto nested = [](int Depth) {
    String s;
    for (int i = 0; i < Depth; ++i) s += u"min(";
    s += u"1px";
    for (int i = 0; i < Depth; ++i) s += u")";
    return s;
  };
  const TCSSTokens shallow = CSSValueTokens(nested(10));
  EXPECT_EQ(DecodedMeasure(shallow, nullptr).PxF(), 1);
  const TCSSTokens deep = CSSValueTokens(nested(5000));
  EXPECT_EQ(DecodedMeasure(deep, nullptr).PxF(), 0);
  String parens = u"calc(";
  for (int i = 0; i < 100000; ++i) parens += u"(";
  parens += u"2px";
  const TCSSTokens open = CSSValueTokens(parens);
  EXPECT_EQ(DecodedMeasure(open, nullptr).PxF(), 2);  // unclosed: the last operand stands
}

TEST(CSSCalc, MathFunctionValueKeepsTheMeasuresCalc) {
  const TCSSTokens outer = CSSValueTokens(u"calc(1px)");
  const TCSSTokens tokens = CSSValueTokens(u"max(calc(2px * 2), 3px)");
  TMeasure m = DecodedMeasure(outer, nullptr);
  EXPECT_EQ(MathFunctionValue(m, tokens), 4);
  EXPECT_EQ(m.Calc, &outer);
}

TEST(AlphaValue, Helpers) {
  EXPECT_TRUE(std::isnan(NaNMin(1, std::nan(""))));
  EXPECT_TRUE(std::isnan(NaNMax(std::nan(""), 1)));
  EXPECT_EQ(NaNMin(1, 2), 1);
  EXPECT_EQ(NaNMax(1, 2), 2);
  EXPECT_EQ(AlphaDivide(1, 4), 0.25);
  EXPECT_TRUE(std::isnan(AlphaDivide(0, 0)));
  EXPECT_EQ(AlphaDivide(2, 0), INFINITY);
  EXPECT_EQ(AlphaDivide(-2, 0), -INFINITY);
}

struct AlphaCase {
  const char16_t* Text;
  const char* Normalized;  // the number token's text; nullptr: rejected
};

const AlphaCase kAlphaCases[] = {
    {u"0.5", "0.5"},
    {u"calc(50% + 10%)", "0.6"},
    {u"150%", "1"},
    {u"-1", "0"},
    {u"+0.5", "0.5"},
    {u"+ 0.5", nullptr},
    {u"calc(1 +2)", nullptr},
    {u"calc(1 + 2)", "1"},
    {u"calc(0.25 - 0.5)", "0"},
    {u"min(0.5, 50%)", nullptr},
    {u"min(0.5, 0.2, 0.9)", "0.2"},
    {u"max(0.1, 0.4)", "0.4"},
    {u"clamp(0, 2, 1)", "1"},
    {u"clamp(0, 1)", nullptr},
    {u"clamp(0, 1, 2, 3)", nullptr},
    {u"calc(1, 2)", nullptr},
    {u"calc(1/0)", "1"},
    {u"calc(-1/0)", "0"},
    {u"calc(0/0)", "0"},
    {u"calc(50% * 2)", "1"},
    {u"calc(20% * 2)", "0.4"},
    {u"calc(50% * 50%)", nullptr},
    {u"calc(1 / 50%)", nullptr},
    {u"calc(10% / 40%)", "0.25"},
    {u"calc(0.33333)", "0.3333"},
    {u"calc((0.2 + 0.1) * 2)", "0.6"},
    {u"calc(+0.5)", "0.5"},
    {u"red", nullptr},
    {u"1px", nullptr},
    {u"calc(1px)", nullptr},
    {u"calc(0.5", nullptr},
    {u"calc(0.5) 1", nullptr},
    {u"", nullptr},
};

TEST(AlphaValue, Normalizes) {
  for (const AlphaCase& c : kAlphaCases) {
    TCSSTokens tokens = CSSValueTokens(c.Text);
    const TCSSTokens before = tokens;
    const bool ok = NormalizeAlphaValue(tokens);
    EXPECT_EQ(ok, c.Normalized != nullptr) << CSSDumpText(c.Text);
    if (!ok) {
      EXPECT_EQ(tokens.size(), before.size()) << "left alone";
      continue;
    }
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].CType, ctNumber);
    EXPECT_EQ(tokens[0].MUnit, muNone);
    EXPECT_EQ(platform::StringToUtf8(tokens[0].Name), c.Normalized) << CSSDumpText(c.Text);
  }
}

TEST(AlphaValue, WhiteSpaceTokensAndDepth) {
  // Values with their white-space tokens, as an @property initial value may hold them.
  TCSSTokens spaced;
  TCSSTokenizer t(u" calc( 1 - 0.25 ) ", true);
  while (t.Next()) spaced.push_back(t.Token);
  spaced.push_back(t.Token);  // the trailing space
  float v = 0;
  EXPECT_TRUE(ReadAlphaValue(spaced, v));
  EXPECT_FLOAT_EQ(v, 0.75f);

  auto parens = [](int Depth) {
    String s = u"calc(";
    for (int i = 0; i < Depth; ++i) s += u"(";
    s += u"0.5";
    for (int i = 0; i < Depth; ++i) s += u")";
    return s + u")";
  };
  EXPECT_TRUE(ReadAlphaValue(CSSValueTokens(parens(23)), v));
  EXPECT_FALSE(ReadAlphaValue(CSSValueTokens(parens(24)), v));
  EXPECT_EQ(v, 1);  // 1 until success
  EXPECT_FALSE(ReadAlphaValue(CSSValueTokens(parens(10000)), v));
}

}  // namespace
}  // namespace vyk::tests
