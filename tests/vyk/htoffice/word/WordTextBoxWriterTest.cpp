// Text boxes written where they are anchored: inline, placed on the paragraph or the
// margin, floated, behind the text, in a header; their stories inside them, as plain
// text past the nesting depth and not at all past the story budget; the state around
// them put back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/officeart/OfficeArtShape.h"
#include "vyk/htoffice/officeart/OfficeArtShapes.h"
#include "vyk/htoffice/word/WordDocument.h"

namespace tests::word {
namespace {

constexpr int32_t kFc = 0x800;
std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

// The main story "A\x08\r" (the box's anchor at CP 1), then the box's story "Boxed\r",
// one 16-bit piece; a section of Letter size with 96 px margins; the box's shape 1025.
class TBoxWriterDocument : public vyk::TWordDocument {
 public:
  using vyk::TWordDocument::WriteTextBox;
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;
  vyk::TOfficeArtShape* Shape = nullptr;

  TBoxWriterDocument() {
    FFib[0] = static_cast<uint8_t>(kWord97Ident);
    FFib[1] = static_cast<uint8_t>(kWord97Ident >> 8);
    const std::u16string all = u"A\x08\rBoxed\r";
    FFibRgLw[3] = 3;
    FText.AddBlock(kFc, kFc + 2 * static_cast<int32_t>(all.size()) - 1, 0, all, false, 0, static_cast<int32_t>(all.size()));
    Para(0, 2);
    Para(3, 8);
    FCharRuns.push_back({kFc, kFc + 2 * 9 - 1, Style()});
    FRoot.reset(vyk::THtmlNode::Create(platform::String()));
    FRoot->Parse(u"<div class=\"part docbody\"><div style=\"margin-left:30px\"></div></div>", true);
    FBodyNode = FRoot->GetNode(0);
    FNode = FBodyNode->GetNode(0);
    vyk::TWordSection& s = FSections.emplace_back();
    s.PageWidthPx = 816;
    s.PageHeightPx = 1056;
    s.LeftPx = s.RightPx = s.TopPx = s.BottomPx = 96;
    FMarginsPx = {96, 96, 96, 96};
    FShapes = std::make_unique<vyk::TOfficeArtShapes>(true);
    auto shape = std::make_unique<vyk::TOfficeArtShape>(this, vyk::TOfficeArtOwnerKind::okWord);
    shape->ShapeId = 1025;
    Shape = shape.get();
    FShapes->Add(shape.release());
    vyk::TWordTextBox& box = FTextBoxes.emplace_back();
    box.TextFirst = 4;
    box.TextLast = 9;
    box.AnchorCp = 1;
    box.ShapeId = 1025;
    box.XaLeft = 2250;
    box.YaTop = 150;
    box.XaRight = 2250 + 1500;
    box.YaBottom = 150 + 750;
  }
  vyk::TWordParaStyle* Style() {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    return Styles.back().get();
  }
  void Para(int32_t First, int32_t Last) { FParaRuns.push_back({kFc + 2 * First, kFc + 2 * Last + 1, Style()}); }
  vyk::TWordTextBox& Box() { return FTextBoxes[0]; }
  std::string Html() const { return Utf8(FNode->InnerHTML()); }
};

TEST(WordTextBoxWriter, PlacementModes) {
  // The box of 100 x 50 px at x 150, y 10 of its anchor, with the story inside.
  const std::string story = "<div>Boxed&nbsp;</div>";
  const std::string frame = "box-sizing:border-box;padding:5px 10px 5px 10px;background-color:#ffffff;overflow-y:hidden;";
  struct TCase {
    const char* What;
    uint8_t Wrap, Vert, Horz;
    bool Below, InHeader;
    std::string Html;
  };
  const TCase cases[] = {
      {"inline, top and bottom", 1, 2, 0, false, false,
       "<div style=\"display:inline-block;draggable:true;height:50px;resize:both;width:100px;\">" + story + "</div>"},
      // On the margin, placed from the page's left edge: x less the left margin.
      {"on the margin", 3, 0, 1, false, false,
       "<div style=\"draggable:true;height:50px;left:54px;position:absolute;resize:both;top:10px;width:100px;" + frame +
           "\" txbx-onsheet=\"1\">" + story + "</div>"},
      // On the paragraph, less the indent of the boxes around it.
      {"on the paragraph", 3, 2, 2, false, false,
       "<span style=\"position:relative\"><div style=\"draggable:true;height:50px;left:120px;position:absolute;resize:both;"
       "top:10px;width:100px;" +
           frame + "\" txbx-onsheet=\"1\">" + story + "</div></span>"},
      {"behind the text", 3, 0, 2, true, false,
       "<div style=\"draggable:true;height:50px;left:150px;position:absolute;resize:both;top:10px;width:100px;z-index:-100;" +
           frame + "\" txbx-onsheet=\"1\">" + story + "</div>"},
      // Floated: the float's div places it; the box stands lowered in it.
      {"floated", 2, 2, 2, false, false,
       "<div float-atx=\"1\" style=\"float: left;margin: 0px 12px 0px 120px;margin-bottom:10px;\"><div "
       "style=\"draggable:true;height:50px;left:0px;position:relative;resize:both;top:10px;width:100px;" +
           frame + "\">" + story + "</div></div>"},
      {"in a header", 3, 0, 1, false, true,
       "<div style=\"display:inline-block;draggable:true;height:50px;resize:both;width:100px;\">" + story + "</div>"},
  };
  for (const TCase& c : cases) {
    TBoxWriterDocument doc;
    doc.Box().WrapType = c.Wrap;
    doc.Box().VertRelation = c.Vert;
    doc.Box().HorzRelation = c.Horz;
    doc.Box().BelowText = c.Below ? 1 : 0;
    doc.FInHeaderFooter = c.InHeader;
    vyk::THtmlNode* home = doc.FNode;
    EXPECT_TRUE(doc.WriteTextBox(nullptr, 1)) << c.What;
    EXPECT_EQ(doc.Html(), c.Html) << c.What;
    EXPECT_EQ(doc.FNode, home) << c.What;
    EXPECT_EQ(doc.FStoryDepth, 0) << c.What;
    EXPECT_EQ(doc.FHasBackShapes, c.Below) << c.What;
  }
}

TEST(WordTextBoxWriter, BordersShapesAndBounds) {
  // A line colour stored red first draws a red border.
  TBoxWriterDocument lined;
  vyk::TOfficeArtProperty line;
  line.Id = vyk::TOfficeArtShape::kLineColor;
  line.Value = 0x0000FF;
  lined.Shape->Properties.push_back(line);
  lined.WriteTextBox(nullptr, 1);
  EXPECT_NE(lined.Html().find("border:solid #ff0000 1px;"), std::string::npos) << lined.Html();
  // No box at the CP: nothing; a box whose shape is missing is written, answering false.
  TBoxWriterDocument none;
  EXPECT_FALSE(none.WriteTextBox(nullptr, 2));
  EXPECT_EQ(none.Html(), "");
  none.Box().ShapeId = 4444;
  EXPECT_FALSE(none.WriteTextBox(nullptr, 1));
  EXPECT_NE(none.Html().find("Boxed"), std::string::npos);
  // Past the nesting depth the story is its plain text; past the budget the box is empty.
  TBoxWriterDocument deep;
  deep.FStoryDepth = vyk::TWordDocument::kMaxStoryDepth;
  deep.WriteTextBox(nullptr, 1);
  EXPECT_EQ(deep.Html(), "<div style=\"display:inline-block;draggable:true;height:50px;resize:both;width:100px;\">Boxed\r</div>");
  EXPECT_EQ(deep.FStoryDepth, vyk::TWordDocument::kMaxStoryDepth);
  TBoxWriterDocument spent;
  spent.FTextBoxConverted = vyk::TWordDocument::kMaxTextBoxStoryChars - 5;
  spent.WriteTextBox(nullptr, 1);
  EXPECT_EQ(spent.Html(), "<div style=\"display:inline-block;draggable:true;height:50px;resize:both;width:100px;\"></div>");
  // A rectangle that lies stays a number.
  TBoxWriterDocument huge;
  huge.Box().XaLeft = INT32_MIN;
  huge.Box().XaRight = INT32_MAX;
  EXPECT_NO_THROW(huge.WriteTextBox(nullptr, 1));
  EXPECT_NE(huge.Html().find("width:" + std::to_string(vyk::TwipsToPx(INT32_MAX)) + "px"), std::string::npos) << huge.Html();
}

// A damaged story range that holds the box's own anchor: the box met again inside its
// story is not nested in itself (each level wrote the whole story again, down to the
// nesting depth: an 18 kB file gave 15 MB of HTML).
TEST(WordTextBoxWriter, ABoxInsideItsOwnStoryIsNotNestedAgain) {
  TBoxWriterDocument looped;
  looped.Box().TextFirst = 0;
  looped.WriteTextBox(nullptr, 1);
  const std::string html = looped.Html();
  size_t boxes = 0;
  for (size_t at = html.find("draggable:true"); at != std::string::npos; at = html.find("draggable:true", at + 1)) ++boxes;
  EXPECT_EQ(boxes, 1u) << html;
  EXPECT_NE(html.find("Boxed"), std::string::npos) << html;
  EXPECT_TRUE(looped.FOpenTextBoxes.empty());
}

}  // namespace
}  // namespace tests::word
