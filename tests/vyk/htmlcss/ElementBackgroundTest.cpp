// Background values read into the element background: images, keywords, positions and
// linear and radial gradients with their stops, as a readable summary per value.
#include "vyk/htmlcss/ElementBackground.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlcss/CSSSwitchScope.h"
#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

std::string MeasureText(const TMeasure& M) { return StyleU8(M.AsString()); }

std::string Summary(const TElementBackground& B) {
  std::string out;
  if (!B.ImageURL.empty()) out += "url=" + StyleU8(B.ImageURL) + " ";
  const TGradient& g = B.Gradient;
  if (!g.Stops.empty()) {
    if (g.Radial) {
      out += "radial shape=" + std::to_string(g.Shape) + " size=" + std::to_string(g.SizeKind) +
             " radii=" + std::to_string(g.RadiusCount);
      if (g.RadiusCount > 0) out += " rx=" + MeasureText(g.RadiusX);
      if (g.RadiusCount > 1) out += " ry=" + MeasureText(g.RadiusY);
      out += " at " + MeasureText(g.CenterX) + "/" + MeasureText(g.CenterY);
    } else {
      out += "linear dir=" + std::to_string(g.Direction) + " angle=" + StyleNumber(g.Angle);
    }
    out += " stops:";
    for (const TGradientStop& s : g.Stops) {
      out += " " + CSSHexColor(s.Color) + "@" + MeasureText(s.Position);
      if (s.ZeroPosition) out += "z";
    }
    out += " ";
  }
  if (!B.PositionX.GetAuto()) out += "x=" + MeasureText(B.PositionX) + " ";
  if (!B.PositionY.GetAuto()) out += "y=" + MeasureText(B.PositionY) + " ";
  if (B.Repeat != brRepeat) out += "repeat=" + std::to_string(B.Repeat) + " ";
  if (B.Origin != boPaddingBox) out += "origin=" + std::to_string(B.Origin) + " ";
  if (B.Attachment != baScroll) out += "fixed ";
  if (B.Size != bsAuto) out += "size=" + std::to_string(B.Size) + " ";
  if (!out.empty()) out.pop_back();
  return out;
}

std::string ParseBackground(const String& Text) {
  TElementBackground b;
  TCSSTokens tokens = CSSValueTokens(Text);
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  b.Parse(ts);
  return Summary(b);
}

struct BackgroundCase {
  const char16_t* Value;
  const char* Expected;
};

// Directions: 0 top, 1 left, 2 right, 3 bottom, 4 top-left, 5 top-right, ...
const BackgroundCase kCases[] = {
    {u"linear-gradient(red, blue)", "linear dir=3 angle=180 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(to top right, red, blue)", "linear dir=5 angle=45 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(to right top, red, blue)", "linear dir=5 angle=45 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(to top, red, blue)", "linear dir=0 angle=0 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(top, red, blue)", "linear dir=3 angle=180 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(left, red, blue)", "linear dir=1 angle=-90 stops: FFFF0000@0% FF0000FF@100%"},
    {u"linear-gradient(45deg, red 10%, blue)", "linear dir=3 angle=45 stops: FFFF0000@10% FF0000FF@100%"},
    {u"linear-gradient(red, lime 80%, blue)",
     "linear dir=3 angle=180 stops: FFFF0000@0% FF00FF00@80% FF0000FF@100%"},
    {u"linear-gradient(red)", "linear dir=3 angle=180 stops: FFFF0000@0%"},
    {u"linear-gradient(red 0, blue)", "linear dir=3 angle=180 stops: FFFF0000@0%z FF0000FF@100%"},
    // an unreadable stop ends the gradient; positions stay auto and so do x/y
    {u"linear-gradient(red 0, 12, (, blue) left top", "linear dir=3 angle=180 stops: FFFF0000@0%z FF0000FF@100% x=0% y=0%"},
    {u"linear-gradient(red, #ggg, blue) left top", "linear dir=3 angle=180 stops: FFFF0000@auto"},
    {u"linear-gradient(red, foo(1), blue) left", "linear dir=3 angle=180 stops: FFFF0000@auto"},
    {u"radial-gradient(circle at top, red, blue)",
     "radial shape=1 size=0 radii=0 at 50%/0 stops: FFFF0000@0% FF0000FF@100%"},
    {u"radial-gradient(20px 30px at 10% 90%, red, blue)",
     "radial shape=0 size=5 radii=2 rx=20px ry=30px at 10%/90% stops: FFFF0000@0% FF0000FF@100%"},
    {u"radial-gradient(ellipse farthest-corner at right bottom, red, blue)",
     "radial shape=2 size=4 radii=0 at 100%/100% stops: FFFF0000@0% FF0000FF@100%"},
    {u"radial-gradient(bottom left, red, blue)", "radial shape=0 size=0 radii=0 at 50%/50% stops: FFFF0000@0% FF0000FF@100%"},
    {u"radial-gradient(red, blue)", "radial shape=0 size=0 radii=0 at 50%/50% stops: FFFF0000@0% FF0000FF@100%"},
    {u"radial-gradient(var(--c1), blue)", "radial shape=0 size=0 radii=0 at 50%/50% stops: FF0000FF@0%"},
    {u"-webkit-linear-gradient(red, blue)", ""},
    {u"url(a%20b.png), linear-gradient(red, blue)", "url=a b.png"},
    {u"url(a+b.png)", "url=a+b.png"},
    {u"url(dir%2Fname.png)", "url=dir%2Fname.png"},
    {u"url(data:image/png;base64,AA+B)", "url=data:image/png;base64,AA+B"},
    {u"url(x.png) no-repeat fixed content-box right 10px", "url=x.png x=100% y=10px repeat=3 origin=2 fixed"},
    {u"url(x.png) repeat-x center", "url=x.png x=50% repeat=1"},
    {u"url(x.png) left middle", "url=x.png x=0% y=50%"},
    {u"url(x.png) 12 7", "url=x.png x=12px y=7px"},
    {u"url(x.png) none", ""},
    {u"url(x.png) unknown(1, 2) ] left", "url=x.png x=0%"},
    {u"cover url(y.png)", "url=y.png size=2"},
};

class ElementBackgroundParse : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(ElementBackgroundParse, ReadsTheValue) {
  EXPECT_EQ(ParseBackground(GetParam().Value), GetParam().Expected) << StyleU8(GetParam().Value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ElementBackgroundParse, ::testing::ValuesIn(kCases));

TEST(ElementBackground, AssignCopiesTheCalcTokensAndRepointsThem) {
  TElementBackground a;
  TCSSTokens tokens = CSSValueTokens(u"calc(50% + 2px) 10px");
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  a.ReadSize(ts);
  ASSERT_EQ(a.SizeX.Calc, &a.SizeXCalc);
  EXPECT_EQ(MeasureText(a.SizeY), "10px");
  TElementBackground b;
  b.Assign(a);
  EXPECT_EQ(b.SizeX.Calc, &b.SizeXCalc);
  EXPECT_EQ(b.SizeXCalc.size(), a.SizeXCalc.size());
  a.Clear();
  EXPECT_TRUE(a.Gradient.Stops.empty());
}

TEST(ElementBackground, StylesFromASheetFillTheBackground) {
  TComputedDocument doc(
      u"<div id=a>x</div><div id=b>y</div><div id=c style='--c: lime'>z</div>",
      u"#a { background: url(p.png) no-repeat; background-position: 5px 10%; background-size: contain;"
      u" background-attachment: fixed }"
      u" #b { background-image: linear-gradient(to left, red, blue); background-size: 20px 30px }"
      u" #c { background-image: linear-gradient(var(--c), blue) }");
  TBaseElementStyle* a = doc.ById(u"a")->BaseStyle();
  ASSERT_NE(a->Background(), nullptr);
  EXPECT_EQ(Summary(*a->Background()), "url=p.png x=5px y=10% fixed size=3");
  EXPECT_EQ(a->Background()->PositionX.Parent, &doc.ById(u"a")->InnerWidth);
  TBaseElementStyle* b = doc.ById(u"b")->BaseStyle();
  ASSERT_NE(b->Background(), nullptr);
  EXPECT_EQ(Summary(*b->Background()), "linear dir=1 angle=-90 stops: FFFF0000@0% FF0000FF@100%");
  EXPECT_EQ(MeasureText(b->Background()->SizeY), "30px");
  TBaseElementStyle* c = doc.ById(u"c")->BaseStyle();
  ASSERT_NE(c->Background(), nullptr);
  // The cascade substitutes var() before the background reads the value.
  EXPECT_EQ(Summary(*c->Background()), "linear dir=3 angle=180 stops: FF00FF00@0% FF0000FF@100%");
}

// Only the styles that declare a background, custom properties or transitions hold
// the rare record; the others read nil and make none by reading.
TEST(ElementBackground, OnlyStylesThatNeedThemHoldTheRareFields) {
  TComputedDocument doc(u"<div id=plain>x</div><div id=bg>y</div><div id=vars style='--c: lime'>z</div>",
                        u"#bg { background-color: red } #plain { color: blue; margin: 2px }");
  TBaseElementStyle* plain = doc.ById(u"plain")->BaseStyle();
  EXPECT_EQ(plain->Background(), nullptr);
  EXPECT_EQ(plain->Custom(), nullptr);
  EXPECT_EQ(plain->Transitions(), nullptr);
  EXPECT_EQ(plain->Animation(), nullptr);
  EXPECT_FALSE(plain->HasStyleRareData());
  uint32_t color = 0;
  EXPECT_FALSE(plain->TransitionColor(cspColor, color));
  TBaseElementStyle* bg = doc.ById(u"bg")->BaseStyle();
  ASSERT_NE(bg->GetBackground(), nullptr);
  EXPECT_TRUE(bg->HasStyleRareData());
  EXPECT_EQ(bg->GetBackground(), bg->Background());
  TBaseElementStyle* vars = doc.ById(u"vars")->BaseStyle();
  ASSERT_NE(vars->Custom(), nullptr);
  EXPECT_EQ(vars->CustomProps().size(), 1u);
}

// A style whose var() resolver puts a fixed colour in place of the reference.
struct TGreenVars {
  void operator()(TCSSTokenSequence& TS) {
    Tokens = CSSValueTokens(u"lime");
    TS.Init(&Tokens);
  }
  TCSSTokens Tokens;
};

TEST(ElementBackground, StopColoursResolveVarUnlessSwitchedOff) {
  for (const bool off : {false, true}) {
    std::unique_ptr<CSSSwitchScope> scope;
    if (off) scope = std::make_unique<CSSSwitchScope>("VYKGRADVAR", "1");
    TElementBackground b;
    auto vars = std::make_shared<TGreenVars>();
    b.OnResolveVars = [vars](TCSSTokenSequence& TS) { (*vars)(TS); };
    TCSSTokens tokens = CSSValueTokens(u"linear-gradient(var(--g), blue)");
    TCSSTokenSequence ts;
    ts.Init(&tokens);
    b.Parse(ts);
    EXPECT_EQ(Summary(b), off ? std::string("linear dir=3 angle=180 stops: 00000000@auto") : std::string(
                                    "linear dir=3 angle=180 stops: FF00FF00@0% FF0000FF@100%"))
        << off;
  }
}

}  // namespace
}  // namespace vyk::tests
