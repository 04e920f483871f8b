// Word-processing shapes (wps:wsp): the outline, fills, gradients and picture fills
// read from spPr and the theme, the shape's box with its insets, flips, rotation and
// text direction, its geometry as CSS or svg, and the small transform texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileFixtures.h"
#include "tests/vyk/htoffice/metafile/MetafileTestSupport.h"
#include "vyk/htcanvas/BitmapData.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htcanvas/MatrixData.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/docx/DOCXWordShapeNode.h"
#include "vyk/htoffice/docx/DOCXWordShapeTransforms.h"
#include "vyk/htoffice/drawing/LineEndModel.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

using vyk::TDOCXWordShapeNode;

// The string starts with a blank because it is spliced straight behind "<w:document" in the main
// part. Without that blank the tag name and the first xmlns would run together and the part would
// no longer parse.
const std::string kDrawingNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

const std::string kTheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
    "<a:themeElements><a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr "
    "val=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"44546A\"/></a:dk2><a:lt2><a:srgbClr val=\"E7E6E6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"4472C4\"/></a:accent1><a:accent2><a:srgbClr val=\"ED7D31\"/></a:accent2>"
    "</a:clrScheme><a:fmtScheme name=\"t\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
    "val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"3175\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"dash\"/></a:ln>"
    "</a:lnStyleLst><a:bgFillStyleLst><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
    "</a:gsLst></a:gradFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

// A PNG of one pixel.
const std::string kPng = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae" "B`\x82",
    69);

// A wps:wsp of SpPr (the children of wps:spPr), Rest (style, txbx, bodyPr) in a drawing
// anchored with Anchor (the wp:anchor's own children before the graphic).
std::string Shape(const std::string& SpPr, const std::string& Rest = "", const std::string& Anchor = "") {
  // Anchor goes ahead of a:graphic, where wp:positionH belongs. Left empty, the shape has no
  // position of its own. The pieces are joined as they stand, so the caller must pass well-formed
  // XML.
  return "<w:p><w:r><w:drawing><wp:anchor>" + Anchor +
         "<a:graphic><a:graphicData><wps:wsp><wps:cNvSpPr/><wps:spPr>" + SpPr + "</wps:spPr>" + Rest +
         "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
}

// W and H are pixels at 96 to the inch, 9525 EMU each, so a width of 200 is written as
// cx="1905000". Attributes lands directly behind "<a:xfrm" and must therefore begin with a blank,
// as in " flipH=\"1\"". The product is an int, which holds for sizes up to 225457 pixels.
std::string Xfrm(int W, int H, const std::string& Attributes = "") {
  return "<a:xfrm" + Attributes + "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + std::to_string(W * 9525) + "\" cy=\"" +
         std::to_string(H * 9525) + "\"/></a:xfrm>";
}

std::string Preset(const std::string& Name) { return "<a:prstGeom prst=\"" + Name + "\"><a:avLst/></a:prstGeom>"; }

// Text is put into the XML unescaped, so it must hold no markup characters. Tests pick words that
// occur nowhere else in the output, which lets them count how often the text was written.
std::string TextBox(const std::string& Text) {
  return "<wps:txbx><w:txbxContent><w:p><w:r><w:t>" + Text + "</w:t></w:r></w:p></w:txbxContent></wps:txbx>";
}

// Doc owns the node tree and Node points into it, so Node is good only while Doc lives. Moving the
// struct is fine, since the document itself stays where it is. Html is the text of the conversion
// made while loading.
struct TLoadedShape {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  TDOCXWordShapeNode* Node = nullptr;
  std::string Html;
};

// The document of Body with a theme and a picture of id rIdPic; its first shape.
TLoadedShape Load(const std::string& Body, const TDocxLimits& Limits = {}) {
  // The namespaces go in at offset 11 from the tag, the length of "<w:document", which puts them
  // ahead of any attributes already there. This relies on DocumentPart writing that exact tag.
  std::string main = DocumentPart(Body);
  main.insert(main.find("<w:document") + 11, kDrawingNs);
  // rIdOdd names a part with a quote in its file name and an extension that is no picture type. In
  // the relationship the quote is written as &quot;, while the package entry below carries the
  // bare character; the two have to agree once the XML is read.
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
      " Target=\"media/image1.png\"/><Relationship Id=\"rIdOdd\" Type=\"http://schemas.openxmlformats.org/"
      "officeDocument/2006/relationships/image\" Target=\"media/a&quot;b.p-g\"/></Relationships>";
  TLoadedShape s;
  s.Doc = LoadDocx(DocxBytes(main, {{"word/_rels/document.xml.rels", rels},
                                     {"word/theme/theme1.xml", kTheme},
                                     {"word/media/image1.png", kPng},
                                     {"word/media/a\"b.p-g", kPng}}),
                   false, Limits);
  // The search stops at the first shape it meets and leaves Node null when there is none, so a
  // test whose XML might not give a shape should assert Node before using it.
  s.Node = dynamic_cast<TDOCXWordShapeNode*>(vyk::DocxFindBelow(s.Doc->DocumentXml.get(), [](vyk::THtNode* N) {
    return dynamic_cast<TDOCXWordShapeNode*>(N) != nullptr;
  }));
  // The whole document is converted here, before a test asks for the shape alone. Whatever
  // ShapeHtml returns is therefore a second writing of the same node, and a test that depends on
  // numbering from the start of a conversion has to read Html instead.
  s.Html = platform::StringToUtf8(s.Doc->GetHTML());
  return s;
}

// The shape's own HTML, written again.
std::string ShapeHtml(TLoadedShape& S) {
  // AsHTML is called on the node directly, so the result starts at the shape's own div, without
  // the paragraph and page around it. That is what allows the checks on how the text ends.
  vyk::TFastString out;
  S.Node->AsHTML(out);
  return platform::StringToUtf8(out.AsString());
}

std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

// The search moves on by one character, so overlapping matches count too: "aa" is found twice in
// "aaa". The tags and words searched for here cannot overlap themselves.
size_t Occurrences(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(DOCXWordShape, TheShapeTagHasItsClass) {
  vyk::TDOCXNode node;
  // The tag is matched without regard to case, so both spellings must give the same class object.
  EXPECT_EQ(node.GetElementClass(u"wps:wsp", nullptr), &TDOCXWordShapeNode::ClassInfo);
  EXPECT_EQ(node.GetElementClass(u"WPS:WSP", nullptr), &TDOCXWordShapeNode::ClassInfo);
}

// --- the outline ---

TEST(DOCXWordShapeStroke, TheFormsOfAnOutline) {
  // The braces give width, dash and colour in that order. Width is in pixels and is written
  // without trailing zeros.
  vyk::THtStroke s{1.3f, 0, u"#4472c4", {}};
  EXPECT_EQ(U8(s.CssBorder()), "solid #4472c4 1.3px");
  EXPECT_EQ(U8(s.SvgAttributes()), " stroke-width=\"1.3\" stroke=\"#4472c4\"");
  // Indexed by the dash number. Entry 0 is a filler, since the loop starts at 1 and the solid form
  // was checked above. The dash texts end in a blank, which is part of the exact output compared.
  const char* arrays[] = {"", " stroke-dasharray=\"8\" ", " stroke-dasharray=\"1\" ", " stroke-dasharray=\"8,1,1,1\" ",
                          " stroke-dasharray=\"8,1,1,1,1,1\" "};
  for (uint8_t dash = 1; dash <= 4; ++dash) {
    s.Dash = dash;
    EXPECT_EQ(U8(s.SvgAttributes()), " stroke-width=\"1.3\" stroke=\"#4472c4\"" + std::string(arrays[dash]));
  }
  s.Dash = 1;
  EXPECT_EQ(U8(s.CssBorder()), "dashed #4472c4 1.3px");
  s.Dash = 2;
  EXPECT_EQ(U8(s.CssBorder()), "dotted #4472c4 1.3px");
  // CSS borders have no dash-dot form, so dash 3 falls back to solid although the svg form above
  // gives it a dash array.
  s.Dash = 3;
  EXPECT_EQ(U8(s.CssBorder()), "solid #4472c4 1.3px");
  // Each of the three strokes lacks one thing: the first has dash 5, which means no line, the
  // second an empty colour, the third no width. Any one of these is enough to make both text forms
  // empty.
  for (const vyk::THtStroke& none : {vyk::THtStroke{1, 5, u"#000000", {}}, vyk::THtStroke{1, 0, u"", {}},
                                     vyk::THtStroke{0, 0, u"#000000", {}}}) {
    EXPECT_TRUE(none.IsNone());
    EXPECT_EQ(none.CssBorder(), u"");
    EXPECT_EQ(none.SvgAttributes(), u"");
  }
}

TEST(DOCXWordShapeStroke, ExplicitWidthsHaveAMinimumThemeWidthsNone) {
  const std::string red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
  // 3175 EMU is a quarter point, a third of a pixel. Written on the shape's own a:ln, it is raised
  // to 1 pixel.
  auto own = Load(Shape(Xfrm(100, 50) + Preset("rect") + "<a:ln w=\"3175\">" + red + "</a:ln>"));
  ASSERT_NE(own.Node, nullptr);
  EXPECT_FLOAT_EQ(own.Node->BorderStyle().Width, 1);
  EXPECT_EQ(U8(own.Node->BorderStyle().CssBorder()), "solid #ff0000 1px");
  // The theme's first line style: a quarter point, in the reference's colour.
  auto theme = Load(Shape(Xfrm(100, 50) + Preset("rect") + "<a:ln/>",
                          "<wps:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef></wps:style>"));
  // The same 3175 EMU taken from the theme stays at 3175 / 9525 = 0.3333, and the CSS text rounds
  // it to one decimal, 0.3px. The empty a:ln in the shape is needed for the reference to count at
  // all.
  const vyk::THtStroke s = theme.Node->BorderStyle();
  EXPECT_NEAR(s.Width, 0.3333, 0.001);
  EXPECT_EQ(U8(s.CssBorder()), "solid #4472c4 0.3px");
  // The second style is dashed; an explicit width wins over the style's.
  auto second = Load(Shape(Xfrm(100, 50) + Preset("rect") + "<a:ln w=\"28575\"/>",
                           "<wps:style><a:lnRef idx=\"2\"><a:srgbClr val=\"00FF00\"/></a:lnRef></wps:style>"));
  // 28575 / 9525 gives the 3 pixels, while the dash still comes from the theme's second line and
  // the colour from the reference. The three properties are thus settled one by one, not taken as
  // a block from one source.
  EXPECT_EQ(U8(second.Node->BorderStyle().CssBorder()), "dashed #00ff00 3px");
  // A reference outside the list, unreadable, or without a:ln: no outline.
  for (const std::string& body :
       {Shape(Xfrm(1, 1) + "<a:ln/>", "<wps:style><a:lnRef idx=\"9\"><a:srgbClr val=\"00FF00\"/></a:lnRef></wps:style>"),
        Shape(Xfrm(1, 1) + "<a:ln/>", "<wps:style><a:lnRef idx=\"x\"><a:srgbClr val=\"00FF00\"/></a:lnRef></wps:style>"),
        Shape(Xfrm(1, 1), "<wps:style><a:lnRef idx=\"1\"><a:srgbClr val=\"00FF00\"/></a:lnRef></wps:style>"),
        Shape(Xfrm(1, 1) + "<a:ln w=\"9525\"><a:noFill/>" + red + "</a:ln>")}) {
    // The last body is a different case from the other three: its a:ln has a width and a red fill,
    // but a:noFill stands before the fill and wins.
    auto none = Load(body);
    EXPECT_TRUE(none.Node->BorderStyle().IsNone()) << body;
  }
}

TEST(DOCXWordShapeStroke, OnlyThePlainDashPresetIsDashed) {
  // The blank at the end of each expected text makes the comparison cover the whole border
  // keyword. Only the beginning is compared, so width and colour play no part here.
  for (const auto& [preset, css] : {std::pair{"sysDash", "solid "}, {"dash", "dashed "}, {"lgDashDot", "solid "}}) {
    auto s = Load(Shape(Xfrm(10, 10) + "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                        "<a:prstDash val=\"" + std::string(preset) + "\"/></a:ln>"));
    EXPECT_EQ(U8(s.Node->BorderStyle().CssBorder()).substr(0, std::string(css).size()), css) << preset;
  }
}

// --- fills ---

TEST(DOCXWordShapeFill, NoFillWinsOverTheStyleReference) {
  // Reference 2 leads to the theme's gradient. The same style serves both shapes below, so the
  // difference between them comes from a:noFill alone.
  const std::string style = "<wps:style><a:fillRef idx=\"2\"><a:srgbClr val=\"FF0000\"/></a:fillRef></wps:style>";
  auto noFill = Load(Shape(Xfrm(10, 10) + Preset("rect") + "<a:noFill/>", style));
  EXPECT_EQ(noFill.Node->SolidFill(), u"");
  EXPECT_EQ(noFill.Node->GradientFill(), u"");
  // Without it the reference's theme gradient, its placeholder the reference's colour.
  auto styled = Load(Shape(Xfrm(10, 10) + Preset("rect"), style));
  // The theme's angle 5400000 is 90 degrees in units of 1/60000. DrawingML measures from pointing
  // right and CSS from pointing up, so 90 is added, which gives 180deg.
  EXPECT_EQ(U8(styled.Node->GradientFill()), "linear-gradient(180deg,#ff0000 0%,#ffffff 100%)");
  auto solid = Load(Shape(Xfrm(10, 10) + Preset("rect"),
                          "<wps:style><a:fillRef idx=\"1\"><a:schemeClr val=\"accent2\"/></a:fillRef></wps:style>"));
  // accent2 is looked up in the theme's colour scheme and written in lower case. Entry 1 is a
  // solid fill, so the gradient query must stay empty; a shape answers with one kind of fill or
  // the other.
  EXPECT_EQ(U8(solid.Node->SolidFill()), "#ed7d31");
  EXPECT_EQ(solid.Node->GradientFill(), u"");
  // Background fills (1001 and up) and entries outside the list give no gradient.
  for (const char* idx : {"1001", "7", "0", "x"}) {
    auto s = Load(Shape(Xfrm(10, 10) + Preset("rect"), "<wps:style><a:fillRef idx=\"" + std::string(idx) +
                                                          "\"><a:srgbClr val=\"FF0000\"/></a:fillRef></wps:style>"));
    EXPECT_EQ(s.Node->GradientFill(), u"") << idx;
  }
  // A picture fill takes no colour from the style.
  auto picture = Load(Shape(Xfrm(10, 10) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdPic\"/></a:blipFill>",
                            "<wps:style><a:fillRef idx=\"1\"><a:srgbClr val=\"FF0000\"/></a:fillRef></wps:style>"));
  // The reference on its own would give red here, since entry 1 is the solid placeholder fill. The
  // shape's own a:blipFill must shut it out, or the colour would show through transparent parts of
  // the picture.
  EXPECT_EQ(picture.Node->SolidFill(), u"");
}

TEST(DOCXWordShapeFill, GradientsInTheirLinearAndCircleForms) {
  // The stop at 100000 stands before the stop at 0 on purpose, so a converter that sorted them
  // would fail the comparisons below.
  const std::string stops =
      "<a:gsLst><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
      "</a:gs></a:gsLst>";
  // The linear cases add the quarter turn between the two angle conventions: 0 becomes 90deg, and
  // 2700000, which is 45 degrees, becomes 135deg. A gradient without stops still yields a text
  // with the angle alone. In the circle cases the centre is the keyword when a:fillToRect is
  // absent, and 50% 50% when it is there without left and top values.
  struct TCase {
    std::string Gradient;
    const char* Css;
  } cases[] = {
      // Stops in document order, not sorted.
      {"<a:gradFill>" + stops + "<a:lin ang=\"0\"/></a:gradFill>", "linear-gradient(90deg,#0000ff 100%,#ff0000 0%)"},
      {"<a:gradFill><a:lin ang=\"2700000\"/></a:gradFill>", "linear-gradient(135deg)"},
      {"<a:gradFill>" + stops + "<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\"/></a:path></a:gradFill>",
       "radial-gradient(circle at 50% 50%,#0000ff 100%,#ff0000 0%)"},
      {"<a:gradFill>" + stops + "<a:path path=\"circle\"/></a:gradFill>",
       "radial-gradient(circle at center,#0000ff 100%,#ff0000 0%)"},
      {"<a:gradFill>" + stops + "<a:path path=\"circle\"><a:fillToRect r=\"1\"/></a:path></a:gradFill>",
       "radial-gradient(circle at 50% 50%,#0000ff 100%,#ff0000 0%)"},
  };
  for (const TCase& c : cases) {
    auto s = Load(Shape(Xfrm(10, 10) + Preset("rect") + c.Gradient));
    EXPECT_EQ(U8(s.Node->GradientFill()), c.Css) << c.Gradient;
  }
  // The rectangle's background carries it.
  auto s = Load(Shape(Xfrm(10, 10) + Preset("rect") + cases[0].Gradient));
  // The query and the written HTML are separate paths, so the text is looked for once more in the
  // div, ending in the semicolon that keeps the next declaration apart.
  EXPECT_NE(ShapeHtml(s).find("background:linear-gradient(90deg,#0000ff 100%,#ff0000 0%);"), std::string::npos);
}

TEST(DOCXWordShapeFill, ColoursAreWrittenFromTheirValues) {
  // A value that is no colour never reaches the style attribute.
  auto s = Load(Shape(Xfrm(10, 10) + Preset("rect") +
                      "<a:solidFill><a:srgbClr val=\"F00;background:url(x)\"/></a:solidFill>"
                      "<a:ln w=\"9525\"><a:solidFill><a:prstClr val=\"red&quot; onload=&quot;x\"/></a:solidFill></a:ln>"));
  // The value holds characters that would end the declaration and begin another. It is not a
  // colour, so the fill query returns an empty text instead of passing the value on.
  EXPECT_EQ(s.Node->SolidFill(), u"");
  // The outline has a width of one pixel, but its colour cannot be read, and a stroke with an
  // empty colour counts as none. The border is dropped as a whole.
  EXPECT_TRUE(s.Node->BorderStyle().IsNone());
  EXPECT_EQ(ShapeHtml(s).find("url(x)"), std::string::npos);
  EXPECT_EQ(ShapeHtml(s).find("onload"), std::string::npos);
  // A named colour is turned into its hex value, so the name from the file is not what gets
  // written.
  auto named = Load(Shape(Xfrm(10, 10) + Preset("rect") + "<a:solidFill><a:prstClr val=\"red\"/></a:solidFill>"));
  EXPECT_EQ(U8(named.Node->SolidFill()), "#ff0000");
}

TEST(DOCXWordShapeFill, PictureFillsCropFadeAndPointAtTheirSource) {
  // BlipInner goes inside a:blip, where effects such as a:alphaModFix belong. Fill goes between
  // a:blip and a:stretch, the place of a:srcRect.
  const auto fill = [](const std::string& BlipInner, const std::string& Fill = "") {
    return Shape(Xfrm(200, 100) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdPic\">" + BlipInner +
                 "</a:blip>" + Fill + "<a:stretch/></a:blipFill>");
  };
  // A quarter cut off the left of a 200 pixel box: the whole picture is 266.67 wide.
  auto cropped = Load(fill("", "<a:srcRect l=\"25000\"/>"));
  // A quarter is cut, so the 200 visible pixels are three quarters of the picture: 200 / 0.75 =
  // 266.67. The hidden quarter of that, 66.67, becomes the negative left offset, and the outer div
  // clips what sticks out. Height is not cropped and stays 100.
  const std::string html = U8(cropped.Node->PictureFillHTML(cropped.Node->ImageFill(), 200, 100, {}));
  EXPECT_EQ(html.substr(0, html.find(" src=")),
            "<div style=\"position:absolute;max-width:100%;max-height:100%;overflow:hidden;width:200px;height:100px;\">"
            "<img alt=\"\" style=\"position:relative;left:-66.67px;top:0px;width:266.67px;height:100px;\"");
  // The base64 text is the beginning every PNG file has, its eight-byte signature, which shows
  // that the picture's own bytes were embedded.
  EXPECT_NE(html.find("src=\"data:image/PNG;base64,iVBORw0KGgo"), std::string::npos);
  // Nothing left visible: the picture shifted by the crops and widened by them instead.
  auto empty = Load(fill("", "<a:srcRect l=\"25000\" t=\"100000\"/>"));
  // A top crop of 100 percent leaves a visible height of 0, and dividing by it is impossible. The
  // crops are then applied to the box itself: left 25 percent of 200 is 50, so the picture moves
  // by -50 and grows to 250, and the full 100 of height gives -100 and 200.
  const std::string shifted = U8(empty.Node->PictureFillHTML(empty.Node->ImageFill(), 200, 100, {}));
  EXPECT_NE(shifted.find("<img alt=\"\" style=\"position:relative;left:-50px;top:-100px;width:250px;height:200px;\""),
            std::string::npos)
      << shifted;
  // Thousandths of a percent: half and a third opaque.
  for (const auto& [amt, css] : {std::pair{"50000", "opacity:0.5;"}, {"32768", "opacity:0.33;"},
                                 {"250000", "opacity:1;"}, {"-5", "opacity:0;"}, {"x", "opacity:0;"}}) {
    // 32768 is 0.32768 of full strength and is written with two decimals as 0.33. 250000 is held
    // to 1 and -5 to 0, while an unreadable amount counts as 0 and hides the picture. The
    // semicolon in the expected text keeps "opacity:0;" from matching a fraction.
    auto faded = Load(fill("<a:alphaModFix amt=\"" + std::string(amt) + "\"/>"));
    EXPECT_NE(ShapeHtml(faded).find(css), std::string::npos) << amt;
  }
  // Without cropping, in the shape's own div.
  auto plain = Load(fill(""));
  // With no crop there is no clipping div around the image: it follows the shape's start tag
  // directly and takes the full size of the box.
  EXPECT_NE(ShapeHtml(plain).find("\"><img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%;"
                                  "width:200px;height:100px;\" src=\"data:image/PNG;base64,"),
            std::string::npos);
  // Linked: the address escaped; an odd extension is no type.
  auto linked = Load(fill(""), {.EmbedImages = false});
  EXPECT_NE(ShapeHtml(linked).find("\" loading=\"lazy\" src=\"word/media/image1.png\"/>"), std::string::npos);
  auto odd = Load(Shape(Xfrm(20, 10) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdOdd\"/></a:blipFill>"),
                  {.EmbedImages = false});
  // The quote in the part name has to come out as &quot;, otherwise it would end the src attribute
  // early.
  EXPECT_NE(ShapeHtml(odd).find("src=\"word/media/a&quot;b.p-g\""), std::string::npos);
  // Embedded, the picture's type is taken from the extension, not from the bytes: the content is
  // the same PNG as before, but "p-g" is no usable type and the fallback "bitmap" is written.
  auto oddEmbedded = Load(Shape(Xfrm(20, 10) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdOdd\"/></a:blipFill>"));
  EXPECT_NE(ShapeHtml(oddEmbedded).find("src=\"data:image/bitmap;base64,"), std::string::npos);
  // A missing relationship draws nothing.
  auto missing = Load(Shape(Xfrm(20, 10) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdNone\"/></a:blipFill>"));
  EXPECT_EQ(ShapeHtml(missing).find("<img"), std::string::npos);
}

TEST(DOCXWordShapeFill, AColourChangeMakesThatColourTransparent) {
  // A red pixel and a blue one: the red one goes.
  vyk::THtBitmapData bitmap(2, 1, 24);
  // Two pixels of different colours are the least that shows both effects, one colour removed and
  // the other kept. The bitmap has 24 bits and so no alpha of its own; any transparency found
  // later comes from the conversion.
  bitmap.SetPixel(0, 0, 0xFF0000);
  bitmap.SetPixel(1, 0, 0x0000FF);
  vyk::THtBytes png;
  ASSERT_TRUE(vyk::THtDocumentConverter::ImageConverter()->EncodePNG(bitmap, png));
  // Load always packs the one-pixel picture, so this test builds its own package around the
  // encoded bitmap. The a:clrTo colour is the same red as a:clrFrom and differs just in its alpha
  // of 0, which is the way transparency is asked for.
  std::string main = DocumentPart(Shape(Xfrm(20, 10) + Preset("rect") +
                                        "<a:blipFill><a:blip r:embed=\"rIdPic\"><a:clrChange><a:clrFrom><a:srgbClr "
                                        "val=\"FF0000\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FF0000\"><a:alpha "
                                        "val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange></a:blip></a:blipFill>"));
  main.insert(main.find("<w:document") + 11, kDrawingNs);
  const auto doc = LoadDocx(
      DocxBytes(main, {{"word/_rels/document.xml.rels",
                        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/image\" Target=\"media/p.png\"/></Relationships>"},
                       {"word/media/p.png", std::string(png.begin(), png.end())}}),
      false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  const std::string head = "src=\"data:image/PNG;base64,";
  const size_t at = html.find(head);
  ASSERT_NE(at, std::string::npos) << html;
  // The base64 text runs from behind the data prefix to the quote that closes the attribute.
  // Decoding it gives the bytes a browser would see.
  const size_t from = at + head.size();
  const vyk::THtBytes changed =
      vyk::HtBase64Decode(platform::Utf8ToString(html.substr(from, html.find('"', from) - from)));
  // Different bytes show that the picture was encoded anew and not passed through. This alone
  // would not prove the right pixel changed, hence the decoding below.
  EXPECT_NE(changed, png);
  std::unique_ptr<vyk::THtBitmapData> pixels;
  ASSERT_TRUE(vyk::THtDocumentConverter::ImageConverter()->DecodePNG(changed, pixels));
  // For the removed pixel just the top byte, its alpha, is compared, because the colour kept under
  // full transparency does not matter. The blue pixel is compared whole and must be opaque, 0xFF
  // in front of 0000FF.
  EXPECT_EQ(pixels->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pixels->GetPixel(1, 0), 0xFF0000FFu);
}

TEST(DOCXWordShapeFill, AMetafileFillIsAnInlineSvg) {
  const tests::metafile::TFixture emf = tests::metafile::ShapesEmf();
  std::string main = DocumentPart(Shape(Xfrm(200, 150) + Preset("rect") +
                                        "<a:blipFill><a:blip r:embed=\"rIdEmf\"/><a:stretch/></a:blipFill>"));
  main.insert(main.find("<w:document") + 11, kDrawingNs);
  // The option to embed pictures makes no difference to a metafile: with either setting it is
  // drawn as svg in the page, and no img element may appear.
  for (bool embed : {true, false}) {
    const auto doc = LoadDocx(
        DocxBytes(main, {{"word/_rels/document.xml.rels",
                          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                          "2006/relationships\"><Relationship Id=\"rIdEmf\" Type=\"http://schemas.openxmlformats.org/"
                          "officeDocument/2006/relationships/image\" Target=\"media/image1.emf\"/></Relationships>"},
                         {"word/media/image1.emf", std::string(emf.Bytes.begin(), emf.Bytes.end())}}),
        false, {.EmbedImages = embed});
    const std::string html = platform::StringToUtf8(doc->GetHTML());
    const size_t svg = html.find("<svg");
    ASSERT_NE(svg, std::string::npos) << html;
    // The search starts at the svg tag, so a position written earlier, for the shape's own div,
    // cannot satisfy it.
    EXPECT_NE(html.find("position: absolute;", svg), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
  }
}

TEST(DOCXWordShape, ListsOpenedInATextBoxCloseInsideIt) {
  // One abstract list with a single bullet level, reached through number 1, is the least a
  // paragraph needs to become a list item.
  const std::string numbering =
      "<?xml version=\"1.0\"?><w:numbering" + kWNs + "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\">"
      "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\">"
      "<w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
  const std::string item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
                           "<w:r><w:t>item</w:t></w:r></w:p>";
  // The paragraph after the shape is what tells the two behaviours apart. A list left open in the
  // text box would be closed when this paragraph starts, outside the shape's div, and the tags
  // would be wrongly nested.
  std::string main = DocumentPart(Shape(Xfrm(20, 10) + Preset("rect"),
                                        "<wps:txbx><w:txbxContent>" + item + "</w:txbxContent></wps:txbx>") +
                                  Para("after"));
  main.insert(main.find("<w:document") + 11, kDrawingNs);
  const auto doc = LoadDocx(DocxBytes(main, {{"word/numbering.xml", numbering}}), false);
  const std::string html = platform::StringToUtf8(doc->GetHTML());
  const size_t shape = html.find("<div class=\"shape\"");
  ASSERT_NE(shape, std::string::npos) << html;
  // The searches begin at the shape, so tags written before it do not count. If the closing tag is
  // missing, close is npos, the largest value, and the comparisons below fail as they should.
  const size_t list = html.find("<ul", shape), close = html.find("</ul>", shape), after = html.find("after");
  ASSERT_NE(list, std::string::npos) << html;
  // Closed before the shape's div ends, not at the next paragraph of the body.
  EXPECT_LT(close, html.find("</div>\r\n", shape)) << html;
  EXPECT_LT(close, after) << html;
  // Equal counts rule out a second closing tag, which could appear if the list were closed in the
  // text box and again by the body.
  EXPECT_EQ(Occurrences(html, "<ul"), Occurrences(html, "</ul>")) << html;
}

// --- the shape ---

TEST(DOCXWordShape, QueriesReadTheShapesProperties) {
  // 5430000 is 90.5 degrees, chosen to show that Rotation answers in whole degrees, 90. The flips
  // use two spellings of true, "1" and "on". The body's own rotation of -5400000 keeps its sign
  // and is reported apart from the shape's.
  auto s = Load(Shape(Xfrm(200, 100, " rot=\"5430000\" flipH=\"1\" flipV=\"on\"") + Preset("cloud"),
                      "<wps:bodyPr vert=\"vert270\" rot=\"-5400000\"/>"));
  EXPECT_TRUE(s.Node->FlipHorizontal());
  EXPECT_TRUE(s.Node->FlipVertical());
  EXPECT_EQ(s.Node->Rotation(), 90);
  EXPECT_EQ(s.Node->TextRotation(), -90);
  EXPECT_EQ(s.Node->TextDirection(), vyk::wmVerticalLR);
  EXPECT_EQ(U8(s.Node->PresetGeometry()), "cloud");
  EXPECT_EQ(s.Node->ElementPrefix(), u"wps:");
  EXPECT_FALSE(s.Node->InGroup());
  const vyk::TRectF r = s.Node->ShapeRect();
  EXPECT_FLOAT_EQ(r.Right, 200);
  EXPECT_FLOAT_EQ(r.Bottom, 100);
  // Numbers that are not 32-bit integers count 0 instead of ending the conversion.
  auto bad = Load(Shape("<a:xfrm rot=\"x\"><a:off x=\"1e9\" y=\"99999999999\"/><a:ext cx=\"abc\" cy=\"9525\"/></a:xfrm>"
                        "<a:ln w=\"2.5\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>" + Preset("rect")));
  // x="1e9" is no integer in this reading, though it is a number elsewhere, and cx="abc" is none
  // at all; both count 0. cy="9525" is still read as 1 pixel, so one bad attribute does not spoil
  // its neighbours.
  ASSERT_NE(bad.Node, nullptr);
  EXPECT_FLOAT_EQ(bad.Node->ShapeRect().Left, 0);
  EXPECT_FLOAT_EQ(bad.Node->ShapeRect().Right, 0);
  EXPECT_FLOAT_EQ(bad.Node->ShapeRect().Bottom, 1);
  EXPECT_EQ(bad.Node->Rotation(), 0);
  // The width "2.5" is no integer and counts 0, but it stands on the shape's own a:ln, where the
  // minimum of 1 pixel applies. The outline therefore stays visible.
  EXPECT_FLOAT_EQ(bad.Node->BorderStyle().Width, 1);
}

TEST(DOCXWordShape, HorizontalAnchorsAndAlignment) {
  // Names are matched without regard to case or hyphens, as PAGE and left-Margin show, and an
  // unknown name falls back to the character anchor. Page and the left and right margins place the
  // div absolutely; the other anchors in the table leave it relative, in the flow of the text.
  struct TCase {
    const char* From;
    vyk::TShapeHPositionAnchor Anchor;
    const char* Position;
  } cases[] = {
      {"outsideMargin", vyk::TShapeHPositionAnchor::haOutsizeMargin, "position:relative;"},
      {"leftMargin", vyk::TShapeHPositionAnchor::haLeftMargin, "position:absolute;"},
      {"left-Margin", vyk::TShapeHPositionAnchor::haLeftMargin, "position:absolute;"},
      {"PAGE", vyk::TShapeHPositionAnchor::haPage, "position:absolute;"},
      {"rightMargin", vyk::TShapeHPositionAnchor::haRightMargin, "position:absolute;"},
      {"column", vyk::TShapeHPositionAnchor::haColumn, "position:relative;"},
      {"nowhere", vyk::TShapeHPositionAnchor::haCharacter, "position:relative;"},
  };
  for (const TCase& c : cases) {
    auto s = Load(Shape(Xfrm(20, 10) + Preset("rect"), "",
                        "<wp:positionH relativeFrom=\"" + std::string(c.From) + "\"><wp:posOffset>0</wp:posOffset>"
                        "</wp:positionH>"));
    EXPECT_EQ(s.Node->HPositionAnchor(), c.Anchor) << c.From;
    // The position is matched as the first declaration of the style, directly behind the opening
    // quote, so a position written for something inside the shape cannot be taken for it.
    EXPECT_NE(ShapeHtml(s).find(std::string("<div class=\"shape\" style=\"") + c.Position), std::string::npos) << c.From;
  }
  // The fallback branch of alternate content also gives the position.
  auto fallback = Load(Shape(Xfrm(20, 10) + Preset("rect"), "",
                             "<mc:AlternateContent><mc:Fallback><wp:positionH relativeFrom=\"page\"/></mc:Fallback>"
                             "</mc:AlternateContent>"));
  EXPECT_EQ(fallback.Node->HPositionAnchor(), vyk::TShapeHPositionAnchor::haPage);
  // The fallback gives an anchor but neither an alignment nor an offset. Left is the answer then.
  EXPECT_EQ(fallback.Node->HPositionAlign(), vyk::TDOCXPositionAlign::paLeft);
}

TEST(DOCXWordShape, FlipsAndRotations) {
  auto flipped = Load(Shape(Xfrm(200, 100, " flipH=\"1\"") + Preset("rect")));
  // A flip is written as a scale of -1 on its axis. The declaration is matched together with its
  // neighbours, which also pins its place between the padding and the font resets.
  EXPECT_NE(ShapeHtml(flipped).find("padding:5px 5px 5px 5px;transform: scale(-1,1);font-weight"), std::string::npos)
      << ShapeHtml(flipped);
  // A line has no height: it turns about its centre, written from the corner.
  auto line = Load(Shape(Xfrm(200, 0, " rot=\"5400000\"") + Preset("line") +
                         "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"));
  // The centre of the line is (100,0). The matrix sends (x,y) to (100 - y, x - 100), so the centre
  // stays put while the left end goes to (100,-100) and the right end to (100,100). The origin has
  // to be 0px 0px because the offsets already contain the turn about the centre.
  const std::string html = ShapeHtml(line);
  EXPECT_NE(html.find("transform-origin:0px 0px;transform:matrix(0,1,-1,0,100,-100);"), std::string::npos) << html;
}

TEST(DOCXWordShape, TextInsetsOfRectanglesEllipsesAndPictures) {
  const std::string black = "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>";
  auto ellipse = Load(Shape(Xfrm(200, 100) + Preset("ellipse") + black, TextBox("E") + "<wps:bodyPr/>"));
  // The insets are larger than a rectangle's because the text must stay inside the curve. They
  // agree with the rectangle inscribed in the ellipse: it leaves 29.3 pixels at each side and 14.6
  // above and below, and the usual 10 and 5 on top make 39 and 20.
  const std::string e = ShapeHtml(ellipse);
  EXPECT_NE(e.find("width: 200px; height:100px;padding:20px 39px 20px 39px;"), std::string::npos) << e;
  EXPECT_NE(e.find("border:solid #000000 1px;border-radius:50%;overflow:hidden;\">"), std::string::npos) << e;
  auto rect = Load(Shape(Xfrm(200, 100) + Preset("rect"), TextBox("R") + "<wps:bodyPr/>"));
  // Without inset attributes the defaults apply: 0.1 inch at the sides is 9.6 pixels, 0.05 inch
  // above and below is 4.8, rounded to 10 and 5.
  EXPECT_NE(ShapeHtml(rect).find("padding:5px 10px 5px 10px;"), std::string::npos);
  auto own = Load(Shape(Xfrm(200, 100) + Preset("rect"),
                        TextBox("R") + "<wps:bodyPr lIns=\"0\" tIns=\"x\" rIns=\"190500\"/>"));
  // A missing attribute and an unreadable one differ. bIns is absent and keeps its default of 5,
  // while tIns="x" counts as 0. rIns is 190500 / 9525 = 20. CSS lists top, right, bottom, left,
  // hence 0, 20, 5, 0.
  EXPECT_NE(ShapeHtml(own).find("padding:0px 20px 5px 0px;"), std::string::npos) << ShapeHtml(own);
  auto picture = Load(Shape(Xfrm(200, 100) + Preset("rect") + "<a:blipFill><a:blip r:embed=\"rIdPic\"/></a:blipFill>",
                            TextBox("R") + "<wps:bodyPr/>"));
  // A picture fill gives 5 pixels on all sides, even with text and a bodyPr that would give 10 at
  // the sides of a plain rectangle.
  EXPECT_NE(ShapeHtml(picture).find("padding:5px 5px 5px 5px;"), std::string::npos);
  // Vertical text keeps the plain insets and sets the writing mode.
  for (const auto& [vert, mode] : {std::pair{"vert270", "writing-mode:vertical-lr;"},
                                   {"eaVert", "writing-mode:vertical-rl;"}, {"vert", "writing-mode:vertical-rl;"}}) {
    auto v = Load(Shape(Xfrm(200, 100) + Preset("rect"), TextBox("V") + "<wps:bodyPr vert=\"" + std::string(vert) + "\"/>"));
    EXPECT_NE(ShapeHtml(v).find(std::string("padding:5px 5px 5px 5px;") +
                                "font-weight:normal;font-style:normal;text-decoration:none;text-transform:none;" + mode),
              std::string::npos)
        << vert;
  }
}

TEST(DOCXWordShape, LibraryPresetsAreSvgWithTheTextInside) {
  auto cloud = Load(Shape(Xfrm(200, 100) + Preset("cloud") +
                              "<a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill>",
                          TextBox("Cloudy") + "<wps:bodyPr/>"));
  const std::string c = ShapeHtml(cloud);
  // The outer div has no padding, since the svg must fill the box from edge to edge. The insets
  // move to a div around the text within the svg. With both in place the text would be indented
  // twice.
  EXPECT_NE(c.find("padding:0px 0px 0px 0px;"), std::string::npos) << c;
  EXPECT_NE(c.find("<svg style=\"\" class=\"oo-shape\" shape-type=\"cloud\" shape-fill=\"#ffff00\""), std::string::npos)
      << c;
  EXPECT_EQ(Occurrences(c, "Cloudy"), 1u);
  EXPECT_NE(c.find("<div style=\"padding:5px 10px 5px 10px;\">"), std::string::npos) << c;
  // The text has to be inside the svg, so nothing may follow the closing svg tag but the end of
  // the div.
  EXPECT_TRUE(c.ends_with("</svg></div>\r\n")) << c;
  // A preset the library does not know: its text after the start tag.
  auto unknown = Load(Shape(Xfrm(200, 100) + Preset("noSuchShape"), TextBox("Plain") + "<wps:bodyPr/>"));
  // An unknown preset is treated as a plain box: no svg, the insets back on the outer div, and the
  // text still written exactly once.
  const std::string u = ShapeHtml(unknown);
  EXPECT_EQ(u.find("<svg"), std::string::npos);
  EXPECT_EQ(Occurrences(u, "Plain"), 1u);
  EXPECT_NE(u.find("padding:5px 10px 5px 10px;"), std::string::npos) << u;
  EXPECT_FALSE(unknown.Node->HasSvgGeometry());
  // A gradient reaches the svg as a paint server, not as CSS text.
  auto graded = Load(Shape(Xfrm(200, 100) + Preset("cloud") +
                           "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst>"
                           "<a:lin ang=\"0\"/></a:gradFill>"));
  // This reads the text of the first conversion, where the gradient is the first of the document
  // and so has number 1.
  const std::string& g = graded.Html;
  EXPECT_EQ(g.find("linear-gradient("), std::string::npos) << g;
  EXPECT_NE(g.find("id=\"docxgrad1\"><stop offset=\"0%\" stop-color=\"#ff0000\"/></linearGradient>"), std::string::npos)
      << g;
  EXPECT_NE(g.find("<path fill=\"url(#docxgrad1)\""), std::string::npos) << g;
  // Each svg gradient of a document has an id of its own.
  const std::string gradientShape =
      Shape(Xfrm(200, 100) + Preset("cloud") +
            "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill>");
  // A reference like url(#docxgrad1) is looked up across the whole page. If both shapes used the
  // same id, the second would be painted with the first one's gradient.
  auto two = Load(gradientShape + gradientShape);
  EXPECT_EQ(Occurrences(two.Html, "id=\"docxgrad1\""), 1u) << two.Html;
  EXPECT_EQ(Occurrences(two.Html, "id=\"docxgrad2\""), 1u) << two.Html;
}

TEST(DOCXWordShape, CustomGeometryHoldsItsTextAndShiftsByHalfTheOutline) {
  // The path's coordinates run from 0 to 100 in a space of their own and are scaled to the shape's
  // box. The text rectangle, from 0 to r and b, covers the whole of that box.
  const std::string geometry =
      "<a:custGeom><a:avLst/><a:gdLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" h=\"100\">"
      "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"50\"/></a:lnTo><a:lnTo><a:pt x=\"0\" "
      "y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>";
  // The offset 95250 is 10 pixels and the outline 28575 is 3, so each edge moves out by 1.5 to
  // 8.5. Rounding half to even gives the 8 expected below; rounding half up would give 9.
  auto s = Load(Shape("<a:xfrm><a:off x=\"95250\" y=\"95250\"/><a:ext cx=\"1905000\" cy=\"952500\"/></a:xfrm>" +
                          geometry + "<a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>",
                      TextBox("Inside") + "<wps:bodyPr/>"));
  const std::string h = ShapeHtml(s);
  // Ten pixels less half of a 3 pixel outline (rounded to even).
  EXPECT_NE(h.find("left:8px;top:8px;width: 200px; height:100px;padding:0px 0px 0px 0px;"), std::string::npos) << h;
  EXPECT_NE(h.find("shape-type=\"a:custGeom\""), std::string::npos) << h;
  EXPECT_EQ(Occurrences(h, "Inside"), 1u) << h;
  EXPECT_TRUE(h.ends_with("</svg></div>\r\n")) << h;
}

TEST(DOCXWordShape, LinesWithArrowHeadsDrawTheirMarkers) {
  auto s = Load(Shape(Xfrm(200, 0) + Preset("line") +
                      "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                      "<a:tailEnd type=\"triangle\"/></a:ln>"));
  // The tail end sits at the end of the path, x = 200. The line's path is compared just up to its
  // first M, because its far end depends on how much the marker shortens it.
  const std::string h = ShapeHtml(s);
  EXPECT_NE(h.find("<svg style=\"position:absolute\"><path fill=\"none\" stroke-width=\"2\" stroke=\"#ff0000\" d=\"M"),
            std::string::npos)
      << h;
  EXPECT_NE(h.find("<path fill=\"#ff0000\" stroke=\"none\" d=\"M 200 0"), std::string::npos) << h;
  // Without ends the plain line.
  auto plain = Load(Shape(Xfrm(200, 0) + Preset("line") +
                          "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>"));
  EXPECT_NE(ShapeHtml(plain).find("<svg style=\"position:absolute\"><path fill=\"none\" stroke-width=\"1\" "
                                  "stroke=\"#000000\" d=\"M0 0 l 200 0\"/></svg></div>"),
            std::string::npos)
      << ShapeHtml(plain);
  // Ends of a line without an outline are dropped.
  auto unstroked = Load(Shape(Xfrm(200, 0) + Preset("line") + "<a:ln><a:noFill/><a:tailEnd type=\"triangle\"/></a:ln>"));
  // The two blanks before d= are where the stroke attributes would stand; a stroke that is none
  // contributes an empty text. The arrow is gone as well, since it would have taken its colour
  // from the outline.
  EXPECT_NE(ShapeHtml(unstroked).find("<svg style=\"position:absolute\"><path  d=\"M0 0 l 200 0\"/></svg>"),
            std::string::npos)
      << ShapeHtml(unstroked);
}

// Once the word-processing marker shapes are registered, the line draws them, with the
// stroke width they settle on.
TEST(DOCXWordShape, RegisteredMarkerShapesDrawTheLineEnds) {
  // The line-end drawing has to be switched on, or the replaced routine below would not be called
  // and the failure would point at the wrong place.
  ASSERT_TRUE(vyk::DocxLineEndsEnabled());
  const vyk::TOOLEPoint p = vyk::MakePointD(1.5, -2);
  EXPECT_EQ(p.X, 1.5);
  EXPECT_EQ(p.Y, -2);
  // The routine is shared by the whole process, so the old one is kept and put back below. No
  // ASSERT macro should go between the two steps: it leaves the test at once, and later tests
  // would draw with the replacement.
  const vyk::TOOLineEndMarkerPath saved = vyk::OOLineEndMarkerPath();
  vyk::OOLineEndMarkerPath() = [](const vyk::TOOLineEnd&, vyk::TOOLEPoint Tip, vyk::TOOLEPoint, double, double,
                                  const platform::String&, double& Inset) -> platform::String {
    // The routine reports back through Inset how far the line must stop short of the tip. With 10
    // the line has to end at 200 - 10 = 190, a value easily told from the real marker's.
    Inset = 10;
    return u"<marker-at x=\"" + platform::AsciiToString(std::to_string(int(Tip.X))) + u"\"/>";
  };
  auto s = Load(Shape(Xfrm(200, 0) + Preset("line") +
                      "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                      "<a:tailEnd type=\"triangle\"/></a:ln>"));
  const std::string h = ShapeHtml(s);
  // The real routine goes back before the result is checked, so a failing expectation cannot leave
  // the replacement behind.
  vyk::OOLineEndMarkerPath() = saved;
  EXPECT_NE(h.find("<path fill=\"none\" stroke-width=\"1.3333\" stroke=\"#ff0000\" d=\"M 0 0 L 190 0\"/>"
                   "<marker-at x=\"200\"/></svg>"),
            std::string::npos)
      << h;
}

// The registered marker routine itself: a block 3 marker sizes long and wide at the
// tail, the line shortened by its inset, the stroke at least 1 pt.
TEST(DOCXWordShape, TheRealMarkerShapesDrawTheLineEnds) {
  ASSERT_NE(vyk::OOLineEndMarkerPath(), nullptr);
  auto s = Load(Shape(Xfrm(200, 0) + Preset("line") +
                      "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                      "<a:tailEnd type=\"triangle\"/></a:ln>"));
  const std::string h = ShapeHtml(s);
  // The 9525 EMU outline is 0.75 pt and is raised to 1 pt, 1.3333 pixels. The head is 8 pixels
  // long and 8 wide, six such widths, and the line stops 6.67 short, five widths. Its end at
  // 193.33 thus lies inside the triangle, which begins at 192: there is no gap at the base, and
  // the blunt end does not show beyond the tip.
  EXPECT_NE(h.find("<path fill=\"none\" stroke-width=\"1.3333\" stroke=\"#ff0000\" d=\"M 0 0 L 193.33 0\"/>"
                   "<path fill=\"#ff0000\" stroke=\"none\" d=\"M 200 0 L 192 4 L 192 -4 Z\"/></svg>"),
            std::string::npos)
      << h;
}

TEST(DOCXWordShape, AShapeInAGroupIsAbsolute) {
  // The shape is built by hand here because it needs a wpg:wgp around it, which Shape does not
  // offer. The drawing is inline on purpose: outside a group the shape would have no reason to be
  // absolute.
  auto s = Load("<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><wpg:wgp><wps:wsp><wps:spPr>" +
                Xfrm(20, 10) + Preset("rect") + "</wps:spPr></wps:wsp></wpg:wgp></a:graphicData></a:graphic>"
                "</wp:inline></w:drawing></w:r></w:p>");
  ASSERT_NE(s.Node, nullptr);
  EXPECT_TRUE(s.Node->InGroup());
  EXPECT_NE(ShapeHtml(s).find("<div class=\"shape\" style=\"position:absolute;text-align:left;left:0px;top:0px;"),
            std::string::npos);
  // The document's HTML holds the shape where its run was.
  EXPECT_NE(s.Html.find("<div class=\"shape\""), std::string::npos);
}

// The fixture of every kind of shape (scripts/generate/docx_fixtures.py; its pages were
// looked at beside LibreOffice's): each svg a shape writes is well formed and draws.
TEST(DOCXWordShapeFixture, EverySvgOfTheShapesDraws) {
  // The shapes come from a file in the test data folder, so the counts and indexes below belong to
  // that file. Regenerating it with other shapes or another order means adjusting them.
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "shapes.docx").string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  EXPECT_EQ(Occurrences(html, "<div class=\"shape\""), 13u);
  std::vector<std::string> svgs;
  // Each piece runs from "<svg" through the 6 characters of "</svg>". This works as long as no svg
  // is nested in another, because the first closing tag is taken.
  for (size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1))
    svgs.push_back(html.substr(at, html.find("</svg>", at) + 6 - at));
  // The arrow, cloud, line, custom geometry, flipped arrow and rounded rectangle.
  ASSERT_EQ(svgs.size(), 6u);
  // The rendered pictures go to a temporary folder, numbered by their place in the document, so
  // they do not overwrite each other.
  TempDir dir;
  for (size_t i = 0; i < svgs.size(); ++i) {
    std::string svg = svgs[i];
    // Inside HTML an svg needs no namespace, but read alone as XML it does. The attribute goes in
    // at offset 4, right behind "<svg", and changes nothing else of what the shape wrote.
    svg.insert(4, " xmlns=\"http://www.w3.org/2000/svg\"");
    EXPECT_EQ(tests::metafile::XmlProblems(svg), "") << svg;
    EXPECT_TRUE(tests::metafile::RenderSvg(svg, dir / ("shape" + std::to_string(i) + ".png"))) << svg;
  }
  // The line's markers, the text boxes inside their svg, each once.
  EXPECT_NE(svgs[2].find("<path fill=\"#c00000\" stroke=\"none\""), std::string::npos) << svgs[2];
  // The brackets around Arrow limit the count to text between tags; a preset name such as
  // rightArrow in an attribute would otherwise count as well.
  for (const char* text : {">Arrow<", "A cloud", "Custom", "Flipped", "Theme styles", "A text box", "Linear gradient"})
    EXPECT_EQ(Occurrences(html, text), 1u) << text;
  // The theme's second line style (1 pt) in the reference's accent at half shade, mixed on
  // linear light and opaque: Word's outline 2F528F (the shade halved the alpha too, and
  // the line was drawn at half strength), and its first fill.
  EXPECT_NE(svgs[5].find("shape-fill=\"#4472c4\" shape-stroke=\"#2f528f\""), std::string::npos) << svgs[5];
  // 1 pt is 1.333 pixels, which the library shape's attribute carries with one decimal.
  EXPECT_NE(svgs[5].find("stroke-width=\"1.3px\""), std::string::npos) << svgs[5];
}

// --- transform texts ---

TEST(DOCXWordShapeTransforms, HalfPixelsAndPictureRotations) {
  // The argument is in half pixels, so 7 is 3.5px, and an even number is written without a
  // fraction. The smallest 32-bit value is included because its positive counterpart does not fit
  // an int: flipping the sign before halving would overflow.
  EXPECT_EQ(U8(vyk::HalfPxText(7)), "3.5px");
  EXPECT_EQ(U8(vyk::HalfPxText(-3)), "-1.5px");
  EXPECT_EQ(U8(vyk::HalfPxText(0)), "0px");
  EXPECT_EQ(U8(vyk::HalfPxText(-8)), "-4px");
  EXPECT_EQ(U8(vyk::HalfPxText(INT32_MIN)), "-1073741824px");
  // A 100 by 50 picture turned by a quarter fills a 50 by 100 box. Read from the right, the
  // transforms move the picture's centre (50,25) to the origin, turn it, and move it to the centre
  // of the turned box (25,50).
  EXPECT_EQ(U8(vyk::PictureRotateCss(90, 100, 50, 2)),
            "transform-origin: 0 0; transform: translate(25px, 50px) rotate(90deg) translate(-50px, -25px);");
  // Odd sizes halve to 50.5 and 25.5 and round to the even neighbours 50 and 26. The last argument
  // matters for 90 degrees, which takes this form with 2 but the plain centred form with 0, while
  // 270 takes it even with 0.
  EXPECT_EQ(U8(vyk::PictureRotateCss(270, 101, 51, 0)),
            "transform-origin: 0 0; transform: translate(26px, 50px) rotate(270deg) translate(-50px, -26px);");
  EXPECT_EQ(U8(vyk::PictureRotateCss(90, 100, 50, 0)), "transform: rotate(90deg);transform-origin: 50% 50%;");
  EXPECT_EQ(U8(vyk::PictureRotateCss(45, 100, 50, 2)), "transform: rotate(45deg);transform-origin: 50% 50%;");
  // The mirror stands to the right of the rotation and so is applied first, to the picture as it
  // lies. At 30 degrees the moves are left out and just rotation and scale remain.
  EXPECT_EQ(U8(vyk::PictureFlipRotateCss(true, false, -90, 100, 50)),
            "transform-origin: 0 0; transform: translate(25px, 50px) rotate(-90deg) scale(-1, 1) translate(-50px, -25px);");
  EXPECT_EQ(U8(vyk::PictureFlipRotateCss(false, true, 30, 100, 50)), "transform: rotate(30deg) scale(1, -1);");
  // A quarter turn is one that swaps width and height. 450 is a full turn plus 90 and counts, and
  // negative angles count too, but 180 leaves the sides as they are.
  EXPECT_TRUE(vyk::IsQuarterTurn(-90));
  EXPECT_TRUE(vyk::IsQuarterTurn(450));
  EXPECT_FALSE(vyk::IsQuarterTurn(180));
  // With 15 the answer is 2, and the third flag lowers it to 1. The first flag overrides that and
  // gives 0, as does 12 in place of 15 with no flag set.
  EXPECT_EQ(vyk::PictureRotationMode(false, false, false, 15), 2);
  EXPECT_EQ(vyk::PictureRotationMode(false, false, true, 15), 1);
  EXPECT_EQ(vyk::PictureRotationMode(true, false, true, 15), 0);
  EXPECT_EQ(vyk::PictureRotationMode(false, false, false, 12), 0);
}

TEST(DOCXWordShapeTransforms, CentredTransformsAndPaddingDivs) {
  // The identity with its first entry set to -1 is a mirror left to right. The entry is written
  // directly, so UpdateFlags must follow before the matrix is used.
  vyk::THtMatrixData m = vyk::HtIdentityMatrix();
  m.Data[0] = -1;
  m.UpdateFlags();
  // For a box 200 wide and 0 high the centre is (100,0). The mirror sends 100 to -100, and moving
  // by 200 brings it back, hence the 200 in the fifth place.
  EXPECT_EQ(U8(vyk::CenteredTransformCss(m, 200, 0)), "transform-origin:0px 0px;transform:matrix(-1,0,0,1,200,0);");
  // The rectangle holds left, top, right, bottom, while CSS wants top, right, bottom, left; 1, 2,
  // 3, 4 therefore comes out as 2, 3, 4, 1.
  EXPECT_EQ(U8(vyk::WrapInPaddingDiv(u"x", vyk::TRectF{1, 2, 3, 4})), "<div style=\"padding:2px 3px 4px 1px;\">x</div>");
  // The insets are rounded before they are judged: 0.4 goes to 0, and 0.5 goes to its even
  // neighbour 0. Nothing is left to pad, so the text stays without a div.
  EXPECT_EQ(U8(vyk::WrapInPaddingDiv(u"x", vyk::TRectF{0.4f, 0, 0.5f, 0})), "x");
  // Empty text gets no div even with real insets, so a shape without text does not gain an empty
  // padded block.
  EXPECT_EQ(U8(vyk::WrapInPaddingDiv(u"", vyk::TRectF{5, 5, 5, 5})), "");
}

}  // namespace
}  // namespace tests::office
