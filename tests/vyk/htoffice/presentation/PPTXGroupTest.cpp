// Presentation groups and graphic frames: children mapped through their groups' child
// extents, quarter-turned children of unevenly scaled groups, group turns and flips,
// hidden children and frames inside groups left out, diagram drawings with their own
// groups, a missing drawing, charts as empty boxes, and the bounds on nesting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/vyk/htoffice/presentation/PptxDeck.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/drawing/DrawingShape.h"
#include "vyk/htoffice/presentation/PPTXGroup.h"
#include "vyk/htoffice/presentation/PPTXShape.h"

namespace tests::office {
namespace {

// These tests put groups, charts, diagrams and embedded objects together from XML fragments, write
// the slide as HTML and look for exact pieces of it. The helpers take pixels and write EMU at 9525
// to the pixel, so the numbers in a test can be compared directly with those in the expected
// style. A fragment goes into a TPptxDeck together with the relationships and parts it needs, and
// SlideHtmlOf returns the HTML. Two tests open the deck instead and ask its shapes for a frame or
// a run style.
std::string Px(int N) { return std::to_string(N * 9525); }

// Attrs goes straight after the tag name, so it must start with a space, as in " rot=\"5400000\"".
std::string Xfrm(int X, int Y, int W, int H, const std::string& Attrs = "") {
  return "<a:xfrm" + Attrs + "><a:off x=\"" + Px(X) + "\" y=\"" + Px(Y) + "\"/><a:ext cx=\"" + Px(W) + "\" cy=\"" +
         Px(H) + "\"/></a:xfrm>";
}

// P is the namespace prefix with its colon, "p:" on a slide and "dsp:" in a diagram drawing, so
// one helper serves both trees. Nv adds attributes to the non-visual properties, such as the
// hidden flag.
std::string Sp(const std::string& P, const std::string& Frame, const std::string& Text, const std::string& Nv = "") {
  return "<" + P + "sp><" + P + "nvSpPr><" + P + "cNvPr id=\"3\" name=\"S\"" + Nv + "/><" + P + "cNvSpPr/></" + P +
         "nvSpPr><" + P + "spPr>" + Frame + "<a:prstGeom prst=\"rect\"/></" + P + "spPr><" + P +
         "txBody><a:bodyPr/><a:p><a:r><a:t>" + Text + "</a:t></a:r></a:p></" + P + "txBody></" + P + "sp>";
}

// A group whose frame is X, Y, W x H pixels and whose children live in CX, CY, CW x CH.
std::string Group(const std::string& P, int X, int Y, int W, int H, int CX, int CY, int CW, int CH,
                  const std::string& Children, const std::string& Attrs = "") {
  // The chOff and chExt values set the children's coordinate space. A child is moved by the child
  // offset and scaled by W / CW across and H / CH down.
  return "<" + P + "grpSp><" + P + "nvGrpSpPr><" + P + "cNvPr id=\"2\" name=\"G\"/><" + P + "cNvGrpSpPr/></" + P +
         "nvGrpSpPr><" + P + "grpSpPr><a:xfrm" + Attrs + "><a:off x=\"" + Px(X) + "\" y=\"" + Px(Y) +
         "\"/><a:ext cx=\"" + Px(W) + "\" cy=\"" + Px(H) + "\"/><a:chOff x=\"" + Px(CX) + "\" y=\"" + Px(CY) +
         "\"/><a:chExt cx=\"" + Px(CW) + "\" cy=\"" + Px(CH) + "\"/></a:xfrm></" + P + "grpSpPr>" + Children + "</" +
         P + "grpSp>";
}

// The frame is written in EMU: 952500, 1905000, 2857500 and 952500 are left 100, top 200, width
// 300 and height 100 in pixels. Tests find the box by these numbers.
std::string ChartFrame() {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"6\" name=\"C\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"952500\" y=\"1905000\"/><a:ext cx=\"2857500\" cy=\"952500\"/>"
         "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
         "<c:chart r:id=\"rIdC\"/></a:graphicData></a:graphic></p:graphicFrame>";
}

// Has the same box as the chart frame. It refers to the data model and three other parts but not
// to the drawing, which has to be found through the data model or the slide's relationships.
std::string DiagramFrame() {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"7\" name=\"D\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"952500\" y=\"1905000\"/><a:ext cx=\"2857500\" cy=\"952500\"/>"
         "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
         "<dgm:relIds r:dm=\"rIdDM\" r:lo=\"rIdLO\" r:qs=\"rIdQS\" r:cs=\"rIdCS\"/></a:graphicData></a:graphic>"
         "</p:graphicFrame>";
}

// The slide has two drawing relationships, with drawing1 listed first and drawing2 second. When
// the data model names one it names the second, so the text "Drawing 1" or "Drawing 2" in the HTML
// tells which way the drawing was chosen.
TPptxDeck DiagramDeck(bool NamedByDataModel) {
  TPptxDeck deck;
  deck.Shapes = DiagramFrame();
  deck.SlideRels = PptxRel("rIdDM", "diagramData", "../diagrams/data1.xml") +
                   PptxRel("rIdDD", "diagramDrawing", "../diagrams/drawing1.xml") +
                   PptxRel("rIdDE", "diagramDrawing", "../diagrams/drawing2.xml");
  const std::string ns = kPptxNs + kPptxExtraNs;
  // The relId in the data model is an id from the slide's relationships: rIdDE is defined in
  // SlideRels above and leads to drawing2.
  deck.Extra.push_back(
      {"ppt/diagrams/data1.xml",
       "<dgm:dataModel" + ns + "><dgm:ptLst/>" +
           (NamedByDataModel ? "<dgm:extLst><a:ext uri=\"x\"><dsp:dataModelExt relId=\"rIdDE\" minVer=\"x\"/>"
                               "</a:ext></dgm:extLst>"
                             : "") +
           "</dgm:dataModel>"});
  // The two drawings differ in their text alone. Each has a plain shape and a group at 100, 0, so
  // the nested group can be checked too.
  for (const char* n : {"1", "2"})
    deck.Extra.push_back(
        {std::string("ppt/diagrams/drawing") + n + ".xml",
         "<dsp:drawing" + ns + "><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/>"
                               "</dsp:nvGrpSpPr><dsp:grpSpPr/>" +
             Sp("dsp:", Xfrm(0, 0, 100, 50), std::string("Drawing ") + n) +
             Group("dsp:", 100, 0, 100, 50, 0, 0, 100, 50, Sp("dsp:", Xfrm(10, 10, 30, 30), "Grouped")) +
             "</dsp:spTree></dsp:drawing>"});
  return deck;
}

TEST(PPTXGroup, ChildExtentsEqualToTheFrameKeepSizes) {
  TPptxDeck deck;
  // The scale is 200 / 200 and 100 / 100, so just the offset counts: 110 - 100 and 60 - 50 put the
  // child at 10, 10 inside the group.
  deck.Shapes = Group("p:", 100, 50, 200, 100, 100, 50, 200, 100, Sp("p:", Xfrm(110, 60, 50, 20), "In"));
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, "<div class=\"groupshape\" style=\"position: absolute; left: 100px; top:50px;"
                             "width:200px;height:100px;\"><div class=\"shape\" style=\"position: absolute; "
                             "width: 50px; height:20px;left:10.000px;top:10.000px;"))
      << html;
  EXPECT_TRUE(Contains(html, ">In</span>")) << html;
}

TEST(PPTXGroup, ChildExtentsTwiceTheFrameHalveTheChildren) {
  TPptxDeck deck;
  // The scale is 200 / 400 across and 100 / 200 down, both 0.5. The child at 40, 20 with 100 x 60
  // becomes 20, 10 with 50 x 30.
  deck.Shapes = Group("p:", 100, 50, 200, 100, 0, 0, 400, 200, Sp("p:", Xfrm(40, 20, 100, 60), "In"));
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, "width: 50px; height:30px;left:20.000px;top:10.000px;")) << html;
}

TEST(PPTXGroup, NestedGroupsScaleTheirChildrenByEveryOuterGroup) {
  TPptxDeck deck;
  deck.Shapes = Group("p:", 0, 0, 200, 200, 0, 0, 400, 400,
                      Group("p:", 100, 100, 200, 200, 0, 0, 100, 100, Sp("p:", Xfrm(10, 10, 20, 20), "Deep")));
  const std::string html = SlideHtmlOf(deck);
  // The inner group at 50, 50, 100 x 100; its child scaled by 2 and then by 0.5.
  EXPECT_TRUE(Contains(html, "left: 50px; top:50px;width:100px;height:100px;")) << html;
  // The two scales cancel out, so the child keeps its 20 x 20. Leaving out one of them would give
  // 10 x 10 or 40 x 40.
  EXPECT_TRUE(Contains(html, "width: 20px; height:20px;left:10.000px;top:10.000px;")) << html;
}

TEST(PPTXGroup, AQuarterTurnedChildOfAnUnevenGroupExchangesItsScales) {
  TPptxDeck deck;
  // The group scales by 2 across and 1 down, and 5400000 is 90 degrees in 60000ths. The turned
  // child's width runs down the group and takes the scale 1, while its height runs across and
  // takes 2. Without the exchange the frame would be 80 x 20 instead of 40 x 40.
  deck.Shapes =
      Group("p:", 0, 0, 200, 100, 0, 0, 100, 100, Sp("p:", Xfrm(30, 40, 40, 20, " rot=\"5400000\""), "Turned"));
  const auto doc = deck.Open();
  // The tree's own properties come first among its elements.
  auto* group = doc->GetSlide(0)->GetShape(2);
  // The group is written before the child's frame is read, and the frame then holds the mapped
  // values. Keep this order.
  ASSERT_FALSE(vyk::GroupToHtml(group, nullptr, nullptr).empty());
  // The group's own two property elements are children 0 and 1, so the first shape is child 2.
  auto* child = group->Child(2);
  const vyk::TRectF frame = vyk::ShapeFrame(child);
  // Mapped centre (100, 50); width 40 x 1, height 20 x 2.
  EXPECT_FLOAT_EQ(frame.Left, 80);
  EXPECT_FLOAT_EQ(frame.Right, 120);
  EXPECT_FLOAT_EQ(frame.Top, 30);
  EXPECT_FLOAT_EQ(frame.Bottom, 70);
}

TEST(PPTXGroup, AChildExtentWithoutHeightMapsNothing) {
  TPptxDeck deck;
  // A height of 0 cannot be divided by. The width alone would give a scale of 2, but neither axis
  // is scaled: the child stays 30 x 40 at 10, 20.
  deck.Shapes = Group("p:", 100, 50, 200, 100, 0, 0, 100, 0, Sp("p:", Xfrm(10, 20, 30, 40), "Flat"));
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, "width: 30px; height:40px;left:10.000px;top:20.000px;")) << html;
}

TEST(PPTXGroup, TurnsAndFlips) {
  struct TCase {
    const char* Attrs;
    const char* Transform;
  };
  // The origin is written with a turn but not with a flip alone. The turn stands before the flip
  // in the list, and CSS applies the last entry first, so the group is flipped and then turned. A
  // rot of 100 is 0.00167 degrees and comes out as .002. The last case expects the style to end
  // right after the size.
  const TCase cases[] = {
      {" rot=\"5400000\"", "transform: rotate(90deg); transform-origin: 50% 50%;\">"},
      {" rot=\"5400000\" flipV=\"1\"", "transform: rotate(90deg) scale(1, -1); transform-origin: 50% 50%;\">"},
      {" flipH=\"1\"", "transform: scale(-1, 1);\">"},
      {" flipH=\"1\" flipV=\"1\"", "transform: scale(-1, -1);\">"},
      {" rot=\"100\"", "transform: rotate(.002deg); transform-origin: 50% 50%;\">"},
      {"", "\">"},
  };
  for (const TCase& c : cases) {
    TPptxDeck deck;
    deck.Shapes = Group("p:", 0, 0, 200, 100, 0, 0, 200, 100, Sp("p:", Xfrm(0, 0, 10, 10), "x"), c.Attrs);
    const std::string html = SlideHtmlOf(deck);
    // Starting the match at the group's own size ties the transform to the group's element and not
    // to its child.
    EXPECT_TRUE(Contains(html, std::string("width:200px;height:100px;") + c.Transform)) << c.Attrs << "\n" << html;
  }
}

TEST(PPTXGroup, HiddenChildrenAndFramesInsideGroupsAreLeftOut) {
  TPptxDeck deck;
  deck.SlideRels = PptxRel("rIdC", "chart", "../charts/chart1.xml");
  deck.Shapes = Group("p:", 0, 0, 200, 100, 0, 0, 200, 100,
                      Sp("p:", Xfrm(0, 0, 10, 10), "Shown") + Sp("p:", Xfrm(0, 0, 10, 10), "Hidden", " hidden=\"1\"") +
                          ChartFrame());
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, ">Shown</span>")) << html;
  EXPECT_FALSE(Contains(html, "Hidden")) << html;
  // This is the position of the chart frame's box, which does appear when the same frame stands
  // directly on a slide.
  EXPECT_FALSE(Contains(html, "left: 100px; top: 200px;")) << html;
}

TEST(PPTXGroup, AChartIsAnEmptyPositionedBox) {
  TPptxDeck deck;
  deck.SlideRels = PptxRel("rIdC", "chart", "../charts/chart1.xml");
  deck.Extra.push_back({"ppt/charts/chart1.xml", "<c:chartSpace" + kPptxNs + kPptxExtraNs + "/>"});
  deck.Shapes = ChartFrame();
  // The closing tag follows at once, so the chart leaves its place on the slide without any
  // content.
  EXPECT_TRUE(Contains(SlideHtmlOf(deck),
                       "<div style=\"position: absolute; left: 100px; top: 200px; width: 300px; height: 100px;\">"
                       "</div>"));
}

TEST(PPTXGroup, AnEmbeddedObjectsFallbackPictureIsPlacedInItsFrame) {
  TPptxDeck deck;
  deck.SlideRels = PptxRel("rIdP", "image", "../media/image1.png");
  // The data is plain text, so the expected PNG type cannot come from the content.
  deck.Extra.push_back({"ppt/media/image1.png", "not really a picture"});
  // The picture sits in the fallback branch and has no position of its own, so it must take the
  // frame's 100, 200 and 300 x 100. Its solid fill becomes the background of the image.
  deck.Shapes =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"8\" name=\"O\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"952500\" y=\"1905000\"/><a:ext cx=\"2857500\" cy=\"952500\"/>"
      "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
      "<mc:AlternateContent><mc:Choice Requires=\"v\"><p:oleObj r:id=\"rIdO\"/></mc:Choice><mc:Fallback>"
      "<p:oleObj r:id=\"rIdO\"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/><p:nvPr/>"
      "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rIdP\"/></p:blipFill><p:spPr><a:solidFill><a:srgbClr "
      "val=\"FFFF00\"/></a:solidFill></p:spPr></p:pic></p:oleObj></mc:Fallback></mc:AlternateContent>"
      "</a:graphicData></a:graphic></p:graphicFrame>";
  const std::string html = SlideHtmlOf(deck);
  EXPECT_TRUE(Contains(html, "<img alt=\"\" style=\"position:absolute;max-width:100%;max-height:100%; width:300px;"
                             "height:100px;left: 100px; top: 200px;background: #FFFF00;\" src=\"data:image/PNG"))
      << html;
}

TEST(PPTXGroup, ADiagramDrawsTheDrawingItsDataModelNames) {
  const std::string html = SlideHtmlOf(DiagramDeck(true));
  EXPECT_TRUE(Contains(html, "<div style=\"position: absolute; left: 100px; top: 200px; width: 300px; height: "
                             "100px;\"><div class=\"shape\""))
      << html;
  EXPECT_TRUE(Contains(html, ">Drawing 2</span>")) << html;
  // The first drawing must be absent too, since a diagram shows one drawing and not every one that
  // is related.
  EXPECT_FALSE(Contains(html, "Drawing 1")) << html;
  // The drawing's own group keeps its frame and children.
  EXPECT_TRUE(Contains(html, "<div class=\"groupshape\" style=\"position: absolute; left: 100px; top:0px;"
                             "width:100px;height:50px;\">"))
      << html;
  EXPECT_TRUE(Contains(html, ">Grouped</span>")) << html;
}

TEST(PPTXGroup, WithoutANamedDrawingTheFirstDrawingRelationshipServes) {
  const std::string html = SlideHtmlOf(DiagramDeck(false));
  EXPECT_TRUE(Contains(html, ">Drawing 1</span>")) << html;
}

// The switch is read once per process: a fresh one checks it, and ends with _Exit so that
// the leak check does not see the unfinalised module tables.
TEST(PPTXGroupDeathTest, WithTheDiagramFixOffTheFirstDrawingRelationshipServes) {
  // This style runs the test binary again for the child process, so the switch has not been read
  // before the variable is set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in the child, where a failed expectation would not reach the parent. Both
  // conditions are therefore folded into the exit code, 0 when they hold.
  EXPECT_EXIT(
      {
        setenv("ZV_NO_PPTXDIAGRAMFIX", "1", 1);
        const std::string html = SlideHtmlOf(DiagramDeck(true));
        std::_Exit(Contains(html, ">Drawing 1</span>") && !Contains(html, "Drawing 2") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PPTXGroup, ADiagramWhoseDrawingCannotBeFoundWritesNothing) {
  TPptxDeck deck = DiagramDeck(false);
  // Replaces the whole list of relationships. Both drawing parts are still in the package, but
  // nothing leads to them any more.
  deck.SlideRels = PptxRel("rIdDM", "diagramData", "../diagrams/data1.xml");
  const std::string html = SlideHtmlOf(deck);
  EXPECT_FALSE(Contains(html, "left: 100px; top: 200px;")) << html;
  // A drawing relationship that points outside the package is not followed either.
  deck.SlideRels += PptxRel("rIdDD", "diagramDrawing", "../../../etc/drawing.xml");
  EXPECT_FALSE(Contains(SlideHtmlOf(deck), "left: 100px; top: 200px;"));
}

// Each source sets something different: the presentation the Arial font and 10 pt, the master's
// three styles the sizes, and the title's font reference the colour. Sizes are in hundredths of a
// point, so 4400 is 44pt. The presentation's 10 pt loses to the master, while its font still comes
// through.
TEST(PPTXShape, DefaultRunStylesComeFromThePresentationTheMasterAndTheFontReference) {
  TPptxDeck deck;
  deck.PresentationTail =
      "<p:defaultTextStyle><a:lvl1pPr><a:defRPr sz=\"1000\"><a:latin typeface=\"Arial\"/></a:defRPr></a:lvl1pPr>"
      "</p:defaultTextStyle>";
  deck.MasterTail =
      "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz=\"4400\"/></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr>"
      "<a:defRPr sz=\"2800\"/></a:lvl1pPr></p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1800\" b=\"1\"/>"
      "</a:lvl1pPr></p:otherStyle></p:txStyles>";
  deck.Shapes =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"T\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr/><p:style><a:lnRef idx=\"0\"/><a:fillRef idx=\"0\"/><a:effectRef idx=\"0\"/><a:fontRef "
      "idx=\"minor\"><a:srgbClr val=\"123456\"/></a:fontRef></p:style></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"B\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr/></p:sp><p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"O\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  const auto doc = deck.Open();
  // Each call starts from an empty style set, so nothing carries over from one shape to the next.
  // Indexes start at 2 because the tree's own two property elements come first.
  const auto style = [&](int Index) {
    vyk::TCSSStyleSet s;
    doc->GetSlide(0)->GetShape(Index)->DefaultRunStyle(s);
    return platform::StringToUtf8(s.AsString());
  };
  const std::string title = style(2);
  EXPECT_TRUE(Contains(title, "font-size:44pt;")) << title;
  EXPECT_TRUE(Contains(title, "color:#123456;")) << title;
  EXPECT_TRUE(Contains(title, "Arial")) << title;
  EXPECT_TRUE(Contains(style(3), "font-size:28pt;")) << style(3);
  const std::string other = style(4);
  EXPECT_TRUE(Contains(other, "font-size:18pt;")) << other;
  EXPECT_TRUE(Contains(other, "font-weight:bold;")) << other;
}

TEST(PPTXGroup, GroupsNestedTooDeepAreLeftOut) {
  std::string shapes = Sp("p:", Xfrm(0, 0, 10, 10), "Bottom");
  // Builds from the inside out: each pass wraps what is there in one more group, so the text shape
  // ends up 40 groups deep.
  for (int i = 0; i < 40; ++i) shapes = Group("p:", 0, 0, 100, 100, 0, 0, 100, 100, shapes);
  TPptxDeck deck;
  deck.Shapes = shapes;
  const std::string html = SlideHtmlOf(deck);
  EXPECT_FALSE(Contains(html, "Bottom"));
  // The outer groups are still written, so reaching the bound cuts off the deep part and does not
  // drop the whole slide.
  EXPECT_TRUE(Contains(html, "groupshape"));
}

}  // namespace
}  // namespace tests::office
