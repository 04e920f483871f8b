// The geometry engine's guides: the seventeen formula operators, operands, the order
// guides are stored in (the document's adjust values first), the built-in guides, and
// guides evaluated on demand, with the bounds on guides that name themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/drawing/ShapeTestSupport.h"
#include "vyk/htdictionary.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::drawing {
namespace {

using platform::String;
using vyk::EHtOfficeFileCorrupted;
using vyk::TOOShape;

String U(const std::string& S) { return platform::Utf8ToString(S); }

// The message a formula raises, empty when it raises nothing.
std::string Raised(TOOShape& Shape, const std::u16string& Formula) {
  try {
    Shape.CalcFormula(Formula);
  } catch (const EHtOfficeFileCorrupted& e) {
    return e.what();
  }
  return {};
}

TEST(ShapeFormula, EveryOperatorOfTheTable) {
  struct TCase {
    const char* Formula;
    double Value;
  };
  const TCase cases[] = {
      {"*/ 6 4 3", 8},
      {"*/ 5 7 0", 0},
      {"+- 5 7 2", 10},
      {"+/ 5 7 4", 3},
      {"+/ 5 7 0", 0},
      {"?: half 1 2", 2},     // 0.5 rounds to 0 (halves to even)
      {"?: onehalf 1 2", 1},  // 1.5 rounds to 2
      {"?: 1 1 2", 1},
      {"?: 0 1 2", 2},
      {"?: -1 1 2", 2},
      {"abs -5", 5},
      {"abs 5", 5},
      {"at2 1 1", 2700000},
      {"at2 0 1", 5400000},
      {"at2 -1 0", 10800000},
      {"cat2 10 3 4", 6},
      {"cos 100 0", 100},
      {"cos 100 5490000", 100 * std::cos(92 * M_PI / 180)},  // 91.5 degrees round to 92
      {"max 3 7", 7},
      {"max -3 -7", -3},
      {"min 3 7", 3},
      {"mod 3 4 12", 13},
      {"pin 10 5 20", 10},
      {"pin 0 5 20", 5},
      {"pin 0 30 20", 20},
      {"sat2 10 3 4", 8},
      {"sin 100 1800000", 50},
      {"sin 100 1830000", 100 * std::sin(30.5 * M_PI / 180)},  // not rounded
      {"sqrt 16", 4},
      {"sqrt -4", 0},
      {"sqrt 0", 0},
      {"tan 100 2700000", 100},
      {"tan 100 2730000", 100 * std::tan(45.5 * M_PI / 180)},  // not rounded
      {"val 42", 42},
      {"val -42", -42},
  };
  TOOShape shape(u"<a:custGeom/>", u"a:");
  shape.SetGuide(u"half", 0.5, u"");
  shape.SetGuide(u"onehalf", 1.5, u"");
  for (const TCase& c : cases) EXPECT_NEAR(shape.CalcFormula(U(c.Formula)), c.Value, 1e-9) << c.Formula;
  // cos takes 90 degrees, not 90.5: its cosine is 0, not -0.87.
  EXPECT_NEAR(shape.CalcFormula(u"cos 100 5430000"), 0, 1e-9);
}

TEST(ShapeFormula, SpacesAndMissingOperands) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  EXPECT_EQ(shape.CalcFormula(u"   +-    5  7   2  "), 10);
  EXPECT_EQ(shape.CalcFormula(u""), 0);
  EXPECT_EQ(shape.CalcFormula(u"   "), 0);
  // Operands a formula lacks count 0; those past the third are ignored.
  EXPECT_EQ(shape.CalcFormula(u"+- 5"), 5);
  EXPECT_EQ(shape.CalcFormula(u"*/ 6"), 0);
  EXPECT_EQ(shape.CalcFormula(u"max -3"), 0);
  EXPECT_EQ(shape.CalcFormula(u"mod 3 4"), 5);
  EXPECT_EQ(shape.CalcFormula(u"val"), 0);
  EXPECT_EQ(shape.CalcFormula(u"+- 1 2 3 100"), 0);
}

TEST(ShapeFormula, AnUnknownOperatorIsDamage) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  EXPECT_EQ(Raised(shape, u"foo 1 2"), "Unknown formula foo");
  // Operators match exactly, case included.
  EXPECT_EQ(Raised(shape, u"Val 1"), "Unknown formula Val");
  EXPECT_EQ(Raised(shape, u"*/1 2 3"), "Unknown formula */1");
}

TEST(ShapeFormula, ResultsThatAreNotNumbersCountZero) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  shape.SetGuide(u"inf", std::numeric_limits<double>::infinity(), u"");
  shape.SetGuide(u"nan", std::numeric_limits<double>::quiet_NaN(), u"");
  for (const char16_t* f : {u"val inf", u"+- inf 1 0", u"*/ inf 0 1", u"+- inf 0 inf", u"val nan", u"abs nan",
                            u"sin inf 5400000", u"mod inf 0 0"})
    EXPECT_EQ(shape.CalcFormula(f), 0) << platform::StringToUtf8(f);
  // Large but finite values pass.
  EXPECT_EQ(shape.CalcFormula(u"*/ 2147483647 2147483647 1"), 2147483647.0 * 2147483647.0);
}

TEST(ShapeFormula, OperandsAreGuidesOrWholeNumbers) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  struct TCase {
    const char16_t* Token;
    double Value;
  };
  // 5.5 is a guide name, not a number; only whole numbers read as numbers.
  const TCase plain[] = {{u"", 0},           {u"5.5", 0},
                         {u"-5", -5},        {u"007", 7},
                         {u"+5", 0},         {u"-", 0},
                         {u"12a", 0},        {u"2147483647", 2147483647},
                         {u"2147483648", 0}, {u"-2147483648", -2147483648.0},
                         {u"w", 0}};
  for (const TCase& c : plain) EXPECT_EQ(shape.OperandValue(c.Token), c.Value) << platform::StringToUtf8(c.Token);
  shape.SetGuide(u"5.5", 7, u"");
  shape.SetGuide(u"12", 99, u"");
  EXPECT_EQ(shape.OperandValue(u"5.5"), 7);
  // A stored guide comes before the number.
  EXPECT_EQ(shape.OperandValue(u"12"), 99);
}

TEST(ShapeFormula, TheFirstAdjustValueStoredWins) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  shape.SetGuide(u"adj", 25000, u"val 25000");
  shape.SetGuide(u"adj", 50000, u"val 50000");
  EXPECT_EQ(shape.GuideValue(u"adj"), 25000);
  shape.SetGuide(u"adj2", 1, u"");
  shape.SetGuide(u"adj2", 2, u"");
  EXPECT_EQ(shape.GuideValue(u"adj2"), 1);
  // Other names take the later value and formula; the prefix test is case-sensitive.
  shape.SetGuide(u"x", 1, u"val 1");
  shape.SetGuide(u"x", 2, u"val 2");
  EXPECT_EQ(shape.GuideValue(u"x"), 2);
  shape.SetGuide(u"Adj", 1, u"");
  shape.SetGuide(u"Adj", 2, u"");
  EXPECT_EQ(shape.GuideValue(u"Adj"), 2);
  vyk::TObject* stored = nullptr;
  ASSERT_TRUE(shape.FGuides->TryGetValue(u"x", stored));
  EXPECT_EQ(static_cast<vyk::TOOFormulaValue*>(stored)->FFormula, u"val 2");
}

// The document's adjust value (val 25000) goes before the preset's default (val 50000);
// the other adjust names of the presets take the definition's value.
TEST(ShapeFormula, TheDocumentsAdjustValuesComeFirst) {
  const auto triangle = vyk::PresetShapeLibrary()->ShapeNode(u"triangle");
  ASSERT_NE(triangle, nullptr);
  TOOShape shape(triangle->Code(), u"");
  const auto adjust = vyk::THtXMLNode::Create(
      u"<a:avLst><a:gd name=\"adj\" fmla=\"val 25000\"/><a:gd name=\"hf\" fmla=\"val 1\"/></a:avLst>");
  shape.FAdjustList = adjust.get();
  String svg;
  int32_t images = 0;
  shape.AsSVG(svg, {0, 0, 100, 50}, u"#ff0000", u"#000000", u"1px", images, {}, u"", u"", 0);
  EXPECT_EQ(shape.GuideValue(u"adj"), 25000);
  // hf is not an adjust name by its prefix: the definition's later store replaces it;
  // the triangle has none, so the document's value stays.
  EXPECT_EQ(shape.GuideValue(u"hf"), 1);
  EXPECT_NE(svg.find(u"d=\"M0 50 25 0 100 50z \""), String::npos) << platform::StringToUtf8(svg);

  TOOShape custom(
      u"<a:custGeom><a:avLst><a:gd name=\"hf\" fmla=\"val 30000\"/><a:gd name=\"adj\" fmla=\"val 9\"/>"
      u"</a:avLst></a:custGeom>",
      u"a:");
  custom.FAdjustList = adjust.get();
  custom.AsSVG(svg, {0, 0, 100, 50}, u"", u"", u"1px", images, {}, u"", u"", 0);
  EXPECT_EQ(custom.GuideValue(u"hf"), 30000);
  EXPECT_EQ(custom.GuideValue(u"adj"), 25000);
}

TEST(ShapeFormula, TheBuiltInGuides) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  String svg;
  int32_t images = 0;
  // Callers pass boxes at 0, 0; an offset box shows which guides read the bounds.
  shape.AsSVG(svg, {10, 20, 110, 70}, u"", u"", u"1px", images, {}, u"", u"", 0);
  const double w = 100 * 9525.0, h = 50 * 9525.0;
  struct TCase {
    const char16_t* Name;
    double Value;
  };
  const TCase cases[] = {
      {u"w", w},
      {u"h", h},
      {u"wd2", w / 2},
      {u"wd3", w / 3},
      {u"wd4", w / 4},
      {u"wd5", w / 5},
      {u"wd6", w / 6},
      {u"wd8", w / 8},
      {u"wd10", w / 10},
      {u"wd12", w / 12},
      {u"wd32", w / 32},
      {u"hd2", h / 2},
      {u"hd3", h / 3},
      {u"hd4", h / 4},
      {u"hd5", h / 5},
      {u"hd6", h / 6},
      {u"hd8", h / 8},
      {u"ss", h},
      {u"ls", w},
      {u"ssd2", h / 2},
      {u"ssd4", h / 4},
      {u"ssd6", h / 6},
      {u"ssd8", h / 8},
      {u"ssd16", h / 16},
      {u"ssd32", h / 32},
      {u"cd2", 10800000},
      {u"cd4", 5400000},
      {u"cd8", 2700000},
      {u"3cd4", 16200000},
      {u"3cd8", 8100000},
      {u"5cd8", 13500000},
      {u"7cd8", 18900000},
      {u"l", 10 * 9525.0},
      {u"t", 20 * 9525.0},
      {u"r", 110 * 9525.0},
      {u"b", 70 * 9525.0},
      {u"hc", 60 * 9525.0},
      {u"vc", 45 * 9525.0},
  };
  for (const TCase& c : cases) {
    vyk::TObject* stored = nullptr;
    ASSERT_TRUE(shape.FGuides->TryGetValue(c.Name, stored)) << platform::StringToUtf8(c.Name);
    // Single precision, as the sizes are.
    EXPECT_NEAR(static_cast<vyk::TOOFormulaValue*>(stored)->FValue, c.Value, c.Value * 1e-6)
        << platform::StringToUtf8(c.Name);
    EXPECT_EQ(static_cast<vyk::TOOFormulaValue*>(stored)->FFormula, u"");
  }
  EXPECT_EQ(shape.FGuides->Count(), static_cast<int32_t>(std::size(cases)));
  // A tall box swaps the short and the long side.
  TOOShape tall(u"<a:custGeom/>", u"a:");
  tall.AsSVG(svg, {0, 0, 20, 80}, u"", u"", u"1px", images, {}, u"", u"", 0);
  EXPECT_EQ(tall.GuideValue(u"ss"), 20 * 9525.0);
  EXPECT_EQ(tall.GuideValue(u"ls"), 80 * 9525.0);
}

TEST(ShapeFormula, GuidesAskedForEarlyAreEvaluatedOnDemand) {
  // ("b" would be the built-in bottom.)
  TOOShape shape(
      u"<a:custGeom><a:gdLst><a:gd name=\"p\" fmla=\"+- q 1 0\"/><a:gd name=\"q\" fmla=\"val 5\"/>"
      u"<a:gd name=\"c\" fmla=\"*/ d 2 1\"/></a:gdLst><a:avLst><a:gd name=\"d\" fmla=\"val 7\"/>"
      u"</a:avLst></a:custGeom>",
      u"a:");
  // Not stored yet: the definition's guide is evaluated afresh, and not stored.
  EXPECT_EQ(shape.GuideValue(u"p"), 6);
  EXPECT_EQ(shape.FGuides->Count(), 0);
  EXPECT_EQ(shape.GuideValue(u"nowhere"), 0);
  String svg;
  int32_t images = 0;
  shape.AsSVG(svg, {0, 0, 100, 50}, u"", u"", u"1px", images, {}, u"", u"", 0);
  EXPECT_EQ(shape.GuideValue(u"p"), 6);
  EXPECT_EQ(shape.GuideValue(u"q"), 5);
  EXPECT_EQ(shape.GuideValue(u"c"), 14);
}

// The format leaves guides that name themselves open; here they are damage, named,
// and never a stack overflow or a run without end.
TEST(ShapeFormula, GuidesThatDependOnThemselvesAreDamage) {
  const auto render = [](const String& Guides) { return RenderedOrRefused(u"<a:gdLst>" + Guides + u"</a:gdLst>"); };
  EXPECT_EQ(render(u"<a:gd name=\"g\" fmla=\"+- g 1 0\"/>"), "Guide g depends on itself");
  // p asks for q on demand, q for p, p for q again.
  EXPECT_EQ(render(u"<a:gd name=\"p\" fmla=\"+- q 1 0\"/><a:gd name=\"q\" fmla=\"*/ p 2 1\"/>"),
            "Guide q depends on itself");
  // A guide stored before is no loop: "x" refers to its earlier value.
  EXPECT_EQ(render(u"<a:gd name=\"x\" fmla=\"val 5\"/><a:gd name=\"x\" fmla=\"+- x 1 0\"/>"), "rendered");
  // A forward chain longer than the bound.
  String chain;
  for (int i = 0; i < 100; ++i)
    chain += u"<a:gd name=\"g" + U(std::to_string(i)) + u"\" fmla=\"+- g" + U(std::to_string(i + 1)) + u" 1 0\"/>";
  // g1 to g64 are open when g65 is asked for.
  EXPECT_EQ(render(chain), "Guide g65 depends on guides nested too deeply");
  // A chain within the bound whose guides name the next one twice: 2^40 evaluations.
  String doubling;
  for (int i = 0; i < 40; ++i)
    doubling += u"<a:gd name=\"g" + U(std::to_string(i)) + u"\" fmla=\"+- g" + U(std::to_string(i + 1)) + u" g" +
                U(std::to_string(i + 1)) + u" 0\"/>";
  doubling += u"<a:gd name=\"g40\" fmla=\"val 1\"/>";
  EXPECT_NE(render(doubling).find("takes too many guide evaluations"), std::string::npos);
  // Within both bounds the same chain evaluates.
  String shortChain;
  for (int i = 0; i < 10; ++i)
    shortChain += u"<a:gd name=\"g" + U(std::to_string(i)) + u"\" fmla=\"+- g" + U(std::to_string(i + 1)) + u" g" +
                  U(std::to_string(i + 1)) + u" 0\"/>";
  shortChain += u"<a:gd name=\"g10\" fmla=\"val 1\"/>";
  TOOShape shape(u"<a:custGeom><a:gdLst>" + shortChain + u"</a:gdLst></a:custGeom>", u"a:");
  EXPECT_EQ(shape.GuideValue(u"g0"), 1024);
}

TEST(ShapeFormula, PixelsFromEmu) {
  TOOShape shape(u"<a:custGeom/>", u"a:");
  shape.FScaleX = 2;
  shape.FScaleY = 0.5;
  EXPECT_EQ(shape.ToPixelsX(9525), 2);
  EXPECT_EQ(shape.ToPixelsY(9525), 0.5);
  // Bounded, and NaN counts 0.
  EXPECT_EQ(shape.ToPixelsX(1e300), vyk::kOOMaxCoordinate);
  EXPECT_EQ(shape.ToPixelsY(-1e300), -vyk::kOOMaxCoordinate);
  EXPECT_EQ(shape.ToPixelsX(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace tests::drawing
