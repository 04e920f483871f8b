// Locked drawing canvases (lc:lockedCanvas): shapes mapped through their groups into the
// canvas's child space and from there into the drawing's box, the fit of the declared
// child space against the shapes' bounds, pictures as rectangles with their picture,
// and canvas elements outside a canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/docx/DocxTestSupport.h"
#include "vyk/htoffice/docx/DOCXCanvasNode.h"
#include "vyk/htoffice/docx/DOCXNode.h"
#include "vyk/htoffice/rtf/RTFShapeBounds.h"
#include "vyk/htutils/FastString.h"

namespace tests::office {
namespace {

using vyk::TDOCXCanvasGroupNode;
using vyk::TDOCXCanvasShapeNode;
using vyk::TDOCXLockedCanvasNode;

const std::string kNs =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\"";

// A PNG of one pixel.
const std::string kPng = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c"
    "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef\0\0\0\0IEND\xae" "B`\x82",
    69);

std::string Emu(double Px) { return std::to_string(static_cast<long long>(Px * 9525)); }

std::string Off(const std::string& Tag, double X, double Y) {
  return "<a:" + Tag + " x=\"" + Emu(X) + "\" y=\"" + Emu(Y) + "\"/>";
}

std::string Ext(const std::string& Tag, double Cx, double Cy) {
  return "<a:" + Tag + " cx=\"" + Emu(Cx) + "\" cy=\"" + Emu(Cy) + "\"/>";
}

// A shape's a:xfrm of the box (X, Y, Cx, Cy).
std::string Xfrm(double X, double Y, double Cx, double Cy) {
  return "<a:xfrm>" + Off("off", X, Y) + Ext("ext", Cx, Cy) + "</a:xfrm>";
}

// Group properties: the box and the child space.
std::string GrpSpPr(double X, double Y, double Cx, double Cy, double ChX, double ChY, double ChCx, double ChCy) {
  return "<a:grpSpPr><a:xfrm>" + Off("off", X, Y) + Ext("ext", Cx, Cy) + Off("chOff", ChX, ChY) +
         Ext("chExt", ChCx, ChCy) + "</a:xfrm></a:grpSpPr>";
}

std::string Sp(double X, double Y, double Cx, double Cy, const std::string& Tag = "a:sp") {
  return "<" + Tag + "><a:spPr>" + Xfrm(X, Y, Cx, Cy) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
         "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:spPr></" + Tag + ">";
}

std::string Group(const std::string& Properties, const std::string& Children) {
  return "<a:grpSp>" + Properties + Children + "</a:grpSp>";
}

// An inline drawing of W by H pixels holding Graphic.
std::string Drawing(const std::string& Graphic, double W = 200, double H = 100) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + Emu(W) + "\" cy=\"" + Emu(H) +
         "\"/><a:graphic><a:graphicData>" + Graphic + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

std::string Canvas(const std::string& Properties, const std::string& Children) {
  return "<lc:lockedCanvas>" + Properties + Children + "</lc:lockedCanvas>";
}

struct TLoaded {
  std::unique_ptr<vyk::TDOCXDocument> Doc;
  std::vector<TDOCXCanvasShapeNode*> Shapes;
  TDOCXLockedCanvasNode* Canvas = nullptr;
  std::string Html;
};

TLoaded Load(const std::string& Body) {
  std::string main = DocumentPart(Body);
  main.insert(main.find("<w:document") + 11, kNs);
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdPic\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\""
      " Target=\"media/image1.png\"/></Relationships>";
  TLoaded l;
  l.Doc = LoadDocx(DocxBytes(main, {{"word/_rels/document.xml.rels", rels}, {"word/media/image1.png", kPng}}), false);
  vyk::DocxFindBelow(l.Doc->DocumentXml.get(), [&](vyk::THtNode* N) {
    if (auto* shape = dynamic_cast<TDOCXCanvasShapeNode*>(N)) l.Shapes.push_back(shape);
    if (auto* canvas = dynamic_cast<TDOCXLockedCanvasNode*>(N); canvas && !l.Canvas) l.Canvas = canvas;
    return false;
  });
  l.Html = platform::StringToUtf8(l.Doc->GetHTML());
  return l;
}

std::string RectText(const vyk::TRectF& R) {
  char text[128];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f %.2f", R.Left, R.Top, R.Right, R.Bottom);
  return text;
}

TEST(DOCXCanvas, TheCanvasTagsHaveTheirClasses) {
  auto l = Load(Drawing(Canvas("", Group("", Sp(0, 0, 10, 10)) + Sp(0, 0, 10, 10, "a:cxnSp") +
                                       Sp(0, 0, 10, 10, "a:pic"))));
  ASSERT_NE(l.Canvas, nullptr);
  ASSERT_EQ(l.Shapes.size(), 3u);
  EXPECT_NE(dynamic_cast<TDOCXCanvasGroupNode*>(l.Shapes[0]->Parent()), nullptr);
  for (TDOCXCanvasShapeNode* shape : l.Shapes) {
    EXPECT_EQ(shape->CanvasOf(), l.Canvas);
    EXPECT_TRUE(shape->InGroup());
    EXPECT_EQ(platform::StringToUtf8(shape->ElementPrefix()), "a:");
    EXPECT_EQ(RectText(shape->PaddingRect()), "0.00 0.00 0.00 0.00");
  }
  EXPECT_FALSE(l.Shapes[1]->IsPicture());
  EXPECT_TRUE(l.Shapes[2]->IsPicture());
}

// The mapping of the whole chain, one case a canvas.
TEST(DOCXCanvas, ShapesLandInTheDrawingsBox) {
  struct TCase {
    const char* Name;
    std::string Canvas;
    std::vector<std::string> Rects;
  };
  const std::vector<TCase> cases = {
      {"the child space equals the drawing: one to one",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100), Sp(20, 10, 40, 20) + Sp(150, 60, 50, 40)),
       {"20.00 10.00 60.00 30.00", "150.00 60.00 200.00 100.00"}},
      {"a child extent twice the drawing's halves every shape",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 400, 200), Sp(40, 20, 80, 40) + Sp(0, 0, 400, 200)),
       {"20.00 10.00 60.00 30.00", "0.00 0.00 200.00 100.00"}},
      {"a declared offset maps to the top-left corner",
       Canvas(GrpSpPr(0, 0, 200, 100, 1000, 500, 200, 100), Sp(1010, 505, 20, 10)),
       {"10.00 5.00 30.00 15.00"}},
      {"shapes placed from 0 despite the declared offset",
       Canvas(GrpSpPr(0, 0, 200, 100, 1000, 500, 200, 100), Sp(10, 5, 20, 10)),
       {"10.00 5.00 30.00 15.00"}},
      {"within 5 percent the declared space holds",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100), Sp(0, 0, 209, 104)),
       {"0.00 0.00 209.00 104.00"}},
      {"past 5 percent the shapes' own bounds decide",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100), Sp(50, 50, 400, 200)),
       {"0.00 0.00 200.00 100.00"}},
      {"no properties: the shapes' bounds fill the frame",
       Canvas("", Sp(100, 100, 100, 50) + Sp(300, 150, 100, 50)),
       {"0.00 0.00 66.67 50.00", "133.33 50.00 200.00 100.00"}},
      {"a group scales and moves its children",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100),
              Group(GrpSpPr(100, 50, 100, 50, 0, 0, 200, 100), Sp(0, 0, 200, 100) + Sp(100, 0, 100, 50))),
       {"100.00 50.00 200.00 100.00", "150.00 50.00 200.00 75.00"}},
      {"a group without a child extent keeps its scale, moves by its offset",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100),
              Group("<a:grpSpPr><a:xfrm>" + Off("off", 50, 20) + Ext("ext", 100, 50) + Off("chOff", 10, 10) +
                        "</a:xfrm></a:grpSpPr>",
                    Sp(10, 10, 50, 25))),
       {"50.00 20.00 100.00 45.00"}},
      {"a shape without an extent has the zero box",
       Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100),
              "<a:sp><a:spPr><a:xfrm>" + Off("off", 30, 30) + "</a:xfrm></a:spPr></a:sp>" + Sp(10, 10, 0, 20)),
       {"0.00 0.00 0.00 0.00", "10.00 10.00 10.00 30.00"}},
  };
  for (const TCase& c : cases) {
    auto l = Load(Drawing(c.Canvas));
    ASSERT_EQ(l.Shapes.size(), c.Rects.size()) << c.Name;
    for (size_t i = 0; i < c.Rects.size(); ++i) EXPECT_EQ(RectText(l.Shapes[i]->ShapeRect()), c.Rects[i]) << c.Name;
  }
}

TEST(DOCXCanvas, ACanvasWithoutPropertiesOrShapesIsTheIdentity) {
  auto l = Load(Drawing(Canvas("", ""), 300, 150));
  ASSERT_NE(l.Canvas, nullptr);
  EXPECT_EQ(RectText(l.Canvas->MapToFrame({10, 20, 110, 70})), "10.00 20.00 110.00 70.00");
  // Outside a drawing there is no frame either: still the identity.
  TDOCXLockedCanvasNode bare;
  EXPECT_EQ(RectText(bare.MapToFrame({-5, 5, 50, 60})), "-5.00 5.00 50.00 60.00");
}

TEST(DOCXCanvas, FitAxisChoosesTheDeclaredSpaceTheSpaceFromZeroOrTheBounds) {
  struct TCase {
    bool HasBounds;
    double ChOff, ChExt, BMin, BMax, Frame;
    double Origin, Extent;
  };
  for (const TCase& c : {
           TCase{true, 10, 100, 10, 110, 50, 10, 100},    // inside the declared space
           TCase{true, 10, 100, 5.5, 115, 50, 10, 100},   // out by 4.5 and 5 of the allowed 5
           TCase{true, 10, 100, 4, 100, 50, 0, 100},      // out by 6 on the left: from 0
           TCase{true, 500, 100, 0, 105, 50, 0, 100},     // the space from 0
           TCase{true, 0, 100, 0, 106, 50, 0, 106},       // out by 6: the bounds
           TCase{true, 0, 0, 20, 70, 50, 20, 50},         // no declared extent: the bounds
           TCase{true, 0, 0, 30, 30, 50, 30, 50},         // bounds without width: the frame
           TCase{false, 7, 100, 0, 0, 50, 7, 100},        // no shapes: the declared space
           TCase{false, 7, 0, 0, 0, 50, 0, 50},           // nothing: the frame
       }) {
    double origin = -1, extent = -1;
    TDOCXLockedCanvasNode::FitAxis(c.HasBounds, c.ChOff, c.ChExt, c.BMin, c.BMax, c.Frame, origin, extent);
    EXPECT_DOUBLE_EQ(origin, c.Origin) << c.ChOff << " " << c.ChExt << " " << c.BMin << " " << c.BMax;
    EXPECT_DOUBLE_EQ(extent, c.Extent) << c.ChOff << " " << c.ChExt << " " << c.BMin << " " << c.BMax;
  }
}

// Groups nested Depth deep (identity transforms) around one shape of 10 by 10 at 500.
std::string Nested(int Depth) {
  std::string inner = Sp(500, 500, 10, 10);
  for (int i = 0; i < Depth; ++i) inner = Group("", inner);
  return inner;
}

TEST(DOCXCanvas, GroupsPastTheSixteenthLevelAddNothingToTheBounds) {
  for (const auto& [depth, counted] : {std::pair{16, true}, std::pair{17, false}, std::pair{40, false}}) {
    auto l = Load(Drawing(Canvas("", Sp(0, 0, 100, 50) + Nested(depth))));
    ASSERT_NE(l.Canvas, nullptr);
    vyk::TRTFShapeBounds bounds;
    TDOCXLockedCanvasNode::CollectChildBounds(l.Canvas, 1, 1, 0, 0, 0, bounds);
    ASSERT_TRUE(bounds.Valid);
    EXPECT_EQ(bounds.MaxX, counted ? 510.0 : 100.0) << depth;
    // The deep shape is still drawn, mapped by the bounds of the shallow ones.
    ASSERT_EQ(l.Shapes.size(), 2u);
    EXPECT_EQ(RectText(l.Shapes[1]->ShapeRect()),
              counted ? "196.08 98.04 200.00 100.00" : "1000.00 1000.00 1020.00 1020.00")
        << depth;
  }
}

TEST(DOCXCanvas, APictureIsARectangleWithItsPictureFill) {
  const std::string pic = "<a:pic><a:nvPicPr><a:cNvPr id=\"1\" name=\"P\"/><a:cNvPicPr/></a:nvPicPr><a:blipFill>"
                          "<a:blip r:embed=\"rIdPic\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill><a:spPr>" +
                          Xfrm(20, 10, 80, 40) + "</a:spPr></a:pic>";
  auto l = Load(Drawing(Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100), pic)));
  ASSERT_EQ(l.Shapes.size(), 1u);
  TDOCXCanvasShapeNode* shape = l.Shapes[0];
  EXPECT_EQ(platform::StringToUtf8(shape->PresetGeometry()), "rect");
  ASSERT_NE(shape->ImageFill(), nullptr);
  EXPECT_EQ(platform::StringToUtf8(shape->ImageFill()->Tag()), "a:blip");
  vyk::TFastString out;
  shape->AsHTML(out);
  const std::string html = platform::StringToUtf8(out.AsString());
  EXPECT_EQ(html.rfind("<div class=\"shape\" style=\"position:absolute;text-align:left;left:20px;top:10px;"
                       "width: 80px; height:40px;padding:0px 0px 0px 0px;",
                       0),
            0u)
      << html;
  EXPECT_NE(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(html.find("src=\"data:image/PNG;base64,iVBOR"), std::string::npos) << html;
  // The document writes it inside the drawing.
  EXPECT_NE(l.Html.find("<div class=\"shape\""), std::string::npos);
}

TEST(DOCXCanvas, AShapeWithGeometryKeepsIt) {
  auto l = Load(Drawing(Canvas(GrpSpPr(0, 0, 200, 100, 0, 0, 200, 100),
                               "<a:sp><a:spPr>" + Xfrm(0, 0, 50, 50) +
                                   "<a:prstGeom prst=\"ellipse\"/></a:spPr></a:sp><a:sp><a:spPr>" +
                                   Xfrm(0, 0, 50, 50) + "</a:spPr></a:sp>")));
  ASSERT_EQ(l.Shapes.size(), 2u);
  EXPECT_EQ(platform::StringToUtf8(l.Shapes[0]->PresetGeometry()), "ellipse");
  EXPECT_NE(l.Html.find("border-radius:50%"), std::string::npos);
  // No geometry and no picture: none.
  EXPECT_EQ(platform::StringToUtf8(l.Shapes[1]->PresetGeometry()), "");
  EXPECT_EQ(l.Shapes[1]->ImageFill(), nullptr);
}

TEST(DOCXCanvas, CanvasElementsOutsideACanvasWriteTheirChildrenOnly) {
  const std::string text = "<w:r><w:t>inside</w:t></w:r>";
  auto l = Load(Drawing("<a:sp><a:spPr>" + Xfrm(0, 0, 50, 50) + "<a:prstGeom prst=\"rect\"/></a:spPr>" + text +
                        "</a:sp>" + Group("", "<a:pic>" + text + "</a:pic>")));
  ASSERT_EQ(l.Shapes.size(), 2u);
  for (TDOCXCanvasShapeNode* shape : l.Shapes) EXPECT_EQ(shape->CanvasOf(), nullptr);
  EXPECT_EQ(l.Html.find("class=\"shape\""), std::string::npos) << l.Html;
  size_t n = 0;
  for (size_t at = l.Html.find("inside"); at != std::string::npos; at = l.Html.find("inside", at + 1)) ++n;
  EXPECT_EQ(n, 2u) << l.Html;
}

// The fixture of canvases (scripts/generate/docx_fixtures.py; its page was looked at
// beside LibreOffice's): the same scene in a child space equal to the drawing, twice
// its size and at an offset the shapes ignore lands on the same boxes.
TEST(DOCXCanvasFixture, TheSameSceneLandsOnTheSameBoxes) {
  vyk::TDOCXDocument doc;
  doc.LoadFromFile(platform::Utf8ToString((DataDir() / "office" / "docx" / "canvases.docx").string()));
  const std::string html = platform::StringToUtf8(doc.GetHTML());
  std::vector<TDOCXCanvasShapeNode*> shapes;
  vyk::DocxFindBelow(doc.DocumentXml.get(), [&](vyk::THtNode* N) {
    if (auto* shape = dynamic_cast<TDOCXCanvasShapeNode*>(N)) shapes.push_back(shape);
    return false;
  });
  ASSERT_EQ(shapes.size(), 15u);
  size_t divs = 0;
  for (size_t at = html.find("<div class=\"shape\""); at != std::string::npos;
       at = html.find("<div class=\"shape\"", at + 1))
    ++divs;
  EXPECT_EQ(divs, 15u);
  const std::vector<std::string> scene = {"10.00 10.00 110.00 60.00", "150.00 20.00 270.00 100.00",
                                          "20.00 110.00 270.00 111.00"};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(RectText(shapes[i]->ShapeRect()), scene[i % 3]) << i;
  // The group halved into the top right, the picture and a rectangle beside it.
  EXPECT_EQ(RectText(shapes[9]->ShapeRect()), "150.00 0.00 300.00 75.00");
  EXPECT_EQ(RectText(shapes[10]->ShapeRect()), "175.00 12.50 275.00 62.50");
  EXPECT_TRUE(shapes[11]->IsPicture());
  EXPECT_EQ(RectText(shapes[11]->ShapeRect()), "10.00 10.00 130.00 70.00");
  // Without group properties the bounds (100, 100) to (400, 200) fill 300 by 150.
  EXPECT_EQ(RectText(shapes[13]->ShapeRect()), "0.00 0.00 100.00 75.00");
  EXPECT_EQ(RectText(shapes[14]->ShapeRect()), "200.00 75.00 300.00 150.00");
  EXPECT_EQ(html.find("<img", html.find("<img") + 1), std::string::npos);
  EXPECT_NE(html.find("<img"), std::string::npos);
}

}  // namespace
}  // namespace tests::office
