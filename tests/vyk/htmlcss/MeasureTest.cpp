#include "vyk/htmlcss/Measure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/vyk/htmlcss/StyleFixture.h"

namespace vyk::tests {
namespace {

struct PxCase {
  const char16_t* Text;
  float Expected;
};

// Against the div of the fixture: font 16 px (x-height 8), root font 20 px, parent 300,
// viewport 800 x 600. Times, angles and unknown units follow the default rule: a factor
// of the parent.
const PxCase kPxCases[] = {
    {u"10px", 10},       {u"50%", 150},      {u"1in", 96},      {u"1pt", 1.3333334f}, {u"1pc", 16},
    {u"2.54cm", 96},     {u"25.4mm", 96},    {u"2em", 32},      {u"2ex", 16},         {u"2ch", 16},
    {u"2rem", 40},       {u"10vw", 80},      {u"10vh", 60},     {u"10vmin", 60},      {u"10vmax", 80},
    {u"10dvh", 60},      {u"10svw", 80},     {u"3", 3},         {u"2s", 600},         {u"90deg", 27000},
    {u"12qux", 3600},      {u"-1.5e1px", -15},
};

TEST(MeasurePxF, EveryUnit) {
  TStyleTree tree;
  const float parent = 300;
  for (const PxCase& c : kPxCases) {
    const TCSSTokens tokens = CSSValueTokens(c.Text);
    TMeasure m = DecodedMeasure(tokens, tree.Div->BaseStyle(), &parent);
    EXPECT_FLOAT_EQ(m.PxF(), c.Expected) << CSSDumpText(c.Text);
  }
}

TEST(MeasurePxF, SpecialBases) {
  TStyleTree tree;
  // A percentage without base, ex without style, ch of a 14 px font.
  TCSSTokens percent = CSSValueTokens(u"50%");
  EXPECT_EQ(DecodedMeasure(percent, tree.Div->BaseStyle()).PxF(), 0);
  TCSSTokens ex = CSSValueTokens(u"2ex");
  EXPECT_EQ(DecodedMeasure(ex, nullptr).PxF(), 22);
  tree.Div->BaseStyle()->IntFontSize = 14;
  TCSSTokens ch = CSSValueTokens(u"2ch");
  EXPECT_EQ(DecodedMeasure(ch, tree.Div->BaseStyle()).PxF(), 14);
  // rem is the root element's font size: the html element's own (20 px) for the html
  // element, and for the node above it, which has no html element at or above it, its
  // own.
  TCSSTokens rem = CSSValueTokens(u"2rem");
  EXPECT_EQ(DecodedMeasure(rem, tree.Html->BaseStyle()).PxF(), 40);
  tree.Doc->BaseStyle()->IntFontSize = 15;
  EXPECT_EQ(DecodedMeasure(rem, tree.Doc->BaseStyle()).PxF(), 30);
  // Without a style: em, ch and rem use the default 16 px, viewport units 0.
  TCSSTokens loose = CSSValueTokens(u"1em 1ch 1rem 10vw");
  TCSSTokenSequence ts;
  ts.Init(&loose);
  const float expected[] = {16, 8, 16, 0};
  for (float e : expected) {
    TMeasure m;
    m.Decode(ts);
    EXPECT_EQ(m.PxF(), e);
    ts.Next();
  }
}

TEST(MeasurePxF, ScaleFactorAndViewportOfTheOwner) {
  class TScaled : public TRecordingNode {
   public:
    float ScaleFactor() override { return 2; }
  };
  TStyleTree tree;
  auto* node = new TScaled();
  node->SetParent(tree.Body);
  tree.Body->Nodes()->Add(node);
  node->CreateStyle();
  node->OuterRect = TRectF{10, 20, 410, 220};  // 400 x 200
  TCSSTokens tokens = CSSValueTokens(u"10vw");
  EXPECT_EQ(DecodedMeasure(tokens, node->BaseStyle()).PxF(), 20);
}

TEST(MeasurePxF, UnitlessFactorOfParent) {
  TMeasure m;
  m.Parse(u"1.5");
  EXPECT_EQ(m.FMUnit, muNone);
  const float parent = 20;
  m.Parent = &parent;
  EXPECT_EQ(m.PxF(), 30);
  TStyleTree tree;
  tree.Div->BaseStyle()->Zoom = 2;
  m.Style = tree.Div->BaseStyle();
  EXPECT_EQ(m.Px(), 30);
}

struct RoundCase {
  const char16_t* Text;
  float FontSize;
  float Zoom;
  int32_t Expected;
};

const RoundCase kRoundCases[] = {
    {u"0.5em", 13, 1, 6},  // halves to even for em
    {u"0.5em", 15, 1, 8},  {u"6.5px", 16, 1, 7}, {u"-6.5px", 16, 1, -7},
    {u"10px", 16, 2, 20},  {u"50%", 16, 2, 150},  {u"0.5em", 13, 2, 13},
    {u"1in", 16, 1.5, 144}, {u"1rem", 16, 1, 20}, {u"1rem", 16, 2, 40},
    {u"10vw", 16, 2, 160},
};

TEST(MeasurePx, RoundingAndZoom) {
  for (const RoundCase& c : kRoundCases) {
    TStyleTree tree;
    TBaseElementStyle* style = tree.Div->BaseStyle();
    style->IntFontSize = c.FontSize;
    style->Zoom = c.Zoom;
    const float parent = 300;
    const TCSSTokens tokens = CSSValueTokens(c.Text);
    TMeasure m = DecodedMeasure(tokens, style, &parent);
    EXPECT_EQ(m.Px(), c.Expected) << CSSDumpText(c.Text) << " zoom " << c.Zoom;
  }
}

TEST(MeasurePx, HugeValuesStayWithinRange) {
  TMeasure m;
  m.SetPx(3e38f);
  EXPECT_EQ(m.Px(), INT32_MAX);
  m.SetPx(-3e38f);
  EXPECT_EQ(m.Px(), INT32_MIN);
}

TEST(Measure, FreshMeasureIsAuto) {
  TMeasure m;
  m.Init(nullptr);
  EXPECT_TRUE(m.GetAuto());
  EXPECT_EQ(m.PxF(), 0);
  EXPECT_EQ(m.Px(), 0);
  EXPECT_EQ(m.AsString(), u"auto");
  m.SetValue(0);  // equal to the stored 0: nothing changes
  EXPECT_TRUE(m.GetAuto());
  m.SetValue(4);
  EXPECT_FALSE(m.GetAuto());
  EXPECT_FALSE(m.Flags.Contains(mfZero));
  m.SetValue(0);
  EXPECT_TRUE(m.Flags.Contains(mfZero));
  EXPECT_EQ(m.AsString(), u"0");
  m.SetPx(std::nanf(""));
  EXPECT_TRUE(std::isnan(m.FValue));
}

TEST(Measure, RelativeAndAssign) {
  TMeasure m;
  EXPECT_TRUE(m.Relative());  // auto
  m.SetPx(5);
  EXPECT_FALSE(m.Relative());
  m.FMUnit = muPercent;
  EXPECT_TRUE(m.Relative());
  TStyleTree tree;
  TMeasure copy;
  copy.Init(tree.Div->BaseStyle());
  const float parent = 7;
  m.Parent = &parent;
  copy.Assign(m);
  EXPECT_EQ(copy.FValue, 5);
  EXPECT_EQ(copy.FMUnit, muPercent);
  EXPECT_EQ(copy.Parent, &parent);
  EXPECT_EQ(copy.Style, tree.Div->BaseStyle());  // the style is not copied
}

struct DecodeCase {
  const char16_t* Text;
  const char* Expected;  // AsString
  uint16_t Flags;        // TMeasureFlags bits
};

constexpr uint16_t F(std::initializer_list<TMeasureFlag> f) { return TMeasureFlags(f).Bits(); }

const DecodeCase kDecodeCases[] = {
    {u"center", "50%", F({mfNotAuto, mfCenter})},
    {u"LEFT", "0%", F({mfNotAuto, mfLeft})},
    {u"bottom", "100%", F({mfNotAuto, mfBottom})},
    {u"none", "auto", 0},
    {u"NONE", "0px", F({mfNotAuto})},  // only the lower-case none is known
    {u"normal", "0", F({mfNotAuto, mfInitial})},
    {u"auto", "auto", 0},
    {u"max-content", "auto", 0},
    {u"inherit", "0px", F({mfNotAuto, mfInherit})},
    {u"initial", "auto", F({mfInitial})},
    {u"larger", "120%", F({mfNotAuto})},
    {u"smaller", "80%", F({mfNotAuto})},
    {u"thick", "3px", F({mfNotAuto})},
    {u"small", "14px", F({mfNotAuto})},
    {u"xx-large", "26px", F({mfNotAuto})},
    {u"12.3456px", "12.346px", F({mfNotAuto})},
    {u"0.5em", "0.5em", F({mfNotAuto})},
    {u"7", "7px", F({mfNotAuto})},
    {u"calc(1px)", "0px", F({mfNotAuto})},
    {u"rgb(1,2,3)", "auto", 0},
};

TEST(MeasureDecode, KeywordsAndNumbers) {
  for (const DecodeCase& c : kDecodeCases) {
    const TCSSTokens tokens = CSSValueTokens(c.Text);
    TMeasure m;
    m.Init(nullptr);
    m.FMUnit = muPX;  // as a previous number would have left it
    TCSSTokenSequence ts;
    ts.Init(&tokens);
    m.Decode(ts);
    EXPECT_EQ(platform::StringToUtf8(m.AsString()), c.Expected) << CSSDumpText(c.Text);
    EXPECT_EQ(m.Flags.Bits(), c.Flags) << CSSDumpText(c.Text);
  }
}

TEST(MeasureDecode, MathFunctionKeepsItsTokens) {
  const TCSSTokens tokens = CSSValueTokens(u"min(1px,2px)");
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  TMeasure m;
  m.Decode(ts);
  EXPECT_EQ(m.Calc, &tokens);
  EXPECT_FALSE(m.GetAuto());
  EXPECT_TRUE(m.Relative());
}

struct ParseCase {
  const char16_t* Text;
  const char* Expected;
};

const ParseCase kParseCases[] = {
    {u"2e3px", "2000px"}, {u"1e-3", "0.001"},  {u"1e-3in", "0.001"}, {u"12.5%", "12.5%"}, {u"3vw", "3vw"},
    {u"3dvh", "3vh"},     {u"2cqi", "2cqw"},   {u"4em", "4em"},       {u"4ex", "4ex"},     {u"1in", "1in"},
    {u"5mm", "5mm"},      {u"5cm", "5cm"},     {u"5ch", "5ch"},       {u"6pt", "6pt"},     {u"6pc", "6pc"},
    {u"2rem", "2rem"},    {u"2s", "2s"},       {u"3ms", "3"},         {u"90deg", "90"},    {u"10PX", "10"},
    {u"7", "7"},          {u"-8px;", "-8px"}, {u"1e--3", "1"},       {u"3e99", "0"},
};

TEST(MeasureParse, NumbersAndUnits) {
  for (const ParseCase& c : kParseCases) {
    TMeasure m;
    m.Parse(c.Text);
    EXPECT_EQ(platform::StringToUtf8(m.AsString()), c.Expected) << CSSDumpText(c.Text);
  }
}

TEST(MeasureParse, AutoInheritAndNoNumber) {
  TMeasure m;
  m.Parse(u"12px");
  m.Parse(u"auto");
  EXPECT_TRUE(m.GetAuto());
  EXPECT_EQ(m.FValue, 0);
  m.Parse(u"12px");
  m.Parse(u"abc");
  EXPECT_EQ(m.AsString(), u"12px");
  m.Parse(u"");
  EXPECT_EQ(m.AsString(), u"12px");
  m.Parse(u"inherit");
  EXPECT_TRUE(m.Flags.Contains(mfInherit));
  m.Parse(u"3px");
  EXPECT_FALSE(m.Flags.Contains(mfInherit));
  TMeasure fresh;
  fresh.Parse(u"abc");
  EXPECT_TRUE(fresh.GetAuto());
}

TEST(MeasureContainer, UnitsAgainstTheNearestContainer) {
  TStyleTree tree;
  tree.Declare(tree.Body, u"container-type", u"size");
  tree.Body->InnerWidth = 400;
  tree.Body->InnerHeight = 200;
  const char16_t* texts[] = {u"10cqw", u"10cqh", u"10cqmin", u"10cqmax"};
  const float expected[] = {40, 20, 20, 40};
  for (int i = 0; i < 4; ++i) {
    const TCSSTokens tokens = CSSValueTokens(texts[i]);
    EXPECT_EQ(DecodedMeasure(tokens, tree.Div->BaseStyle()).PxF(), expected[i]) << i;
  }
  ASSERT_FALSE(tree.Div->Reads.empty());
  EXPECT_EQ(tree.Div->Reads[0].Container, tree.Body);
  EXPECT_TRUE(tree.Div->Reads[0].Horizontal);
  EXPECT_EQ(tree.Div->Reads[0].Value, 400);
}

TEST(MeasureContainer, InlineSizeCountsOnlyForWidth) {
  TStyleTree tree;
  tree.Declare(tree.Body, u"container-type", u"inline-size");
  tree.Body->InnerWidth = 400;
  tree.Body->InnerHeight = 200;
  TCSSTokens w = CSSValueTokens(u"10cqw");
  TCSSTokens h = CSSValueTokens(u"10cqh");
  EXPECT_EQ(DecodedMeasure(w, tree.Div->BaseStyle()).PxF(), 40);
  EXPECT_EQ(DecodedMeasure(h, tree.Div->BaseStyle()).PxF(), 60);  // the viewport's height
  // With zoom, only the viewport fallback is scaled.
  tree.Div->BaseStyle()->Zoom = 2;
  EXPECT_EQ(DecodedMeasure(h, tree.Div->BaseStyle()).Px(), 120);
  EXPECT_EQ(DecodedMeasure(w, tree.Div->BaseStyle()).Px(), 40);
}

TEST(MeasureContainer, SearchStartsAtTheElementWhileAChildResolves) {
  TStyleTree tree;
  tree.Declare(tree.Div, u"container-type", u"size");
  tree.Div->InnerWidth = 100;
  TCSSTokens w = CSSValueTokens(u"10cqw");
  EXPECT_EQ(DecodedMeasure(w, tree.Div->BaseStyle()).PxF(), 80);  // its own container does not count
  tree.Div->BaseStyle()->FCQChild = 1;
  EXPECT_EQ(DecodedMeasure(w, tree.Div->BaseStyle()).PxF(), 10);
  TMeasure loose;
  loose.FValue = 10;
  loose.FMUnit = muCQW;
  EXPECT_EQ(ContainerPx(loose, 1), 0);  // no style, no element
}

TEST(CornerRadii, NormalizeScalesOverflowingSides) {
  THtCornerRadii r;
  for (auto& c : r) c = {60, 60};
  NormalizeCornerRadii(100, 100, r);
  for (const auto& c : r) {
    EXPECT_FLOAT_EQ(c.Rx, 50);
    EXPECT_FLOAT_EQ(c.Ry, 50);
  }
  THtCornerRadii mixed{{{-5, 10}, {10, 0}, {20, 30}, {20, 30}}};
  NormalizeCornerRadii(100, 100, mixed);
  EXPECT_EQ(mixed[0].Rx, 0);  // negative became 0, so the corner has none
  EXPECT_EQ(mixed[0].Ry, 0);
  EXPECT_EQ(mixed[1].Rx, 0);
  EXPECT_EQ(mixed[2].Ry, 30);
  EXPECT_TRUE(CornerRadiiElliptic(mixed));
  EXPECT_FALSE(CornerRadiiUniform(mixed));
  THtCornerRadii same{{{5, 5}, {5.05f, 5}, {5, 4.95f}, {5, 5}}};
  EXPECT_TRUE(CornerRadiiUniform(same));
  EXPECT_FALSE(CornerRadiiElliptic(same));
}

}  // namespace
}  // namespace vyk::tests
