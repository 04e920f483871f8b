// The VML line node: its five ways in their order (shaped ends, block arrows, the plain
// SVG line, the box diagonal, the border line), the reading of coordinates with units,
// and the page-relative correction by the margin of the section the line stands in.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/docx/DocxVmlElement.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlLine.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using platform::StringToUtf8;
using vyk::TPointF;

constexpr const char* kSvg = "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";

vyk::TDOCXLineNode* FirstLine(const TVmlDoc& D) {
  return dynamic_cast<vyk::TDOCXLineNode*>(vyk::DocxFindBelow(
      D.Doc->DocumentXml.get(), [](vyk::THtNode* N) { return dynamic_cast<vyk::TDOCXLineNode*>(N) != nullptr; }));
}

std::string Line(const std::string& Own, const std::string& Children = "") {
  return Pict("<v:line " + Own + ">" + Children + "</v:line>");
}

TEST(DOCXVmlLineNode, ReadingACoordinateWithUnits) {
  const struct {
    const char* Text;
    bool Reads;
    float Px;
  } cases[] = {
      {"12", true, 12},      {" 12 ", true, 12},     {"-5.5", true, -5.5f},   {".5", true, 0.5f},
      {"12px", true, 12},    {"1in", true, 96},      {"12pt", true, 16},      {"-3PT", true, -4},
      {"2.54cm", true, 96},  {"25.4mm", true, 96},   {"1pc", true, 16},       {"1000000000", true, 1e9f},
      {"12abc", false, 0},   {"12em", false, 0},     {"5%", false, 0},        {"12 pt", false, 0},
      {"1.2.3", false, 0},   {"", false, 0},         {"-", false, 0},         {".", false, 0},
      {"pt", false, 0},      {"2000000000", false, 0}, {"1e3", false, 0},     {"1e9pt", false, 0},
  };
  for (const auto& c : cases) {
    float px = -1;
    EXPECT_EQ(vyk::VmlParseLength(platform::Utf8ToString(c.Text), px), c.Reads) << c.Text;
    if (c.Reads) {
      EXPECT_NEAR(px, c.Px, 0.01) << c.Text;
    }
  }
}

TEST(DOCXVmlLineNode, AHorizontalLineLeftToRightIsTheBorderLine) {
  TVmlDoc d = LoadVml(Line("from=\"0,0\" to=\"100pt,0\" strokecolor=\"red\" strokeweight=\"2pt\""));
  const std::string html = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(html.starts_with("<div style=\"position: absolute;border-style: solid none none none;")) << html;
  EXPECT_TRUE(Has(html, "left:0px;") && Has(html, "top:0px;") && Has(html, "width:133.33px;")) << html;
  EXPECT_TRUE(Has(html, "border-color:red;")) << html;
  EXPECT_FALSE(Has(html, "<svg")) << html;
  // Degenerate: no SVG way, a border line of no width.
  d = LoadVml(Line("from=\"10,10\" to=\"10,10\""));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "width:0px;")) << d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "left:10px;top:10px;")) << d.Node<vyk::TDOCXLineNode>();
  // A coordinate that does not read: the simple values (12abc reads as 0).
  d = LoadVml(Line("from=\"0,0\" to=\"12abc,50\""));
  std::string bad = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(bad, "border-style: solid none none none;") && Has(bad, "width:0px;")) << bad;
  EXPECT_FALSE(Has(bad, "<svg")) << bad;
}

TEST(DOCXVmlLineNode, ARotatedLineIsTheBorderLineTurned) {
  TVmlDoc d = LoadVml(Line("style=\"rotation:45\" from=\"0,20\" to=\"100,80\""));
  const std::string html = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(html, "border-style: solid none none none;")) << html;
  EXPECT_TRUE(Has(html, "transform:translate(50%, 50%) rotate(45deg) translate(-50%, -50%);")) << html;
  EXPECT_TRUE(Has(html, "left:0px;rotation:45;top:20px;") && Has(html, "width:100px;")) << html;
}

TEST(DOCXVmlLineNode, OtherLinesArePlainSvgInTheirBox) {
  TVmlDoc d = LoadVml(Line("from=\"100,0\" to=\"0,0\""));
  std::string html = d.Node<vyk::TDOCXLineNode>();
  vyk::TDOCXLineNode* line = FirstLine(d);
  EXPECT_TRUE(Has(html, "height:0px;left:0px;") && Has(html, "top:0px;width:100px;")) << html;
  EXPECT_TRUE(Has(html, StringToUtf8(vyk::VmlLineSvg(line, TPointF{100, 0}, TPointF{0, 0}, 0, 0)) + "</div>")) << html;
  EXPECT_TRUE(Has(html, std::string(kSvg) + "<path fill=\"none\"")) << html;
  // The box paint is the svg's.
  EXPECT_FALSE(Has(html, "border-color")) << html;
  // A diagonal with units, flipped in x: the ends swap their x values in the same box.
  d = LoadVml(Line("style=\"flip:x\" from=\"10pt,0\" to=\"85pt,30pt\""));
  html = d.Node<vyk::TDOCXLineNode>();
  line = FirstLine(d);
  EXPECT_TRUE(Has(html, "height:40px;left:13.33px;") && Has(html, "top:0px;width:100px;")) << html;
  EXPECT_TRUE(Has(html, StringToUtf8(vyk::VmlLineSvg(line, TPointF{113.333336f, 0}, TPointF{13.333333f, 40},
                                                     13.333333f, 0))))
      << html;
  // In a group: the ends through the group's space.
  d = LoadVml(Pict("<v:group style=\"position:absolute;width:100pt;height:50pt\" coordsize=\"21600,21600\">"
                   "<v:line from=\"0,0\" to=\"21600,21600\"/></v:group>"));
  html = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(html, "height:66.67px;left:0px;") && Has(html, "top:0px;width:133.33px;")) << html;
  // The group's origin is the corner of its box: the ends are taken from it.
  d = LoadVml(Pict("<v:group style=\"position:absolute;left:20pt;width:100pt;height:50pt\" coordorigin=\"1000,500\" "
                   "coordsize=\"200,100\"><v:line from=\"1050,500\" to=\"1200,600\"/></v:group>"));
  html = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(html, "height:66.67px;left:33.33px;") && Has(html, "top:0px;width:100px;")) << html;
}

TEST(DOCXVmlLineNode, ShapedEndsAndBlockArrows) {
  TVmlDoc d = LoadVml(Line("from=\"0,0\" to=\"0,50pt\"", "<v:stroke endarrow=\"oval\"/>"));
  std::string html = d.Node<vyk::TDOCXLineNode>();
  vyk::TDOCXLineNode* line = FirstLine(d);
  const std::string ends = StringToUtf8(vyk::VmlLineEndsSvg(line, TPointF{0, 0}, TPointF{0, 66.666664f}, 0, 0));
  ASSERT_FALSE(ends.empty());
  EXPECT_TRUE(Has(html, ends)) << html;
  EXPECT_TRUE(Has(html, "width:0px;")) << html;
  // The oval closes around the lower end: its outline reaches below the line's end.
  EXPECT_TRUE(Has(ends, "stroke=\"none\"") || Has(ends, "<path fill=\"#000000\"")) << ends;
  // A plain block end: the arrow writer, even on a horizontal line.
  d = LoadVml(Line("from=\"0,0\" to=\"100,0\"", "<v:stroke endarrow=\"block\"/>"));
  html = d.Node<vyk::TDOCXLineNode>();
  line = FirstLine(d);
  const std::string arrow = StringToUtf8(vyk::VmlArrowLineSvg(line, TPointF{0, 0}, TPointF{100, 0}, 0, 0));
  ASSERT_FALSE(arrow.empty());
  EXPECT_TRUE(Has(html, arrow)) << html;
  EXPECT_FALSE(Has(html, "border-style")) << html;
  // A round cap on a solid line needs the ends writer; on a dashed one it has no effect.
  d = LoadVml(Line("from=\"0,0\" to=\"100,0\"", "<v:stroke endcap=\" Round \"/>"));
  EXPECT_TRUE(FirstLine(d)->NeedsEndsSvg());
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), kSvg));
  d = LoadVml(Line("from=\"0,0\" to=\"100,0\"", "<v:stroke endcap=\"round\" dashstyle=\"dash\"/>"));
  EXPECT_FALSE(FirstLine(d)->NeedsEndsSvg());
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "border-style: solid none none none;"));
  // A rotated line with an arrow is still the border line.
  d = LoadVml(Line("style=\"rotation:10\" from=\"0,0\" to=\"100,50\"", "<v:stroke endarrow=\"oval\"/>"));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "border-style: solid none none none;"));
}

TEST(DOCXVmlLineNode, ALineWithoutEndsIsTheDiagonalOfItsBox) {
  TVmlDoc d = LoadVml(Line("style=\"position:absolute;width:50pt;height:20pt\" fillcolor=\"red\""));
  std::string html = d.Node<vyk::TDOCXLineNode>();
  vyk::TDOCXLineNode* line = FirstLine(d);
  EXPECT_TRUE(Has(html, StringToUtf8(vyk::VmlLineSvg(line, TPointF{0, 0}, TPointF{66.666664f, 26.666666f}, 0, 0))))
      << html;
  EXPECT_TRUE(Has(html, "d=\"M0 0 L66.67 26.67\"")) << html;
  EXPECT_TRUE(Has(html, "height:26.67px;") && Has(html, "width:66.67px;")) << html;
  EXPECT_FALSE(Has(html, "background")) << html;
  d = LoadVml(Line("style=\"position:absolute;width:50pt;height:20pt;flip:y\""));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "d=\"M0 26.67 L66.67 0\"")) << d.Node<vyk::TDOCXLineNode>();
  // In the margin: the top grows by the top margin (the same in every section) and the
  // line is fixed on the page.
  d = LoadVml(Line("style=\"position:absolute;top:10pt;width:50pt;height:20pt;mso-position-vertical-relative:margin\""));
  html = d.Node<vyk::TDOCXLineNode>();
  EXPECT_TRUE(Has(html, "position:fixed;") && Has(html, "top:109.33px;")) << html;
  EXPECT_TRUE(html.starts_with("<div data-vyk-sheet-fixed=\"1\"")) << html;
  // Not absolute, a relative width, a zero stroke opacity, or no size: the border line.
  for (const char* style : {"width:50pt;height:20pt", "position:absolute;width:50pt;height:20pt;mso-width-percent:500",
                            "position:absolute;width:0;height:0.01", "position:absolute;width:-5pt;height:20pt",
                            "position:absolute;width:50em;height:20pt"}) {
    d = LoadVml(Line(std::string("style=\"") + style + "\""));
    EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "border-style: solid none none none;")) << style;
  }
  d = LoadVml(Line("style=\"position:absolute;width:50pt;height:20pt;mso-width-percent:0f\""));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), kSvg));
  d = LoadVml(Line("style=\"position:absolute;width:50pt;height:20pt\"", "<v:stroke opacity=\"0%\"/>"));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXLineNode>(), "border-style: solid none none none;"));
}

// Three sections (left margins 720, 1440 and 1440 twips); the line stands in the last
// paragraph of the second, which starts with a break of Type.
TVmlDoc PageRelativeLine(const std::string& Type) {
  const auto sect = [](int Left, const std::string& Kind) {
    return "<w:sectPr>" + (Kind.empty() ? "" : "<w:type w:val=\"" + Kind + "\"/>") +
           "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"" +
           std::to_string(Left) + "\"/></w:sectPr>";
  };
  return LoadVml("<w:p><w:pPr>" + sect(720, "") + "</w:pPr></w:p><w:p><w:pPr>" + sect(1440, Type) +
                 "</w:pPr><w:r><w:pict><v:line style=\"position:absolute;mso-position-horizontal-relative:page\" "
                 "from=\"100pt,0\" to=\"200pt,50pt\"/></w:pict></w:r></w:p>");
}

std::string LineIn(TVmlDoc& D, int CurrentSection, float MarginLeft) {
  D.Doc->FCurrentSectPr = D.Doc->FSectPrList.at(size_t(CurrentSection));
  D.Doc->FPageMarginLeft = MarginLeft;
  return D.Node<vyk::TDOCXLineNode>();
}

TEST(DOCXVmlLineNode, APageRelativeLineTakesTheMarginOfItsSection) {
  TVmlDoc d = PageRelativeLine("");
  ASSERT_EQ(d.Doc->FSectPrList.size(), 3u);
  // The line's own section is not the current one: its 1440 twips (96 px) come off.
  std::string html = LineIn(d, 2, 50.4f);
  EXPECT_TRUE(Has(html, "left:37.33px;") && Has(html, "width:133.33px;")) << html;
  EXPECT_FLOAT_EQ(FirstLine(d)->PageLeftMargin(), 96);
  // Its own section is the current one: the current margin, rounded.
  html = LineIn(d, 1, 50.5f);
  EXPECT_FLOAT_EQ(FirstLine(d)->PageLeftMargin(), 50);
  EXPECT_TRUE(Has(html, "left:83.33px;")) << html;
  // A continuous break: the section before it decides (720 twips, 48 px).
  d = PageRelativeLine("continuous");
  LineIn(d, 2, 50);
  EXPECT_FLOAT_EQ(FirstLine(d)->PageLeftMargin(), 48);
  // Without a current section: the current margin.
  d.Doc->FCurrentSectPr = nullptr;
  EXPECT_FLOAT_EQ(FirstLine(d)->PageLeftMargin(), 50);
  // Not page-relative, or in a group: nothing.
  TVmlDoc g = LoadVml(Pict("<v:group style=\"position:absolute;width:100pt;height:50pt\" coordsize=\"100,50\">"
                           "<v:line style=\"mso-position-horizontal-relative:page\" from=\"0,0\" to=\"10,10\"/>"
                           "</v:group>"));
  g.Node<vyk::TDOCXLineNode>();
  EXPECT_FLOAT_EQ(FirstLine(g)->PageLeftMargin(), 0);
  g = LoadVml(Line("from=\"0,0\" to=\"10,10\""));
  g.Node<vyk::TDOCXLineNode>();
  EXPECT_FLOAT_EQ(FirstLine(g)->PageLeftMargin(), 0);
}

}  // namespace
}  // namespace tests::office
