/*
 * Runs the SVG attribute readers on short texts and compares what they return, mostly through
 * tables whose rows pair an input with its expected answer. Test texts are widened to UTF-16
 * first, and a parsed length is flattened to one string, so that flags, value and unit compare in
 * one step. Output variables often start from a value the reader should overwrite, which also
 * checks what a refused input leaves behind. Many rows sit on either side of a limit, so a changed
 * bound shows up here.
 */
#include "vyk/htsvg/SvgAttrValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk {
namespace {

// Widens char by char without decoding UTF-8, which is enough because the table texts are ASCII.
platform::String U(const char* S) {
  const std::string s(S);
  return platform::String(s.begin(), s.end());
}

// "P V I C value unit" for one parsed length.
std::string Dump(const TSvgLengthAttr& A) {
  // The four flags keep fixed columns, with '-' for an unset one, so "PVI-" differs from "PV-C" by
  // position as well as by letter.
  std::string s;
  s += A.Present ? 'P' : '-';
  s += A.Valid ? 'V' : '-';
  s += A.Invalid ? 'I' : '-';
  s += A.IsCalc ? 'C' : '-';
  // A calc length is compared by its flags alone; its value and unit are left out of the string.
  if (A.Valid && !A.IsCalc) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, " %g u%d", static_cast<double>(A.Value), static_cast<int>(A.Unit));
    s += buffer;
  }
  return s;
}

// Valid and Invalid are separate flags: "-3" and "4lh" set both, while "4foo" sets neither. A q is
// a quarter millimetre, so "8q" becomes 2 in the unit that mm uses. In "3e1em" the first e starts
// an exponent, giving 30 em, but in "3em" it belongs to the unit. Sizes are pulled into range,
// 1e40 to 1e7 and 1e-40 to 1e-30. A calc left open at the end of the text still counts, but not
// one with a semicolon inside.
TEST(SvgAttrValues, ParseLengthAttrTable) {
  struct TCase {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {"10", "PV-- 10 u0"},
      {" \t10px\n", "PV-- 10 u0"},
      {"5.5E1mm", "PV-- 55 u3"},
      {"8q", "PV-- 2 u3"},
      {"8Q", "PV-- 2 u3"},
      {"-3", "PVI- 3 u0"},
      {"-0", "PV-- 0 u0"},
      {"+4", "PV-- 4 u0"},
      {"4lh", "PVI- 4 u0"},
      {"2CAP", "PVI- 2 u0"},
      {"4foo", "P---"},
      {"5.", "P---"},
      {".", "P---"},
      {"", "P---"},
      {"  ", "P---"},
      {"e5", "P---"},
      {".5%", "PV-- 0.5 u1"},
      {"3em", "PV-- 3 u6"},
      {"3e1em", "PV-- 30 u6"},
      {"2Ex", "PV-- 2 u7"},
      {"1VMAX", "PV-- 1 u17"},
      {"1e40", "PV-- 1e+07 u0"},
      {"1e-40", "PV-- 1e-30 u0"},
      {"12345678901234567890", "PV-- 1e+07 u0"},
      {"calc(1px + 2%)", "PVIC"},
      {"CLAMP(1px, 2px, 3px)", "PVIC"},
      {"calc(1px;", "P---"},
      {"calc(1px) x", "P---"},
      {"foo(1px)", "P---"},
      {"calc(1px", "PVIC"},
      {"var(--a)", "PVIC"},
      {"calc(\"a\")", "P---"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Dump(SvgParseLengthAttr(U(c.Text))), c.Expected) << c.Text;
}

TEST(SvgAttrValues, CalcCallNestingIsBounded) {
  // The last argument is the index of the last character, not a length. With the parenthesis of
  // calc itself this text opens 101 levels and is refused; the next one opens 100 and passes,
  // although neither closes them.
  std::string deep = "calc(";
  for (int i = 0; i < 100; ++i) deep += "(";
  EXPECT_FALSE(SvgIsCalcCall(U(deep.c_str()), 0, deep.size() - 1));
  std::string ok = "calc(";
  for (int i = 0; i < 99; ++i) ok += "(";
  EXPECT_TRUE(SvgIsCalcCall(U(ok.c_str()), 0, ok.size() - 1));
  EXPECT_FALSE(SvgIsCalcCall(u"calc", 0, 3));
  // In an empty text index 0 is already past the end, so the answer must come without reading a
  // character.
  EXPECT_FALSE(SvgIsCalcCall(u"", 0, 0));
}

TEST(SvgAttrValues, SmallNormalisers) {
  EXPECT_EQ(SvgBalanceParens(u"calc((1px"), u"calc((1px))");
  // Missing closing parentheses are appended, but surplus ones stay as they are.
  EXPECT_EQ(SvgBalanceParens(u"a))"), u"a))");
  EXPECT_TRUE(SvgNotNegative(u" 3"));
  EXPECT_FALSE(SvgNotNegative(u"\t-3"));
  EXPECT_EQ(SvgTrimAroundCommas(u"a ,\t b , c"), u"a,b,c");
  // The comma between two functions disappears along with the blanks, while the one between
  // arguments stays.
  EXPECT_EQ(SvgCompactTransformText(u"translate(1 , 2) ,\n scale(3)  "), u"translate(1,2)scale(3)");
  EXPECT_EQ(SvgCountSubpaths(u"M0 0L1 1m2 2z"), 2);
}

TEST(SvgAttrValues, ParseNumberAttr) {
  EXPECT_FLOAT_EQ(SvgParseNumberAttr(u"  2.5"), 2.5f);
  EXPECT_FLOAT_EQ(SvgParseNumberAttr(u"-4"), -4);
  // A one with thirty zeros is 1e30 written out, and both spellings give 0, the same answer as
  // text that is no number.
  EXPECT_EQ(SvgParseNumberAttr(U(("1" + std::string(30, '0')).c_str())), 0);
  EXPECT_EQ(SvgParseNumberAttr(u"1e30"), 0);
  EXPECT_FLOAT_EQ(SvgParseNumberAttr(u"2.5e3"), 2500);
  EXPECT_EQ(SvgParseNumberAttr(u"abc"), 0);
}

// With Fraction set, "10%" becomes 0.1 and a bare number passes, but a unit is refused. Without it
// the percentage is refused and units convert at 96 px per inch: 72pt is 72 * 96 / 72 = 96, and
// 1pc is 16. The upper limit lies between 1e9 and 2e9.
TEST(SvgAttrValues, ParseUserLengthTable) {
  struct TCase {
    const char* Text;
    bool Fraction;
    bool Ok;
    float Value;
  } cases[] = {
      {"10%", true, true, 0.1f},    {"10%", false, false, 0},  {"1in", false, true, 96},
      {"3px", true, false, 0},      {"3px", false, true, 3},   {"1e31", false, false, 0},
      {"2e2", false, true, 200},    {"1e9", false, true, 1e9f}, {"2e9", false, false, 0},
      {"72PT", false, true, 96},    {"1pc", false, true, 16},  {"25.4mm", false, true, 96},
      {"2.54cm", false, true, 96},  {".", false, false, 0},    {"", false, false, 0},
      {"0.5", true, true, 0.5f},    {"3 em", false, false, 0}, {"-2 px ", false, true, -2},
  };
  for (const TCase& c : cases) {
    // Refused rows expect 0, so starting at -1 shows that the reader writes its output on failure
    // too.
    float v = -1;
    EXPECT_EQ(SvgParseUserLength(U(c.Text), c.Fraction, v), c.Ok) << c.Text;
    EXPECT_NEAR(v, c.Value, 1e-3) << c.Text;
  }
  float v = -1;
  const std::string longNumber(40, '1');
  EXPECT_FALSE(SvgParseUserLength(U(longNumber.c_str()), false, v));
  // Blank text succeeds with 0 here, whereas the plain reader refuses an empty one.
  EXPECT_TRUE(SvgParseUserLengthOpt(u"  ", false, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(SvgParseUserLengthOpt(u"x", false, v));
}

// The position carries over from call to call, so each read has to skip the blanks and commas
// before its number and stop right behind it. After 3 only the x is left, and the read fails.
TEST(SvgAttrValues, ReadNumberAtWalksAList) {
  const std::u16string_view text = u" 1, -2.5e1\t.5 +3x";
  size_t pos = 0;
  double v = 0;
  ASSERT_TRUE(SvgReadNumberAt(text, pos, v));
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(SvgReadNumberAt(text, pos, v));
  EXPECT_EQ(v, -25);
  ASSERT_TRUE(SvgReadNumberAt(text, pos, v));
  EXPECT_EQ(v, 0.5);
  ASSERT_TRUE(SvgReadNumberAt(text, pos, v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(SvgReadNumberAt(text, pos, v));
  pos = 0;
  EXPECT_FALSE(SvgReadNumberAt(u"2e31", pos, v));
  pos = 0;
  EXPECT_FALSE(SvgReadNumberAt(u"2e9", pos, v));
}

// Answer 0 is a usable scale and translation, 1 a scale of zero, and 2 a transform that is
// refused. Functions apply in written order: after scale(2) a translate(5) moves by 2 * 5 = 10,
// while before it the 5 stays.
TEST(SvgAttrValues, ParseScaleTranslateTable) {
  struct TCase {
    const char* Text;
    int32_t Answer;
    double Sx, Sy, Tx, Ty;
  } cases[] = {
      {"translate(5) scale(2)", 0, 2, 2, 5, 0},
      {"scale(2) translate(5)", 0, 2, 2, 10, 0},
      {"scale(0)", 1, 0, 0, 0, 0},
      {"scale(-1,1)", 2, -1, 1, 0, 0},
      {"rotate(30)", 2, 1, 1, 0, 0},
      {"", 0, 1, 1, 0, 0},
      {" TRANSLATE ( 1 , 2 ) ", 0, 1, 1, 1, 2},
      {"matrix(2 0 0 3 4 5)", 0, 2, 3, 4, 5},
      {"matrix(1 1 0 1 0 0)", 2, 1, 1, 0, 0},
      {"matrix(1 0 0 1 0)", 2, 1, 1, 0, 0},
      {"translate(1 2 3)", 2, 1, 1, 0, 0},
      {"translate(1", 2, 1, 1, 0, 0},
      {"scale(1e9) scale(1e9)", 2, 1, 1, 0, 0},
      {"scale(2)x", 2, 1, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    double sx, sy, tx, ty;
    EXPECT_EQ(SvgParseScaleTranslate(U(c.Text), sx, sy, tx, ty), c.Answer) << c.Text;
    // Among the rows with answer 2 only the mirrored scale(-1,1) has its numbers compared; in the
    // others they are fillers.
    if (c.Answer != 2 || c.Sx < 0) {
      EXPECT_EQ(sx, c.Sx) << c.Text;
      EXPECT_EQ(sy, c.Sy) << c.Text;
      EXPECT_EQ(tx, c.Tx) << c.Text;
      EXPECT_EQ(ty, c.Ty) << c.Text;
    }
  }
  std::string many;
  // Seventeen scales by 1 still multiply to 1, so the number of functions, not the result, causes
  // the refusal.
  for (int i = 0; i < 17; ++i) many += "scale(1) ";
  double sx, sy, tx, ty;
  EXPECT_EQ(SvgParseScaleTranslate(U(many.c_str()), sx, sy, tx, ty), 2);
}

// X and Y are the share of the spare room placed before the picture: 0 for min, 0.5 for mid, 1 for
// max. A refused text still writes the centred, unsliced default, and "slices" does not count as
// slice.
TEST(SvgAttrValues, ParseAspectRatioTable) {
  struct TCase {
    const char* Text;
    bool Ok;
    float X, Y;
    bool Slice;
  } cases[] = {
      {"xMaxYMin slice", true, 1, 0, true},
      {"defer xMidYMid", true, 0.5f, 0.5f, false},
      {"none", false, 0.5f, 0.5f, false},
      {"xMidYMid  slice", true, 0.5f, 0.5f, true},
      {"\txminymax\nmeet ", true, 0, 1, false},
      {"xMinYMax slices", true, 0, 1, false},
      {"xMinYMa", false, 0.5f, 0.5f, false},
      {"xMinXMax", false, 0.5f, 0.5f, false},
      {"", false, 0.5f, 0.5f, false},
  };
  for (const TCase& c : cases) {
    float x = -1, y = -1;
    bool slice = true;
    EXPECT_EQ(SvgParseAspectRatio(U(c.Text), x, y, slice), c.Ok) << c.Text;
    EXPECT_EQ(x, c.X) << c.Text;
    EXPECT_EQ(y, c.Y) << c.Text;
    EXPECT_EQ(slice, c.Slice) << c.Text;
  }
}

// An empty id stands for refusal. Quotes must pair up, and blanks are accepted around the id but
// not within it.
TEST(SvgAttrValues, UrlIdTable) {
  struct TCase {
    const char* Text;
    const char* Id;
  } cases[] = {
      {"url(#a)", "a"},          {"url( '#a' )", "a"}, {"url(#a b)", ""},    {"url(#a)x", ""},
      {"url(a)", ""},            {" URL(\"#g1\") ", "g1"}, {"url(#)", ""},    {"url(#a", ""},
      {"url('#a)", ""},          {"url('#a' x)", ""},  {"url(#a )", "a"},    {"url(#a\"b)", ""},
      {"url(#a(b)", ""},         {"ur(#a)", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(SvgUrlId(U(c.Text)), U(c.Id)) << c.Text;
}

TEST(SvgAttrValues, ClipPathUnits) {
  THtmlNode node;
  EXPECT_FALSE(SvgClipPathUnitsIsBBox(&node));
  node.SetAttr(u"clipPathUnits", u" ObjectBoundingBox ");
  EXPECT_TRUE(SvgClipPathUnitsIsBBox(&node));
  node.SetAttr(u"clippathunits", u"userSpaceOnUse");
  EXPECT_FALSE(SvgClipPathUnitsIsBBox(&node));  // the lower-case spelling is read first
  EXPECT_FALSE(SvgClipPathUnitsIsBBox(nullptr));
}

TEST(SvgAttrValues, MeasurePxClamped) {
  TMeasure m;
  m.Init(nullptr);
  m.FMUnit = muPX;
  m.SetValue(1e30f);
  EXPECT_EQ(SvgMeasurePxClamped(m), kSvgMaxLength);
  m.SetValue(-1e30f);
  EXPECT_EQ(SvgMeasurePxClamped(m), -kSvgMaxLength);
  m.FMUnit = muIN;
  m.SetValue(1e6f);  // 9.6e7 px
  EXPECT_EQ(SvgMeasurePxClamped(m), kSvgMaxLength);
  // NaN fails every ordered comparison, so a plain clamp to the two limits would not be certain to
  // catch it.
  m.SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(SvgMeasurePxClamped(m), 0);
  m.FMUnit = muMM;
  m.SetValue(25.4f);
  EXPECT_FLOAT_EQ(SvgMeasurePxClamped(m), 96);
}

// One unusable entry, such as a percentage or an em, rejects the whole list, while an empty text
// is a valid empty list. 2mm comes to 2 * 96 / 25.4, about 7.56 px.
TEST(SvgAttrValues, DashLists) {
  struct TCase {
    const char16_t* Text;
    bool Ok;
    std::vector<float> Dashes;
  } cases[] = {
      {u"5, 10", true, {5, 10}},
      {u"2mm 1in", true, {2 * 96 / 25.4f, 96}},
      {u"5 10%", false, {}},
      {u"none", false, {}},
      {u"1em 2", false, {}},
      {u"", true, {}},
  };
  for (const TCase& c : cases) {
    TCSSParser parser(c.Text, true);
    TCSSTokens tokens;
    parser.ReadTokens(tokens);
    // The leftover 42 makes the size check fail unless the reader clears the list, even when it
    // refuses the text.
    std::vector<float> dashes{42};
    EXPECT_EQ(SvgReadDashArray(tokens, 0, dashes), c.Ok) << platform::StringToUtf8(c.Text);
    // Has to stop the test on a mismatch, because the loop below indexes the expected list by the
    // size of the actual one.
    ASSERT_EQ(dashes.size(), c.Dashes.size()) << platform::StringToUtf8(c.Text);
    for (size_t i = 0; i < dashes.size(); ++i) EXPECT_NEAR(dashes[i], c.Dashes[i], 1e-3);
  }
}

}  // namespace
}  // namespace vyk
