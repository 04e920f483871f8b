// Before paging, positioned constructs of converted documents become normal flow: tables
// dropped beside text, rows at computed tops, and stacks of sheets one a page.
#include <gtest/gtest.h>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/document/PagingUtils.h"

namespace vyk::tests {
namespace {

// The tests read a pass's result as the exact text it leaves in the element's virtual style, so
// the order of declarations counts too, and an empty string means the element was left as it is.
std::string Virtual(TElement* E) { return ElementU8(E->NodeRareData().FVirtualSelfStyle); }

TEST(CssPxText, RoundsToHundredths) {
  // The value is rounded first and the decimals chosen afterwards: 7.999 rounds to 8.00 and prints
  // as a whole number, while 12.5 keeps both digits as 12.50.
  const std::pair<float, const char*> cases[] = {{12, "12px"},         {12.049f, "12.05px"}, {12.5f, "12.50px"},
                                                 {7.999f, "8px"},      {0, "0px"},           {-3.5f, "-3.50px"},
                                                 {-0.25f, "-0.25px"}, {1234.001f, "1234px"}};
  for (const auto& [x, text] : cases) EXPECT_EQ(ElementU8(CssPxText(x)), text) << x;
}

// The new top margin is the wrap drop plus the bottom margin of the paragraph above, 20 + 6 = 26
// px, and top goes to 0 so the old -30 px no longer shifts the table.
TEST(DropFloatTables, MovesTheTableDownByTheDropAndTheMarginAbove) {
  TTestDocument doc(u"<div><p style='margin-bottom: 6px'>x</p>"
                    u"<table id=t data-vyk-wrap-drop=20 style='position:relative; top:-30px'></table></div>"
                    u"<div><p>y</p><table id=m data-vyk-wrap-drop=20 style='position:relative; margin:0'></table></div>"
                    u"<div><p>z</p><table id=z data-vyk-wrap-drop=0 style='position:relative'></table></div>"
                    u"<div><table id=u data-vyk-wrap-drop=5 style='position:relative'></table><table></table></div>"
                    u"<div style='position: absolute'><table id=a data-vyk-wrap-drop=5 style='position:relative'></table></div>");
  doc.Doc->DropFloatTables();
  EXPECT_EQ(Virtual(doc.ById(u"t")), "top:0px;margin-top:26px;");
  // Tables that stay untouched: m sets its own margin, z has a drop of 0, u has no text before it
  // and another table after it, and a sits in an absolutely positioned box.
  for (const char16_t* id : {u"m", u"z", u"u", u"a"}) EXPECT_EQ(Virtual(doc.ById(id)), "") << ElementU8(id);
  // Styles are computed again before the read, so that the top measured below shows the virtual
  // style winning over the inline -30px.
  doc.Restyle();
  TMeasure top;
  doc.ById(u"t")->BaseStyle()->TopOffset(top);
  EXPECT_EQ(top.PxF(), 0);
}

TEST(FlowDisplacedRows, AbsoluteRowsBecomeRowsInFlow) {
  String html = u"<div id=c style='position:relative; height:1000px'>";
  for (int32_t top = 0; top <= 800; top += 200)
    html += platform::Utf8ToString("<div style='position:absolute; left:0; width:300px; height:190px; top:" +
                                   std::to_string(top) + "px'></div>");
  html += u"</div>";
  TTestDocument doc(html);
  // The rows reach from 0 to 800 + 190 = 990 px, which is 99% of this page height and so above the
  // 90% limit tested below.
  doc.Doc->ClientHeight = 1000;
  EXPECT_TRUE(doc.Doc->FlowDisplacedRows());
  TElement* c = doc.ById(u"c");
  std::vector<std::string> rows;
  for (int32_t i = 0; i < c->Count(); ++i)
    if (TElement* e = TElement::From(c->ChildNodes(i)); e && !e->Tag().empty()) rows.push_back(Virtual(e));
  const std::string rest = "left:0px;right:auto;bottom:auto;margin-left:0px;margin-right:0px;";
  // Each margin is the gap to the row before: 200 - 190 = 10 px, and 0 for the first row, which
  // starts at the container's top.
  EXPECT_EQ(rows, (std::vector<std::string>{"position:relative;top:0px;margin-top:0px;" + rest,
                                            "position:relative;top:0px;margin-top:10px;" + rest,
                                            "position:relative;top:0px;margin-top:10px;" + rest,
                                            "position:relative;top:0px;margin-top:10px;" + rest,
                                            "position:relative;top:0px;margin-top:10px;" + rest}));
  // Rows that span less than 90% of a page are left as they are.
  TTestDocument shortPage(html);
  // The same 990 px are now 82.5% of the page. A fresh document is needed because the first one's
  // rows have already been rewritten.
  shortPage.Doc->ClientHeight = 1200;
  EXPECT_FALSE(shortPage.Doc->FlowDisplacedRows());
}

TEST(FlowDisplacedRows, TranslatedRowsInFlow) {
  String html = u"<div id=c style='height:1000px'>";
  for (int32_t i = 0; i < 4; ++i)
    html += platform::Utf8ToString("<div style='height:200px; transform: translateY(" + std::to_string(i * 30) +
                                   "px)'></div>");
  html += u"</div>";
  TTestDocument doc(html);
  doc.Doc->ClientHeight = 900;
  EXPECT_TRUE(doc.Doc->FlowDisplacedRows());
  TElement* c = doc.ById(u"c");
  // Row 1 is seen at 200 + 30 = 230 px, 30 px below row 0's end. That gap becomes its margin, and
  // the transform is switched off so the row isn't moved twice.
  EXPECT_EQ(Virtual(TElement::From(c->ChildNodes(1))), "position:relative;top:0px;margin-top:30px;transform:none;");
  // A rotated row is no simple move.
  TTestDocument rotated(u"<div style='height:1000px'><div style='height:300px'></div><div style='height:300px'></div>"
                        u"<div style='height:300px; transform: rotate(5deg)'></div><div style='height:100px'></div></div>");
  // These rows add up to 1000 px on a 900 px page, so a short span is not what makes the pass
  // refuse them.
  rotated.Doc->ClientHeight = 900;
  EXPECT_FALSE(rotated.Doc->FlowDisplacedRows());
}

TEST(RebaseSheetStack, LaterSheetsTakeTheFirstSheetsTop) {
  // Builds four sheets at tops 0, 1200, 2400 and 3600 px, the first three with a break after them;
  // LastBreak is appended to the last one's style.
  const auto sheets = [](const char* LastBreak) {
    std::string html = "<div id=s>";
    for (int32_t i = 0; i < 4; ++i)
      html += "<div style='position:absolute; top:" + std::to_string(i * 1200) + "px" +
              (i < 3 ? "; page-break-after: always" : LastBreak) + "'></div>";
    return platform::Utf8ToString(html + "</div>");
  };
  TTestDocument doc(sheets(""));
  EXPECT_TRUE(doc.Doc->RebaseSheetStack());
  TElement* s = doc.ById(u"s");
  std::vector<std::string> css;
  // The markup has no white space between the sheets, so every child is an element; Virtual would
  // dereference null for any other node.
  for (int32_t i = 0; i < s->Count(); ++i) css.push_back(Virtual(TElement::From(s->ChildNodes(i))));
  // The first sheet gets no virtual style because it sets the top the others take, and the last
  // one is moved although no break follows it.
  EXPECT_EQ(css, (std::vector<std::string>{"", "top:0px;", "top:0px;", "top:0px;"}));

  // Without the break after a sheet the stack stays.
  TTestDocument unbroken(u"<div><div style='position:absolute; top:0'></div><div style='position:absolute; top:1200px'></div></div>");
  EXPECT_FALSE(unbroken.Doc->RebaseSheetStack());
}

}  // namespace
}  // namespace vyk::tests
