// VML connectors and path shapes: numbers, pairs and single segments, the path grammar
// and its bounds, subpaths, dashed subpaths, and the two SVG writers over v:shape
// elements with their refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/docx/DocxVmlElement.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/docx/DOCXVmlPath.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;

// Converts to UTF-8 so that results compare with plain string literals and print readably when an
// expectation fails.
std::string A(const String& S) { return StringToUtf8(S); }

using TShape = TVmlElement<vyk::TDOCXVShapeNode>;

// The opening tag that both SVG writers produce; the expected texts below are this followed by
// their path elements.
constexpr const char* kSvg = "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";

// A v:shape absolutely placed in a Width by Height px box, resolved.
struct TPathShape : TShape {
  // Own is written into the tag as attributes and Children between the tags. Style is appended
  // straight after the height, so it has to start with a semicolon, as ";flip:x" does, or it would
  // run into the "px" before it.
  TPathShape(const std::string& Own, const std::string& Children = "", int Width = 100, int Height = 100,
             const std::string& Style = "")
      : TShape("<v:shape style=\"position:absolute;width:" + std::to_string(Width) + "px;height:" +
               std::to_string(Height) + "px" + Style + "\" " + Own + ">" + Children + "</v:shape>") {
    // The writers are handed Node->Style, so it has to be resolved before Connector() or Path() is
    // called.
    Node->ResolveStyle();
  }
  // The node's own set is passed, not a copy: a writer that draws takes the fill colour out of it,
  // and the tests read Node->Style afterwards to see that.
  std::string Connector() { return A(vyk::VmlConnectorSvg(Node.get(), Node->Style)); }
  std::string Path() { return A(vyk::VmlPathSvg(Node.get(), Node->Style)); }
};

TEST(DOCXVmlPath, NumbersPairsAndSegments) {
  double v = 0;
  // A blank text is accepted and gives the default passed in, here 7.
  EXPECT_TRUE(vyk::ParseVmlNumber(u" ", 7, v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(vyk::ParseVmlNumber(u" -12.5 ", 0, v));
  EXPECT_EQ(v, -12.5);
  EXPECT_TRUE(vyk::ParseVmlNumber(u"1000000000", 0, v));
  // A refused text sets the result to the default, 3. The value limit of 1000000000 is inclusive,
  // and the length is bounded too: the last text here is worth only 1 but has one more leading
  // zero than the accepted one below.
  for (const char16_t* bad : {u"1000000001", u"1e5", u"--1", u"1.2.3", u".", u"-", u"+1", u"0000000000001"}) {
    EXPECT_FALSE(vyk::ParseVmlNumber(bad, 3, v)) << A(bad);
    EXPECT_EQ(v, 3);
  }
  EXPECT_TRUE(vyk::ParseVmlNumber(u"000000000001", 0, v));
  String a, b;
  // A comma or plain white space separates the two, and each part is trimmed. A single value
  // leaves the second part empty rather than failing, while a third value is refused whichever
  // separator comes before it.
  EXPECT_TRUE(vyk::SplitVmlPair(u" 3 , 4 ", a, b));
  EXPECT_EQ(A(a + u"|" + b), "3|4");
  EXPECT_TRUE(vyk::SplitVmlPair(u"3 4", a, b));
  EXPECT_EQ(A(a + u"|" + b), "3|4");
  EXPECT_TRUE(vyk::SplitVmlPair(u"5", a, b));
  EXPECT_EQ(A(a + u"|" + b), "5|");
  EXPECT_FALSE(vyk::SplitVmlPair(u"1,2,3", a, b));
  EXPECT_FALSE(vyk::SplitVmlPair(u"1,2 3", a, b));
  double x1, y1, x2, y2;
  // Left-out coordinates count as 0, so "m,l" starts at the origin.
  EXPECT_TRUE(vyk::ParseSegmentPath(u"m,l21600,21600e", x1, y1, x2, y2));
  EXPECT_EQ(x1 + y1, 0);
  EXPECT_EQ(x2, 21600);
  // The r command is relative to the start point: 10 + 5 = 15 and 20 - 5 = 15.
  EXPECT_TRUE(vyk::ParseSegmentPath(u" m 10 20 r 5,-5 ", x1, y1, x2, y2));
  EXPECT_EQ(x2, 15);
  EXPECT_EQ(y2, 15);
  EXPECT_TRUE(vyk::ParseSegmentPath(u"m0,0nfl10,10e", x1, y1, x2, y2));
  // Only one move and one segment pass. The "nf" accepted above may stand between them, "ns" may
  // not; a close, a second segment, a missing move, a capital letter or text after the end also
  // refuse the path.
  for (const char16_t* bad : {u"m0,0nsl10,10e", u"m0,0l10800,21600,21600,0xe", u"m0,0l1,1l2,2e", u"m0,0e",
                              u"l1,1e", u"m0,0l1,1em", u"m0,0l1,1x", u"m0,0L1,1"})
    EXPECT_FALSE(vyk::ParseSegmentPath(bad, x1, y1, x2, y2)) << A(bad);
}

TEST(DOCXVmlPath, TheGrammar) {
  vyk::TDocxVmlPath p;
  ASSERT_TRUE(vyk::ParseVmlPath(u"m 0 0 l 100 100 200 0 e", p));
  EXPECT_EQ(p.CmdCount, 3);
  EXPECT_EQ(p.PtCount, 3);
  EXPECT_EQ(p.MaxX, 200);
  // Spaces alone separated the numbers above, but a run of numbers that mixes commas with spaces
  // is refused.
  EXPECT_FALSE(vyk::ParseVmlPath(u"m 0,0 l 10,10 20,20 e", p));
  // The eight points are (10,10), (15,15), the three of v, and the three of c. All three points of
  // v are measured from the same current point (15,15), not from one another, which gives 16, 17
  // and 18.
  ASSERT_TRUE(vyk::ParseVmlPath(u"m10,10r5,5v1,1,2,2,3,3c0,0,1,1,,2x", p));
  EXPECT_TRUE(p.HasCurves);
  EXPECT_EQ(p.PtCount, 8);
  // The relative curve's points start from (15, 15); the last curve's empty piece is 0.
  EXPECT_EQ(p.Xs[2], 16);
  EXPECT_EQ(p.Xs[4], 18);
  EXPECT_EQ(p.Xs[7], 0);
  EXPECT_EQ(p.Ys[7], 2);
  // These cover commands outside the grammar (qx, wa, t), capitals, drawing without a move or
  // after a close, text after the end, incomplete points, numbers after x and an empty text. The
  // last two pass the number limit: one as written, the other only by adding the relative step 1
  // to 1000000000.
  for (const char16_t* bad : {u"m0,0qx10,10e", u"m0,0wa0,0,10,10,0,0,10,10e", u"m0,0t10,10e", u"m0,0l1,1em5,5l1,1",
                              u"M0,0L1,1", u"l1,1", u"m0,0x l1,1", u"m0,0l1", u"m0,0c1,2,3,4,5", u"m1", u"m0,0x5",
                              u"", u"m0,0l1000000001,0", u"m0,0r1000000000,0,1,0"})
    EXPECT_FALSE(vyk::ParseVmlPath(bad, p)) << A(bad);
  // 40 characters to a token.
  EXPECT_TRUE(vyk::ParseVmlPath(u"m1.00000000000000000000000000000000000000,0", p));
  EXPECT_FALSE(vyk::ParseVmlPath(u"m1.000000000000000000000000000000000000000,0", p));
}

TEST(DOCXVmlPath, TheLimitsOfPoints) {
  // The move gives one point and the loop 399999 more, 400000 together, the most that is accepted;
  // pop_back drops the comma left at the end. One more pair is refused below.
  std::u16string text = u"m0,0l";
  for (int i = 1; i < 400000; ++i) text += i % 2 ? u"1,1," : u"2,2,";
  text.pop_back();
  vyk::TDocxVmlPath p;
  ASSERT_TRUE(vyk::ParseVmlPath(text, p));
  EXPECT_EQ(p.PtCount, 400000);
  EXPECT_FALSE(vyk::ParseVmlPath(text + u",3,3", p));
  // Past the text bound the shape writer refuses at once.
  TPathShape huge("path=\"" + StringToUtf8(text + u",3,3") + "\"");
  // The clock starts once the shape is built and resolved, so only the two refusals are timed.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(huge.Path(), "");
  // A short valid path padded with blanks to 4000001 characters and ended with e. It has only a
  // few points, so its length is what gets it refused, not the limit of points.
  std::u16string longText = u"m0,0l1,1,2,0x";
  longText.append(4000001 - longText.size(), u' ');
  longText.back() = u'e';
  huge.Node->SetAttr(u"path", String(longText));
  EXPECT_EQ(huge.Path(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DOCXVmlPath, SubpathsAndDashes) {
  vyk::TDocxVmlPath p;
  std::vector<vyk::TDocxVmlSub> subs;
  // Four moves but three subpaths: the lone "m5,5" draws nothing and is dropped. The first subpath
  // counts as closed because its last point equals its first; the second is closed by x; the third
  // is an open curve.
  ASSERT_TRUE(vyk::ParseVmlPath(u"m0,0l100,0,50,80,0,0m5,5m0,0l10,0,10,10xm1,1c2,2,3,3,4,4e", p));
  ASSERT_EQ(vyk::SplitVmlSubpaths(p, subs), 3);
  EXPECT_TRUE(subs[0].Closed);
  EXPECT_FALSE(subs[0].ExplicitClose);
  EXPECT_TRUE(subs[1].ExplicitClose);
  EXPECT_FALSE(subs[2].Closed);
  EXPECT_TRUE(subs[2].HasCurve);
  // The closing side back to the start is part of the length. A subpath with a curve has length 0,
  // as the next check shows.
  EXPECT_EQ(vyk::SubpathLength(p.Xs, p.Ys, subs[1]), 10 + 10 + std::hypot(10, 10));
  EXPECT_EQ(vyk::SubpathLength(p.Xs, p.Ys, subs[2]), 0);
  vyk::TFastString out(64);
  vyk::WriteSubpath(out, p, p.Xs, p.Ys, subs[2], false);
  EXPECT_EQ(A(out.AsString()), "M1 1C2 2 3 3 4 4");
  // A dash carried around the corner continues with L.
  vyk::TFastString dashes(64);
  // With 4 on and 2 off, the dash that starts at (10,8) uses 2 units to reach the corner and 2 on
  // the closing diagonal, ending at 10 - 2 / 1.414 = 8.59. The outline is about 34.14 long, so the
  // last dash, from 30 to 34, stops at .1, just short of the start.
  vyk::WriteDashedSubpath(dashes, p.Xs, p.Ys, subs[1], {4, 2}, 1);
  EXPECT_EQ(A(dashes.AsString()), "M0 0L4 0M6 0L10 0M10 2L10 6M10 8L10 10L8.59 8.59M7.17 7.17L4.34 4.34M2.93 2.93L.1 .1");
}

TEST(DOCXVmlPath, Connectors) {
  // The connector type needs no path: it runs from corner to corner of the box, 100 by 50 here,
  // and flip:x exchanges the two x values.
  TPathShape t32("type=\"#_x0000_t32\"", "", 100, 50);
  EXPECT_EQ(t32.Connector(),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0 0 L100 50\"/></svg>");
  TPathShape flipped("type=\"#_x0000_t32\"", "", 100, 50, ";flip:x");
  EXPECT_EQ(flipped.Connector(),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M100 0 L0 50\"/></svg>");
  // A one-segment path in its own space, with an arrow: the ends writer.
  TPathShape arrow("path=\"m0,500r1000,0e\" coordsize=\"1000,1000\" fillcolor=\"red\"",
                   "<v:stroke endarrow=\"oval\"/>", 200, 100);
  const std::string svg = arrow.Connector();
  EXPECT_NE(svg.find("d=\"M0 50 L"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<path fill=\"#000000\" stroke=\"none\" d=\"M 204 50"), std::string::npos) << svg;
  // A connector that was drawn leaves no fill colour in the style set; the box would otherwise
  // paint it behind the line.
  EXPECT_EQ(A(arrow.Node->Style.GetValue(u"background-color")), "");
  // Refusals leave the set alone.
  for (const char* own : {"type=\"#_x0000_t33\"", "type=\"#_x0000_t32\" coordsize=\"-1,5\"",
                          "type=\"#_x0000_t32\" coordsize=\"1,2,3\"", "path=\"m0,0l1,1,2,2e\"", "path=\"m5,5l5,5e\""}) {
    TPathShape shape(own);
    EXPECT_EQ(shape.Connector(), "") << own;
  }
  // A type that is drawn above is refused once the shape is rotated, holds a text box or is not
  // absolutely placed.
  TPathShape rotated("type=\"#_x0000_t32\"", "", 100, 50, ";rotation:30");
  EXPECT_EQ(rotated.Connector(), "");
  TPathShape text("type=\"#_x0000_t32\"", "<v:textbox/>");
  EXPECT_EQ(text.Connector(), "");
  // Built on TShape because TPathShape writes position:absolute into each style; hence the
  // separate call to ResolveStyle.
  TShape relative("<v:shape style=\"width:10px;height:10px\" type=\"#_x0000_t32\"/>");
  relative.Node->ResolveStyle();
  EXPECT_EQ(A(vyk::VmlConnectorSvg(relative.Node.get(), relative.Node->Style)), "");
}

TEST(DOCXVmlPath, PathShapes) {
  TPathShape tri("path=\"m0,0l10800,21600,21600,0xe\" fillcolor=\"#FFFF00\"");
  // Taken before drawing, to prove that a background was there: without it the check for an empty
  // background after Path() would also pass on a shape that never had one.
  const std::string before = A(tri.Node->Style.AsString());
  EXPECT_NE(before.find("background"), std::string::npos) << before;
  // The 100 px box turns 10800 of 21600 into 50. Fill and stroke are separate path elements, the
  // fill first so that the stroke lies over it.
  EXPECT_EQ(tri.Path(), std::string(kSvg) +
                            "<path fill=\"#ffff00\" fill-rule=\"evenodd\" stroke=\"none\" d=\"M0 0L50 100L100 0Z\"/>"
                            "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"round\" "
                            "d=\"M0 0L50 100L100 0Z\"/></svg>");
  EXPECT_EQ(A(tri.Node->Style.GetValue(u"background-color")) + A(tri.Node->Style.GetValue(u"background")), "");
  // Default paint: white.
  TPathShape plain("path=\"m0,0l10800,21600,21600,0xe\"");
  EXPECT_NE(plain.Path().find("fill=\"#ffffff\""), std::string::npos);
  // Closed by its last point: filled, stroked without Z; join from the stroke.
  TPathShape closed("path=\"m0,0l100,0,50,80,0,0e\" coordsize=\"100,100\"", "<v:stroke joinstyle=\"miter\"/>");
  EXPECT_EQ(closed.Path(), std::string(kSvg) +
                               "<path fill=\"#ffffff\" fill-rule=\"evenodd\" stroke=\"none\" d=\"M0 0L100 0L50 80L0 0Z\"/>"
                               "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"miter\" "
                               "d=\"M0 0L100 0L50 80L0 0\"/></svg>");
  // A curve with a dash style is solid; a polyline gets its dashes.
  TPathShape curve("path=\"m0,0c0,100,100,100,100,0e\" coordsize=\"100,100\" filled=\"f\"",
                   "<v:stroke dashstyle=\"dash\"/>");
  // A curve keeps its plain path data although a dash style is set; the polyline below is cut into
  // dashes of 4 with gaps of 3.
  EXPECT_NE(curve.Path().find("d=\"M0 0C0 100 100 100 100 0\""), std::string::npos) << curve.Path();
  TPathShape dashed("path=\"m0,0l100,0,100,100e\" coordsize=\"100,100\" filled=\"f\"", "<v:stroke dashstyle=\"dash\"/>");
  EXPECT_NE(dashed.Path().find("d=\"M0 0L4 0M7 0L11 0"), std::string::npos) << dashed.Path();
  // Opacity: 0 drops the fill and keeps the stroke; .5 and 1 refuse.
  TPathShape clear("path=\"m0,0l10800,21600,21600,0xe\"", "<v:fill opacity=\"0\"/>");
  EXPECT_EQ(clear.Path(), std::string(kSvg) +
                              "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"round\" "
                              "d=\"M0 0L50 100L100 0Z\"/></svg>");
  // The x axis sized by its extent.
  TPathShape extent("path=\"m0,0l1000,500,0,1000e\" coordsize=\",1000\" filled=\"f\"");
  EXPECT_NE(extent.Path().find("d=\"M0 0L100 50L0 100\""), std::string::npos) << extent.Path();
  // Each row must give an empty text. Among them are paints that the writer does not draw, a shape
  // with neither fill nor stroke, and a path of a single segment. The two rows with a missing
  // width show the limits of sizing by extent: a curve is refused, and so is a largest x of 999
  // where 1000 was drawn above.
  for (const auto& [own, children] : std::vector<std::pair<std::string, std::string>>{
           {"path=\"m0,0l10,10,20,0qx0,0e\"", ""},
           {"path=\"m0,0l10,10,20,0e\"", "<v:fill opacity=\".5\"/>"},
           {"path=\"m0,0l10,10,20,0e\"", "<v:fill opacity=\"1\"/>"},
           {"path=\"m0,0l10,10,20,0e\" fillcolor=\"none\"", ""},
           {"path=\"m0,0l10,10,20,0e\" fillcolor=\"transparent\"", ""},
           {"path=\"m0,0l10,10,20,0e\"", "<v:fill type=\"gradient\"/>"},
           {"path=\"m0,0l10,10,20,0e\"", "<v:fill color2=\"red\"/>"},
           {"path=\"m0,0l10,10,20,0e\"", "<v:stroke linestyle=\"thinThin\"/>"},
           {"path=\"m0,0l10,10,20,0e\"", "<v:path strokeok=\"f\"/>"},
           {"path=\"m0,0l10,10,20,0e\" type=\"#_x0000_t75\"", ""},
           {"path=\"m0,0l10,10,20,0e\" filled=\"f\" stroked=\"f\"", ""},
           {"path=\"m0,0l10,10e\"", ""},
           {"path=\"m0,0c1,1,2,2,1000,1000e\" coordsize=\",1000\"", ""},
           {"path=\"m0,0l999,10,0,20e\" coordsize=\",1000\"", ""},
           {"path=\"m0,0l10,10,20,0e\" coordsize=\"0.0000001,100\"", ""},
       }) {
    TPathShape shape(own, children);
    EXPECT_EQ(shape.Path(), "") << own << children;
  }
}

// Every v:shape of the real documents through both writers (resolved on its own, in
// a box of its own style), and shapes of each kind the writers draw: each SVG written is
// well formed and renders. The corpus's path shapes are text boxes and pictures, or not
// absolutely placed, so they keep their boxes.
TEST(DOCXVmlPathCorpus, EveryShapeOfTheCorpusRenders) {
  int shapes = 0, svgs = 0;
  const TempDir dir;
  // An empty text is a refusal, so it is neither checked nor counted. The counter also names the
  // picture, which keeps the files of the run apart.
  const auto draw = [&](const String& Svg) {
    if (Svg.empty()) return;
    EXPECT_EQ(SvgProblems(A(Svg), dir / ("shape" + std::to_string(svgs++) + ".png")), "");
  };
  ForEachCorpusVmlElement("v:shape", [&](const std::string& File, const std::string& Xml) {
    SCOPED_TRACE(File);
    TShape shape(Xml);
    shape.Node->ResolveStyle();
    ++shapes;
    // The writers change the set they are given, so they get a copy and the node keeps its
    // resolved style. Both use the same copy, the path writer after the connector writer.
    vyk::TCSSStyleSet style = shape.Node->Style;
    draw(vyk::VmlConnectorSvg(shape.Node.get(), style));
    draw(vyk::VmlPathSvg(shape.Node.get(), style));
  });
  // Guards against a corpus that was not found, for which the loop would pass without checking
  // anything.
  EXPECT_GE(shapes, 25);
  const int corpus = svgs;
  // One row for each kind of drawing: a connector with arrows, a filled polygon, a curve with a
  // second subpath, and a dashed outline without fill.
  for (const auto& [own, children] : std::vector<std::pair<std::string, std::string>>{
           {"type=\"#_x0000_t32\" strokeweight=\"2pt\"", "<v:stroke startarrow=\"open\" endarrow=\"classic\"/>"},
           {"path=\"m0,0l10800,21600,21600,0xe\" fillcolor=\"#4f81bd\"", "<v:stroke joinstyle=\"bevel\"/>"},
           {"path=\"m0,0c0,21600,21600,21600,21600,0xm5000,5000l8000,5000,8000,8000x\" fillcolor=\"yellow\"", ""},
           {"path=\"m0,0l21600,0,21600,21600,0,21600xe\" filled=\"f\" strokecolor=\"red\"",
            "<v:stroke dashstyle=\"longdashdot\"/>"},
       }) {
    TPathShape shape(own, children, 160, 90);
    // One of the two is empty for each row, so the sum is a single SVG. If both drew, the two
    // roots joined together would not be a well-formed document.
    const std::string svg = shape.Connector() + shape.Path();
    EXPECT_FALSE(svg.empty()) << own;
    draw(Utf8ToString(svg));
  }
  // Counted from the corpus total, so the test does not depend on how many corpus shapes were
  // drawn.
  EXPECT_EQ(svgs, corpus + 4);
}

}  // namespace
}  // namespace tests::office
