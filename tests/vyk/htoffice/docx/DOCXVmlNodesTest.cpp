// The VML element classes in whole documents: w:pict, groups, rectangles, rounded
// rectangles, ovals and their rings, shapes with text paths, pictures (metafiles as
// SVG, embedded, linked), and the WordArt text path's SVG.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/docx/DocxVmlElement.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htoffice/docx/DOCXDocument.h"
#include "vyk/htoffice/docx/DOCXVmlShapes.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::StringToUtf8;
using platform::Utf8ToString;

size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

// --- w:pict, v:group, v:rect, v:roundrect

TEST(DOCXVmlNodes, APictWritesExactlyItsChildren) {
  TVmlDoc d = LoadVml(Pict("<v:roundrect style=\"position:absolute;width:10pt;height:5pt\" stroked=\"f\" "
                           "filled=\"f\"/><v:oval style=\"width:10pt\" stroked=\"f\" filled=\"f\"/>"));
  EXPECT_EQ(d.Node<vyk::TDOCXPictNode>(), d.Node<vyk::TDOCXRoundRectNode>() + d.Node<vyk::TDOCXOvalNode>());
  EXPECT_EQ(d.Node<vyk::TDOCXRoundRectNode>(),
            "<div style=\"position: absolute;height:5pt;position:absolute;width:10pt;\"></div>");
  // A shape type alone writes nothing.
  d = LoadVml(Pict("<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\"><v:stroke joinstyle=\"miter\"/>"
                   "</v:shapetype>"));
  EXPECT_EQ(d.Node<vyk::TDOCXPictNode>(), "");
}

TEST(DOCXVmlNodes, AGroupOpensWithDefaultsItsOwnPlacementOverrides) {
  TVmlDoc d = LoadVml(Pict("<v:group style=\"position:absolute;left:10pt;width:100pt;height:50pt\" "
                           "coordsize=\"21600,21600\"><v:roundrect style=\"position:absolute;left:10800;top:0;"
                           "width:10800;height:10800\" stroked=\"f\"/></v:group>"));
  const std::string group = d.Node<vyk::TDOCXVGroupNode>();
  EXPECT_TRUE(group.starts_with("<div style=\"left:0px;top:0px;")) << group;
  EXPECT_TRUE(Has(group, "left:10pt;")) << group;
  // The child in the group's pixels, inside the group's div.
  EXPECT_TRUE(Has(group, "<div style=\"position: absolute;") && Has(group, "left:66.7px;")) << group;
  EXPECT_TRUE(group.ends_with("</div></div>")) << group;
  // The group itself is not painted; its children are.
  EXPECT_TRUE(group.starts_with("<div style=\"left:0px;top:0px;border-color:black;")) << group;
  EXPECT_EQ(Count(group, "background-color:white;"), 1u) << group;
}

TEST(DOCXVmlNodes, ARightAnchoredGroupOmitsTheLeadingLeft) {
  // A header group aligned right to the page is placed by its right edge.
  auto doc = LoadDocx(DocxBytes(DocumentPart(Para("a") +
                                             "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" "
                                             "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>")),
                      false);
  auto tree = vyk::THtXMLNode::CreateWithTag<vyk::TDOCXNode>(
      Utf8ToString("<w:hdr><w:p><w:r><w:pict><v:group style=\"position:absolute;mso-position-vertical-relative:page;"
                   "mso-position-horizontal:right;mso-position-horizontal-relative:page;width:50pt;height:20pt\">"
                   "</v:group></w:pict></w:r></w:p></w:hdr>"),
      doc.get());
  auto* group = dynamic_cast<vyk::TDOCXVGroupNode*>(
      vyk::DocxFindBelow(tree.get(), [](vyk::THtNode* N) { return dynamic_cast<vyk::TDOCXVGroupNode*>(N) != nullptr; }));
  ASSERT_NE(group, nullptr);
  vyk::TFastString out;
  group->AsHTML(out);
  const std::string html = StringToUtf8(out.AsString());
  EXPECT_TRUE(group->RightAnchored);
  EXPECT_TRUE(html.starts_with("<div data-vyk-sheet-fixed=\"1\" data-vyk-sheet-edge=\"1\" style=\"top:0px;")) << html;
  EXPECT_TRUE(Has(html, "right:12px;")) << html;
  EXPECT_FALSE(Has(html, "left:")) << html;
}

TEST(DOCXVmlNodes, TheCornersOfARoundedRectangle) {
  const struct {
    const char* ArcSize;
    const char* Radius;
  } cases[] = {
      {"10923f", "border-radius:10px;"},
      {"0.5", "border-radius:30px;"},
      {" .25 ", "border-radius:15px;"},
      // Neither a whole number of 65536ths nor a decimal with a point: square corners.
      {"abc", "border-radius:0px;"},
      {"0,5", "border-radius:0px;"},
      {"1.5f", "border-radius:0px;"},
      {"", "border-radius:0px;"},
  };
  for (const auto& c : cases) {
    TVmlDoc d = LoadVml(Pict(std::string("<v:roundrect style=\"position:absolute;width:90pt;height:45pt\" arcsize=\"") +
                             c.ArcSize + "\"/>"));
    const std::string html = d.Node<vyk::TDOCXRoundRectNode>();
    EXPECT_TRUE(Has(html, c.Radius)) << c.ArcSize << ": " << html;
    EXPECT_TRUE(html.starts_with("<div style=\"position: absolute;")) << html;
  }
  // Without arcsize the corners stay square.
  TVmlDoc d = LoadVml(Pict("<v:roundrect style=\"position:absolute;width:90pt;height:45pt\"/>"));
  EXPECT_FALSE(Has(d.Node<vyk::TDOCXRoundRectNode>(), "border-radius")) << d.Node<vyk::TDOCXRoundRectNode>();
  EXPECT_EQ(vyk::VmlFractionToFloat(u"32768f"), 0.5f);
  EXPECT_EQ(vyk::VmlFractionToFloat(u"-0.25"), -0.25f);
}

// --- v:oval

TEST(DOCXVmlNodes, AnOvalAndItsRing) {
  TVmlDoc d = LoadVml(Pict("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\" strokeweight=\"1pt\" "
                           "strokecolor=\"#ff0000\"/>"));
  std::string html = d.Node<vyk::TDOCXOvalNode>();
  EXPECT_TRUE(Has(html, "border-radius:50px / 25px;")) << html;
  EXPECT_TRUE(Has(html, "<div style=\"position: absolute; left: -.67px; top: -.67px; width: 101.33px; height: "
                        "51.33px; box-sizing: border-box; border: 1.33px solid #ff0000; border-radius: 50.67px / "
                        "25.67px\"></div></div>"))
      << html;
  // The ring's dash style and stroke colour come from v:stroke.
  d = LoadVml(Pict("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\"><v:stroke dashstyle=\"dot\" "
                   "color=\"blue\"/></v:oval>"));
  html = d.Node<vyk::TDOCXOvalNode>();
  EXPECT_TRUE(Has(html, "border: 1px dotted blue;")) << html;
  // No stroke, no ring; a transparent fill, no background.
  for (const char* off : {"stroked=\"false\"", "stroked=\"f\"", "strokeweight=\"0\""}) {
    d = LoadVml(Pict(std::string("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\" ") + off + "/>"));
    EXPECT_FALSE(Has(d.Node<vyk::TDOCXOvalNode>(), "box-sizing")) << off << ": " << d.Node<vyk::TDOCXOvalNode>();
  }
  d = LoadVml(Pict("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\"><v:stroke on=\"f\"/></v:oval>"));
  EXPECT_FALSE(Has(d.Node<vyk::TDOCXOvalNode>(), "box-sizing"));
  d = LoadVml(Pict("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\" fillcolor=\"red\"><v:fill "
                   "opacity=\"0\"/></v:oval>"));
  html = d.Node<vyk::TDOCXOvalNode>();
  EXPECT_FALSE(Has(html, "background")) << html;
  EXPECT_FALSE(Has(html, "opacity")) << html;
  d = LoadVml(Pict("<v:oval style=\"position:absolute;width:75pt;height:37.5pt\" fillcolor=\"red\"/>"));
  EXPECT_TRUE(Has(d.Node<vyk::TDOCXOvalNode>(), "background-color:red;"));
  // Without a size: no radius and no ring.
  d = LoadVml(Pict("<v:oval style=\"position:absolute\"/>"));
  html = d.Node<vyk::TDOCXOvalNode>();
  EXPECT_FALSE(Has(html, "border-radius")) << html;
}

// --- v:shape and v:textpath

TEST(DOCXVmlNodes, AShapeWithATextPathPaintsItsTextWithTheFill) {
  TVmlDoc d = LoadVml(Pict("<v:shape style=\"position:absolute;width:200pt;height:50pt\" fillcolor=\"red\" "
                           "stroked=\"f\"><v:textpath style=\"font-family:&quot;Arial Black&quot;;font-size:20pt\" "
                           "string=\"Hello\"/></v:shape>"));
  const std::string html = d.Node<vyk::TDOCXVShapeNode>();
  EXPECT_TRUE(Has(html, "color:red;")) << html;
  EXPECT_FALSE(Has(html, "background-color")) << html;
  EXPECT_TRUE(Has(html, "\"><svg style=\"width:100%;font-family:'Arial Black';font-size:20pt;\" viewBox=\"0 0 78.43 "
                        "26.67\"><text x=\"0\" y=\"21.33\">Hello</text></svg></div>"))
      << html;
  // Without a text path the fill stays the box's.
  d = LoadVml(Pict("<v:shape style=\"position:absolute;width:20pt;height:5pt\" fillcolor=\"red\" stroked=\"f\"/>"));
  EXPECT_TRUE(d.Node<vyk::TDOCXVShapeNode>().starts_with("<div style=\"background-color:red;")) << d.Html;
}

TEST(DOCXVmlNodes, AShapeDrawsItsConnectorOrPath) {
  TVmlDoc d = LoadVml(Pict("<v:shape type=\"#_x0000_t32\" style=\"position:absolute;width:75pt;height:37.5pt\" "
                           "strokecolor=\"black\"/>"));
  std::string html = d.Node<vyk::TDOCXVShapeNode>();
  EXPECT_TRUE(Has(html, "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">")) << html;
  // The svg drew the stroke: the box has no border of its own.
  EXPECT_FALSE(Has(html, "border-color")) << html;
  d = LoadVml(Pict("<v:shape style=\"position:absolute;width:75pt;height:75pt\" coordsize=\"21600,21600\" "
                   "path=\"m0,0l10800,21600,21600,0xe\"/>"));
  html = d.Node<vyk::TDOCXVShapeNode>();
  EXPECT_TRUE(Has(html, "M0 0L50 100L100 0Z")) << html;
  // A path the writers cannot draw leaves the plain box.
  d = LoadVml(Pict("<v:shape style=\"position:absolute;width:75pt;height:75pt\" path=\"m0,0qx10,10e\"/>"));
  html = d.Node<vyk::TDOCXVShapeNode>();
  EXPECT_FALSE(Has(html, "<svg")) << html;
  EXPECT_TRUE(Has(html, "border-color:black;")) << html;
}

vyk::TDOCXDocument* TextPathDoc() {
  static auto doc = LoadDocx(DocxBytes(DocumentPart(Para("a"))), false);
  return doc.get();
}

std::string TextPath(const std::string& Attributes) {
  auto node = vyk::THtXMLNode::CreateWithTag<vyk::TDOCXVTextPath>(Utf8ToString("<v:textpath " + Attributes + "/>"),
                                                                  TextPathDoc());
  vyk::TFastString out;
  node->AsHTML(out);
  return StringToUtf8(out.AsString());
}

TEST(DOCXVmlTextPath, TheTextAsScalableSvg) {
  EXPECT_EQ(TextPath("string=\"Hello\" style=\"font-size:20pt\""),
            "<svg style=\"width:100%;font-size:20pt;\" viewBox=\"0 0 78.43 26.67\"><text x=\"0\" y=\"21.33\">Hello"
            "</text></svg>");
  EXPECT_EQ(TextPath("string=\"Hi\""),
            "<svg style=\"width:100%;\" viewBox=\"0 0 15.29 13\"><text x=\"0\" y=\"10.4\">Hi</text></svg>");
  // A relative or unreadable size is 13 px.
  EXPECT_TRUE(Has(TextPath("string=\"Hi\" style=\"font-size:2em\""), "viewBox=\"0 0 15.29 13\""));
  EXPECT_TRUE(Has(TextPath("string=\"Hi\" style=\"font-size:big\""), "viewBox=\"0 0 15.29 13\""));
  EXPECT_EQ(TextPath("string=\"a&lt;&amp;b\""),
            "<svg style=\"width:100%;\" viewBox=\"0 0 30.59 13\"><text x=\"0\" y=\"10.4\">a&lt;&amp;b</text></svg>");
  EXPECT_EQ(TextPath("string=\"\" style=\"font-size:20pt\""), "");
  EXPECT_EQ(TextPath("style=\"font-size:20pt\""), "");
  // VML-only declarations pass; a quoted family in single quotes.
  EXPECT_EQ(TextPath("string=\"W\" style=\"font-family:&quot;Times New Roman&quot;;v-text-kern:t\""),
            "<svg style=\"width:100%;font-family:'Times New Roman';v-text-kern:t;\" viewBox=\"0 0 7.65 13\"><text "
            "x=\"0\" y=\"10.4\">W</text></svg>");
}

TEST(DOCXVmlTextPath, TheStyleTextCannotLeaveTheAttribute) {
  // Declarations that could close the attribute, open markup or load something go;
  // what stays is escaped for the attribute.
  const std::string html = TextPath(
      "string=\"W\" style=\"font-family:&quot;a&gt;&lt;script&gt;&quot;;color:red;background:url(x);"
      "font-weight:bold&amp;x\"");
  EXPECT_FALSE(Has(html, "<script")) << html;
  EXPECT_FALSE(Has(html, "url(")) << html;
  EXPECT_TRUE(Has(html, "color:red;")) << html;
  EXPECT_TRUE(Has(html, "font-weight:bold &amp; x;")) << html;
  EXPECT_TRUE(html.starts_with("<svg style=\"width:100%;")) << html;
  // The attribute's own quotes and those of viewBox, x and y only.
  EXPECT_EQ(std::count(html.begin(), html.end(), '"'), 8) << html;
}

// --- v:imagedata

TEST(DOCXVmlNodes, APictureFillsItsShape) {
  const std::string shape = Pict("<v:shape style=\"position:absolute;width:75pt;height:37.5pt\" stroked=\"f\">"
                                 "<v:imagedata r:id=\"rId7\" o:title=\"\"/></v:shape>");
  TVmlDoc d = LoadVml(shape);
  EXPECT_EQ(d.Node<vyk::TDOCXVImageNode>(), "<img alt=\"\" style=\"width:100%;height:100%;\" src=\"data:image/bitmap;"
                                            "base64,UE5H\">");
  // Filled by the picture: the shape has no fill colour of its own.
  EXPECT_FALSE(Has(d.Node<vyk::TDOCXVShapeNode>(), "background-color")) << d.Node<vyk::TDOCXVShapeNode>();
  d = LoadVml(shape, {.Embed = false, .Target = "media/a&amp;b.png"});
  EXPECT_EQ(d.Node<vyk::TDOCXVImageNode>(),
            "<img alt=\"\" style=\"width:100%;height:100%;\" loading=\"lazy\" src=\"host:word/media/a&amp;b.png\">");
  // A linked picture is no package entry: nothing is read or named.
  d = LoadVml(shape, {.Embed = false, .Target = "http://example.invalid/x.png", .External = true});
  EXPECT_EQ(d.Node<vyk::TDOCXVImageNode>(), "<img alt=\"\" style=\"width:100%;height:100%;\" loading=\"lazy\" "
                                            "src=\"host:\">");
  d = LoadVml(shape, {.Target = "http://example.invalid/x.png", .External = true});
  EXPECT_EQ(d.Node<vyk::TDOCXVImageNode>(), "<img alt=\"\" style=\"width:100%;height:100%;\" src=\"data:image/"
                                            "bitmap;base64,\">");
  // No id: nothing.
  d = LoadVml(Pict("<v:shape style=\"width:10pt;height:10pt\"><v:imagedata o:title=\"x\"/></v:shape>"));
  EXPECT_EQ(d.Node<vyk::TDOCXVImageNode>(), "");
}

TEST(DOCXVmlNodes, AMetafilePictureIsInlineSvg) {
  const tests::metafile::TFixture emf = tests::metafile::ShapesEmf();
  const std::string bytes(emf.Bytes.begin(), emf.Bytes.end());
  const std::string shape = Pict("<v:shape style=\"position:absolute;width:75pt;height:37.5pt\">"
                                 "<v:imagedata r:id=\"rId7\"/></v:shape>");
  for (const bool embed : {true, false})
    for (const char* target : {"media/image1.emf", "media/IMAGE1.EmF"}) {
      TVmlDoc d = LoadVml(shape, {.Embed = embed, .Target = target, .Bytes = bytes});
      const std::string html = d.Node<vyk::TDOCXVImageNode>();
      EXPECT_TRUE(html.starts_with("<svg")) << target << ": " << html.substr(0, 200);
      EXPECT_FALSE(Has(html, "<img")) << html.substr(0, 200);
      EXPECT_TRUE(Has(d.Html, html.substr(0, 100)));
      // It fills its shape's 75 x 37.5 pt box, not its own size (a 227 x 194 logo was
      // drawn past its 56.25 x 46.5 pt box).
      EXPECT_TRUE(Has(html.substr(0, html.find('>')), "style=\"width:100%;height:100%;\"")) << html.substr(0, 300);
      EXPECT_FALSE(Has(html.substr(0, html.find('>')), " width=\"")) << html.substr(0, 300);
    }
  // A shape without a size leaves the picture its own.
  TVmlDoc d = LoadVml(Pict("<v:shape><v:imagedata r:id=\"rId7\"/></v:shape>"), {.Target = "media/image1.emf", .Bytes = bytes});
  const std::string html = d.Node<vyk::TDOCXVImageNode>();
  EXPECT_TRUE(Has(html.substr(0, html.find('>')), " width=\"")) << html.substr(0, 300);
}


// The legacy-drawing fixture (scripts/generate/docx_fixtures.py; its page was looked at
// beside LibreOffice's, which draws the group, the dashed oval, the connector, the
// picture and the fallback text box alike, and leaves out the rounded rectangle, the
// path shape, the WordArt and the top-level lines).
TEST(DOCXVmlFixture, EveryElementOfTheLegacyDrawingPrints) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(Utf8ToString((DataDir() / "office" / "docx" / "vml-shapes.docx").string()));
  const std::string html = StringToUtf8(doc.GetHTML());
  // The group with its three children inside its box.
  EXPECT_TRUE(Has(html, "<div style=\"left:0px;top:0px;border-color:black;")) << html;
  EXPECT_TRUE(Has(html, "border-radius:60px / 40px;")) << html;
  // Rounded corners and the dashed ring.
  EXPECT_TRUE(Has(html, "border-radius:13.3px;")) << html;
  EXPECT_TRUE(Has(html, "border: 2.67px dashed blue; border-radius: 68px / 34.67px")) << html;
  // The five ways of lines: one border line, four SVG lines and the group's line.
  EXPECT_EQ(Count(html, "border-style: solid none none none;"), 1u) << html;
  // Path, connector, WordArt, picture.
  EXPECT_TRUE(Has(html, "d=\"M0 0L53.33 80L106.67 0Z\"")) << html;
  EXPECT_TRUE(Has(html, "<text x=\"0\" y=\"21.33\">Word &amp; Art</text>")) << html;
  EXPECT_EQ(Count(html, "<img alt=\"\" style=\"width:100%;height:100%;\" src=\"data:image/bitmap;base64,iVBOR"), 1u);
  // One branch of each alternate content.
  EXPECT_EQ(Count(html, "The fallback text box"), 1u);
  EXPECT_EQ(Count(html, "nested choice"), 1u);
  EXPECT_FALSE(Has(html, "canvas choice"));
  EXPECT_FALSE(Has(html, "nested fallback"));
  // Both links find their anchors, the row's through its cell.
  EXPECT_TRUE(Has(html, "<a href=\"#_Toc1\">") && Has(html, "id=\"_Toc1\" data-toc-id=\"_Toc1\"")) << html;
  EXPECT_TRUE(Has(html, "<a href=\"#row&amp;mark\">") && Has(html, "<td><a class=\"bookmark\" id=\"row&amp;mark\""))
      << html;
  // Every inline svg of the line and path writers is well formed and renders.
  const std::string open = "<svg style=\"position:absolute;left:0;top:0;overflow:visible\">";
  size_t svgs = 0;
  for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const size_t end = html.find("</svg>", at);
    ASSERT_NE(end, std::string::npos);
    const std::string problems = SvgProblems(html.substr(at, end + 6 - at), fs::temp_directory_path() / "vml-fixture.png");
    EXPECT_EQ(problems, "");
    ++svgs;
  }
  EXPECT_EQ(svgs, 7u);
  const size_t art = html.find("<svg style=\"width:100%;");
  ASSERT_NE(art, std::string::npos);
  std::string wordArt = html.substr(art, html.find("</svg>", art) + 6 - art);
  wordArt.replace(0, 4, "<svg xmlns=\"http://www.w3.org/2000/svg\"");
  EXPECT_EQ(tests::metafile::XmlProblems(wordArt), "");
  EXPECT_TRUE(tests::metafile::RenderSvg(wordArt, fs::temp_directory_path() / "vml-fixture-art.png"));
}

}  // namespace
}  // namespace tests::office
