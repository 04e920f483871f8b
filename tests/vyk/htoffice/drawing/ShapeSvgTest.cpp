// The geometry engine's svg: the triangle written out byte for byte, arcs, closes, path
// scales, fill shading, picture placement, dashes, the text box, paint servers, the
// line-end seam, and the document text and numbers it must not let through as they came.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htoffice/drawing/ShapeTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/drawing/Shape.h"
#include "vyk/htoffice/drawing/ShapeLibrary.h"
#include "vyk/htxml/XMLNode.h"

namespace tests::drawing {
namespace {

using platform::String;
using vyk::TOOShape;

// Turns a String into UTF-8, so that its text can be searched with std::string and printed in
// failure messages.
std::string A(const String& S) { return platform::StringToUtf8(S); }

// The arguments of one AsSVG call, with defaults for a red shape, outlined in black, in a box of
// 100 by 50. A test changes only what it is about. Images is passed to AsSVG and read back after
// it, so a test that checks the count must keep its own TRender.
struct TRender {
  String Fill = u"#ff0000";
  String Stroke = u"#000000";
  String StrokeWidth = u"1px";
  vyk::TRectF Bounds{0, 0, 100, 50};
  vyk::TOOSides Crop;
  String Style;
  String TextHtml;
  uint8_t DashKind = 0;
  int32_t Images = 0;
};

// Calls AsSVG with a string that already holds text. Since the returned string must equal the one
// filled in, and tests compare whole documents, an engine that appended instead of replacing would
// show up as "left over" in front.
String Render(TOOShape& Shape, TRender& R) {
  String svg = u"left over";
  const String answer =
      Shape.AsSVG(svg, R.Bounds, R.Fill, R.Stroke, R.StrokeWidth, R.Images, R.Crop, R.Style, R.TextHtml, R.DashKind);
  EXPECT_EQ(answer, svg);
  return svg;
}

// Paths is the inside of a custGeom element, not only path lists: guides and a text rectangle go
// in the same way. The "a:" handed to the shape is the prefix its element names carry, so Paths
// must use it too.
String RenderCustom(const String& Paths, TRender& R) {
  TOOShape shape(u"<a:custGeom>" + Paths + u"</a:custGeom>", u"a:");
  return Render(shape, R);
}

// For tests that need only the svg; the picture count is lost with the local TRender.
String RenderCustom(const String& Paths) {
  TRender r;
  return RenderCustom(Paths, r);
}

// The preset definitions are read without a namespace prefix, hence the empty second argument. An
// unknown name fails the test and gives an empty string, so the node is not dereferenced when
// null.
String RenderPreset(std::u16string_view Name, TRender& R) {
  const vyk::THtXMLNode* node = vyk::PresetShapeLibrary()->ShapeNode(Name);
  EXPECT_NE(node, nullptr) << A(String(Name));
  if (!node) return {};
  TOOShape shape(node->Code(), u"");
  return Render(shape, R);
}

String RenderPreset(std::u16string_view Name) {
  TRender r;
  return RenderPreset(Name, r);
}

// The d attributes of the paths, one a line.
std::string PathData(const String& Svg) {
  // The blank in front of d keeps the search off attributes such as id=" that merely end in d. The
  // 4 is the length of the searched text, so the copy starts at the first character of the value.
  // A path with empty data still gives its own line, which lets tests count paths.
  std::string out;
  const std::string s = A(Svg);
  for (size_t at = s.find(" d=\""); at != std::string::npos; at = s.find(" d=\"", at + 1))
    out += s.substr(at + 4, s.find('"', at + 4) - at - 4) + "\n";
  return out;
}

// What the text box holds when the shape has no text: a centred cell with a no-break space. The
// closing foreignObject tag is part of the constant, so a test adds only the opening tag in front
// and, where needed, the closing svg tag.
const char16_t* const kEmptyTextBox =
    u"<div style=\"width:100%;height:100%;text-align:center;display:table-cell;vertical-align:middle\">&#160;</div>"
    u"</foreignObject>";

// The path shows the compact number style the other tests rely on: points after an M carry no L,
// because svg reads further pairs after a move as lines, and a close is written as "z" with a
// blank after it. The text box is narrower than the shape: 25 to 75 across and the lower half
// down.
TEST(ShapeSvg, TheTriangleByteForByte) {
  EXPECT_EQ(RenderPreset(u"triangle"),
            String(u"<svg style=\"\" class=\"oo-shape\" shape-type=\"triangle\" shape-fill=\"#ff0000\" "
                   u"shape-stroke=\"#000000\" width=\"100\" height=\"50\" >"
                   u"<path fill=\"#ff0000\" stroke=\"#000000\" stroke-width=\"1px\" d=\"M0 50 50 0 100 50z \"/>"
                   u"<foreignObject x=\"25\" y=\"25\" width=\"50\" height=\"25\">") +
                kEmptyTextBox + u"</svg>");
}

TEST(ShapeSvg, TheStartTagAndTheTextBox) {
  TRender r;
  // The width is picked to tell two roundings apart: 80.256 becomes 80.26 in the start tag and 80
  // in the text box. The height of 0 disappears from the start tag but is still written in the
  // text box.
  r.Bounds = {0, 0, 80.256f, 0};
  r.Style = u"position:absolute;left:3px";
  r.TextHtml = u"<p>Hello</p>";
  const std::string svg = A(RenderPreset(u"rect", r));
  // A zero height is left out; the width carries two decimals.
  EXPECT_EQ(svg.substr(0, svg.find('>') + 1),
            "<svg style=\"position:absolute;left:3px\" class=\"oo-shape\" shape-type=\"rect\" shape-fill=\"#ff0000\" "
            "shape-stroke=\"#000000\" width=\"80.26\" >");
  // With text the box is written with a blank before its ">"; the rectangle's text
  // rectangle is the whole shape.
  EXPECT_NE(svg.find("<foreignObject x=\"0\" y=\"0\" width=\"80\" height=\"0\" ><p>Hello</p></foreignObject></svg>"),
            std::string::npos)
      << svg;
}

TEST(ShapeSvg, WithoutARectTheTextBoxIsTheWholeShape) {
  const String svg =
      RenderCustom(u"<a:pathLst><a:path><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo></a:path></a:pathLst>");
  // A path holding a single move is enough for a text box; with no rect in the definition it
  // covers the full 100 by 50.
  EXPECT_NE(svg.find(String(u"<foreignObject x=\"0\" y=\"0\" width=\"100\" height=\"50\">") + kEmptyTextBox),
            String::npos)
      << A(svg);
  // Without a path list there is no path and no text box.
  EXPECT_EQ(RenderCustom(u""),
            u"<svg style=\"\" class=\"oo-shape\" shape-type=\"a:custGeom\" shape-fill=\"#ff0000\" "
            u"shape-stroke=\"#000000\" width=\"100\" height=\"50\" ></svg>");
  // Text rectangle halves round to even: 12.5 gives 12, 37.5 gives 38.
  const String halves =
      RenderCustom(u"<a:rect l=\"119062\" t=\"0\" r=\"357187\" b=\"h\"/><a:pathLst><a:path/></a:pathLst>");
  EXPECT_NE(halves.find(u"<foreignObject x=\"12\" y=\"0\" width=\"25\" height=\"50\">"), String::npos) << A(halves);
}

// Angles are in 60000ths of a degree, so 5400000 is a quarter turn and 21600000 a whole one. The
// current point is taken as lying on the ellipse at stAng, which fixes the centre. Example: from
// 0, 25 with radii 50 and 25 and a start of 180 degrees the centre is 50, 25; a quarter turn on
// leads to 270 degrees, the top, at 50, 0.
TEST(ShapeSvg, ArcsWholeTurnsAndSmallRadii) {
  // Commands is put between the tags of one path element. A row may close that element and open
  // another, as "uneven path units" does to get a path with its own w and h; the empty first path
  // then accounts for the line break that starts its Data.
  struct TCase {
    const char* Name;
    const char16_t* Commands;
    const char* Data;
  };
  // A whole turn needs two arcs because svg draws nothing for an arc that ends where it starts.
  // The two share one A: the second set of seven numbers follows without a letter. In "small
  // radius" 4000 EMU are about 0.42 pixels at 9525 EMU a pixel. In "arc first" the start 0, 0
  // counts as the left end of the ellipse, so the centre is 50, 0 and the top lies at 50, -25.
  const TCase cases[] = {
      // A whole turn goes in two halves, both with the large-arc flag.
      {"whole turn",
       u"<a:moveTo><a:pt x=\"0\" y=\"hd2\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" "
       u"swAng=\"21600000\"/>",
       "M0 25A50 25 0 1 1 100 25 50 25 0 1 1 0 25 "},
      // Also drawn the other way.
      {"whole turn back",
       u"<a:moveTo><a:pt x=\"0\" y=\"hd2\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" "
       u"swAng=\"-21600000\"/>",
       "M0 25A50 25 0 1 0 100 25 50 25 0 1 0 0 25 "},
      // A quarter from the left end of the ellipse to its top.
      {"quarter",
       u"<a:moveTo><a:pt x=\"0\" y=\"hd2\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" swAng=\"cd4\"/>",
       "M0 25A50 25 0 0 1 50 0 "},
      {"quarter back",
       u"<a:moveTo><a:pt x=\"0\" y=\"hd2\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" "
       u"swAng=\"-5400000\"/>",
       "M0 25A50 25 0 0 0 50 50 "},
      {"three quarters",
       u"<a:moveTo><a:pt x=\"0\" y=\"hd2\"/></a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" "
       u"swAng=\"16200000\"/>",
       "M0 25A50 25 0 1 1 50 50 "},
      // A radius under half a pixel writes nothing and leaves the current point.
      {"small radius",
       u"<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:arcTo wR=\"4000\" hR=\"hd2\" stAng=\"0\" swAng=\"cd4\"/>"
       u"<a:lnTo><a:pt x=\"95250\" y=\"0\"/></a:lnTo>",
       "M0 0 10 0"},
      // In path units scaled unevenly the angles are those of the path's own ellipse: an
      // eighth of its circle ends at the box's image of the circle's 45 degree point,
      // (50 + 50 cos 45, 25 + 25 sin 45), not at 45 degrees of the pixel ellipse.
      {"uneven path units",
       u"</a:path><a:path w=\"43200\" h=\"43200\"><a:moveTo><a:pt x=\"43200\" y=\"21600\"/></a:moveTo>"
       u"<a:arcTo wR=\"21600\" hR=\"21600\" stAng=\"0\" swAng=\"2700000\"/>",
       "\nM100 25A50 25 0 0 1 85.3553 42.6777 "},
      // Before any move an arc starts at 0, 0.
      {"arc first", u"<a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" swAng=\"cd4\"/>", "M0 0A50 25 0 0 1 50 -25 "},
  };
  for (const TCase& c : cases) {
    // The wrapper adds the path list and path tags around the row's commands, without a w or h, so
    // plain coordinates here are EMU.
    const std::string data =
        PathData(RenderCustom(String(u"<a:pathLst><a:path>") + c.Commands + u"</a:path></a:pathLst>"));
    EXPECT_EQ(data, std::string(c.Data) + "\n") << c.Name;
  }
}

TEST(ShapeSvg, ClosesCurvesAndLostCommands) {
  struct TCase {
    const char* Name;
    const char16_t* Commands;
    const char* Data;
  };
  // At 9525 EMU a pixel, 95250 is 10 and 4762 is .4999 with four decimals and no leading zero. In
  // "curves" the last line needs its own L, since bare numbers after a C would be read as more
  // curve points; after a move the L can be left out, as in the other rows. In "line first" the
  // lnTo without the "a:" prefix is passed over like the unknown name.
  const TCase cases[] = {
      // A close after only a move writes nothing, nor does a second close.
      {"close after move",
       u"<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:close/><a:lnTo><a:pt x=\"95250\" y=\"0\"/></a:lnTo>",
       "M0 0 10 0"},
      {"two closes",
       u"<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"95250\" y=\"0\"/></a:lnTo><a:close/><a:close/>",
       "M0 0 10 0z "},
      {"curves",
       u"<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:quadBezTo><a:pt x=\"95250\" y=\"0\"/><a:pt x=\"95250\" "
       u"y=\"95250\"/></a:quadBezTo>"
       u"<a:cubicBezTo><a:pt x=\"0\" y=\"9525\"/><a:pt x=\"4762\" y=\"0\"/><a:pt x=\"0\" "
       u"y=\"0\"/></a:cubicBezTo><a:lnTo><a:pt x=\"9525\" y=\"9525\"/></a:lnTo>",
       "M0 0Q 10 0 10 10 C 0 1 ,.4999 0 ,0 0 L1 1"},
      // Curves short of points are ignored; commands without a point are lost alone.
      {"short curves",
       u"<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:quadBezTo><a:pt x=\"1\" y=\"1\"/></a:quadBezTo><a:cubicBezTo/>"
       u"<a:moveTo/><a:lnTo/><a:lnTo><a:pt x=\"9525\" y=\"0\"/></a:lnTo>",
       "M0 0 1 0"},
      // A line before any move starts at 0, 0; other names are not commands.
      {"line first", u"<a:lnTo><a:pt x=\"9525\" y=\"0\"/></a:lnTo><a:foo/><lnTo><a:pt x=\"1\" y=\"1\"/></lnTo>",
       "M0 0 1 0"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PathData(RenderCustom(String(u"<a:pathLst><a:path>") + c.Commands + u"</a:path></a:pathLst>")),
              std::string(c.Data) + "\n")
        << c.Name;
}

// Path units: w and h scale a path to the box; without them, or with 0, coordinates are
// EMU; a size that is not a whole number loses only the scale.
TEST(ShapeSvg, PathScales) {
  // Attrs goes into the path's start tag. The points are chosen so that both units are easy to
  // tell apart: 9525 and 19050 are 1 and 2 pixels as EMU.
  const auto data = [](const char16_t* Attrs) {
    return PathData(RenderCustom(String(u"<a:pathLst><a:path ") + Attrs +
                                 u"><a:moveTo><a:pt x=\"1\" y=\"1\"/></a:moveTo><a:lnTo><a:pt x=\"9525\" y=\"19050\"/>"
                                 u"</a:lnTo></a:path></a:pathLst>"));
  };
  EXPECT_EQ(data(u""), "M.0001 .0001 1 2\n");
  EXPECT_EQ(data(u"w=\"0\" h=\"0\""), "M.0001 .0001 1 2\n");
  // The box is 100 by 50, so w 10 and h 5 both make one unit 10 pixels: 1 becomes 10, 9525 becomes
  // 95250 and 19050 becomes 190500.
  EXPECT_EQ(data(u"w=\"10\" h=\"5\""), "M10 10 95250 190500\n");
  EXPECT_EQ(data(u"w=\"1.5\" h=\"abc\""), "M.0001 .0001 1 2\n");
  // Each axis has its own scale. A bad h leaves the vertical numbers in EMU, .0001 and 2, while
  // the horizontal ones still use w.
  EXPECT_EQ(data(u"w=\"10\" h=\"x\""), "M10 .0001 95250 2\n");
}

TEST(ShapeSvg, ShadeFillModes) {
  struct TCase {
    const char16_t* Fill;
    const char16_t* Mode;
    const char16_t* Result;
  };
  // Darkening takes a share of the channel itself, 20 % or 10 % for the "Less" mode; lightening
  // adds the same share of what is missing to 255. So black cannot get darker nor white lighter.
  // With "norm" or no mode the text is handed back as it came, without being parsed, while the
  // other modes write lower case hex digits.
  const TCase cases[] = {
      {u"#808080", u"", u"#808080"},
      {u"red", u"norm", u"red"},
      // 128 - 25.6 rounded; 128 - 12.8; 128 + 127 x 20 %; 128 + 12.7.
      {u"#808080", u"darken", u"#666666"},
      {u"#808080", u"darkenLess", u"#737373"},
      {u"#808080", u"lighten", u"#999999"},
      {u"#808080", u"lightenLess", u"#8d8d8d"},
      {u"#FFFFFF", u"lighten", u"#ffffff"},
      {u"#000000", u"darken", u"#000000"},
      // Another mode writes the colour as read; the alpha byte stays.
      {u"red", u"other", u"#ff0000"},
      {u"#80808080", u"darken", u"#66666680"},
      // A paint server or picture keeps its fill unshaded.
      {u"url(#img1)", u"darken", u"url(#img1)"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TOOShape::ShadeFill(c.Fill, c.Mode), c.Result) << A(c.Fill) << " " << A(c.Mode);
  // The cube's faces: the front as given, the top a little lighter, the side a little
  // darker (255 - 25.5 rounded, 0 + 25.5 rounded).
  const std::string cube = A(RenderPreset(u"cube"));
  // The amount of change is what gets rounded: 25.5 becomes 26, so the side is 255 - 26 = 229, e5,
  // and the top's green and blue are 0 + 26 = 26, 1a. Rounding the result 229.5 to 230 would give
  // e6 instead.
  for (const char* fill : {"fill=\"#ff0000\"", "fill=\"#ff1a1a\"", "fill=\"#e50000\"", "fill=\"none\""})
    EXPECT_NE(cube.find(fill), std::string::npos) << fill << " in " << cube;
}

TEST(ShapeSvg, PathFillAndStrokeAttributes) {
  // Four paths without commands, one for each way of writing the attributes: "none" and "false"
  // both switch the fill off, "false" switches the stroke off, and "true" is the same as leaving
  // the stroke attribute out.
  const String svg = RenderCustom(
      u"<a:pathLst><a:path fill=\"none\"/><a:path fill=\"false\" stroke=\"false\"/><a:path stroke=\"true\"/>"
      u"<a:path fill=\"darken\"/></a:pathLst>");
  // Paths without commands are still written, each with empty data, so four line breaks mean four
  // paths.
  EXPECT_EQ(PathData(svg), "\n\n\n\n");
  const std::string s = A(svg);
  EXPECT_NE(s.find("<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1px\" d="), std::string::npos) << s;
  EXPECT_NE(s.find("<path fill=\"none\" stroke=\"none\" stroke-width=\"1px\" d="), std::string::npos) << s;
  EXPECT_NE(s.find("<path fill=\"#ff0000\" stroke=\"#000000\" stroke-width=\"1px\" d="), std::string::npos) << s;
  // The path's mode shades the shape's own fill: 255 less 20 % is 204, cc.
  EXPECT_NE(s.find("<path fill=\"#cc0000\" stroke=\"#000000\""), std::string::npos) << s;
  // No fill and no stroke.
  TRender none;
  // With an empty colour the attribute is still written, as "none", and the width is kept.
  none.Fill.clear();
  none.Stroke.clear();
  none.StrokeWidth = u"2.5px";
  EXPECT_NE(A(RenderPreset(u"triangle", none)).find("<path fill=\"none\" stroke=\"none\" stroke-width=\"2.5px\" d="),
            std::string::npos);
}

TEST(ShapeSvg, DashKinds) {
  // Indexed by dash kind. Kinds 0 and 5 have no dash attribute, and the last entry is for 255, the
  // largest value the type holds. The blanks inside the strings count: a dash attribute has a
  // blank of its own on both sides, so two blanks stand between it and the stroke width.
  const char* const dashes[] = {"",
                                " stroke-dasharray=\"8\" ",
                                " stroke-dasharray=\"1\" ",
                                " stroke-dasharray=\"8,1,1,1\" ",
                                " stroke-dasharray=\"8,1,1,1,1,1\" ",
                                "",
                                ""};
  for (uint8_t kind = 0; kind < 7; ++kind) {
    TRender r;
    r.DashKind = kind == 6 ? 255 : kind;
    EXPECT_NE(A(RenderPreset(u"rect", r)).find(std::string("stroke-width=\"1px\" ") + dashes[kind] + "d=\""),
              std::string::npos)
        << int(kind);
  }
}

TEST(ShapeSvg, PicturePlacement) {
  struct TCase {
    const char* Name;
    vyk::TOOSides Crop;
    vyk::TOOSides FillRect;
    const char* Placement;
  };
  // Crops are left, top, right, bottom with 100000 as the whole picture; the fill rectangle has
  // the same order as fractions of the box. Example "crops": .6 of the width stays, so the picture
  // is drawn 1 / .6 = 1.6667 wide and moved by .1 x 1.6667 = .1667 to the left; .8 of the height
  // gives 1.25 and -.25. In "both" the fill rectangle first narrows the target to .8: the width is
  // .8 x 1.6667 = 1.3333 and x is .1 - .1 x 1.3333 = -.0333.
  const TCase cases[] = {
      {"whole picture", {}, {}, " x=\"0\" width=\"1\" height=\"1\" y=\"0\""},
      {"crops", {10000, 20000, 30000, 0}, {}, " x=\"-.1667\" width=\"1.6667\" height=\"1.25\" y=\"-.25\""},
      {"fill rectangle", {}, {0.1f, 0, 0.1f, 0.2f}, " x=\".1\" width=\".8\" height=\".8\" y=\"0\""},
      {"both",
       {10000, 20000, 30000, 0},
       {0.1f, 0, 0.1f, 0},
       " x=\"-.0333\" width=\"1.3333\" height=\"1.25\" y=\"-.25\""},
      // Crops that take the whole width leave the horizontal pair out.
      {"no width left", {50000, 0, 50000, 0}, {}, " height=\"1\" y=\"0\""},
      {"no height left", {0, 60000, 0, 40000}, {0.1f, 0, 0, 0}, " x=\".1\" width=\".9\""},
  };
  for (const TCase& c : cases) {
    TRender r;
    r.Fill = u"ooxml-part:/ppt/media/image1.png";
    r.Crop = c.Crop;
    // Starting at 2 shows that the count is raised before it is used as an id, giving img3. Shapes
    // drawn with the same counter therefore get different pattern ids.
    r.Images = 2;
    TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(u"rect")->Code(), u"");
    // The fill rectangle belongs to the shape, whereas the crop is an argument of AsSVG, so it has
    // to be set before rendering.
    shape.FFillRect = c.FillRect;
    const std::string svg = A(Render(shape, r));
    EXPECT_EQ(r.Images, 3) << c.Name;
    EXPECT_NE(svg.find("shape-fill=\"url(#img3)\""), std::string::npos) << c.Name;
    // The pattern tile is the size of the box in pixels, but its content is measured in fractions
    // of the painted shape's bounds. That is why the placement numbers are around 1 and do not
    // depend on the 100 by 50. The definition comes before the path that refers to it.
    EXPECT_NE(
        svg.find("<defs><pattern id=\"img3\" patternUnits=\"userSpaceOnUse\" patternContentUnits=\"objectBoundingBox\" "
                 "width=\"100\" height=\"50\"><image xlink:href=\"ooxml-part:/ppt/media/image1.png\"" +
                 std::string(c.Placement) + "/></pattern></defs><path fill=\"url(#img3)\""),
        std::string::npos)
        << c.Name << ": " << svg;
  }
}

TEST(ShapeSvg, PictureSources) {
  // The three outcomes a fill text can have here. Picture raises the image count and writes a
  // pattern, NoFill paints with "none", and Colour does neither, so the text is taken over as a
  // colour.
  enum TKind { Picture, NoFill, Colour };
  struct TCase {
    const char16_t* Fill;
    TKind Kind;
  };
  const TCase cases[] = {
      {u"data:image/png;base64,iVBORw0KGgo=", Picture},
      {u"data:Image/gif;base64,R0lG", Picture},
      {u"../media/image2.emf", Picture},
      {u"ooxml-part:/word/media/image3.png", Picture},
      // Inline data only as a picture: anything else is no fill.
      {u"data:text/html,<script>alert(1)</script>", NoFill},
      {u"data:,hello", NoFill},
      // The prefix tests are exact: this is colour text.
      {u"DATA:IMAGE/JPEG;base64,/9j/", Colour},
  };
  for (const TCase& c : cases) {
    TRender r;
    r.Fill = c.Fill;
    const std::string svg = A(RenderPreset(u"rect", r));
    // The count must stay put for rejected data and for colours, since only a written pattern uses
    // up an id.
    EXPECT_EQ(r.Images, c.Kind == Picture ? 1 : 0) << A(c.Fill);
    EXPECT_EQ(svg.find("<pattern") != std::string::npos, c.Kind == Picture) << svg;
    EXPECT_EQ(svg.find("<path fill=\"none\"") != std::string::npos, c.Kind == NoFill) << svg;
  }
}

// A picture its reader names (pictures not embedded) has no form of its own: the caller
// says it is one, and it fills as a data URI does.
TEST(ShapeSvg, APictureNamedByItsReaderFillsAsAPicture) {
  // The same fill text is drawn with and without the flag, so the flag alone makes the difference.
  // The false round shows that the text by itself is not recognised.
  for (const bool named : {false, true}) {
    TRender r;
    r.Fill = u"tessivo-reader:media/image1.png~transparent-ffffff";
    TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(u"rect")->Code(), u"");
    shape.FFillIsPicture = named;
    const std::string svg = A(Render(shape, r));
    EXPECT_EQ(r.Images, named ? 1 : 0) << svg;
    EXPECT_EQ(svg.find("<image xlink:href=\"tessivo-reader:media/image1.png~transparent-ffffff\"") != std::string::npos,
              named)
        << svg;
  }
  // A paint server stays one.
  TRender r;
  r.Fill = u"<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/></linearGradient>";
  TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(u"rect")->Code(), u"");
  // The flag does not override gradient markup: the definition is still used under its own id, and
  // the image count stays 0.
  shape.FFillIsPicture = true;
  const std::string svg = A(Render(shape, r));
  EXPECT_EQ(r.Images, 0) << svg;
  EXPECT_NE(svg.find("<path fill=\"url(#g)\""), std::string::npos) << svg;
}

TEST(ShapeSvg, PaintServersAreWrittenAgainFromTheirTree) {
  TRender r;
  // The expected output differs from this text in ways that show it was parsed and written anew:
  // the attributes are in another order, with the id last, and the blank between the tags is gone.
  r.Fill =
      u"<linearGradient id=\"lg7\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"> <stop offset=\"0%\" stop-color=\"#4472C4\"/>"
      u"<stop offset=\"100%\" stop-color=\"#ffffff\"/></linearGradient>";
  std::string svg = A(RenderPreset(u"rect", r));
  // A paint server leaves shape-fill empty, unlike a picture, whose url is named there.
  EXPECT_NE(svg.find("shape-fill=\"\" "), std::string::npos) << svg;
  EXPECT_NE(svg.find(">"
                     "<linearGradient x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\" id=\"lg7\"><stop offset=\"0%\" "
                     "stop-color=\"#4472C4\"/><stop offset=\"100%\" stop-color=\"#ffffff\"/></linearGradient>"
                     "<path fill=\"url(#lg7)\""),
            std::string::npos)
      << svg;
  // Script, handlers and stray text do not come through; the id keeps letters, digits,
  // "-" and "_" only.
  r.Fill =
      u"<radialGradient id=\"a&quot; onload=&quot;x)b-_1\" onload=\"alert(1)\" fx=\"&lt;&amp;\">"
      u"<script>alert(1)</script><stop offset=\"1\" onclick=\"x\"/>text</radialGradient>";
  svg = A(RenderPreset(u"rect", r));
  EXPECT_NE(svg.find("<radialGradient fx=\"&lt;&amp;\" id=\"aonloadxb-_1\"><stop offset=\"1\"/></radialGradient>"
                     "<path fill=\"url(#aonloadxb-_1)\""),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("script"), std::string::npos) << svg;
  // Markup that is no gradient, or has no usable id, is no fill.
  for (const char16_t* markup : {u"<image id=\"i\" href=\"x.png\"/>", u"<linearGradient id=\"&quot;\"/>",
                                 u"<linearGradient/>", u"<", u"<svg><linearGradient id=\"g\"/></svg>"}) {
    r.Fill = markup;
    svg = A(RenderPreset(u"rect", r));
    // The path follows the start tag directly, which shows that no definition was written for the
    // rejected markup.
    EXPECT_NE(svg.find("shape-fill=\"\" shape-stroke=\"#000000\" width=\"100\" height=\"50\" ><path fill=\"none\""),
              std::string::npos)
        << A(markup) << ": " << svg;
  }
}

TEST(ShapeSvg, DocumentTextIsEscaped) {
  TRender r;
  r.Fill = u"red\" onmouseover=\"alert(1)";
  r.Stroke = u"blue'><script>";
  r.StrokeWidth = u"1px\"";
  r.Style = u"left:0\"><x";
  std::string svg = A(RenderPreset(u"triangle", r));
  // These two look for the raw pieces anywhere in the output. The checks below then pin the
  // escaped form in both places where fill and stroke are written, the start tag and the path.
  EXPECT_EQ(svg.find("<script>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("\" onmouseover"), std::string::npos) << svg;
  EXPECT_NE(
      svg.find("<svg style=\"left:0&quot;&gt;&lt;x\" class=\"oo-shape\" shape-type=\"triangle\" "
               "shape-fill=\"red&quot; onmouseover=&quot;alert(1)\" shape-stroke=\"blue&#39;&gt;&lt;script&gt;\""),
      std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<path fill=\"red&quot; onmouseover=&quot;alert(1)\" stroke=\"blue&#39;&gt;&lt;script&gt;\" "
                     "stroke-width=\"1px&quot;\" d="),
            std::string::npos)
      << svg;
  // Puts every field back to its default, so the hostile stroke, width and style do not reach the
  // next rendering.
  r = {};
  // The data:image/ prefix makes this a picture even though the rest is not base64, so the text
  // ends up in the href and has to be escaped there.
  r.Fill = u"data:image/png;base64,\"/><script>alert(1)</script>";
  svg = A(RenderPreset(u"rect", r));
  EXPECT_NE(svg.find("<image xlink:href=\"data:image/png;base64,&quot;/&gt;&lt;script&gt;alert(1)&lt;/script&gt;\""),
            std::string::npos)
      << svg;
  // The definition's root names the shape type, escaped too.
  TOOShape odd(u"<a:custGeom x=\"1\"/>", u"a:");
  TRender plain;
  // Only the name of the root element is used; its attribute x does not show up in the shape type.
  EXPECT_NE(A(Render(odd, plain)).find("shape-type=\"a:custGeom\""), std::string::npos);
}

TEST(ShapeSvg, NumbersAreFiniteAndBounded) {
  // The guide "big" is the square of 2147483647, about 4.6e18; even divided by 9525 it is far
  // beyond the bound, so the coordinates become 1000000 and -1000000. The guide "t" multiplies it
  // by the tangent of 90 degrees, where the result has no useful size.
  const String svg = RenderCustom(
      u"<a:gdLst><a:gd name=\"big\" fmla=\"*/ 2147483647 2147483647 1\"/><a:gd name=\"t\" fmla=\"tan big 5400000\"/>"
      u"<a:gd name=\"neg\" fmla=\"+- 0 0 big\"/></a:gdLst><a:rect l=\"0\" t=\"0\" r=\"big\" "
      u"b=\"h\"/><a:pathLst><a:path>"
      u"<a:moveTo><a:pt x=\"big\" y=\"neg\"/>"
      u"</a:moveTo><a:lnTo><a:pt x=\"t\" y=\"0\"/></a:lnTo></a:path></a:pathLst>");
  const std::string s = A(svg);
  EXPECT_NE(s.find("d=\"M1000000 -1000000 "), std::string::npos) << s;
  EXPECT_NE(s.find("<foreignObject x=\"0\" y=\"0\" width=\"1000000\" height=\"50\">"), std::string::npos) << s;
  // Checked over the whole document, as an exponent or a word in place of a number could come from
  // any of the values.
  for (const char* bad : {"nan", "inf", "e+"}) EXPECT_EQ(s.find(bad), std::string::npos) << bad << " in " << s;
  // A box of no number keeps to the bound too.
  TRender r;
  r.Bounds = {0, 0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  const std::string odd = A(RenderPreset(u"ellipse", r));
  // The infinite width is cut to the bound, and the height that is no number is left out, so the
  // tag ends right after the width.
  EXPECT_NE(odd.find("width=\"1000000\" >"), std::string::npos) << odd.substr(0, 200);
  for (const char* bad : {"nan", "inf"}) EXPECT_EQ(odd.find(bad), std::string::npos) << bad;
}

TEST(ShapeSvg, LargeCustomGeometryIsRefused) {
  // Gives "rendered", or the message of the one exception type it catches; another exception would
  // escape and fail the test.
  const auto refused = RenderedOrRefused;
  const auto repeat = [](const char16_t* Item, int Count) {
    String s;
    for (int i = 0; i < Count; ++i) s += Item;
    return s;
  };
  // The limit itself still passes and one more is refused. The guides all have the same name, so
  // it is the elements that are counted, not the distinct names.
  EXPECT_EQ(refused(u"<a:gdLst>" + repeat(u"<a:gd name=\"g\" fmla=\"val 1\"/>", 4096) + u"</a:gdLst>"), "rendered");
  EXPECT_EQ(refused(u"<a:gdLst>" + repeat(u"<a:gd name=\"g\" fmla=\"val 1\"/>", 4097) + u"</a:gdLst>"),
            "Shape geometry has more than 4096 guides");
  EXPECT_EQ(refused(u"<a:pathLst>" + repeat(u"<a:path/>", 4097) + u"</a:pathLst>"),
            "Shape geometry has more than 4096 paths");
  // A close with nothing to close draws nothing, yet each one counts towards the limit.
  EXPECT_EQ(refused(u"<a:pathLst><a:path>" + repeat(u"<a:close/>", 200001) + u"</a:path></a:pathLst>"),
            "Shape geometry has more than 200000 path commands");
}

// --- the line-end seam

struct TModelLog {
  // One string a call, in the order of the calls, so a test can check the sequence as well as the
  // values.
  std::vector<std::string> Calls;
  int Made = 0;
  bool DocxStyle = false;
};
// The factory is a plain function and the engine holds the model it makes, so both reach the log
// through this pointer. It is set only between SetUp and TearDown of the fixture, and the model
// uses it without a null check.
TModelLog* Log = nullptr;

// Draws nothing itself: each path call is noted as a letter and its numbers, and the marker call
// returns fixed texts that are easy to find in the svg.
class TRecordingModel : public vyk::IOOLineEndModel {
 public:
  void MoveTo(double X, double Y) override { Note("M", {X, Y}); }
  void LineTo(double X, double Y) override { Note("L", {X, Y}); }
  void QuadTo(double X1, double Y1, double X2, double Y2) override { Note("Q", {X1, Y1, X2, Y2}); }
  void CubicTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) override {
    Note("C", {X1, Y1, X2, Y2, X3, Y3});
  }
  void ArcTo(double Rx, double Ry, bool LargeArc, bool Sweep, double X, double Y) override {
    Note("A", {Rx, Ry, double(LargeArc), double(Sweep), X, Y});
  }
  void ClosePath() override { Note("Z", {}); }
  // PathData goes both ways: it arrives with the finished data of the path and leaves with what is
  // to be written instead. The returned markup is put after the path.
  String LineEndsSvg(const vyk::TOOLineEnd& HeadEnd, const vyk::TOOLineEnd& TailEnd, float LineWidth,
                     const String& Color, String& PathData) override {
    // Type, width and length of the head are written without blanks between them, so {1, 2, 3} is
    // noted as 123; of the tail only the type is noted.
    Log->Calls.push_back("ends " + std::to_string(HeadEnd.Type) + std::to_string(HeadEnd.Width) +
                         std::to_string(HeadEnd.Length) + " " + std::to_string(TailEnd.Type) + " " +
                         std::to_string(int(LineWidth)) + " " + A(Color) + " " + A(PathData));
    PathData = u"M1 1";
    return u"<path class=\"marker\"/>";
  }
  float ReplacementWidth() const override { return 2.5f; }

 private:
  // Rounds to whole numbers, so that small floating point differences in the arc arithmetic do not
  // change the text.
  void Note(const char* Kind, std::initializer_list<double> Values) {
    std::string s = Kind;
    for (double v : Values) s += " " + std::to_string(static_cast<int>(std::lround(v)));
    Log->Calls.push_back(s);
  }
};

std::unique_ptr<vyk::IOOLineEndModel> MakeRecordingModel(bool DocxStyle) {
  ++Log->Made;
  Log->DocxStyle = DocxStyle;
  return std::make_unique<TRecordingModel>();
}

// Replaces the registered factory with the recording one for the length of a test and puts the old
// one back, so that other tests in the program are not affected.
class ShapeLineEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = &FLog;
    FRegistered = vyk::OOLineEndModelFactory();
    vyk::OOLineEndModelFactory() = MakeRecordingModel;
  }
  void TearDown() override {
    vyk::OOLineEndModelFactory() = FRegistered;
    Log = nullptr;
  }
  TModelLog FLog;
  vyk::TOOLineEndModelFactory FRegistered = nullptr;
};

TEST_F(ShapeLineEnds, TheModelFollowsThePathAndPlacesMarkers) {
  // The path is 100 by 50 units in a box of 100 by 50, so units and pixels agree. The arc begins
  // at 100, 0, the top of its ellipse, so the centre is 100, 25 and half a turn ends at the
  // bottom, 100, 50. Half a turn does not set the large-arc flag.
  TOOShape shape(
      u"<a:custGeom><a:pathLst><a:path w=\"100\" h=\"50\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
      u"<a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:arcTo wR=\"50\" hR=\"25\" stAng=\"3cd4\" swAng=\"cd2\"/>"
      u"<a:quadBezTo><a:pt x=\"0\" y=\"50\"/><a:pt x=\"0\" y=\"25\"/></a:quadBezTo><a:close/></a:path>"
      u"</a:pathLst></a:custGeom>",
      u"a:");
  shape.FHeadEnd = {1, 2, 3};
  shape.FLineWidth = 3;
  shape.FDocxLineEnds = true;
  TRender r;
  const std::string svg = A(Render(shape, r));
  EXPECT_EQ(FLog.Made, 1);
  EXPECT_TRUE(FLog.DocxStyle);
  // An assertion, because the lines after it index the list. The six are the five path commands
  // and the marker call, which comes last.
  ASSERT_EQ(FLog.Calls.size(), 6u) << svg;
  EXPECT_EQ(FLog.Calls[0], "M 0 0");
  EXPECT_EQ(FLog.Calls[1], "L 100 0");
  EXPECT_EQ(FLog.Calls[2], "A 50 25 0 1 100 50");
  EXPECT_EQ(FLog.Calls[3], "Q 0 50 0 25");
  EXPECT_EQ(FLog.Calls[4], "Z");
  EXPECT_EQ(FLog.Calls[5], "ends 123 0 3 #000000 M0 0 100 0A50 25 0 0 1 100 50 Q 0 50 0 25 z ");
  // The markers' path data and width replace the path's own.
  EXPECT_NE(svg.find("stroke-width=\"2.5px\" d=\"M1 1\"/><path class=\"marker\"/>"), std::string::npos) << svg;
}

TEST_F(ShapeLineEnds, AModelOnlyForAStrokedPathWithLineEnds) {
  // The second path has its stroke switched off, so even with line ends on the shape only one
  // model is made for the two paths.
  const String definition = u"<a:custGeom><a:pathLst><a:path/><a:path stroke=\"false\"/></a:pathLst></a:custGeom>";
  struct TCase {
    const char* Name;
    vyk::TOOLineEnd Head, Tail;
    const char16_t* Stroke;
    int Made;
  };
  // The type decides whether there is a line end: with type 0 the width and length do not matter.
  // Either end alone is enough, but an empty stroke colour rules the model out.
  const TCase cases[] = {
      {"no line ends", {0, 1, 1}, {0, 2, 2}, u"#000000", 0},
      {"a head", {5, 0, 0}, {}, u"#000000", 1},
      {"a tail", {}, {2, 0, 0}, u"#000000", 1},
      {"no stroke", {5, 0, 0}, {2, 0, 0}, u"", 0},
  };
  for (const TCase& c : cases) {
    // Empties the log in place, so the pointer set by the fixture stays valid from one row to the
    // next.
    FLog = {};
    TOOShape shape(definition, u"a:");
    shape.FHeadEnd = c.Head;
    shape.FTailEnd = c.Tail;
    TRender r;
    r.Stroke = c.Stroke;
    const std::string svg = A(Render(shape, r));
    EXPECT_EQ(FLog.Made, c.Made) << c.Name;
    EXPECT_FALSE(FLog.DocxStyle) << c.Name;
    EXPECT_EQ(svg.find("marker") != std::string::npos, c.Made > 0) << c.Name;
  }
}

// Stands outside the fixture because it needs no factory at all. It keeps the registered one and
// puts it back itself at the end; failed EXPECT checks do not leave the test early, so that line
// is still reached.
TEST(ShapeLineEndSeam, WithoutAModelNoMarkersAreDrawn) {
  const vyk::TOOLineEndModelFactory registered = vyk::OOLineEndModelFactory();
  vyk::OOLineEndModelFactory() = nullptr;
  TOOShape shape(vyk::PresetShapeLibrary()->ShapeNode(u"straightConnector1")->Code(), u"");
  shape.FHeadEnd = {1, 1, 1};
  shape.FTailEnd = {5, 2, 2};
  TRender r;
  const String svg = Render(shape, r);
  EXPECT_EQ(PathData(svg), "M0 0 100 50\n");
  // Looks for a second path after the first: there must be none, since a marker would be drawn as
  // one.
  EXPECT_EQ(A(svg).find("<path", A(svg).find("<path") + 1), std::string::npos);
  vyk::OOLineEndModelFactory() = registered;
}

}  // namespace
}  // namespace tests::drawing
