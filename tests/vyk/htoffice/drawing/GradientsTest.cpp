// Gradient fills as CSS values and SVG elements: the angle forms, stop positions cut to
// whole percents, linear and radial gradients, and the values that are no numbers.
#include <gtest/gtest.h>

#include <vector>

#include "vyk/htoffice/drawing/DrawingWarnings.h"
#include "vyk/htoffice/drawing/Gradients.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/presentation/PPTXSlide.h"

namespace tests::office {
namespace {

using vyk::THtXMLNode;

// The returned pointer owns the tree. Grad(x).get() passed straight into a call is valid, because
// the temporary lives until the whole expression ends; a node used in several statements needs a
// named owner, as in Angles.
std::unique_ptr<THtXMLNode> Grad(const std::u16string& Inner) {
  return THtXMLNode::Create(u"<a:gradFill xmlns:a=\"a\">" + Inner + u"</a:gradFill>");
}

// DrawingML counts ang in 60000ths of a degree, clockwise, so 5400000 is 90 degrees. The text goes
// in unchecked, which lets tests pass an empty or non-numeric angle.
std::u16string Lin(const char16_t* Ang) { return u"<a:lin ang=\"" + std::u16string(Ang) + u"\" scaled=\"0\"/>"; }

// Stop positions are in thousandths of a percent: 100000 is 100%.
constexpr char16_t kStops[] =
    u"<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"4472C4\"/></a:gs>"
    u"<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>";

// Kept outside the fixture because the sink is a free function that cannot reach fixture members.
int WarningCount = 0;
void CountWarning(const platform::String&) { ++WarningCount; }

class GradientFills : public ::testing::Test {
 protected:
  // The sink is global state shared with other tests, so the counter starts at zero before each
  // test and TearDown takes the sink away again.
  void SetUp() override {
    WarningCount = 0;
    vyk::DrawingWarningSink = CountWarning;
  }
  void TearDown() override { vyk::DrawingWarningSink = nullptr; }
  std::string Css(const std::u16string& Inner) {
    return platform::StringToUtf8(vyk::GradFillToCss(&Part, Grad(Inner).get(), {}));
  }
  std::string Svg(const std::u16string& Inner) {
    return platform::StringToUtf8(vyk::GradFillToSvg(&Part, Grad(Inner).get(), {}));
  }
  // Doc must stay declared before Part: Part takes its address, and members are built in this
  // order and destroyed in reverse. googletest makes a new fixture for each test, so the ids that
  // Svg writes start again at 1.
  vyk::TOODocument Doc;
  vyk::TPPTXSlide Part{&Doc, u"p:"};
};

// CSS counts from "to top" and DrawingML from "to right", so 90 degrees are added and full turns
// dropped: 16200000 is 270, plus 90 gives 360, written as 0. The CSS form rounds to one decimal
// and the SVG form cuts to whole degrees: 1234567 is 20.576, giving 110.6 and 110. With 16199700
// the sum is 359.995, which rounds up to a full turn and so to 0deg, but is cut to 359.
TEST_F(GradientFills, Angles) {
  const struct {
    const char16_t* Ang;
    const char* Css;
    int Svg;
  } cases[] = {
      {u"0", "90deg,", 90},         {u"5400000", "180deg,", 180}, {u"2700000", "135deg,", 135},
      {u"1234567", "110.6deg,", 110}, {u"16200000", "0deg,", 0},  {u"-5400000", "0deg,", 0},
      {u"16199700", "0deg,", 359},  {u"10800000", "270deg,", 270}, {u"21600000", "90deg,", 90},
  };
  for (const auto& c : cases) {
    const auto g = Grad(Lin(c.Ang));
    EXPECT_EQ(platform::StringToUtf8(vyk::GradientAngleCss(g.get())), c.Css) << platform::StringToUtf8(c.Ang);
    EXPECT_EQ(vyk::GradientSvgAngle(g.get()), c.Svg) << platform::StringToUtf8(c.Ang);
  }
  // Angles are brought into one turn of 21600000: -5400000 gains a turn, and 43200001 loses two,
  // leaving 1.
  EXPECT_EQ(vyk::GradientLinAngle(Grad(Lin(u"-5400000")).get()), 16200000);
  EXPECT_EQ(vyk::GradientLinAngle(Grad(Lin(u"43200001")).get()), 1);
  // Without a:lin: left to right, unless a path gradient, which has no CSS angle.
  EXPECT_EQ(vyk::GradientAngleCss(Grad(u"").get()), u"90deg,");
  EXPECT_EQ(vyk::GradientSvgAngle(Grad(u"").get()), 90);
  EXPECT_EQ(vyk::GradientSvgAngle(Grad(Lin(u"")).get()), 90);
  // The empty result differs from the 90deg default above, so a caller can tell that there is no
  // direction to write.
  EXPECT_EQ(vyk::GradientAngleCss(Grad(u"<a:path path=\"rect\"/>").get()), u"");
}

TEST_F(GradientFills, SvgVectors) {
  // The line runs through the middle of the unit box, from .5 - e*(cos, sin) to .5 + e*(cos, sin).
  // At 45 degrees e is .7071 and e*cos is .5, which reaches exactly from corner to corner. At 30
  // degrees e is .6830, so x runs .5 -+ .5915 and y .5 -+ .3415, partly outside the box.
  EXPECT_EQ(vyk::GradientSvgVector(Grad(Lin(u"2700000")).get()),
            u" data-vyk-css-line=\"1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"");
  EXPECT_EQ(vyk::GradientSvgVector(Grad(Lin(u"0")).get()),
            u" data-vyk-css-line=\"1\" x1=\"0\" y1=\".5\" x2=\"1\" y2=\".5\"");
  // 30 degrees: e = (cos + sin) / 2.
  EXPECT_EQ(vyk::GradientSvgVector(Grad(Lin(u"1800000")).get()),
            u" data-vyk-css-line=\"1\" x1=\"-.0915\" y1=\".1585\" x2=\"1.0915\" y2=\".8415\"");
  // In the full element the four right angles get plain 0 and 1 coordinates without the data
  // attribute, even though GradientSvgVector itself marks angle 0. The slanted 45 degree case
  // keeps the marked vector.
  const struct {
    const char16_t* Ang;
    const char* Vector;
  } cases[] = {
      {u"16200000", " x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\""},
      {u"0", " x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\""},
      {u"5400000", " x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\""},
      {u"10800000", " x1=\"1\" y1=\"0\" x2=\"0\" y2=\"0\""},
      {u"2700000", " data-vyk-css-line=\"1\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Svg(Lin(c.Ang)), std::string("<linearGradient id=\"") + std::to_string(Doc.SvgIdCounter + 1) + "\"" +
                                   c.Vector + "></linearGradient>")
        << platform::StringToUtf8(c.Ang);
}

TEST_F(GradientFills, CssForms) {
  EXPECT_EQ(Css(kStops + Lin(u"5400000")), "linear-gradient(180deg,#4472C4 0%,#FFFFFF 100%)");
  EXPECT_EQ(Css(kStops + std::u16string(u"<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" "
                                        u"b=\"50000\"/></a:path>")),
            "radial-gradient(circle at 50% 50%,#4472C4 0%,#FFFFFF 100%)");
  // The centre follows the left inset, 100%, in spite of the r beside it; the missing t falls back
  // to 50%.
  EXPECT_EQ(Css(kStops + std::u16string(u"<a:path path=\"circle\"><a:fillToRect l=\"100000\" r=\"9\"/></a:path>")),
            "radial-gradient(circle at 100% 50%,#4472C4 0%,#FFFFFF 100%)");
  // Without a:fillToRect the keyword center is written instead of percentages.
  EXPECT_EQ(Css(kStops + std::u16string(u"<a:path path=\"circle\"/>")),
            "radial-gradient(circle at center,#4472C4 0%,#FFFFFF 100%)");
  // A rect path is linear: by a:lin when present, else without a direction.
  EXPECT_EQ(Css(kStops + std::u16string(u"<a:path path=\"rect\"/>")), "linear-gradient(#4472C4 0%,#FFFFFF 100%)");
  EXPECT_EQ(Css(kStops + Lin(u"0") + u"<a:path path=\"rect\"/>"), "linear-gradient(90deg,#4472C4 0%,#FFFFFF 100%)");
  // Positions are cut to whole percents.
  EXPECT_EQ(Css(u"<a:gsLst><a:gs pos=\"33333\"><a:srgbClr val=\"000000\"/></a:gs>"
                u"<a:gs pos=\"99999\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"),
            "linear-gradient(90deg,#000000 33%,#FFFFFF 99%)");
  // No stop list: no stops, no comma.
  EXPECT_EQ(Css(Lin(u"5400000")), "linear-gradient(180deg)");
  // Missing parts, such as the stop list or a:fillToRect, are normal input and raise no warning.
  EXPECT_EQ(WarningCount, 0);
}

// Stops stored out of order are written by position, equal positions in stored order:
// as stored, each stop drawn no earlier than the one before made a background flat with
// a wedge in its corner.
TEST_F(GradientFills, StopsGoByTheirPositions) {
  // Stored order is 73, 46, 23, 100, 46. The two stops at 46 make a hard colour edge, so swapping
  // 222222 and 555555 would turn that edge round; the sort has to be stable.
  const std::u16string stops =
      u"<a:gsLst><a:gs pos=\"73000\"><a:srgbClr val=\"111111\"/></a:gs><a:gs pos=\"46000\"><a:srgbClr "
      u"val=\"222222\"/></a:gs><a:gs pos=\"23000\"><a:srgbClr val=\"333333\"/></a:gs><a:gs pos=\"100000\">"
      u"<a:srgbClr val=\"444444\"/></a:gs><a:gs pos=\"46000\"><a:srgbClr val=\"555555\"/></a:gs></a:gsLst>";
  EXPECT_EQ(Css(stops + Lin(u"2700000")),
            "linear-gradient(135deg,#333333 23%,#222222 46%,#555555 46%,#111111 73%,#444444 100%)");
  // The id is still 1 after the Css call above, since the CSS form takes no id from the document.
  EXPECT_EQ(Svg(stops + Lin(u"5400000")),
            "<linearGradient id=\"1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"23%\" stop-color=\"#333333\"/>"
            "<stop offset=\"46%\" stop-color=\"#222222\"/><stop offset=\"46%\" stop-color=\"#555555\"/>"
            "<stop offset=\"73%\" stop-color=\"#111111\"/><stop offset=\"100%\" stop-color=\"#444444\"/>"
            "</linearGradient>");
}

// The ids 1 to 4 follow the order of the calls in this test; adding or moving an Svg call shifts
// the ones after it.
TEST_F(GradientFills, SvgForms) {
  EXPECT_EQ(Svg(kStops + Lin(u"5400000")),
            "<linearGradient id=\"1\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0%\" stop-color=\"#4472C4\"/>"
            "<stop offset=\"100%\" stop-color=\"#FFFFFF\"/></linearGradient>");
  // The radial element carries just its id: the inset from a:fillToRect does not show up in it,
  // unlike in the CSS form.
  EXPECT_EQ(Svg(kStops + std::u16string(u"<a:path path=\"circle\"><a:fillToRect l=\"50000\"/></a:path>")),
            "<radialGradient id=\"2\"><stop offset=\"0%\" stop-color=\"#4472C4\"/>"
            "<stop offset=\"100%\" stop-color=\"#FFFFFF\"/></radialGradient>");
  EXPECT_EQ(Svg(u"<a:path path=\"rect\"/>"), "<linearGradient id=\"3\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"></linearGradient>");
  EXPECT_EQ(Svg(u""), "<linearGradient id=\"4\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"></linearGradient>");
}

TEST_F(GradientFills, ValuesThatAreNoNumbers) {
  // A stop costs only itself; a direction or inset the whole gradient.
  EXPECT_EQ(Css(u"<a:gsLst><a:gs pos=\"half\"><a:srgbClr val=\"000000\"/></a:gs>"
                u"<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"),
            "linear-gradient(90deg,#FFFFFF 100%)");
  // The bad stop is dropped with one warning, and the remaining one keeps its own position of
  // 100%.
  EXPECT_EQ(WarningCount, 1);
  EXPECT_EQ(Css(kStops + Lin(u"east")), "");
  EXPECT_EQ(Svg(kStops + Lin(u"east")), "");
  EXPECT_EQ(Css(kStops + std::u16string(u"<a:path path=\"circle\"><a:fillToRect l=\"x\"/></a:path>")), "");
  // One warning for each of the three calls above, whether CSS or SVG was asked for, on top of the
  // first.
  EXPECT_EQ(WarningCount, 4);
  // A stop without a colour (or with colour text that is none) is left out.
  EXPECT_EQ(Css(u"<a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"red;x:url(y)\"/></a:gs>"
                u"<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"),
            "linear-gradient(90deg,#FFFFFF 100%)");
  EXPECT_EQ(WarningCount, 5);
}

// The generic forms serve other colour sources: stop colours come from the callback.
TEST_F(GradientFills, OwnStopColours) {
  // Held in a variable because both calls below read the same tree.
  const auto g = Grad(kStops);
  // The callback ignores its stop node, so the grey in the results shows that the colours stored
  // in kStops are not read here. Positions still come from the stops, and the id comes from the
  // caller.
  const vyk::TGradientStopColor grey = [](const THtXMLNode*) { return platform::String(u"#808080"); };
  EXPECT_EQ(vyk::GradientCss(g.get(), grey), u"linear-gradient(90deg,#808080 0%,#808080 100%)");
  EXPECT_EQ(vyk::GradientSvg(g.get(), grey, u"g7"),
            u"<linearGradient id=\"g7\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0%\" stop-color=\"#808080\"/>"
            u"<stop offset=\"100%\" stop-color=\"#808080\"/></linearGradient>");
}

}  // namespace
}  // namespace tests::office
