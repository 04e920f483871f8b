// Paged tables on a small sheet (384 x 288 px, 258 px of page between the margins):
// repeated header rows, the caption once, rows that stay whole, a table that moves to
// the next page whole, and the paging fields each page leaves for the next. The cells
// hold a small letter (lines below their set heights; a page of text-less boxes would
// count as empty); their backgrounds show on the recorded pages as "red@top".
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/document/PagingFixture.h"
#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"

namespace vyk::tests {
namespace {

// Body rows of Height px whose cells are coloured rgb(10 + i, 0, 0).
String BodyRows(int32_t Count, int32_t Height, int32_t From = 0) {
  String rows;
  for (int32_t i = From; i < From + Count; ++i)
    rows += platform::Utf8ToString("<tr><td style='height:" + std::to_string(Height) + "px; background: rgb(" +
                                   std::to_string(10 + i) + ",0,0)'>x</td></tr>");
  return rows;
}

const String kHeader = u"<thead><tr><td style='height:30px; background: rgb(200,0,0)'>x</td></tr></thead>";

TEST(TablePaging, ThreePagesRepeatTheHeaderAndShowTheCaptionOnce) {
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0><caption style='height:20px; background: "
                     u"rgb(150,0,0)'></caption>" +
                     kHeader + u"<tbody>" + BodyRows(12, 50) + u"</tbody></table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  // Page 1: caption 20, header 30 at 22 (after the 2 px spacing), rows of 50 + 2. Rows
  // of 50 px are above a tenth of the page and may split: row 13 (210 to 260) is cut at
  // the page bottom (258) below its text, which shows there, and the next page goes on
  // with the 2 px of its box the page cut off, then row 14. Later pages: no room for the
  // caption, the header first, then the rows that fit in 258 px.
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"150@15 200@37 10@69 11@121 12@173 13@225",
                                                        "200@17 13@49 14@53 15@105 16@157 17@209",
                                                        "200@17 18@49 19@101 20@153 21@205"}));
  TTableElement* t = TableIn(doc);
  EXPECT_EQ(t->LastDoneBodyRow, 11);
}

// CSS 2.1 17.2: elements of display table-header-group and table-footer-group head and
// end a table of divs as thead and tfoot do a table element: the header group comes
// first wherever it stands and repeats on every page; the footer group's rows are the
// table's foot (which, as a tfoot's, ends the table once).
TEST(TablePaging, HeaderGroupsOfTableDisplaysRepeatOnEveryPage) {
  String rows;
  for (int32_t i = 0; i < 12; ++i)
    rows += platform::Utf8ToString("<div class=r><div class=c style='height:50px; background: rgb(" +
                                   std::to_string(10 + i) + ",0,0)'>x</div></div>");
  TPagedDocument doc(u"<style>.r { display: table-row } .c { display: table-cell }</style>"
                     u"<body style='margin:0; font-size:8px; line-height:10px'><div id=t style='display:table'>" +
                     rows.substr(0, rows.find(u"</div></div>") + 12) +
                     u"<div id=h style='display:table-header-group'><div class=r><div class=c style='height:30px; "
                     u"background: rgb(200,0,0)'>x</div></div></div>" +
                     rows.substr(rows.find(u"</div></div>") + 12) +
                     u"<div id=f style='display:table-footer-group'><div class=r><div class=c style='height:20px; "
                     u"background: rgb(220,0,0)'>x</div></div></div></div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  // The header (30, no spacing between the boxes of divs) at the top of each page, then
  // rows of 50: the fifth (245 to 295) is cut at the page bottom (273) below its text and
  // the next page goes on with the 22 px of its box left, then the rows after it (the
  // line of the one at 267 does not fit above the foot). The foot (20) follows the last
  // row.
  EXPECT_EQ(doc.PageFills(), (std::vector<std::string>{"200@15 10@45 11@95 12@145 13@195 14@245",
                                                        "200@15 14@45 15@67 16@117 17@167 18@217",
                                                        "200@15 19@45 20@95 21@145 220@195"}));
  auto* t = static_cast<TTableElement*>(doc.ById(u"t"));
  ASSERT_TRUE(t->ClassType()->InheritsFrom(&TTableElement::ClassInfo));
  EXPECT_EQ(t->THead, doc.ById(u"h"));
  EXPECT_EQ(t->TFoot, doc.ById(u"f"));
  EXPECT_EQ(t->Header->Count(), 1);
  // The foot keeps its row (the row group made for the loose rows takes only those).
  ASSERT_EQ(t->TFootFrom, t->TFootTo);
  EXPECT_EQ(t->Body->Items(t->TFootFrom)->GetParent(), doc.ById(u"f"));
}

// Rows with nothing in them are still the table: a page holding only such rows goes on
// to the rest of the table and to what follows it, which a page without content would end.
TEST(TablePaging, PagesOfEmptyRowsGoOnToWhatFollows) {
  String rows;
  for (int32_t i = 0; i < 12; ++i)
    rows += platform::Utf8ToString("<tr><td style='height:50px; background: rgb(" + std::to_string(10 + i) +
                                   ",0,0)'></td></tr>");
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0><tbody>" + rows +
                     u"</tbody></table><div style='height:20px; background: rgb(99,0,0)'>x</div></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_GE(pages.size(), 3u);
  std::string all;
  for (const std::string& p : pages) all += p + " | ";
  for (int32_t i = 0; i < 12; ++i) EXPECT_NE(all.find(std::to_string(10 + i) + "@"), std::string::npos) << all;
  EXPECT_NE(pages.back().find("99@"), std::string::npos) << all;
}

TEST(TablePaging, ShortRowsAreNeverSplit) {
  // Rows of 25 px are below a tenth of the 288 px page: each lands whole on one page.
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0><tbody>" + BodyRows(12, 25) +
                     u"</tbody></table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_EQ(pages.size(), 2u);
  std::string all;
  for (const std::string& p : pages) all += p + " | ";
  // Every row appears exactly once.
  for (int32_t i = 0; i < 12; ++i) {
    const std::string mark = std::to_string(10 + i) + "@";
    const size_t at = all.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    EXPECT_EQ(all.find(mark, at + 1), std::string::npos) << mark;
  }
  // The first page holds 9 rows of 27 px (243 of 258).
  EXPECT_EQ(Colours(pages[0]), "10 11 12 13 14 15 16 17 18");
}

struct TMoveCase {
  const char* Name;
  int32_t Rows;
  bool Avoid;
  bool MovedWhole;
};

// 150 px of text before the table; the table's rows of 40 px do not all fit below it.
const TMoveCase kMoveCases[] = {
    {"avoid moves", 4, true, true},
    {"auto splits", 4, false, false},
    // 30 rows estimate far more than 1.15 pages: split anyway.
    {"too tall stays", 30, true, false},
};

class TablePagingMove : public testing::TestWithParam<TMoveCase> {};

TEST_P(TablePagingMove, WholeTableToTheNextPage) {
  const TMoveCase& c = GetParam();
  TPagedDocument doc(String(u"<body style='margin:0; font-size:8px; line-height:10px'><div style='height:150px; background: rgb(99,0,0)'></div>") +
                     u"<table cellpadding=0 style='page-break-inside:" + (c.Avoid ? u"avoid" : u"auto") +
                     u"'><tbody>" + BodyRows(c.Rows, 40) + u"</tbody></table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_GE(pages.size(), 2u);
  const bool firstRowOnPageOne = pages[0].find("10@") != std::string::npos;
  EXPECT_EQ(!firstRowOnPageOne, c.MovedWhole);
}

INSTANTIATE_TEST_SUITE_P(Tables, TablePagingMove, testing::ValuesIn(kMoveCases), CaseName<TMoveCase>);

TEST(TablePaging, ARowGroupThatAvoidsBreaksMovesWhole) {
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0><tbody>" + BodyRows(3, 50) +
                     u"</tbody><tbody style='page-break-inside:avoid'>" + BodyRows(3, 50, 3) +
                     u"</tbody></table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_EQ(pages.size(), 2u);
  // Four rows of 52 would fit on page 1, but the second group goes to page 2 whole.
  EXPECT_EQ(Colours(pages[0]), "10 11 12");
  EXPECT_EQ(Colours(pages[1]), "13 14 15");
}

TEST(TablePaging, GroupsAreFittedToTheirRowsWithoutWalkingThem) {
  // Every page's pass fits each row group to its first and last row; a walk over all the
  // group's rows cost rows x pages (520 M instructions for one group of 20,000 rows).
  constexpr int32_t kRows = 600;
  const int64_t start = HtTableGroupFitSteps;
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:10px'><table cellpadding=0><tbody>" +
                     BodyRows(kRows, 25) + u"</tbody><tbody>" + BodyRows(2, 25, kRows) + u"</tbody></table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  const std::vector<std::string> pages = doc.PageFills();
  ASSERT_GT(pages.size(), 60u);
  EXPECT_LE(HtTableGroupFitSteps - start, 10 * int64_t(pages.size()) + 2 * kRows);
  TTableElement* t = TableIn(doc);
  ASSERT_EQ(t->TBodies->Count(), 2);
  for (int32_t g = 0; g < 2; ++g) {
    TElement* group = t->TBodies->Items(g);
    TTableRow* first = HtAsTableRow(group->ChildNodes(0));
    TTableRow* last = HtAsTableRow(group->ChildNodes(group->Count() - 1));
    ASSERT_TRUE(first && last);
    const TRectF box = group->SelfFlow ? group->SelfFlow->ContentRect : group->OuterRect;
    EXPECT_EQ(box.Top, first->OuterRect.Top) << g;
    EXPECT_EQ(box.Bottom, last->OuterRect.Bottom) << g;
  }
}

// Lines of 20 px: "<div>a0</div>.." and the texts they draw, "a0|a1|..".
String CellLines(const std::string& Name, int32_t From, int32_t To) {
  std::string html;
  for (int32_t i = From; i < To; ++i) html += "<div>" + Name + std::to_string(i) + "</div>";
  return platform::Utf8ToString(html);
}

std::string Drawn(const std::string& Name, int32_t From, int32_t To) {
  std::string texts;
  for (int32_t i = From; i < To; ++i) texts += (texts.empty() ? "" : "|") + Name + std::to_string(i);
  return texts;
}

struct TCutRowCase {
  const char* Name;
  String Row;
  std::vector<std::string> Pages;
  // The filled boxes of each page, where the case looks at them ("red@top").
  std::vector<std::string> Fills = {};
  // Attributes of the table element.
  String TableAttrs = u"";
};

// A row cut by the page bottom goes on on the next page with the rest of the cells that
// were cut; a cell whose content all showed draws only its box there. 13 lines a page.
const TCutRowCase kCutRowCases[] = {
    {"short cell after the tall one", u"<tr><td>" + CellLines("a", 0, 20) + u"</td><td>s</td></tr>",
     {Drawn("a", 0, 13) + "|s", Drawn("a", 13, 20)}},
    {"short cell before the tall one", u"<tr><td>s</td><td>" + CellLines("a", 0, 20) + u"</td></tr>",
     {"s|" + Drawn("a", 0, 13), Drawn("a", 13, 20)}},
    {"short cells around the tall one", u"<tr><td>s</td><td>" + CellLines("a", 0, 20) + u"</td><td>t</td></tr>",
     {"s|" + Drawn("a", 0, 13) + "|t", Drawn("a", 13, 20)}},
    {"two cells cut", u"<tr><td>" + CellLines("a", 0, 20) + u"</td><td>" + CellLines("b", 0, 15) + u"</td></tr>",
     {Drawn("a", 0, 13) + "|" + Drawn("b", 0, 13), Drawn("a", 13, 20) + "|" + Drawn("b", 13, 15)}},
    // The second cell ends on the second page and draws nothing on the third.
    {"a cell ending on a middle page",
     u"<tr><td>" + CellLines("a", 0, 30) + u"</td><td>" + CellLines("b", 0, 15) + u"</td></tr>",
     {Drawn("a", 0, 13) + "|" + Drawn("b", 0, 13), Drawn("a", 13, 26) + "|" + Drawn("b", 13, 15), Drawn("a", 26, 30)}},
    {"a spanning short cell", u"<tr><td>" + CellLines("a", 0, 20) + u"</td><td rowspan=2>s</td></tr><tr><td>r</td></tr>",
     {Drawn("a", 0, 13) + "|s", Drawn("a", 13, 20) + "|r"}},
    {"a tall spanning cell", u"<tr><td rowspan=2>" + CellLines("a", 0, 20) + u"</td><td>s</td></tr><tr><td>r</td></tr>",
     {Drawn("a", 0, 13) + "|s", Drawn("a", 13, 20) + "|r"}},
    {"a cut table at the start of a cell",
     u"<tr><td><table cellpadding=0><tr><td>" + CellLines("a", 0, 20) + u"</td><td>i</td></tr></table></td><td>o</td></tr>",
     {Drawn("a", 0, 13) + "|i|o", Drawn("a", 13, 20)}},
    // The second row starts low on the page: its second cell's box (kept whole) waits
    // for the next page, and the first cell's text shows once, on the first.
    {"a cell whose box waits for the next page",
     u"<tr><td>" + CellLines("a", 0, 10) + u"</td></tr><tr><td>s</td><td><div style='page-break-inside:avoid'>" +
         CellLines("b", 0, 5) + u"</div></td></tr>",
     {Drawn("a", 0, 10) + "|s", Drawn("b", 0, 5)}},
    {"the next row after the cut one",
     u"<tr><td>" + CellLines("a", 0, 20) + u"</td><td>s</td></tr><tr><td>r</td><td>q</td></tr>",
     {Drawn("a", 0, 13) + "|s", Drawn("a", 13, 20) + "|r|q"}},
};

class TablePagingCutRow : public testing::TestWithParam<TCutRowCase> {};

TEST_P(TablePagingCutRow, DrawsEachCellsTextOnce) {
  const TCutRowCase& c = GetParam();
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:20px'><table cellpadding=0 " + c.TableAttrs +
                     u">" + c.Row + u"</table></body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageTexts(), c.Pages);
  if (!c.Fills.empty()) {
    EXPECT_EQ(doc.PageFills(), c.Fills);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, TablePagingCutRow, testing::ValuesIn(kCutRowCases), CaseName<TCutRowCase>);

// Five rows of one cell styled Style, each a line of text "n0".."n4".
String OneLineRows(const std::string& Style, const std::string& Name) {
  String rows;
  for (int32_t i = 0; i < 5; ++i)
    rows += platform::Utf8ToString("<tr><td style='" + Style + "'>") + CellLines(Name, i, i + 1) + u"</td></tr>";
  return rows;
}

// Rows the page bottom cuts through their box alone, below all their cells' text: the
// next page goes on with the row after. Drawn again there, the row printed its text a
// second time, and a row higher than the page started again on every page until the
// paging gave up. A css px is 0.92 px of the 258 px page; rows lie 2 px apart.
const TCutRowCase kClippedRowCases[] = {
    // Rows of 92 px (18.4 of text) at 2, 96, 190: the third is cut below its text.
    {"padding below the text", OneLineRows("padding-bottom:80px", "p"),
     {Drawn("p", 0, 3), Drawn("p", 3, 5)}},
    {"a set height", OneLineRows("height:100px", "h"),
     {Drawn("h", 0, 3), Drawn("h", 3, 5)}},
    {"a bottom border below the text", OneLineRows("border-bottom:80px solid black", "b"),
     {Drawn("b", 0, 3), Drawn("b", 3, 5)}},
    // The last of 13 lines ends just above the page bottom (a 17 px padding puts it on
    // the next page); the padding below it is cut.
    {"the last line ending at the page bottom",
     u"<tr><td style='padding:16px 0 10px'>" + CellLines("e", 0, 13) + u"</td><td>s</td></tr><tr><td>r</td><td>q</td></tr>",
     {Drawn("e", 0, 13) + "|s", "r|q"}},
    // Higher than the page: its text once, the rest of its box over the next two pages,
    // then what follows; before, no page ended it.
    {"a row higher than the page",
     u"<tr><td style='height:600px'>t</td><td>u</td></tr><tr><td>r</td><td>q</td></tr>", {"t|u", "", "r|q"}},
    // Cut in its text, the row goes on: the text left shows on the next page.
    {"a cell cut in its text beside a padded one",
     u"<tr><td style='padding-bottom:300px'>s</td><td>" + CellLines("a", 0, 16) + u"</td></tr>",
     {"s|" + Drawn("a", 0, 13), Drawn("a", 13, 16)}},
};

// The rest of a cut row's box goes on on the next page before the rows after it: its
// background, its borders and what its set height has left. Before, the next page
// started with the next row and the rest was lost.
const TCutRowCase kCarriedBoxCases[] = {
    // 400 px at 2: 256 on the first page, the 144 left at the top of the second.
    {"the rest of a set height",
     u"<tr><td style='height:400px; background: rgb(50,0,0)'>t</td><td>u</td></tr>"
     u"<tr><td style='background: rgb(60,0,0)'>r</td><td>q</td></tr>",
     {"t|u", "r|q"}, {"50@17", "50@17 60@163"}},
    // 700 px: 256, 256 and 188.
    {"a row higher than two pages",
     u"<tr><td style='height:700px; background: rgb(50,0,0)'>t</td></tr><tr><td style='background: rgb(60,0,0)'>r</td></tr>",
     {"t", "", "r"}, {"50@17", "50@17", "50@17 60@207"}},
    // A cell with text left spends its set height once: 700 px over three pages, the
    // text in 13 lines a page. Before, each page set the whole height again.
    {"a set height beside text left",
     u"<tr><td style='height:700px; background: rgb(50,0,0)'>" + CellLines("a", 0, 30) +
         u"</td><td style='background: rgb(70,0,0)'>s</td></tr><tr><td style='background: rgb(60,0,0)'>r</td></tr>",
     {Drawn("a", 0, 13) + "|s", Drawn("a", 13, 26), Drawn("a", 26, 30) + "|r"},
     {"50@17 70@17", "50@17 70@17", "50@17 70@17 60@207"}},
    // A padded cell's padding is spent on the page that cut it: the row goes on with the
    // 62 px its box has left (beside 3 lines of text), not with the 300 px again.
    {"padding beside text left",
     u"<tr><td style='padding-bottom:300px; background: rgb(50,0,0)'>s</td><td>" + CellLines("a", 0, 16) +
         u"</td></tr><tr><td style='background: rgb(60,0,0)'>r</td></tr>",
     {"s|" + Drawn("a", 0, 13), Drawn("a", 13, 16) + "|r"}, {"50@17", "50@17 60@81"}},
    // Below a repeated header too, the last row's rest on a page of its own: u (231 to
    // 381) shows 42 px on the first page and 108 on the second, v 84 and 66.
    {"under a repeated header",
     u"<thead><tr><td style='height:60px; background: rgb(80,0,0)'>h</td></tr></thead><tbody>"
     u"<tr><td style='height:150px; background: rgb(50,0,0)'>t</td></tr><tr><td style='height:150px; background: "
     u"rgb(51,0,0)'>u</td></tr><tr><td style='height:150px; background: rgb(52,0,0)'>v</td></tr></tbody>",
     {"h|t|u", "h|v", "h"}, {"80@17 50@79 51@231", "80@17 51@79 52@189", "80@17 52@79"}},
    // A header that does not fit on a page it starts at the top of goes on on the next
    // page and is not repeated; before, the conversion failed, waiting for a page where
    // it fits.
    {"a header longer than the page",
     u"<thead><tr><td style='background: rgb(80,0,0)'>" + CellLines("h", 0, 20) +
         u"</td></tr></thead><tbody><tr><td style='background: rgb(50,0,0)'>t</td></tr></tbody>",
     {Drawn("h", 0, 14), Drawn("h", 14, 20) + "|t"}, {"80@17", "80@17 50@129"}},
    {"a header higher than the page",
     u"<thead><tr><td style='height:600px; background: rgb(80,0,0)'>h</td></tr></thead><tbody><tr><td "
     u"style='background: rgb(50,0,0)'>t</td></tr></tbody>",
     {"h", "", "t"}, {"80@17", "80@17", "80@17 50@103"}},
    // A cell spanning two rows makes the first reach past the page foot (the page
    // measures the span without the second row, which starts on the next page): the
    // first row's rest, 140 px, goes on before the second, the spanning cell's box over
    // both. Before, the next page started with the second row and the rest was lost.
    {"a row a spanning cell makes higher than the page",
     u"<tr><td rowspan=2 style='height:400px; background: rgb(50,0,0)'>t</td><td style='background: rgb(51,0,0)'>u</td>"
     u"</tr><tr><td style='background: rgb(52,0,0)'>v</td></tr><tr><td style='background: rgb(53,0,0)'>r</td><td>q</td></tr>",
     {"t|u", "v|r|q"}, {"50@17 51@17", "50@17 51@17 52@159 53@179"}},
    // The rows of a row-span group the page cut are laid out again with the group on the
    // next page: a row there that had printed its text draws only its box. Before, "v"
    // printed again.
    {"a row-span group cut in its text",
     u"<tr><td rowspan=2 style='background: rgb(50,0,0)'>" + CellLines("a", 0, 20) +
         u"</td><td style='background: rgb(51,0,0)'>u</td></tr><tr><td style='background: rgb(52,0,0)'>v</td></tr>"
         u"<tr><td style='background: rgb(53,0,0)'>r</td><td>q</td></tr>",
     {Drawn("a", 0, 13) + "|u|v", Drawn("a", 13, 20) + "|r|q"}, {}, u"data-vyk-rowspan=last"},
    // The page cuts the box of the group's second row, whose rest goes on; before, it was
    // dropped ("52" was missing on the second page).
    {"a row-span group cut in a row's box",
     u"<tr><td rowspan=3 style='background: rgb(50,0,0)'>t</td><td style='height:150px; background: rgb(51,0,0)'>u</td>"
     u"</tr><tr><td style='height:150px; background: rgb(52,0,0)'>v</td></tr><tr><td style='height:150px; background: "
     u"rgb(54,0,0)'>w</td></tr><tr><td style='background: rgb(53,0,0)'>r</td><td>q</td></tr>",
     {"t|u|v", "w|r|q"}, {"50@17 51@17 52@169", "50@17 52@17 54@65 53@217"}, u"data-vyk-rowspan=last"},
};

INSTANTIATE_TEST_SUITE_P(CarriedBoxes, TablePagingCutRow, testing::ValuesIn(kCarriedBoxCases), CaseName<TCutRowCase>);

// The last row's rest goes on after the table's page whatever follows: nothing, or a
// table that starts a page of its own (one table per band of a wide sheet), with text or
// with none. 400 px below a row of 20: 236 on the first page, the rest on the second.
struct TLastRowCase {
  const char* Name;
  String After;
  std::vector<std::string> Pages, Fills;
};

const String kTallLastRow = u"<table cellpadding=0><tr><td style='background: rgb(40,0,0)'>a</td></tr>"
                            u"<tr><td style='height:400px; background: rgb(50,0,0)'>t</td></tr></table>";

const TLastRowCase kLastRowCases[] = {
    {"nothing after it", u"", {"a|t", ""}, {"40@17 50@37", "50@17"}},
    {"a table on a page of its own",
     u"<table cellpadding=0 style='page-break-before:always'><tr><td style='background: rgb(60,0,0)'>b</td></tr></table>",
     {"a|t", "", "b"}, {"40@17 50@37", "50@17", "60@17"}},
    {"an empty table on a page of its own",
     u"<table cellpadding=0 style='page-break-before:always'><tr><td></td></tr></table>", {"a|t", "", ""},
     {"40@17 50@37", "50@17", ""}},
};

// A last row without text higher than the page: its pages show only its box, and are
// still the table's. Before, the first of them ended the paging, and the rest of the row
// and the next table were lost (the rest also counted no progress from page to page).
const TLastRowCase kTextlessLastRowCases[] = {
    {"higher than two pages, then a table on a page of its own",
     u"<table cellpadding=0><tr><td style='background: rgb(40,0,0)'>a</td></tr>"
     u"<tr><td style='height:700px; background: rgb(50,0,0)'></td></tr></table>"
     u"<table cellpadding=0 style='page-break-before:always'><tr><td style='background: rgb(60,0,0)'>b</td></tr></table>",
     {"a", "", "", "b"}, {"40@17 50@37", "50@17", "50@17", "60@17"}},
    // 700 px below a row of 20: 236, 258 and 206.
    {"higher than two pages, nothing after",
     u"<table cellpadding=0><tr><td style='background: rgb(40,0,0)'>a</td></tr>"
     u"<tr><td style='height:700px; background: rgb(50,0,0)'></td></tr></table>",
     {"a", "", ""}, {"40@17 50@37", "50@17", "50@17"}},
};

class TablePagingLastRow : public testing::TestWithParam<TLastRowCase> {};

TEST_P(TablePagingLastRow, GoesOnBeforeWhatFollows) {
  const TLastRowCase& c = GetParam();
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:20px'>" + kTallLastRow + c.After + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageTexts(), c.Pages);
  EXPECT_EQ(doc.PageFills(), c.Fills);
}

INSTANTIATE_TEST_SUITE_P(Tables, TablePagingLastRow, testing::ValuesIn(kLastRowCases), CaseName<TLastRowCase>);

class TablePagingTextlessLastRow : public testing::TestWithParam<TLastRowCase> {};

TEST_P(TablePagingTextlessLastRow, PagesThroughToWhatFollows) {
  const TLastRowCase& c = GetParam();
  TPagedDocument doc(u"<body style='margin:0; font-size:8px; line-height:20px'>" + c.After + u"</body>");
  doc.Doc->GeneratePagesForPrint(kSheetW, kSheetH, false, 0);
  EXPECT_EQ(doc.PageTexts(), c.Pages);
  EXPECT_EQ(doc.PageFills(), c.Fills);
}

INSTANTIATE_TEST_SUITE_P(Tables, TablePagingTextlessLastRow, testing::ValuesIn(kTextlessLastRowCases),
                         CaseName<TLastRowCase>);

INSTANTIATE_TEST_SUITE_P(ClippedRows, TablePagingCutRow, testing::ValuesIn(kClippedRowCases), CaseName<TCutRowCase>);

}  // namespace
}  // namespace vyk::tests
