// DrawingML shapes as HTML: placement and transforms, CSS boxes, lines, presets and
// custom geometry with their pictures, the background fill, the outline, the shadow
// and the frame scaling of outer groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htoffice/drawing/DrawingShapeTestSupport.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/presentation/PPTXShape.h"

namespace tests::drawing {
namespace {

const std::string kNoLine = "<a:ln><a:noFill/></a:ln>";
const std::string kRedLine = "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>";

std::string SpPr(const std::string& Inner) { return "<p:spPr>" + Inner + "</p:spPr>"; }

std::string Preset(const std::string& Name) { return "<a:prstGeom prst=\"" + Name + "\"><a:avLst/></a:prstGeom>"; }

std::string Body(const std::string& Text) {
  return "<p:txBody><a:bodyPr/><a:p><a:r><a:t>" + Text + "</a:t></a:r></a:p></p:txBody>";
}

bool Has(const std::string& Html, const std::string& Part) { return Html.find(Part) != std::string::npos; }

TEST(DrawingShape, ARotatedLineOfNoHeightTurnsAboutItsExplicitPivot) {
  TShapeFixture line(SpPr(Xfrm("0", "0", "952500", "0", " rot=\"5400000\"") + Preset("line") + kRedLine), "p:cxnSp");
  const std::string html = line.Html();
  EXPECT_TRUE(Has(html, "left:0px;top:0px;transform:matrix(")) << html;
  EXPECT_TRUE(Has(html, "transform-origin:0 0;")) << html;
  // The line itself: from the origin by its size, stroked in its colour and width.
  EXPECT_TRUE(Has(html, "<path stroke=\"#FF0000\" stroke-width=\"1.33\" d=\"M0 0 l 100 0\"/>")) << html;

  TShapeFixture box(SpPr(Xfrm("0", "0", "952500", "476250", " rot=\"5400000\"") + Preset("rect") + kRedLine));
  const std::string boxHtml = box.Html();
  EXPECT_TRUE(Has(boxHtml, "left:0px;top:0px;transform:")) << boxHtml;
  EXPECT_FALSE(Has(boxHtml, "transform-origin")) << boxHtml;
}

TEST(DrawingShape, AnUnturnedShapeIsPlacedWithThreeDecimals) {
  TShapeFixture shape(SpPr(Xfrm("114300", "33337.5", "952500", "476250") + Preset("rect") + kNoLine));
  const std::string html = shape.Html();
  EXPECT_TRUE(
      html.starts_with("<div class=\"shape\" style=\"position: absolute; width: 100px; height:50px;"
                       "left:12.000px;top:3.500px;\">"))
      << html;
  EXPECT_TRUE(html.ends_with("</div>\r\n")) << html;
  // A flipped one is transformed about the centre of its box.
  TShapeFixture flipped(SpPr(Xfrm("114300", "0", "952500", "476250", " flipH=\"1\"") + Preset("rect") + kNoLine));
  EXPECT_TRUE(Has(flipped.Html(), "left:0px;top:0px;transform:matrix(-1,0,0,1,12,0);")) << flipped.Html();
}

TEST(DrawingShape, AnEllipseWithTextClipsItsBoxAndInsetsItsText) {
  TShapeFixture shape(SpPr(Xfrm("0", "0", "952500", "476250") + Preset("ellipse") + kNoLine +
                           "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>") +
                      Body("Round"));
  const std::string html = shape.Html();
  EXPECT_TRUE(Has(html, "background: #00FF00;border-radius: 50%; overflow: hidden;\">")) << html;
  // 100 x 50 inset by 0.1464466 of each side: 14.64 and 7.32, then the default padding.
  EXPECT_TRUE(Has(html,
                  "<div style=\"position:absolute;display:flex;flex-direction:column;left:15px;top:7px;"
                  "width:51px;height:35px;"))
      << html;
  EXPECT_TRUE(Has(html, ">Round</span>")) << html;
  // Without text drawing the box stays, empty.
  EXPECT_FALSE(Has(shape.Html(false), "Round"));
}

TEST(DrawingShape, ABoxWithTheBackgroundFillShowsItsPartOfAPictureBackground) {
  // A gradient background is not a solid colour, like a picture.
  const std::string bg =
      "<p:sld" + std::string(kShapeNs) +
      "><p:cSld><p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"000000\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill></p:bgPr>"
      "</p:bg></p:cSld></p:sld>";
  const std::string inner = SpPr(Xfrm("952500", "476250", "952500", "476250") + Preset("rect") + kNoLine);
  TShapeFixture shape(inner, "p:sp", " useBgFill=\"1\"");
  shape.Slide->Xml = vyk::THtXMLNode::Create(platform::Utf8ToString(bg));
  shape.Document.SlideWidth = 960;
  shape.Document.SlideHeight = 720;
  const std::string html = shape.Html();
  EXPECT_TRUE(Has(html,
                  "<div style=\"position:absolute;left:0px;top:0px;width:100px;height:50px;overflow:hidden;\">"
                  "<div style=\"position:absolute;left:-100px;top:-50px;width:960px;height:720px;\">"
                  "<div style=\"position: absolute; width: 100%; height: 100%; background: linear-gradient("))
      << html;
  // Inside a group, none.
  TShapeFixture grouped("<p:sp useBgFill=\"1\">" + inner + "</p:sp>", "p:grpSp");
  grouped.Slide->Xml = vyk::THtXMLNode::Create(platform::Utf8ToString(bg));
  grouped.Shape->Node = static_cast<vyk::THtXMLNode*>(grouped.Shape->Node->GetNode(0));
  EXPECT_FALSE(Has(grouped.Html(), "overflow:hidden;\"><div")) << grouped.Html();
  // A solid background is the box's own fill.
  TShapeFixture solid(inner, "p:sp", " useBgFill=\"true\"");
  solid.Slide->Xml = vyk::THtXMLNode::Create(
      platform::Utf8ToString("<p:sld" + std::string(kShapeNs) +
                             "><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr "
                             "val=\"123456\"/></a:solidFill></p:bgPr></p:bg></p:cSld></p:sld>"));
  EXPECT_TRUE(Has(solid.Html(), "background: #123456;")) << solid.Html();
}

TEST(DrawingShape, APresetTheLibraryLacksKeepsItsBoxAndText) {
  TShapeFixture shape(SpPr(Xfrm("0", "0", "952500", "476250") + Preset("noSuchShape") + kNoLine) + Body("kept"));
  const std::string html = shape.Html();
  EXPECT_FALSE(Has(html, "<svg")) << html;
  EXPECT_TRUE(Has(html, ">kept</span>")) << html;
  // A preset of the library is drawn as svg, its text over the geometry's text rectangle.
  TShapeFixture star(SpPr(Xfrm("0", "0", "952500", "476250") + Preset("triangle") + kRedLine) + Body("three"));
  const std::string starHtml = star.Html();
  EXPECT_TRUE(Has(starHtml, "class=\"oo-shape\" shape-type=\"triangle\"")) << starHtml;
  EXPECT_TRUE(Has(starHtml, ">three</span>")) << starHtml;
}

std::string CustomGeometry(const std::string& Points) {
  return "<a:custGeom><a:avLst/><a:gdLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"100\" "
         "h=\"100\">" +
         Points + "<a:close/></a:path></a:pathLst></a:custGeom>";
}

const std::string kSquare =
    "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"100\" "
    "y=\"100\"/></a:lnTo><a:lnTo><a:pt x=\"0\" y=\"100\"/></a:lnTo>";
const std::string kTriangle =
    "<a:moveTo><a:pt x=\"50\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:lnTo><a:pt x=\"0\" "
    "y=\"100\"/></a:lnTo>";
const std::string kBlip = "<a:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>";

TEST(DrawingShape, ACustomRectangleKeepsItsPictureUnderTheOutline) {
  EXPECT_TRUE(vyk::IsPlainRectangle(vyk::THtXMLNode::Create(platform::Utf8ToString(CustomGeometry(kSquare))).get()));
  EXPECT_FALSE(vyk::IsPlainRectangle(vyk::THtXMLNode::Create(platform::Utf8ToString(CustomGeometry(kTriangle))).get()));
  TShapeFixture square(SpPr(Xfrm("0", "0", "952500", "952500") + CustomGeometry(kSquare) + kBlip + kRedLine));
  const std::string html = square.Html();
  // Right after the start tag, before the svg, in its clipping frame.
  EXPECT_TRUE(Has(html,
                  "\"><div style=\"position:absolute;left:0px;top:0px;width:100px;height:100px;"
                  "overflow:hidden;\"><img src=\"data:image/png;base64,AAAA\" width=\"100\" height=\"100\"/>"
                  "</div><svg"))
      << html;
  EXPECT_FALSE(Has(html, "url(#img")) << html;
  // Any other path takes the picture as its svg fill.
  TShapeFixture triangle(SpPr(Xfrm("0", "0", "952500", "952500") + CustomGeometry(kTriangle) + kBlip + kRedLine));
  const std::string filled = triangle.Html();
  EXPECT_TRUE(Has(filled, "url(#img1)")) << filled;
  EXPECT_FALSE(Has(filled, "\"><div style=\"position:absolute;left:0px;top:0px;width:100px")) << filled;
}

TEST(DrawingShape, APictureOfAPlainBoxIsDrawnAtItsSize) {
  TShapeFixture pic(
      "<p:nvPicPr><p:cNvPr id=\"4\" name=\"P\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
      "</p:blipFill>" +
          SpPr(Xfrm("0", "0", "952500", "476250") + Preset("rect")),
      "p:pic");
  const std::string html = pic.Html();
  // The picture is the box's fill: under its text box (drawn after it, a picture
  // placeholder's fill hid its text).
  const size_t picture = html.find("<img src=\"data:image/png;base64,AAAA\" width=\"100\" height=\"50\"/>");
  const size_t text = html.find("<div style=\"position:absolute;display:flex;");
  ASSERT_NE(picture, std::string::npos) << html;
  ASSERT_NE(text, std::string::npos) << html;
  EXPECT_LT(picture, text) << html;
  EXPECT_EQ(pic.Shape->PictureCalls, 1);
  // A stretch inset puts it in a frame of its own.
  TShapeFixture inset(
      "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect l=\"10000\" r=\"10000\"/>"
      "</a:stretch></p:blipFill>" +
          SpPr(Xfrm("0", "0", "952500", "476250") + Preset("rect")),
      "p:pic");
  EXPECT_TRUE(Has(inset.Html(),
                  "<div style=\"position:absolute;left:10px;top:0px;width:80px;height:50px;\"><img "
                  "src=\"data:image/png;base64,AAAA\" width=\"80\" height=\"50\"/></div>"))
      << inset.Html();
}

TEST(DrawingShape, ShadowOffsetsFollowTheirDirection) {
  struct TCase {
    const char* Dir;
    const char* Css;
  };
  const std::vector<TCase> cases = {{"b", "0px -10px 4px "},   {"bl", "10px -10px 4px "}, {"br", "-10px -10px 4px "},
                                    {"l", "10px 0px 4px "},    {"r", "-10px 0px 4px "},   {"t", "0px 10px 4px "},
                                    {"tr", "-10px 10px 4px "}, {"tl", "10px 10px 4px "},  {"", "10px 10px 4px "}};
  for (const TCase& c : cases) {
    TShapeFixture shape(SpPr(Preset("rect")));
    const auto shadow = vyk::THtXMLNode::Create(
        platform::Utf8ToString(std::string("<a:outerShdw dist=\"190500\" blurRad=\"76200\" dir=\"") + c.Dir + "\"/>"));
    EXPECT_EQ(platform::StringToUtf8(shape.Shape->ShadowCss(shadow.get())), c.Css) << c.Dir;
  }
  // Without dist the scale factors give the offsets; a colour follows.
  TShapeFixture shape(SpPr(Preset("rect")));
  const auto shadow =
      vyk::THtXMLNode::Create(u"<a:outerShdw sx=\"95250\" sy=\"190500\"><a:srgbClr val=\"000000\"/></a:outerShdw>");
  EXPECT_EQ(platform::StringToUtf8(shape.Shape->ShadowCss(shadow.get())), "5px 10px 0px #000000");
}

TEST(DrawingShape, DashKinds) {
  struct TCase {
    const char* PresetDash;
    uint8_t Kind;
    const char* Border;
    const char* Line;
  };
  const std::vector<TCase> cases = {
      {"solid", 0, "solid ", ""},
      {"dash", 1, "dashed ", " stroke-dasharray=\"8\" "},
      {"lgDash", 1, "dashed ", " stroke-dasharray=\"8\" "},
      {"sysDot", 2, "dotted ", " stroke-dasharray=\"1\" "},
      {"dashDot", 3, "solid ", " stroke-dasharray=\"8,1,1,1\" "},
      {"lgDashDotDot", 4, "solid ", " stroke-dasharray=\"8,1,1,1,1,1\" "},
      {"unknown", 0, "solid ", ""},
  };
  for (const TCase& c : cases) {
    const uint8_t kind = vyk::DashKindOf(platform::Utf8ToString(c.PresetDash));
    EXPECT_EQ(kind, c.Kind) << c.PresetDash;
    EXPECT_EQ(platform::StringToUtf8(platform::String(vyk::DashBorderWord(kind))), c.Border) << c.PresetDash;
    EXPECT_EQ(platform::StringToUtf8(platform::String(vyk::DashLineAttribute(kind))), c.Line) << c.PresetDash;
  }
  TShapeFixture box(SpPr(Preset("rect") + "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
                                          "<a:prstDash val=\"sysDot\"/></a:ln>"));
  EXPECT_TRUE(Has(box.Html(), "border: dotted #0000FF 2px;\">")) << box.Html();
}

TEST(DrawingShape, LineWidths) {
  // Without w the line is one pixel wide, as drawn.
  TShapeFixture line(SpPr(Xfrm("0", "0", "952500", "0") + Preset("line") +
                          "<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>"),
                     "p:cxnSp");
  const vyk::TMSOLineProps props = line.Shape->LineProps();
  EXPECT_EQ(platform::StringToUtf8(props.WidthText), "1px");
  EXPECT_EQ(props.WidthPx, 1.0f);
  EXPECT_TRUE(Has(line.Html(), "stroke=\"#00FF00\" stroke-width=\"1\"")) << line.Html();
  // No outline: nothing, and the box is not moved.
  TShapeFixture none(SpPr(Preset("rect") + kNoLine));
  EXPECT_EQ(none.Shape->LineProps().WidthText, u"");
  // A width that is not a number is the XML layer's error.
  TShapeFixture bad(SpPr(Preset("rect") + "<a:ln w=\"wide\"/>"));
  EXPECT_THROW(bad.Shape->LineProps(), platform::EConvertError);
}

// An outline of its own width filled with a gradient over a theme line style of one
// pixel: drawn at its own width in its middle stop's colour; it was the theme's thin line
// in the reference's colour.
TEST(DrawingShape, AGradientOutlineKeepsItsWidthAndTakesItsMiddleStop) {
  const std::string style = "<p:style><a:lnRef idx=\"1\"><a:srgbClr val=\"0000FF\"/></a:lnRef></p:style>";
  const std::string stops =
      "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"1F497D\"/></a:gs><a:gs pos=\"100000\">"
      "<a:srgbClr val=\"F79646\"/></a:gs><a:gs pos=\"45000\"><a:srgbClr val=\"632523\"/></a:gs></a:gsLst>"
      "<a:lin ang=\"5400000\"/></a:gradFill>";
  const auto theme = [] {
    return vyk::THtXMLNode::Create(
        u"<a:theme xmlns:a=\"a\"><a:themeElements><a:fmtScheme><a:lnStyleLst><a:ln w=\"9525\"><a:solidFill>"
        u"<a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></a:lnStyleLst></a:fmtScheme></a:themeElements>"
        u"</a:theme>");
  };
  TShapeFixture frame(SpPr(Preset("rect") + "<a:ln w=\"127000\">" + stops + "</a:ln>") + style);
  frame.Document.ThemeXml = theme();
  const vyk::TMSOLineProps props = frame.Shape->LineProps();
  EXPECT_NEAR(props.WidthPx, 13.333f, 0.01f);
  EXPECT_EQ(platform::StringToUtf8(props.Color), "#632523");
  // Without a width of its own the theme's line gives it; without a gradient the theme
  // line's colour stands.
  TShapeFixture themed(SpPr(Preset("rect") + "<a:ln>" + stops + "</a:ln>") + style);
  themed.Document.ThemeXml = theme();
  EXPECT_EQ(themed.Shape->LineProps().WidthPx, 1.0f);
  TShapeFixture plain(SpPr(Preset("rect") + "<a:ln w=\"127000\"/>") + style);
  plain.Document.ThemeXml = theme();
  const vyk::TMSOLineProps own = plain.Shape->LineProps();
  EXPECT_NEAR(own.WidthPx, 13.333f, 0.01f);
  EXPECT_EQ(platform::StringToUtf8(own.Color), "#00FF00");
}

TEST(DrawingShape, LinesGetTheirArrowheads) {
  TShapeFixture line(SpPr(Xfrm("0", "0", "952500", "0") + Preset("line") +
                          "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
                          "<a:tailEnd type=\"triangle\"/></a:ln>"),
                     "p:cxnSp");
  const std::string html = line.Html();
  // The marker is a filled path of its own, and the line is shortened under it.
  EXPECT_FALSE(Has(html, "d=\"M0 0 l 100 0\"")) << html;
  EXPECT_TRUE(Has(html, "fill=\"#000000\"")) << html;
}

TEST(DrawingShape, QuarterTurnedFramesExchangeTheirScales) {
  const vyk::TRectF frame{0, 0, 100, 50};
  const vyk::TRectF turned = vyk::ScaleShapeFrame(frame, 5400000, 2, 1);
  EXPECT_FLOAT_EQ(turned.Left, 50);
  EXPECT_FLOAT_EQ(turned.Top, -25);
  EXPECT_FLOAT_EQ(turned.Right, 150);
  EXPECT_FLOAT_EQ(turned.Bottom, 75);
  // Near a quarter turn too (within 0.05 degrees); equal factors scale plainly.
  EXPECT_FLOAT_EQ(vyk::ScaleShapeFrame(frame, -16200000 + 2000, 2, 1).Left, 50);
  EXPECT_FLOAT_EQ(vyk::ScaleShapeFrame(frame, 5400000, 2, 2).Right, 200);
  const vyk::TRectF plain = vyk::ScaleShapeFrame(frame, 0, 2, 1);
  EXPECT_FLOAT_EQ(plain.Right, 200);
  EXPECT_FLOAT_EQ(plain.Bottom, 50);
}

}  // namespace
}  // namespace tests::drawing

namespace tests::drawing {
namespace {

TEST(DrawingShape, OuterAnchorsPlaceAndSizeTheFrame) {
  TShapeFixture shape("<p:spPr>" + Xfrm("952500", "952500", "952500", "476250") +
                      "<a:prstGeom prst=\"rect\"/><a:ln><a:noFill/></a:ln></p:spPr>");
  int32_t images = 0;
  // An anchor that fixes position and size.
  std::string html = platform::StringToUtf8(
      vyk::DrawingShapeToHtml(shape.Shape.get(), true, nullptr, &images, true, 5, 6, 1, 1, 30, 40));
  EXPECT_TRUE(
      html.starts_with("<div class=\"shape\" style=\"position: absolute; width: 30px; height:40px;"
                       "left:5.000px;top:6.000px;\">"))
      << html;
  // One that fixes the position only keeps the shape's extent.
  html = platform::StringToUtf8(
      vyk::DrawingShapeToHtml(shape.Shape.get(), true, nullptr, &images, true, 5, 6, 1, 1, -1, -1));
  EXPECT_TRUE(
      html.starts_with("<div class=\"shape\" style=\"position: absolute; width: 100px; height:50px;"
                       "left:5.000px;top:6.000px;\">"))
      << html;
  // An outer group's scale and offset.
  html = platform::StringToUtf8(
      vyk::DrawingShapeToHtml(shape.Shape.get(), true, nullptr, &images, false, 1, 2, 2, 0.5f, -1, -1));
  EXPECT_TRUE(
      html.starts_with("<div class=\"shape\" style=\"position: absolute; width: 200px; height:25px;"
                       "left:201.000px;top:52.000px;\">"))
      << html;
}

TEST(DrawingShape, GroupsMapTheirChildExtentsOntoTheirFrames) {
  TShapeFixture shape("<p:spPr>" + Xfrm("0", "0", "952500", "952500") + "</p:spPr>");
  TPictureShape group(shape.Slide.get());
  // Children in 0 .. 200 px map onto a frame of 100 px at (10, 20).
  group.ChildLeft = 0, group.ChildTop = 0, group.ChildRight = 200 * 9525, group.ChildBottom = 200 * 9525;
  group.FrameLeft = 10 * 9525, group.FrameTop = 20 * 9525, group.FrameRight = 110 * 9525,
  group.FrameBottom = 120 * 9525;
  shape.Shape->Parent = &group;
  // The child is placed relative to the group's box, whose div holds it.
  const vyk::TRectF frame = vyk::ShapeFrame(shape.Shape.get());
  EXPECT_FLOAT_EQ(frame.Left, 0);
  EXPECT_FLOAT_EQ(frame.Top, 0);
  EXPECT_FLOAT_EQ(frame.Right, 50);
  EXPECT_FLOAT_EQ(frame.Bottom, 50);
  shape.Shape->Parent = nullptr;
}

}  // namespace
}  // namespace tests::drawing

namespace tests::drawing {
namespace {

// A tiled picture fill's first tile: the picture's size scaled by sx and sy, placed by its
// alignment in the box and moved by tx and ty (EMU).
TEST(PictureTile, TheFirstTileGoesByScaleAlignmentAndOffset) {
  const struct {
    const char* Tile;
    vyk::TRectF Expected;
  } cases[] = {
      {"<a:tile/>", {0, 0, 40, 20}},
      {"<a:tile tx=\"95250\" ty=\"-190500\" sx=\"50000\" sy=\"200000\" algn=\"tl\"/>", {10, -20, 30, 20}},
      {"<a:tile algn=\"ctr\"/>", {80, 40, 120, 60}},
      {"<a:tile algn=\"br\"/>", {160, 80, 200, 100}},
      {"<a:tile algn=\"t\"/>", {80, 0, 120, 20}},
      {"<a:tile algn=\"r\"/>", {160, 40, 200, 60}},
      {"<a:tile algn=\"bl\"/>", {0, 80, 40, 100}},
  };
  for (const auto& c : cases) {
    const auto fill = vyk::THtXMLNode::Create(u"<a:blipFill xmlns:a=\"a\"><a:blip/>" +
                                              platform::Utf8ToString(c.Tile) + u"</a:blipFill>");
    vyk::TRectF tile;
    ASSERT_TRUE(vyk::PictureTileRect(fill.get(), 40, 20, 200, 100, tile)) << c.Tile;
    EXPECT_FLOAT_EQ(tile.Left, c.Expected.Left) << c.Tile;
    EXPECT_FLOAT_EQ(tile.Top, c.Expected.Top) << c.Tile;
    EXPECT_FLOAT_EQ(tile.Right, c.Expected.Right) << c.Tile;
    EXPECT_FLOAT_EQ(tile.Bottom, c.Expected.Bottom) << c.Tile;
  }
  // A stretched fill, and a tile scaled to nothing, have no tile.
  vyk::TRectF tile;
  const auto stretched = vyk::THtXMLNode::Create(u"<a:blipFill xmlns:a=\"a\"><a:stretch/></a:blipFill>");
  EXPECT_FALSE(vyk::PictureTileRect(stretched.get(), 40, 20, 200, 100, tile));
  const auto none = vyk::THtXMLNode::Create(u"<a:blipFill xmlns:a=\"a\"><a:tile sx=\"0\"/></a:blipFill>");
  EXPECT_FALSE(vyk::PictureTileRect(none.get(), 40, 20, 200, 100, tile));
  EXPECT_EQ(platform::StringToUtf8(vyk::TiledPictureHtml(u"data:image/png;base64,AA", {10, -20, 30, 20}, 200, 100, true)),
            "<div style=\"position:absolute;left:0px;top:0px;width:200px;height:100px;overflow:hidden;"
            "border-radius:50%;background-image:url('data:image/png;base64,AA');background-repeat:repeat;"
            "background-size:20px 40px;background-position:10px -20px;\"></div>");
}

}  // namespace
}  // namespace tests::drawing
