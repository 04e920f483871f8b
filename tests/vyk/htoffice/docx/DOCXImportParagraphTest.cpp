// Paragraph properties written from the boxes of laid-out HTML (the import's paragraph
// side): indents through block ancestors up to body, shading lent by an ancestor,
// alignment, numbering, and the runs and breaks appended.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htoffice/docx/DOCXBrNode.h"
#include "vyk/htoffice/docx/DOCXPNode.h"
#include "vyk/htoffice/docx/DOCXRNode.h"

namespace tests::office {
namespace {

using vyk::TDOCXPNode;

// Holds a bare paragraph that belongs to no document, so each test can apply a box or call setters
// and compare the exact XML of its properties. The tag is set by hand because the tests also
// compare the code of the whole paragraph. Props() gives an empty w:pPr when nothing has been
// written into it.
struct TImportedPara {
  TDOCXPNode Para;
  TImportedPara() { Para.SetTag(u"w:p"); }
  std::string Props() { return platform::StringToUtf8(Para.Props()->Code()); }
};

// The element of id "p" of Html laid out at 794 by 1123 pixels.
struct TLaidOut {
  // The layout runs here, so the styles handed to ApplyImportedBox come from boxes that already
  // have their sizes.
  explicit TLaidOut(const std::string& Html) : Doc(platform::Utf8ToString(Html)) { Doc.Doc->CalcSize(794, 1123); }
  // Gives null when no element has the id.
  vyk::TBaseElementStyle* Style(std::u16string_view Id = u"p") {
    vyk::TElement* e = Doc.ById(Id);
    return e ? e->BaseStyle() : nullptr;
  }
  vyk::tests::TTestDocument Doc;
};

TEST(DOCXImportParagraph, TheIndentGathersBlockAncestorsUpToBody) {
  // The blockquote sets its padding to 0 because the user agent's 40 pixels would otherwise add
  // 600 to the start. The spacing comes from the paragraph's own margins: 12 * 15 = 180 before and
  // 6 * 15 = 90 after.
  TLaidOut html(
      "<html><body style=\"margin:30px;padding:7px\"><div style=\"padding-left:10px\"><blockquote "
      "style=\"margin:0 0 0 40px;padding:0\"><p id=\"p\" style=\"margin:12px 9px 6px 5px;padding:0 2px 0 3px\">x</p>"
      "</blockquote></div></body></html>");
  ASSERT_NE(html.Style(), nullptr);
  TImportedPara p;
  p.Para.ApplyImportedBox(html.Style());
  // (40 + 10 + 5 + 3) and (9 + 2) pixels by 15; the body's margin and padding are not
  // counted. (The attributes are written in name order, the elements in the schema's.)
  EXPECT_EQ(p.Props(),
            "<w:pPr><w:spacing w:after=\"90\" w:before=\"180\"/><w:ind w:end=\"165\" w:start=\"870\"/>"
            "<w:jc w:val=\"left\"/></w:pPr>");
  // The user agent gives a blockquote a padding of 40 pixels at its start: it counts.
  TLaidOut quoted("<html><body><blockquote><p id=\"p\" style=\"margin:0\">x</p></blockquote></body></html>");
  TImportedPara q;
  q.Para.ApplyImportedBox(quoted.Style());
  EXPECT_NE(q.Props().find("<w:ind w:end=\"0\" w:start=\"600\"/>"), std::string::npos) << q.Props();
}

// The walk ends at the wrapper without taking its 30 + 4 pixels, and never reaches the outer div's
// 20. Only the paragraph's own 5 * 15 = 75 is left, against (20 + 30 + 4 + 5) * 15 = 885 in the
// plain case.
TEST(DOCXImportParagraph, APositionedOrInlineAncestorStopsTheWalk) {
  for (const char* wrapper : {"position:absolute;", "position:relative;", "display:inline-block;"}) {
    TLaidOut html(std::string("<html><body><div style=\"margin-left:20px\"><div style=\"") + wrapper +
                  "margin-left:30px;padding-left:4px\"><p id=\"p\" style=\"margin:0 0 0 5px\">x</p></div></div>"
                  "</body></html>");
    TImportedPara p;
    p.Para.ApplyImportedBox(html.Style());
    EXPECT_NE(p.Props().find("<w:ind w:end=\"0\" w:start=\"75\"/>"), std::string::npos) << wrapper << p.Props();
  }
  // Without it both divs count.
  TLaidOut html("<html><body><div style=\"margin-left:20px\"><div style=\"margin-left:30px;padding-left:4px\">"
                "<p id=\"p\" style=\"margin:0 0 0 5px\">x</p></div></div></body></html>");
  TImportedPara p;
  p.Para.ApplyImportedBox(html.Style());
  EXPECT_NE(p.Props().find("<w:ind w:end=\"0\" w:start=\"885\"/>"), std::string::npos) << p.Props();
}

// In a right-to-left box the right side is the start: (8 + 6) * 15 = 210. The end is the
// paragraph's own left padding, 4 * 15 = 60; the div's 1 pixel on that side is not added, as it
// would give 75.
TEST(DOCXImportParagraph, RightToLeftBoxesStartOnTheirRight) {
  TLaidOut html("<html><body><div dir=\"rtl\" style=\"padding:0 6px 0 1px\"><p id=\"p\" style=\"margin:0;"
                "padding:0 8px 0 4px\">x</p></div></body></html>");
  TImportedPara p;
  p.Para.ApplyImportedBox(html.Style());
  EXPECT_NE(p.Props().find("<w:ind w:end=\"60\" w:start=\"210\"/>"), std::string::npos) << p.Props();
}

TEST(DOCXImportParagraph, ATransparentElementTakesTheColourOfItsBlock) {
  // The div directly around "p" has no colour, so the search has to pass it to reach the orange
  // one.
  TLaidOut html("<html><body style=\"background:#00ff00\"><div style=\"background:#FF8000\"><div><p id=\"p\">x</p>"
                "</div></div><p id=\"own\" style=\"background:#102030\">y</p><p id=\"none\">z</p></body></html>");
  TImportedPara lent, own, none;
  lent.Para.ApplyImportedBox(html.Style());
  own.Para.ApplyImportedBox(html.Style(u"own"));
  none.Para.ApplyImportedBox(html.Style(u"none"));
  EXPECT_NE(lent.Props().find("<w:shd w:color=\"auto\" w:fill=\"ff8000\" w:val=\"clear\"/>"), std::string::npos) << lent.Props();
  EXPECT_NE(own.Props().find("<w:shd w:color=\"auto\" w:fill=\"102030\" w:val=\"clear\"/>"), std::string::npos) << own.Props();
  // The body's colour is not lent.
  EXPECT_EQ(none.Props().find("w:shd"), std::string::npos) << none.Props();
}

// Start and end are written under their own names, not resolved to a side. An inherited alignment
// writes no w:jc at all, which the empty text in the table stands for.
TEST(DOCXImportParagraph, TheAlignmentTable) {
  for (const auto& [align, text] : {std::pair{vyk::thStart, "start"}, {vyk::thEnd, "end"}, {vyk::thLeft, "left"},
                                    {vyk::thRight, "right"}, {vyk::thCenter, "center"}, {vyk::thJustify, "both"},
                                    {vyk::thInherit, ""}, {vyk::thXCenter, "center"}}) {
    TImportedPara p;
    p.Para.SetAlignment(align);
    EXPECT_EQ(p.Props(), *text ? "<w:pPr><w:jc w:val=\"" + std::string(text) + "\"/></w:pPr>" : "<w:pPr/>") << text;
  }
  // From the laid-out style.
  TLaidOut html("<html><body><p id=\"p\" style=\"text-align:justify\">x</p></body></html>");
  TImportedPara p;
  p.Para.ApplyImportedBox(html.Style());
  EXPECT_NE(p.Props().find("<w:jc w:val=\"both\"/>"), std::string::npos) << p.Props();
}

TEST(DOCXImportParagraph, BoxesNumberingAndShadingWriteTheirElementsOnce) {
  // Each setter runs twice, and the later value must replace the earlier one rather than add a
  // second element. The elements come out in the schema's order, not in the order of the calls.
  TImportedPara p;
  p.Para.SetBox(1.5f, 0.1f, -2, 1e30f);
  // The arguments run left, top, right, bottom: 10 gives start 150, 20 gives before 300, 30 gives
  // end 450, and 0.5 gives 7.5, rounded to 8.
  p.Para.SetBox(10, 20, 30, 0.5f);
  p.Para.SetShading(0xFF123456);
  // The top byte of the colour does not reach the fill: it is 0xFF in the first call and 0 here,
  // yet abcdef is still written as a clear shading.
  p.Para.SetShading(0x00ABCDEF);
  p.Para.SetNumId(7);
  p.Para.SetListLevel(2);
  // Changing the number after the level must leave w:ilvl in place; a negative number is written
  // as it is.
  p.Para.SetNumId(-3);
  EXPECT_EQ(p.Props(),
            "<w:pPr><w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"-3\"/></w:numPr>"
            "<w:shd w:color=\"auto\" w:fill=\"abcdef\" w:val=\"clear\"/><w:spacing w:after=\"8\" w:before=\"300\"/>"
            "<w:ind w:end=\"450\" w:start=\"150\"/></w:pPr>");
  // A fresh paragraph is needed, since the second SetBox above has replaced these values. The
  // negative right side stays negative: -2 * 15 = -30.
  TImportedPara odd;
  odd.Para.SetBox(1.5f, 0.1f, -2, 1e30f);
  // 22.5 twips to even, 1.5 to 2, and a size no twip count holds as 0.
  EXPECT_EQ(odd.Props(), "<w:pPr><w:spacing w:after=\"0\" w:before=\"2\"/><w:ind w:end=\"-30\" w:start=\"22\"/></w:pPr>");
}

TEST(DOCXImportParagraph, SpansAndBreaksAreAppended) {
  TImportedPara p;
  // Creates w:pPr before anything is appended, so it stands first, where the schema wants it, and
  // takes index 0.
  p.Para.Props();
  vyk::TDOCXRNode* run = p.Para.AddSpan();
  ASSERT_NE(run, nullptr);
  vyk::TDOCXBrNode* line = p.Para.AddLineBreak(false);
  // True asks for a column break; false gives a plain w:br without a type.
  vyk::TDOCXBrNode* column = p.Para.AddLineBreak(true);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(platform::StringToUtf8(p.Para.Code()),
            "<w:p><w:pPr/><w:r><w:rPr/></w:r><w:br/><w:br w:type=\"column\"/></w:p>");
  // The pointers returned are the nodes in the tree itself. With w:pPr at 0, the run is at 1, the
  // line break at 2 and the column break at 3.
  EXPECT_EQ(p.Para.GetNode(1), run);
  EXPECT_EQ(p.Para.GetNode(3), column);
}

}  // namespace
}  // namespace tests::office
