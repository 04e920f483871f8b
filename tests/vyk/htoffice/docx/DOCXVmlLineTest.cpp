// The stroke renderer of straight VML lines: line ends read from v:stroke, dash tables
// and custom lists with their bounds, dashed paths, colours, the marker outlines (also
// behind the DrawingML marker seam), caps and the three SVG writers over v:line and
// v:shape elements; every SVG they write is well formed and renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/docx/DocxVmlElement.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htoffice/docx/DOCXVmlValues.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::office {
namespace {

using platform::String;
using platform::StringToUtf8;
using platform::Utf8ToString;
using vyk::TOOLineEnd;
using vyk::TPointF;

std::string A(const String& S) { return StringToUtf8(S); }

using TLine = TVmlElement<vyk::TDOCXLineNode>;
using TShape = TVmlElement<vyk::TDOCXVShapeNode>;

std::string Stroke(const std::string& Attributes) { return "<v:stroke " + Attributes + "/>"; }
std::string LineXml(const std::string& Own, const std::string& Children = "") {
  return "<v:line " + Own + ">" + Children + "</v:line>";
}
std::string ShapeXml(const std::string& Own, const std::string& Children = "") {
  return "<v:shape " + Own + ">" + Children + "</v:shape>";
}

constexpr const char* kSvg = "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";

TEST(DOCXVmlLine, ReadingLineEnds) {
  const struct {
    const char* Stroke;
    const char* Side;
    int Kind, Width, Length;
    bool Plain;
  } cases[] = {
      {"startarrow=\"none\" startarrowwidth=\"wide\"", "start", 0, 1, 1, false},
      {"startarrow=\"bogus\" startarrowlength=\"long\"", "start", 0, 1, 1, false},
      {"endarrow=\"Block\"", "end", 1, 1, 1, true},
      {"endarrow=\"Block\" endarrowwidth=\"Medium\"", "end", 1, 1, 1, true},
      {"endarrow=\"Block\" endarrowlength=\"long\"", "end", 1, 1, 2, false},
      {"endarrow=\" classic \" endarrowwidth=\"narrow\" endarrowlength=\"short\"", "end", 2, 0, 0, false},
      {"startarrow=\"diamond\" startarrowwidth=\"wide\"", "start", 3, 2, 1, false},
      {"startarrow=\"oval\" startarrowwidth=\"huge\"", "start", 4, 1, 1, false},
      {"endarrow=\"OPEN\"", "end", 5, 1, 1, false},
      {"endarrow=\"block\"", "start", 0, 1, 1, false},
  };
  for (const auto& c : cases) {
    TLine line(LineXml("", Stroke(c.Stroke)));
    const String side = Utf8ToString(c.Side);
    const TOOLineEnd end = vyk::ReadVmlLineEnd(line.Node.get(), side);
    EXPECT_EQ(int(end.Type), c.Kind) << c.Stroke;
    EXPECT_EQ(int(end.Width), c.Width) << c.Stroke;
    EXPECT_EQ(int(end.Length), c.Length) << c.Stroke;
    EXPECT_EQ(vyk::IsPlainVmlBlockEnd(line.Node.get(), side), c.Plain) << c.Stroke;
  }
  // Without a v:stroke: no end.
  TLine bare(LineXml("endarrow=\"block\""));
  EXPECT_EQ(int(vyk::ReadVmlLineEnd(bare.Node.get(), u"end").Type), 0);
}

std::string Dashes(const char16_t* Style) {
  std::vector<float> dashes{99};
  const bool any = vyk::VmlDashArray(Style, dashes);
  std::string out = any ? "" : "solid";
  for (const float d : dashes) out += (out.empty() ? "" : " ") + A(vyk::HtFloatToStr(d, 2));
  return out;
}

TEST(DOCXVmlLine, DashTablesAndCustomLists) {
  const struct {
    const char16_t* Style;
    const char* Want;
  } cases[] = {
      {u"", "solid"},
      {u" Solid ", "solid"},
      {u"shortdash", "3 1"},
      {u"ShortDot", "1 1"},
      {u"shortdashdot", "3 1 1 1"},
      {u"shortdashdotdot", "3 1 1 1 1 1"},
      {u"dot", "1 3"},
      {u"dash", "4 3"},
      {u"longdash", "8 3"},
      {u"dashdot", "4 3 1 3"},
      {u"longDashDot", "8 3 1 3"},
      {u"longdashdotdot", "8 3 1 3 1 3"},
      {u"4 2 1 2", "4 2 1 2"},
      {u"4,,2", "4 2"},
      {u" , ", "solid"},
      {u"0 2", "0 2"},
      {u"1.5 .5", "1.5 .5"},
      {u"1 2 3 4 5 6 7 8", "1 2 3 4 5 6 7 8"},
      {u"1 2 3 4 5 6 7 8 9", "solid"},
      {u"4 -2", "solid"},
      {u"1000000 1", "1000000 1"},
      {u"1000001 1", "solid"},
      // 40 characters pass, 41 do not.
      {u"0000000000000000000000000000000000000003 1", "3 1"},
      {u"00000000000000000000000000000000000000003 1", "solid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dashes(c.Style), c.Want) << A(c.Style);
}

TEST(DOCXVmlLine, DashedPaths) {
  const TPointF o{0, 0};
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {10, 0}, 1, u"dot")), "M0 0 L1 0M4 0 L5 0M8 0 L9 0");
  EXPECT_EQ(A(vyk::VmlDashedLinePath({1.5f, 2}, {11.5f, 2}, 1, u"")), "M1.5 2 L11.5 2");
  // Width scales the pattern; the last dash stops at the end; a diagonal walks along it.
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {0, 20}, 2, u"dash")), "M0 0 L0 8M0 14 L0 20");
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {6, 8}, 1, u"8 1")), "M0 0 L4.8 6.4M5.4 7.2 L6 8");
  // A zero dash draws nothing, an all-zero pattern and a point stay solid.
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {10, 0}, 1, u"0 5")), "");
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {10, 0}, 1, u"0 0")), "M0 0 L10 0");
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, o, 1, u"dot")), "M0 0 L0 0");
  // 10000 elements estimated: solid.
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {10000, 0}, 1, u"shortdot")), "M0 0 L10000 0");
  // "dot" at width 1: 8000 px is 4000 elements, still dashed; 8004 px is not.
  const std::string at = A(vyk::VmlDashedLinePath(o, {8000, 0}, 1, u"dot"));
  size_t count = 0;
  for (size_t p = at.find('M'); p != std::string::npos; p = at.find('M', p + 1)) ++count;
  EXPECT_EQ(count, 2000u);
  EXPECT_EQ(A(vyk::VmlDashedLinePath(o, {8004, 0}, 1, u"dot")), "M0 0 L8004 0");
}

TEST(DOCXVmlLine, Colours) {
  EXPECT_EQ(A(vyk::VmlHexColor(u"#FF8000")), "#ff8000");
  EXPECT_EQ(A(vyk::VmlHexColor(u" red ")), "#ff0000");
  EXPECT_EQ(A(vyk::VmlHexColor(u"#abc")), "#aabbcc");
  EXPECT_EQ(A(vyk::VmlHexColor(u"navy")), "#000080");
  EXPECT_EQ(A(vyk::VmlHexColor(u"nocolour")), "#000000");
  EXPECT_EQ(A(vyk::VmlHexColor(u"#ggg")), "#000000");
}

// The points of a marker's path data ("M x y L x y ... Z").
std::vector<std::pair<double, double>> Points(const std::string& Path) {
  const size_t d = Path.find(" d=\"");
  std::string data = Path.substr(d + 4, Path.rfind('"') - d - 4);
  for (char& c : data)
    if (c == 'M' || c == 'L' || c == 'C' || c == 'Z' || c == ',') c = ' ';
  std::istringstream in(data);
  std::vector<std::pair<double, double>> points;
  double x, y;
  while (in >> x >> y) points.push_back({x, y});
  return points;
}

TEST(DOCXVmlLine, MarkerOutlines) {
  double inset = -1;
  // Block: 3 sizes long and wide, inset less half a size.
  EXPECT_EQ(A(vyk::LineEndMarkerPath({1, 1, 1}, {100, 50}, {1, 0}, 2, 1, u"#ff0000", inset)),
            "<path fill=\"#ff0000\" stroke=\"none\" d=\"M 100 50 L 94 53 L 94 47 Z\"/>");
  EXPECT_DOUBLE_EQ(inset, 5);
  EXPECT_EQ(A(vyk::LineEndMarkerPath({1, 2, 0}, {0, 0}, {0, -1}, 1, 1, u"red", inset)),
            "<path fill=\"red\" stroke=\"none\" d=\"M 0 0 L 2.5 2 L -2.5 2 Z\"/>");
  EXPECT_DOUBLE_EQ(inset, 1.5);
  // Classic, diamond and oval: the DrawingML outlines and insets at the same size.
  for (uint8_t kind : {2, 3, 4}) {
    const TOOLineEnd end{kind, 2, 0};
    const String path = vyk::LineEndMarkerPath(end, {10, 20}, {0.6, 0.8}, 3, 1.5, u"#000000", inset);
    EXPECT_EQ(A(path), "<path fill=\"#000000\" stroke=\"none\" d=\"" +
                           A(vyk::TOOLEModel::LineEndPath(end, {10, 20}, {0.6, 0.8}, 3, 1.5)) + "\"/>");
    EXPECT_DOUBLE_EQ(inset, vyk::TOOLEModel::LineEndInset(end, 3));
  }
  // No kind: nothing, no inset. The fill is escaped.
  EXPECT_EQ(A(vyk::LineEndMarkerPath({0, 1, 1}, {1, 1}, {1, 0}, 3, 1, u"red", inset)), "");
  EXPECT_EQ(inset, 0);
  EXPECT_EQ(A(vyk::LineEndMarkerPath({6, 1, 1}, {1, 1}, {1, 0}, 3, 1, u"red", inset)), "");
  EXPECT_NE(A(vyk::LineEndMarkerPath({1, 1, 1}, {1, 1}, {1, 0}, 3, 1, u"a\"b", inset)).find("fill=\"a&quot;b\""),
            std::string::npos);
}

TEST(DOCXVmlLine, TheOpenArrowAtWeightOne) {
  // D = 8/3, E = 4/3 for a stroke of 1; the tip at the origin pointing along +x.
  const double d = 8.0 / 3, e = 4.0 / 3;
  double g = 0;
  const std::string path = A(vyk::LineEndMarkerPath({5, 1, 1}, {0, 0}, {1, 0}, d, e, u"#000000", g));
  const auto p = Points(path);
  ASSERT_EQ(p.size(), 12u) << path;
  EXPECT_EQ(p[0], std::make_pair(0.0, 0.0));
  // The wings' centres lie len back and hw across; the inner corner 2g back.
  const double hw = 3 * d / 2 + d / 4, len = 3 * d + d / 2, r = e / 2;
  EXPECT_NEAR(p[6].first, -2 * g, 0.01);
  EXPECT_NEAR(p[6].second, 0, 0.01);
  // g: the centre line from (g, 0) to the wing centre passes r from the tip, so the
  // wing's outer edge runs through the tip and the line ends inside the chevron.
  EXPECT_GT(g, 0);
  EXPECT_LT(g, len);
  EXPECT_NEAR(g * hw / std::hypot(len - g, hw), r, 1e-9);
  // Every wing-end point lies r from the wing centre; the two wings mirror.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(std::hypot(p[i].first + len, std::fabs(p[i].second) - hw), r, 0.01) << i;
    EXPECT_NEAR(p[i].first, p[12 - i].first, 0.011) << i;
    EXPECT_NEAR(p[i].second, -p[12 - i].second, 0.011) << i;
  }
  // A stroke too heavy for the size draws nothing.
  EXPECT_EQ(A(vyk::LineEndMarkerPath({5, 0, 1}, {0, 0}, {1, 0}, 1, 2.5, u"red", g)), "");
  EXPECT_EQ(g, 0);
}

TEST(DOCXVmlLine, CapsAndPlainArrows) {
  EXPECT_EQ(A(vyk::VmlRoundCapPath(10, 20, 2, u"#0000ff")),
            "<path fill=\"#0000ff\" stroke=\"none\" d=\"M 12 20 C 12 21.1,11.1 22,10 22 C 8.9 22,8 21.1,8 20 "
            "C 8 18.9,8.9 18,10 18 C 11.1 18,12 18.9,12 20 Z\"/>");
  EXPECT_EQ(A(vyk::VmlArrowPath({100, 0}, 1, 0, 8.0 / 3, u"#000000")),
            "<path fill=\"#000000\" stroke=\"none\" d=\"M100 0 L92 4 L92 -4 Z\"/>");
  EXPECT_EQ(A(vyk::VmlArrowPath({0, 0}, 0, -1, 2, u"red")),
            "<path fill=\"red\" stroke=\"none\" d=\"M0 0 L3 6 L-3 6 Z\"/>");
}

TEST(DOCXVmlLine, LinesWithShapedEndsAndCaps) {
  const TPointF s{10, 10}, e{110, 10};
  // A plain block start with an oval end: the block uses the marker outline and inset.
  TLine both(LineXml("", Stroke("startarrow=\"block\" endarrow=\"oval\"")));
  const std::string svg = A(vyk::VmlLineEndsSvg(both.Node.get(), s, e, 10, 10));
  double blockInset = 0, ovalInset = 0;
  const double d = 8.0 / 3, w = 4.0 / 3;
  const std::string block = A(vyk::LineEndMarkerPath({1, 1, 1}, {0, 0}, {-1, 0}, d, w, u"#000000", blockInset));
  const std::string oval = A(vyk::LineEndMarkerPath({4, 1, 1}, {100, 0}, {1, 0}, d, w, u"#000000", ovalInset));
  EXPECT_EQ(svg, std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1.33\" d=\"M" +
                     A(vyk::HtFloatToStr(blockInset, 2)) + " 0 L" + A(vyk::HtFloatToStr(100 - ovalInset, 2)) +
                     " 0\"/>" + block + oval + "</svg>");
  EXPECT_EQ(svg.find("L92"), std::string::npos);
  // A round end cap on a dashed line: no effect, so nothing to draw here.
  TLine dashedRound(LineXml("", Stroke("endcap=\"round\" dashstyle=\"dash\"")));
  EXPECT_EQ(A(vyk::VmlLineEndsSvg(dashedRound.Node.get(), s, e, 10, 10)), "");
  // On a solid line: a circle of half the stroke at both ends.
  TLine round(LineXml("strokeweight=\"3px\" strokecolor=\"red\"", Stroke("endcap=\" Round \"")));
  EXPECT_EQ(A(vyk::VmlLineEndsSvg(round.Node.get(), s, e, 10, 10)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#ff0000\" stroke-width=\"3\" d=\"M0 0 L100 0\"/>" +
                A(vyk::VmlRoundCapPath(0, 0, 1.5, u"#ff0000")) + A(vyk::VmlRoundCapPath(100, 0, 1.5, u"#ff0000")) +
                "</svg>");
  // A square cap carries the line half a stroke further at both ends.
  TLine square(LineXml("strokeweight=\"2px\"", Stroke("endcap=\"square\"")));
  EXPECT_EQ(A(vyk::VmlLineEndsSvg(square.Node.get(), s, e, 10, 10)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"2\" d=\"M-1 0 L101 0\"/></svg>");
  // A marked dashed line: the dash in stroke widths, the stroke at least 1 pt.
  TLine dashed(LineXml("", Stroke("endarrow=\"diamond\" dashstyle=\"dot\"")));
  const std::string dots = A(vyk::VmlLineEndsSvg(dashed.Node.get(), {0, 0}, {20, 0}, 0, 0));
  EXPECT_NE(dots.find("stroke-width=\"1.33\" d=\"M0 0 L1 0M4 0 L5 0M8 0 L9 0M12 0 L13 0M16 0"), std::string::npos)
      << dots;
  // Refusals: nothing to mark, stroke off, too heavy, transparent, no extent.
  for (const std::string& xml :
       {LineXml(""), LineXml("", Stroke("endcap=\"flat\"")), LineXml("stroked=\"f\"", Stroke("endarrow=\"oval\"")),
        LineXml("", Stroke("on=\"false\" endarrow=\"oval\"")),
        LineXml("strokeweight=\"1001px\"", Stroke("endarrow=\"oval\"")),
        LineXml("strokecolor=\"Transparent\"", Stroke("endarrow=\"oval\"")),
        LineXml("strokecolor=\"red\"", Stroke("color=\" transparent [3]\" endarrow=\"oval\"")),
        LineXml("strokeweight=\"0\"", Stroke("endarrow=\"oval\""))}) {
    TLine line(xml);
    EXPECT_EQ(A(vyk::VmlLineEndsSvg(line.Node.get(), s, e, 0, 0)), "") << xml;
  }
  TLine dot(LineXml("", Stroke("endarrow=\"oval\"")));
  EXPECT_EQ(A(vyk::VmlLineEndsSvg(dot.Node.get(), {5, 5}, {5.02f, 4.99f}, 0, 0)), "");
  // 1000 px is still drawn.
  TLine heavy(LineXml("strokeweight=\"1000px\"", Stroke("endarrow=\"oval\"")));
  EXPECT_NE(A(vyk::VmlLineEndsSvg(heavy.Node.get(), s, e, 0, 0)), "");
  // Markers that swallow the line leave it out.
  TLine tiny(LineXml("", Stroke("startarrow=\"block\" endarrow=\"block\"")));
  const std::string markersOnly = A(vyk::VmlLineEndsSvg(tiny.Node.get(), {0, 0}, {5, 0}, 0, 0));
  EXPECT_TRUE(markersOnly.starts_with(std::string(kSvg) + "<path fill=\"#000000\" stroke=\"none\"")) << markersOnly;
}

TEST(DOCXVmlLine, LinesWithPlainBlockArrows) {
  TLine end(LineXml("", Stroke("endarrow=\"block\"")));
  EXPECT_EQ(A(vyk::VmlArrowLineSvg(end.Node.get(), {10, 5}, {110, 5}, 10, 5)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1.33\" d=\"M0 0 L93.33 0\"/>" +
                "<path fill=\"#000000\" stroke=\"none\" d=\"M100 0 L92 4 L92 -4 Z\"/></svg>");
  // Both ends at weight 4: D = 4, cut 10 at each end; dashes of the weight.
  TLine both(LineXml("strokeweight=\"4px\" strokecolor=\"#00FF00\"",
                     Stroke("startarrow=\"block\" endarrow=\"block\" dashstyle=\"shortdash\"")));
  EXPECT_EQ(A(vyk::VmlArrowLineSvg(both.Node.get(), {0, 0}, {0, 50}, 0, 0)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#00ff00\" stroke-width=\"4\" d=\"M0 10 L0 22M0 26 L0 38\"/>" +
                A(vyk::VmlArrowPath({0, 0}, 0, -1, 4, u"#00ff00")) + A(vyk::VmlArrowPath({0, 50}, 0, 1, 4, u"#00ff00")) +
                "</svg>");
  // The line vanishes under the arrows: the markers alone.
  TLine shortLine(LineXml("", Stroke("startarrow=\"block\" endarrow=\"block\"")));
  EXPECT_EQ(A(vyk::VmlArrowLineSvg(shortLine.Node.get(), {0, 0}, {10, 0}, 0, 0)),
            std::string(kSvg) + A(vyk::VmlArrowPath({0, 0}, -1, 0, 8.0 / 3, u"#000000")) +
                A(vyk::VmlArrowPath({10, 0}, 1, 0, 8.0 / 3, u"#000000")) + "</svg>");
  // A shaped block end, stroke off, or no extent: none.
  for (const std::string& xml : {LineXml("", Stroke("endarrow=\"block\" endarrowlength=\"long\"")),
                                 LineXml("stroked=\"false\"", Stroke("endarrow=\"block\"")),
                                 LineXml("strokecolor=\"transparent\"", Stroke("endarrow=\"block\""))}) {
    TLine line(xml);
    EXPECT_EQ(A(vyk::VmlArrowLineSvg(line.Node.get(), {0, 0}, {50, 0}, 0, 0)), "") << xml;
  }
  EXPECT_EQ(A(vyk::VmlArrowLineSvg(end.Node.get(), {3, 3}, {3, 3}, 0, 0)), "");
}

TEST(DOCXVmlLine, PlainLinesAndConnectors) {
  TLine line(LineXml("strokeweight=\"1.5pt\" strokecolor=\"blue\"", Stroke("dashstyle=\"dot\" endarrow=\"oval\"")));
  // A v:line is drawn plain here whatever its ends (its node picks the writer).
  EXPECT_EQ(A(vyk::VmlLineSvg(line.Node.get(), {20, 30}, {30, 30}, 20, 30)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" d=\"M0 0 L2 0M8 0 L10 0\"/></svg>");
  // A connector with a shaped end goes through the ends writer.
  TShape connector(ShapeXml("", Stroke("endarrow=\"oval\"")));
  EXPECT_EQ(A(vyk::VmlLineSvg(connector.Node.get(), {0, 0}, {50, 0}, 0, 0)),
            A(vyk::VmlLineEndsSvg(connector.Node.get(), {0, 0}, {50, 0}, 0, 0)));
  // Weight 1001: the ends writer refuses and the plain line is drawn.
  TShape heavy(ShapeXml("strokeweight=\"1001px\"", Stroke("endarrow=\"oval\"")));
  EXPECT_EQ(A(vyk::VmlLineSvg(heavy.Node.get(), {0, 0}, {50, 0}, 0, 0)),
            std::string(kSvg) + "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1001\" d=\"M0 0 L50 0\"/></svg>");
  for (const std::string& xml : {ShapeXml("stroked=\"0\""), ShapeXml("strokeweight=\"0\""),
                                 ShapeXml("strokecolor=\" transparent \""), ShapeXml("", Stroke("on=\"f\""))}) {
    TShape shape(xml);
    EXPECT_EQ(A(vyk::VmlLineSvg(shape.Node.get(), {0, 0}, {50, 0}, 0, 0)), "") << xml;
  }
}

// Every kind of end, cap and dash, written to files that xmllint reads and rsvg-convert
// renders without a complaint.
TEST(DOCXVmlLine, EverySvgIsWellFormedAndRenders) {
  const TempDir dir;
  std::vector<std::string> svgs;
  for (const char* kind : {"block", "classic", "diamond", "oval", "open"})
    for (const char* size : {"narrow", "wide"}) {
      TShape shape(ShapeXml("strokeweight=\"2pt\" strokecolor=\"#C0504D [3205]\"",
                            Stroke(std::string("startarrow=\"") + kind + "\" startarrowwidth=\"" + size +
                                   "\" endarrow=\"" + kind + "\" endarrowlength=\"long\" dashstyle=\"dashdot\"")));
      svgs.push_back(A(vyk::VmlLineSvg(shape.Node.get(), {20, 20}, {180, 120}, 0, 0)));
    }
  TLine plain(LineXml("", Stroke("startarrow=\"block\" endarrow=\"block\"")));
  svgs.push_back(A(vyk::VmlArrowLineSvg(plain.Node.get(), {20, 100}, {180, 100}, 0, 0)));
  TLine caps(LineXml("strokeweight=\"6px\"", Stroke("endcap=\"round\"")));
  svgs.push_back(A(vyk::VmlLineEndsSvg(caps.Node.get(), {20, 150}, {180, 180}, 0, 0)));
  for (size_t i = 0; i < svgs.size(); ++i) {
    std::string svg = svgs[i];
    ASSERT_TRUE(svg.starts_with(kSvg)) << svg;
    svg.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\"");
    EXPECT_EQ(tests::metafile::XmlProblems(svg), "") << svg;
    EXPECT_TRUE(tests::metafile::RenderSvg(svg, dir / ("line" + std::to_string(i) + ".png"))) << svg;
  }
}

// A from or to attribute of a v:line: a number of a group's space as pixels, or a length.
TPointF LinePoint(const String& Text) {
  const size_t comma = Text.find(u',');
  const auto px = [](std::u16string_view Part) {
    return vyk::VmlIsDecimal(Part) ? float(vyk::VmlDecimalOr0(Part)) : vyk::VmlLengthToPx(Part, 0);
  };
  if (comma == String::npos) return {px(Text), 0};
  return {px(std::u16string_view(Text).substr(0, comma)), px(std::u16string_view(Text).substr(comma + 1))};
}

// Every v:line of the real documents, through all three writers: each SVG written is
// well formed and renders.
TEST(DOCXVmlLineCorpus, EveryLineOfTheCorpusRenders) {
  int lines = 0, svgs = 0;
  const TempDir dir;
  ForEachCorpusVmlElement("v:line", [&](const std::string& File, const std::string& Xml) {
    TLine line(Xml);
    ++lines;
    const TPointF from = LinePoint(line.Node->GetAttribute(u"from")), to = LinePoint(line.Node->GetAttribute(u"to"));
    for (const String& svg : {vyk::VmlLineEndsSvg(line.Node.get(), from, to, 0, 0),
                              vyk::VmlArrowLineSvg(line.Node.get(), from, to, 0, 0),
                              vyk::VmlLineSvg(line.Node.get(), from, to, 0, 0)}) {
      if (svg.empty()) continue;
      EXPECT_EQ(SvgProblems(A(svg), dir / ("line" + std::to_string(svgs++) + ".png")), "") << File;
    }
  });
  EXPECT_GE(lines, 30);
  EXPECT_GE(svgs, 30);
}

// The DrawingML line ends of the reader call the same marker routine.
TEST(DOCXVmlLine, TheMarkerRoutineIsBehindTheSeam) {
  EXPECT_EQ(vyk::OOLineEndMarkerPath(), &vyk::LineEndMarkerPath);
}

}  // namespace
}  // namespace tests::office
