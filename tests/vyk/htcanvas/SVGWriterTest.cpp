// The SVG writer: path commands with the shortest separators, elements, stroke
// attributes and escaping.
#include "vyk/htcanvas/SVGWriter.h"

#include <gtest/gtest.h>

#include <string>

#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/Pen.h"

namespace tests {
namespace {

using namespace vyk;

std::string Utf8(const String& s) { return platform::StringToUtf8(s); }
std::string Text(const THtSVGWriter& W) { return Utf8(W.AsString()); }

TEST(SVGWriter, PathCommandsLeaveOutRepeatedLetters) {
  struct {
    const char* Name;
    void (*Write)(THtSVGWriter&);
    const char* Text;
  } cases[] = {
      {"move and lines", [](THtSVGWriter& w) { w.Move(10, 20).LineTo(30, 40).LineTo(50, 60); }, "M10 20 30 40 50 60"},
      {"horizontal relative", [](THtSVGWriter& w) { w.LineRel(5, 0); }, "h5 "},
      {"vertical relative", [](THtSVGWriter& w) { w.LineRel(0, -2.5f); }, "v-2.5 "},
      {"diagonal relative", [](THtSVGWriter& w) { w.LineRel(3, 4); }, "l3 4 "},
      {"no distance", [](THtSVGWriter& w) { w.LineRel(0, 0); }, "h0 "},
      {"relative runs", [](THtSVGWriter& w) { w.LineRel(1, 0).LineRel(2, 0).LineRel(0, 3); }, "h1 2 v3 "},
      {"two arcs", [](THtSVGWriter& w) { w.Arc(5, 5, 0, 0, 1, 10, 0).Arc(5, 5, 0, 0, 1, 0, 0); },
       "A5 5 0 0 1 10 0 5 5 0 0 1 0 0 "},
      {"close then move", [](THtSVGWriter& w) { w.Move(0, 0).Z().Move(1, 1); }, "M0 0z M1 1"},
      {"two moves", [](THtSVGWriter& w) { w.Move(0, 0).Move(1, 1); }, "M0 0M1 1"},
      // A repeated m would read as a line: the second relative move keeps its letter.
      {"two relative moves", [](THtSVGWriter& w) { w.MoveRel(1, 2).MoveRel(3, 4); }, "m1 2 m3 4 "},
      {"relative move then lines", [](THtSVGWriter& w) { w.MoveRel(1, 2).LineRel(3, 4); }, "m1 2 3 4 "},
      {"absolute horizontal and vertical", [](THtSVGWriter& w) { w.h(7).h(8).V(-1).VRel(2).HRel(3); },
       "H7 8 V-1 v2 h3 "},
      {"short numbers", [](THtSVGWriter& w) { w.Move(0.5f, -0.25f).LineTo(12.25f, 3.00001f); },
       "M.5 -.25 12.25 3"},
      {"bare numbers", [](THtSVGWriter& w) { w.FS(1.23456f).F(-7); }, "1.2346 -7"},
      {"raw text resets the command", [](THtSVGWriter& w) { w.LineTo(1, 1).s(u"|").LineTo(2, 2); },
       "L1 1|L2 2"},
      {"colours", [](THtSVGWriter& w) { w.Color(0xFF102030).Color(0x80102030); }, "#102030#10203080"},
  };
  for (const auto& c : cases) {
    THtSVGWriter w(64);
    EXPECT_TRUE(w.Empty());
    c.Write(w);
    EXPECT_EQ(Text(w), c.Text) << c.Name;
    EXPECT_FALSE(w.Empty()) << c.Name;
  }
}

TEST(SVGWriter, Elements) {
  THtSVGWriter w(64);
  w.Line(1, 2, 3, 4, 0xFF0000FF, 1.5f);
  w.Circle(5, 6, 7, 0xFFFF0000, 0, 0);
  w.Ellipse(1, 2, 3, 4, 0, 0x80000000, 0.125f);
  EXPECT_EQ(Text(w), "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#0000ff\" stroke-width=\"1.5\"/>"
                     "<circle r=\"7\" cx=\"5\" cy=\"6\" fill=\"#ff0000\"/>"
                     "<ellipse rx=\"3\" ry=\"4\" cx=\"1\" cy=\"2\" stroke=\"#00000080\" stroke-width=\".12\"/>");
  THtSVGWriter r(64);
  r.Rect(0, 0, 10, 5, 0xFF00FF00, 0, 0, u"opacity:.5", 2, 0, u" id=\"r\"");
  EXPECT_EQ(Text(r), "<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\" rx=\"2\" fill=\"#00ff00\" "
                     "style=\"opacity:.5\" id=\"r\"/>");
}

TEST(SVGWriter, PathElements) {
  THtSVGWriter w(64);
  w.BeginPath(0x80FF0000, 0, 0, {}, false, {});
  w.EndPath();
  EXPECT_EQ(Text(w), "<path  fill=\"#ff0000\" fill-opacity=\".5\"  d=\"\"/>");

  THtSVGWriter attr(64);
  attr.BeginPath(0, 0xFF0000FF, 2, u"fill:url(#g)", true, u"fill=\"red\"");
  EXPECT_EQ(Text(attr), "<path  stroke=\"#0000ff\" stroke-opacity=\"1\" stroke-width=\"2\" style=\"fill:url(#g)\" "
                        "shape-rendering=\"crispEdges\" fill=\"red\" d=\"");

  THtSVGWriter none(64);
  none.Path(u"M0 0h1 ", 0, 0, 0);
  EXPECT_EQ(Text(none), "<path  fill=\"none\"  d=\"M0 0h1 \"/>");
}

TEST(SVGWriter, TextElements) {
  THtSVGWriter w(64);
  w.Text(1, 2.5f, u"middle", u"a < b & \"c\"", u"font-size:10px", u"rotate(90)", u"class=\"t\"");
  EXPECT_EQ(Text(w), "<text x=\"1 \" y=\"2.5 \" text-anchor=\"middle\" style=\"font-size:10px\" "
                     "transform=\"rotate(90)\" class=\"t\">a &lt; b &amp; &quot;c&quot;</text>");
  THtSVGWriter plain(64);
  plain.Text(0, 0, {}, u"x", {}, {}, {});
  EXPECT_EQ(Text(plain), "<text x=\"0 \" y=\"0 \">x</text>");
}

// A pen's style dashes in multiples of its width, as the raster canvases draw them; its
// own pattern (with its offset) wins over the style.
TEST(SVGWriter, StrokesOfPens) {
  struct {
    THtPenStyle Style;
    float Width;
    std::vector<float> Dashes;
    float Offset;
    const char* Dash;
  } styles[] = {{hpsSolid, 2.5f, {}, 0, ""},
                {hpsClear, 2.5f, {}, 0, ""},
                {hpsDash, 2.5f, {}, 0, " stroke-dasharray=\"7.5,2.5\""},
                {hpsDot, 2.5f, {}, 0, " stroke-dasharray=\"2.5,2.5\""},
                {hpsDashDot, 2.5f, {}, 0, " stroke-dasharray=\"7.5,2.5,2.5,2.5\""},
                {hpsDashDotDot, 2.5f, {}, 0, " stroke-dasharray=\"7.5,2.5,2.5,2.5,2.5,2.5\""},
                // A pen of no width dashes as one of one unit.
                {hpsDash, 0, {}, 0, " stroke-dasharray=\"3,1\""},
                {hpsSolid, 2.5f, {12, 4, 2, 4}, 0, " stroke-dasharray=\"12,4,2,4\""},
                {hpsDash, 2.5f, {12, 4, 2, 4}, 3, " stroke-dasharray=\"12,4,2,4\" stroke-dashoffset=\"3\""},
                // An odd pattern goes twice, so dashes and gaps keep alternating.
                {hpsSolid, 2, {5}, 12, " stroke-dasharray=\"5,5\" stroke-dashoffset=\"2\""},
                // No usable pattern: the style's.
                {hpsDot, 1, {0, 0}, 0, " stroke-dasharray=\"1,1\""}};
  for (const auto& s : styles) {
    THtPen pen(0xFF112233, s.Width);
    pen.SetStyle(s.Style);
    pen.SetDashes(s.Dashes);
    pen.SetDashOffset(s.Offset);
    THtSVGWriter w(64);
    w.Stroke(&pen);
    EXPECT_EQ(Text(w).substr(Text(w).find(" stroke-width")), std::string(" stroke-width=\"") +
                                                                 (s.Width == 2.5f ? "2.5" : s.Width == 2 ? "2" : s.Width == 1 ? "1" : "0") +
                                                                 "\"" + s.Dash)
        << s.Dash;
  }
  THtPen pen(0xFF000000, 1);
  pen.SetStyle(hpsDash);
  THtCustomPath path(false);
  path.AddRectangle(0, 0, 2, 2);
  THtSVGWriter w(64);
  w.StrokePath(&path, &pen);
  w.Stroke(0x40FFFFFF, 0.5f);
  EXPECT_EQ(Text(w), "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-dasharray=\"3,1\" "
                     "d=\"M0 0h2 v2 h-2 z \"/> stroke=\"#ffffff40\" stroke-width=\".5\"");
}

TEST(SVGWriter, StrokeStyleText) {
  EXPECT_EQ(Utf8(THtSVGWriter::StrokeStyle(0xFF000000, 1.5f, hpsSolid, {})),
            "stroke=\"#000000\" stroke-width=\"1.5\"");
  EXPECT_EQ(Utf8(THtSVGWriter::StrokeStyle(0xFF000000, 1.5f, hpsSolid, {3, 1.6f})),
            "stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"3,2\"");
  EXPECT_EQ(Utf8(THtSVGWriter::StrokeStyle(0xFF000000, 1, hpsDot, {})),
            "stroke=\"#000000\" stroke-width=\"1\" stroke-dasharray=\"1\"");
  EXPECT_EQ(Utf8(THtSVGWriter::StrokeStyleCSS(0xFFFF0000, 0.25f, hpsDashDot, {})),
            "stroke:#ff0000; stroke-width:.25; stroke-dasharray:8,1,1,1;");
  // Halves round to even.
  EXPECT_EQ(Utf8(THtSVGWriter::StrokeStyleCSS(0xFFFF0000, 2, hpsDash, {2.5f, 3.5f})),
            "stroke:#ff0000; stroke-width:2; stroke-dasharray:2,4;");
}

TEST(SVGWriter, EscapingForAttributesTextAndCss) {
  EXPECT_EQ(Utf8(HtSvgEscape(u"a&b<c>d\"e'f")), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  EXPECT_EQ(Utf8(HtSvgEscape(u"t\tn\nr\r")), "t&#9;n&#10;r&#13;");
  // Not XML characters: dropped, or replaced when a surrogate stands alone.
  EXPECT_EQ(HtSvgEscape(u"a\x01" u"b\uFFFEc"), u"abc");
  EXPECT_EQ(HtSvgEscape(std::u16string(u"x\xD800y")), u"x\uFFFDy");
  EXPECT_EQ(HtSvgEscape(u"\U0001F600\u00A0\u00E9"), u"\U0001F600\u00A0\u00E9");
  EXPECT_EQ(Utf8(HtCssStringEscape(u"a'b\"c\\d<e>f&g\nh")), "a\\27 b\\22 c\\5c d\\3c e\\3e f\\26 g\\a h");
  EXPECT_EQ(HtCssFamilyName(u"Times New Roman"), u"Times New Roman");
  EXPECT_EQ(HtCssFamilyName(u"Noto Sans CJK-JP_x \u00E9"), u"Noto Sans CJK-JP_x \u00E9");
  EXPECT_EQ(Utf8(HtCssFamilyName(u"Evil;}text{fill:red")), "\"Evil;}text{fill:red\"");
  EXPECT_EQ(Utf8(HtCssFamilyName(u"a\"b")), "\"a\\22 b\"");
  EXPECT_EQ(Utf8(HtCssFamilyName(u"3Dumb")), "\"3Dumb\"");
  EXPECT_EQ(Utf8(HtCssFamilyName(u"My -9")), "\"My -9\"");
}

TEST(SVGWriter, AttributeValuesCannotEndTheirElement) {
  THtSVGWriter w(64);
  w.Rect(0, 0, 1, 1, 0, 0, 0, u"x\"/><script>alert(1)</script>", 0, 0, {});
  w.Path(u"M0 0\"/><a href=\"x", 0xFF000000, 0, 0);
  w.Text(0, 0, u"a\" onload=\"b", u"</text><x/>", u"'", u"\"", {});
  const std::string text = Text(w);
  EXPECT_EQ(text.find("<script"), std::string::npos) << text;
  EXPECT_EQ(text.find("<a "), std::string::npos) << text;
  EXPECT_EQ(text.find("<x/>"), std::string::npos) << text;
  EXPECT_EQ(text.find(" onload=\""), std::string::npos) << text;
}

}  // namespace
}  // namespace tests
