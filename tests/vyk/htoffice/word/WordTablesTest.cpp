// Word tables: row properties applied to the cells of a row, the grid, spans and merges of
// a finished table, and tables built along the body from table depths, cell marks and
// row ends. Documents are built in memory: one text block, a paragraph per entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/vyk/htoffice/word/WordListLevel.h"
#include "tests/vyk/htoffice/word/WordSprmBuilders.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordTables.h"

namespace tests::word {
namespace {

using platform::String;
using vyk::THtmlNode;
using vyk::THtNode;
using vyk::TWordDocument;
using vyk::TWordProperty;

constexpr uint16_t kInTable = 0x2416;
constexpr uint16_t kTtp = 0x2417;
constexpr uint16_t kInnerCell = 0x244B;
constexpr uint16_t kInnerTtp = 0x244C;
constexpr uint16_t kItap = 0x6649;
constexpr uint16_t kDefTable = 0xD608;
constexpr uint16_t kTableBorders = 0xD613;
constexpr uint16_t kDeleted = 0x0800;

// A Brc80 of single lines (type 1), black (ico 1), Eighths eighths of a point wide.
std::vector<uint8_t> Brc80(uint8_t Eighths) { return {Eighths, 1, 1, 0}; }
std::vector<uint8_t> NoBrc() { return {0, 0, 0, 0}; }

struct TCellDef {
  uint16_t Flags = 0;
  std::vector<uint8_t> Top = NoBrc(), Left = NoBrc(), Bottom = NoBrc(), Right = NoBrc();
};

// sprmTDefTable: the cell boundaries in twips, then a TC80 per cell of Cells.
TWordProperty Def(const std::vector<int16_t>& Centers, const std::vector<TCellDef>& Cells = {}) {
  std::vector<uint8_t> op{static_cast<uint8_t>(Centers.size() - 1)};
  for (const int16_t c : Centers) {
    op.push_back(static_cast<uint8_t>(c & 0xFF));
    op.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
  for (const TCellDef& cell : Cells) {
    op.push_back(static_cast<uint8_t>(cell.Flags & 0xFF));
    op.push_back(static_cast<uint8_t>(cell.Flags >> 8));
    op.insert(op.end(), {0, 0});
    for (const auto* brc : {&cell.Top, &cell.Left, &cell.Bottom, &cell.Right}) op.insert(op.end(), brc->begin(), brc->end());
  }
  return {kDefTable, op};
}

// horzMerge in bits 0-1, vertMerge in bits 5-6, vertAlign in bits 7-8.
constexpr uint16_t kMergeStart = 1, kMergeNext = 2, kVStart = 3 << 5, kVNext = 1 << 5, kMiddle = 1 << 7;

class TTableDoc : public TWordDocument {
 public:
  std::vector<std::unique_ptr<vyk::TWordParaStyle>> Styles;
  using TWordDocument::CloseTableRow;
  using TWordDocument::CountFrameParas;
  using TWordDocument::FinishTable;
  using TWordDocument::FlowOuterTable;
  using TWordDocument::FlowTableOfRow;
  using TWordDocument::FrameParaProps;

  TTableDoc() { Html(String()); }
  // The body as parsed HTML; FNode is the body.
  void Html(const String& Body) {
    FRoot.reset(THtmlNode::Create(String()));
    FRoot->Parse(u"<div class=\"part docbody\">" + Body + u"</div>", true);
    FBodyNode = FNode = static_cast<THtmlNode*>(FRoot->GetNode(0));
    FListsActive = true;
  }
  std::string Body() { return Utf8(FBodyNode->InnerHTML()); }
  // The Index-th element with Tag in document order under the body.
  THtmlNode* Find(const String& Tag, int32_t Index = 0) {
    for (THtNode* node = FBodyNode->NextNode(); node && node->HasAsParent(FBodyNode); node = node->NextNode())
      if (node->Tag() == Tag && Index-- == 0) return static_cast<THtmlNode*>(node);
    return nullptr;
  }

  vyk::TWordParaStyle* Style(std::vector<TWordProperty> Props) {
    Styles.push_back(std::make_unique<vyk::TWordParaStyle>());
    Styles.back()->DirectProps.Props = std::move(Props);
    Styles.back()->MergedProps = Styles.back()->DirectProps;
    return Styles.back().get();
  }
  struct TPara {
    std::vector<TWordProperty> Props;
    String Text;
    bool Deleted = false;
  };
  // Converts the paragraphs into the body.
  std::string Convert(const std::vector<TPara>& Paras) {
    String all;
    for (const TPara& p : Paras) {
      const int32_t start = static_cast<int32_t>(all.size());
      all += p.Text;
      const int32_t last = static_cast<int32_t>(all.size()) - 1;
      if (p.Deleted) {
        FCharRuns.push_back({start, last, Style({{kDeleted, {1}}})});
        FHasDeletedRuns = true;
      }
      FParaRuns.push_back({start, last, Style(p.Props)});
    }
    FText.AddBlock(0, static_cast<int32_t>(all.size()) - 1, 0, all, true, 0, -1);
    FFibRgLw[3] = static_cast<int32_t>(all.size());
    ConvertParagraphs(0, static_cast<int32_t>(FParaRuns.size()) - 1);
    return Body();
  }
};

const std::vector<TWordProperty> kCell = {{kInTable, {1}}};
std::vector<TWordProperty> RowEnd(std::vector<TWordProperty> Extra = {}) {
  std::vector<TWordProperty> p = {{kInTable, {1}}, {kTtp, {1}}};
  p.insert(p.end(), Extra.begin(), Extra.end());
  return p;
}

// --- helpers ---

TEST(WordTables, Tc80FlagsAndPxTexts) {
  EXPECT_EQ(Utf8(vyk::Tc80VertAlignCss(kMiddle)), "middle");
  EXPECT_EQ(Utf8(vyk::Tc80VertAlignCss(2 << 7)), "bottom");
  EXPECT_EQ(Utf8(vyk::Tc80VertAlignCss(3 << 7)), "top");
  EXPECT_TRUE(vyk::Tc80HorzMergeStart(1));
  EXPECT_TRUE(vyk::Tc80HorzMergeContinue(2) && vyk::Tc80HorzMergeContinue(3));
  EXPECT_TRUE(vyk::Tc80VertMergeStart(kVStart) && vyk::Tc80VertMergeContinue(kVNext));
  EXPECT_FALSE(vyk::Tc80VertMergeStart(2 << 5) || vyk::Tc80VertMergeContinue(2 << 5));
  struct {
    const char16_t* Text;
    bool Ok;
    int32_t Value;
  } const cases[] = {{u"12px", true, 12},   {u"12.9px", true, 12}, {u"-3.5px", true, -3}, {u"-px", true, 0},
                     {u".5px", true, 0},    {u"px", false, 0},     {u"12pt", false, 0},  {u"1x2px", false, 0},
                     {u"+7px", false, 0}};
  for (const auto& c : cases) {
    int32_t v = -1;
    EXPECT_EQ(vyk::ParsePxTrunc(c.Text, v), c.Ok) << Utf8(c.Text);
    EXPECT_EQ(v, c.Value) << Utf8(c.Text);
  }
  double v = 0;
  size_t start = 0, end = 0;
  // The last declaration counts; Start and End index ";" + the style.
  ASSERT_TRUE(vyk::CssFindPx(u"left:1px;top:2px;left: 30.5px ", u"left", v, start, end));
  EXPECT_EQ(v, 30.5);
  EXPECT_EQ(start, 23u);
  EXPECT_EQ(end, 31u);
  EXPECT_FALSE(vyk::CssFindPx(u"margin-left:3px", u"left", v, start, end));
  EXPECT_FALSE(vyk::CssFindPx(u"left:auto", u"left", v, start, end));
  EXPECT_EQ(v, 0);
}

// --- row properties ---

TEST(WordTables, CellDefinitionsGiveBordersAlignmentMergeMarkersAndWidths) {
  TTableDoc doc;
  doc.Html(u"<table><tr><td>a</td>\r\n<td>b</td>\r\n<td>c</td>\r\n<td>d</td></tr></table>");
  doc.FNode = doc.Find(u"td");
  TCellDef four{kMiddle | kVStart, Brc80(4), Brc80(4), Brc80(4), Brc80(4)};
  TCellDef top{kMergeStart, Brc80(8)};
  TCellDef next{kMergeNext | kVNext};
  // Three cells defined; the fourth child lies beyond itcMac + 1 and gets nothing.
  doc.ApplyTableDef(Def({0, 1500, 3000, 2000}, {four, top, next}));
  EXPECT_EQ(doc.Body(),
            "<table><tr><td rowspan=\"f\" style=\"border: solid #000000 .5pt; vertical-align: middle;\" width=\"100\">a</td>\r\n"
            "<td colspan=\"s\" style=\"border-top: solid #000000 1pt; vertical-align: top;\" width=\"100\">b</td>\r\n"
            "<td colspan=\"f\" rowspan=\"s\" style=\" vertical-align: top;\" width=\"0\">c</td>\r\n<td>d</td></tr></table>");
}

TEST(WordTables, InsideBordersAndCellBorderColours) {
  std::vector<uint8_t> borders(48, 0);
  // insideH a single red line of 6 eighths; insideV nil.
  for (size_t i : {32u}) {
    borders[i] = 0xFF;
    borders[i + 4] = 6;
    borders[i + 5] = 1;
  }
  TTableDoc doc;
  doc.Html(u"<table><tr><td>a</td>\r\n<td>b</td></tr></table>");
  doc.FNode = doc.Find(u"td", 1);
  doc.ApplyTableBorders({kTableBorders, borders});
  // Two cells, colours for one and a half.
  doc.ApplyCellBorderColors({0xD61A, {0x12, 0x34, 0x56, 0xFF, 1, 2}}, u"top");
  EXPECT_EQ(doc.Body(),
            "<table><tr><td style=\"border-top: solid #ff0000 .75pt; border-bottom: solid #ff0000 .75pt;"
            "border-top-color:#123456;\">a</td>\r\n<td style=\"border-top: solid #ff0000 .75pt; border-bottom: solid #ff0000 "
            ".75pt;\">b</td></tr></table>");
  // Both inside borders equal: one shorthand; both empty, or a short operand: nothing visible.
  TTableDoc same;
  same.Html(u"<table><tr><td>a</td></tr></table>");
  same.FNode = same.Find(u"tr");
  std::vector<uint8_t> both = borders;
  std::copy_n(borders.begin() + 32, 8, both.begin() + 40);
  same.ApplyTableBorders({kTableBorders, both});
  same.ApplyTableBorders({kTableBorders, std::vector<uint8_t>(48, 0)});
  same.ApplyTableBorders({kTableBorders, {1, 2, 3}});
  EXPECT_EQ(same.Body(), "<table><tr><td style=\"border: solid #ff0000 .75pt;\">a</td></tr></table>");
}

TEST(WordTables, RowRoutinesWithoutARowDoNothing) {
  TTableDoc doc;
  doc.Html(u"<div>x</div><td>loose</td>");
  doc.ApplyTableDef(Def({0, 1500}, {{kMergeStart, Brc80(4)}}));
  doc.ApplyTableBorders({kTableBorders, std::vector<uint8_t>(48, 1)});
  doc.ApplyCellBorderColors({0xD61A, {1, 2, 3, 4}}, u"left");
  EXPECT_EQ(doc.Body(), "<div>x</div><td>loose</td>");
}

TEST(WordTables, ACellWithoutItsMarkStillClosesItsTable) {
  // The second row's first cell has two paragraphs and no cell mark: the table ends at
  // the next paragraph outside it all the same (formerly that paragraph and the rest went
  // into the cell's wrapper, and the table kept its merge markers).
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{kCell, u"a\a"},
                         {RowEnd({Def({0, 1500}, {{kMergeStart}})}), u"\a"},
                         {kCell, u"b1\r"},
                         {kCell, u"b2\r"},
                         {{}, u"after\r"},
                         {{}, u"more\r"}}),
            "<table style=\"min-width:100px;margin-left:0px;\"><tr><td colspan=\"1\" style=\" vertical-align: top;\">a</td></tr>"
            "<tr><td><div><div>b1&nbsp;</div><div>b2&nbsp;</div></div></td></tr><col width=\"100\"/></table>"
            "<div>after&nbsp;</div><div>more&nbsp;</div>");
}

TEST(WordTables, ARowEndOutsideATableStaysInTheBody) {
  // A row-end paragraph without a table depth: formerly the row's climb went on past
  // the body to the root, and what followed was written outside the body.
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{{{kTtp, {1}}}, u"\a"}, {{}, u"after\r"}}), "<div>after&nbsp;</div>");
  EXPECT_EQ(doc.FNode, doc.FBodyNode);
}

// --- the grid of a finished table ---

// A table whose rows hold cells of the given widths (px).
String WidthTable(const std::vector<std::vector<const char*>>& Rows) {
  String html = u"<table>";
  for (const auto& row : Rows) {
    html += u"<tr>";
    for (const char* w : row) html += u"<td width=\"" + platform::AsciiToString(w) + u"\">x</td>";
    html += u"</tr>";
  }
  return html + u"</table>";
}

std::string Finished(const String& Html) {
  TTableDoc doc;
  doc.Html(Html);
  doc.FinishTable(doc.Find(u"table"));
  return doc.Body();
}

TEST(WordTables, CellEdgesMakeOneColumnGrid) {
  struct {
    const char* Name;
    std::vector<std::vector<const char*>> Rows;
    const char* Html;
  } const cases[] = {
      {"edges 1.5 px apart share a boundary",
       {{"100", "100"}, {"101.5", "98.5"}},
       "<table style=\"min-width:200px;\"><tr><td>x</td><td>x</td></tr><tr><td>x</td><td>x</td></tr><col width=\"100\"/>"
       "<col width=\"100\"/></table>"},
      {"edges 2.5 px apart make two",
       {{"100", "100"}, {"102.5", "97.5"}},
       "<table style=\"min-width:200px;\"><tr><td>x</td><td colspan=\"2\">x</td></tr><tr><td colspan=\"2\">x</td><td>x</td>"
       "</tr><col width=\"100\"/><col width=\"2.5\"/><col width=\"97.5\"/></table>"},
      {"a right edge exactly 2 px from a boundary does not reach it",
       {{"50", "50", "100"}, {"198"}, {"101"}},
       "<table style=\"min-width:200px;\"><tr><td>x</td><td>x</td><td>x</td></tr><tr><td>x</td></tr><tr><td colspan=\"2\">"
       "x</td></tr><col width=\"50\"/><col width=\"50\"/><col width=\"100\"/></table>"},
      {"a row without widths makes no grid", {{"0"}}, "<table><tr><td>x</td></tr></table>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Finished(WidthTable(c.Rows)), c.Html) << c.Name;
}

TEST(WordTables, MergeMarkersBecomeSpans) {
  // A start and two continuations: one cell of colspan 3.
  EXPECT_EQ(Finished(u"<table><tr><td colspan=\"s\" width=\"50\">a</td>\r\n<td colspan=\"f\" width=\"50\">b</td>\r\n"
                     u"<td colspan=\"f\" width=\"50\">c</td>\r\n<td width=\"50\">d</td></tr></table>"),
            "<table style=\"min-width:200px;\"><tr><td colspan=\"3\">a</td>\r\n\r\n\r\n<td>d</td></tr><col width=\"50\"/>"
            "<col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></table>");
  // A vertical merge over three rows in the second column; the first column's start is
  // not continued.
  const String rows = u"<tr><td rowspan=\"f\" width=\"50\">a</td><td rowspan=\"f\" width=\"50\">b</td></tr>"
                      u"<tr><td width=\"50\">c</td><td rowspan=\"s\" width=\"50\"></td></tr>"
                      u"<tr><td width=\"50\">d</td><td rowspan=\"s\" width=\"50\"></td></tr>"
                      u"<tr><td width=\"50\">e</td><td width=\"50\">f</td></tr>";
  EXPECT_EQ(Finished(u"<table>" + rows + u"</table>"),
            "<table data-vyk-rowspan=\"last\" style=\"min-width:100px;\"><tr><td rowspan=\"1\">a</td><td rowspan=\"3\">b</td>"
            "</tr><tr><td>c</td></tr><tr><td>d</td></tr><tr><td>e</td><td>f</td></tr><col width=\"50\"/><col width=\"50\"/>"
            "</table>");
  // Unmerged starts alone: rowspan 1 and no mark.
  EXPECT_EQ(Finished(u"<table><tr><td rowspan=\"f\" width=\"50\">a</td></tr><tr><td width=\"50\">b</td></tr></table>"),
            "<table style=\"min-width:50px;\"><tr><td rowspan=\"1\">a</td></tr><tr><td>b</td></tr><col width=\"50\"/></table>");
}

TEST(WordTables, ANestedTableTakesNoMinimumWidth) {
  TTableDoc doc;
  doc.Html(u"<table><tr><td><table><tr><td width=\"30\">in</td></tr></table></td></tr></table>");
  doc.FinishTable(doc.Find(u"table", 1));
  EXPECT_EQ(doc.Body(), "<table><tr><td><table><tr><td>in</td></tr><col width=\"30\"/></table></td></tr></table>");
}

// --- tables along the body ---

TEST(WordTables, RowsAndCellsFollowCellMarksAndRowEnds) {
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{kCell, u"a\a"}, {kCell, u"b\a"}, {RowEnd({Def({0, 1500, 3000})}), u"\a"}, {{}, u"after\r"}}),
            "<table style=\"min-width:200px;margin-left:0px;\"><tr><td>a</td>\r\n<td>b</td></tr><col width=\"100\"/>"
            "<col width=\"100\"/></table><div>after&nbsp;</div>");
  // Two paragraphs in the first cell of a new row: a wrapper div with a div per
  // paragraph; in the second cell, and in the table's first row, the cell-end paragraph
  // has its own div.
  TTableDoc two;
  EXPECT_EQ(two.Convert({{kCell, u"r1\r"},
                         {kCell, u"r2\a"},
                         {RowEnd(), u"\a"},
                         {kCell, u"p1\r"},
                         {kCell, u"p2\a"},
                         {kCell, u"q1\r"},
                         {kCell, u"q2\a"},
                         {RowEnd(), u"\a"},
                         {{}, u"after\r"}}),
            "<table><tr><td><div>r1&nbsp;</div><div>r2</div></td></tr><tr><td><div><div>p1&nbsp;</div><div>p2</div></div></td>"
            "\r\n<td><div>q1&nbsp;</div><div>q2</div></td></tr></table><div>after&nbsp;</div>");
}

TEST(WordTables, NestedRowsEndAtTheirOwnRowEnds) {
  const std::vector<TWordProperty> inner = {{kInTable, {1}}, Word(kItap, 2), {kInnerCell, {1}}};
  std::vector<TWordProperty> innerEnd = inner;
  innerEnd.push_back({kInnerTtp, {1}});
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{inner, u"i1\r"},
                         {innerEnd, u"\r"},
                         {inner, u"i2\r"},
                         {innerEnd, u"\r"},
                         {kCell, u"o1\a"},
                         {RowEnd(), u"\a"},
                         {{}, u"after\r"}}),
            "<table><tr><td><table><tr><td>i1&nbsp;</td></tr><tr><td>i2&nbsp;</td></tr></table><div>o1</div></td></tr></table>"
            "<div>after&nbsp;</div>");
  // A depth-1 paragraph carrying both row ends closes the inner table's level and ends
  // the outer row: the next paragraph opens a new outer row.
  std::vector<TWordProperty> both = {{kInTable, {1}}, {kTtp, {1}}, {kInnerTtp, {1}}};
  TTableDoc two;
  EXPECT_EQ(two.Convert({{inner, u"i1\r"}, {both, u"\a"}, {kCell, u"o2\a"}, {RowEnd(), u"\a"}}),
            "<table><tr><td><table><tr><td>i1&nbsp;</td></tr></table></td></tr><tr><td>o2</td></tr></table>");
}

TEST(WordTables, DeletedRowsAndTablesDisappear) {
  TTableDoc doc;
  // Row 1 kept, row 2 wholly deleted, row 3 deleted but holding a vertical merge.
  EXPECT_EQ(doc.Convert({{kCell, u"kept\a"},
                         {RowEnd(), u"\a"},
                         {kCell, u"gone\a", true},
                         {RowEnd(), u"\a"},
                         {kCell, u"merged\a", true},
                         {RowEnd({Def({0, 1500}, {{kVStart}})}), u"\a"},
                         {{}, u"after\r"}}),
            "<table style=\"min-width:100px;\"><tr><td>kept</td></tr><tr><td rowspan=\"1\" style=\" vertical-align: top;\">"
            "<span style=\"class: _deleted;\">&nbsp;</span></td></tr><col width=\"100\"/></table><div>after&nbsp;</div>");
  TTableDoc all;
  EXPECT_EQ(all.Convert({{kCell, u"gone\a", true}, {RowEnd(), u"\a"}, {{}, u"after\r"}}), "<div>after&nbsp;</div>");
}

// Records, at each row end, the lists open inside the row and whether the row was
// deleted; compares addresses only, as the deleted nodes are gone.
class TListRowDoc : public TTableDoc {
 public:
  int32_t DeletedRows = 0;
  int32_t StaleLists = 0;
  TListRowDoc() {
    FLists.resize(1);
    for (int i = 0; i < 9; ++i) FListLevels.push_back(Level(1, 0, std::u16string{static_cast<char16_t>(i), u'.'}));
    FListOverrides.resize(1);
    FListOverrides[0].List = &FLists[0];
  }

 protected:
  void EndTableRow(vyk::TWordWalk& W, int32_t Depth) override {
    THtNode* row = FNode;
    while (row && row->Tag() != u"tr") row = row->Parent();
    std::vector<const THtNode*> inside;
    for (THtNode* n = row; n && (n == row || n->HasAsParent(row)); n = n->NextNode()) inside.push_back(n);
    TTableDoc::EndTableRow(W, Depth);
    bool kept = false;
    for (int32_t i = 0; i < FNode->Count(); ++i) kept = kept || FNode->GetNode(i) == row;
    if (!row || kept) return;
    ++DeletedRows;
    for (const vyk::TWordListStackItem& e : FListStack)
      if (std::find(inside.begin(), inside.end(), e.Node) != inside.end()) ++StaleLists;
  }
};

TEST(WordTables, ARowDeletedWithItsListsLeavesNoOpenListBehind) {
  const std::vector<TWordProperty> item = {{kInTable, {1}}, Word(0x460B, 1), Byte(0x260A, 0)};
  TListRowDoc doc;
  const std::string body = doc.Convert({{kCell, u"kept\a"},
                                        {RowEnd(), u"\a"},
                                        {item, u"gone\r", true},
                                        {kCell, u"\a", true},
                                        {RowEnd(), u"\a"},
                                        {{Word(0x460B, 1), Byte(0x260A, 0)}, u"next\r"}});
  EXPECT_EQ(doc.DeletedRows, 1) << body;
  EXPECT_EQ(doc.StaleLists, 0);
  EXPECT_EQ(body.find("gone"), std::string::npos) << body;
  EXPECT_NE(body.find("next"), std::string::npos) << body;
}

TEST(WordTables, FirstRowGeometry) {
  const TWordProperty rtl = Word(0x560B, 1);
  const TWordProperty centred = Word(0x5400, 1);
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{kCell, u"a\a"}, {RowEnd({rtl, centred, Def({0, 1500})}), u"\a"}}),
            "<table style=\"min-width:100px;direction:rtl;margin-left:auto;margin-right:auto;\"><tr><td style=\"direction:rtl;"
            "\">a</td></tr><col width=\"100\"/></table>");
  // A framed table (its style has max-width) takes no margins of its right-to-left row.
  TTableDoc framed;
  framed.Html(u"<table style=\"max-width:300px;\"><tr><td>a</td></tr></table>");
  framed.FNode = framed.Find(u"tr");
  const vyk::TWordPropertyList props = List({rtl, centred});
  framed.FParaProps = &props;
  vyk::TWordWalk w;
  w.OpenTables = w.OpenRows = 1;
  framed.CloseTableRow(w);
  EXPECT_EQ(framed.Body(),
            "<table style=\"direction:rtl;max-width:300px;\"><tr><td style=\"direction:rtl;\">a</td></tr></table>");
  EXPECT_EQ(w.OpenRows, 0);
  EXPECT_EQ(framed.FNode, framed.Find(u"table"));
}

TEST(WordTables, CellPaddingInPixels) {
  // 108 twips of gap each side; a default padding of 100 twips on the top and bottom.
  const TWordProperty gap = Word(0x9602, 108);
  const TWordProperty padding = {0xD634, {0, 1, 0x05, 3, 100, 0}};
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{kCell, u"a\a"}, {RowEnd({gap, padding}), u"\a"}}),
            "<table><tr><td style=\"padding-top:6.67px;padding-right:7.2px;padding-bottom:6.67px;padding-left:7.2px;\">a</td>"
            "</tr></table>");
}

TEST(WordTables, DepthFromTheFileIsBounded) {
  TTableDoc doc;
  const std::string body = doc.Convert({{{{kInTable, {1}}, Word(kItap, 10000)}, u"deep\a"}, {{}, u"after\r"}});
  size_t tables = 0;
  for (size_t at = body.find("<table"); at != std::string::npos; at = body.find("<table", at + 1)) ++tables;
  EXPECT_EQ(tables, static_cast<size_t>(TWordDocument::kMaxTableDepth));
  EXPECT_NE(body.find("<td>deep</td>"), std::string::npos);
  // One level closes per paragraph: the next one stays in the 63rd table, and the end of
  // the range closes the rest.
  EXPECT_NE(body.find("<td>deep</td></tr></table><div>after&nbsp;</div></td></tr></table>"), std::string::npos);
  EXPECT_EQ(doc.FNode, doc.FBodyNode);
  EXPECT_EQ(TWordDocument::LimitedTableDepth(List({Word(kItap, 0xFFFF)})), TWordDocument::kMaxTableDepth);
  // sprmPDtap may take the depth below zero.
  EXPECT_EQ(TWordDocument::LimitedTableDepth(List({Word(0x664A, -3)})), 0);
}

TEST(WordTables, ATableOpenAtTheEndIsFinished) {
  // Formerly the markers and widths of a table the range left open stayed in the output.
  TTableDoc doc;
  EXPECT_EQ(doc.Convert({{kCell, u"a\a"}, {kCell, u"b\a"}, {RowEnd({Def({0, 1500, 3000}, {{kMergeStart}, {kMergeNext}})}), u"\a"}}),
            "<table style=\"min-width:200px;margin-left:0px;\"><tr><td colspan=\"2\" style=\" vertical-align: top;\">a</td>\r\n</tr>"
            "<col width=\"100\"/><col width=\"100\"/></table>");
  EXPECT_EQ(doc.FNode, doc.FBodyNode);
}

TEST(WordTables, AGeneratedTableOfThousandsOfRows) {
  // 4000 rows of three cells; the first column one vertical merge over all of them.
  constexpr int kRows = 4000;
  std::vector<TTableDoc::TPara> paras;
  for (int r = 0; r < kRows; ++r) {
    paras.push_back({kCell, u"a\a"});
    paras.push_back({kCell, u"b\a"});
    paras.push_back({kCell, u"c\a"});
    paras.push_back({RowEnd({Def({0, 1500, 2250, 3000}, {{r == 0 ? kVStart : kVNext}, {}, {}})}), u"\a"});
  }
  paras.push_back({{}, u"after\r"});
  TTableDoc doc;
  const std::string body = doc.Convert(paras);
  THtNode* table = doc.Find(u"table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Countof(u"tr"), kRows);
  EXPECT_EQ(table->Countof(u"col"), 3);
  THtNode* first = table->GetNode(0)->FirstChildTag();
  EXPECT_EQ(first->GetAttrI(u"rowspan"), kRows);
  EXPECT_EQ(table->GetAttribute(u"data-vyk-rowspan"), u"last");
  // Every later row keeps its two unmerged cells.
  EXPECT_EQ(table->GetNode(kRows - 1)->Countof(u"td"), 2);
  EXPECT_EQ(body.find("width=\"50\">"), std::string::npos);
}

// --- floating and header tables ---

struct TFlowCase {
  const char* Name;
  const char16_t* Before;
  const char16_t* Style;
  double Grid;
  bool Accepted;
  const char* NewStyle;
};

TEST(WordTables, AFloatingTableFirstInTheBodyGoesIntoTheFlow) {
  const TFlowCase cases[] = {
      {"first in the body", u"", u"position:absolute;top:10px;left:0px;max-width:500px;", 500, true,
       "max-width:500px;margin-top:10px;"},
      {"after a paragraph", u"<div>text</div>", u"position:absolute;top:10px;left:0px;max-width:500px;", 500, false, ""},
      {"after markers and blanks", u"<doc-section></doc-section>  ", u"position:absolute;top:10px;left:0px;max-width:500px;",
       500, true, "max-width:500px;margin-top:10px;"},
      {"left 3px", u"", u"position:absolute;top:0px;left:3px;max-width:500px;", 500, false, ""},
      {"left -2px", u"", u"position:absolute;top:0px;left:-2px;max-width:500px;", 500, true, "max-width:500px;"},
      {"margin-left 5px", u"", u"position:absolute;top:0px;margin-left:5px;max-width:500px;", 500, false, ""},
      {"margin-left -20px", u"", u"position:absolute;top:0px;margin-left:-20px;max-width:500px;", 500, true,
       "margin-left:-20px;max-width:500px;"},
      {"margin-left -21px", u"", u"position:absolute;top:0px;margin-left:-21px;max-width:500px;", 500, false, ""},
      {"float right", u"", u"position:absolute;top:0px;float:right;max-width:500px;direction:rtl;", 520, true,
       "max-width:500px;direction:rtl;margin-left:-20px;"},
      {"float right with a margin", u"", u"position:absolute;top:0px;float:right;margin-left:-2px;max-width:500px;", 500,
       false, ""},
      {"top 300 of 1000", u"", u"position:absolute;top:300px;max-width:500px;", 500, true, "max-width:500px;margin-top:300px;"},
      {"top 334 of 1000", u"", u"position:absolute;top:334px;max-width:500px;", 500, false, ""},
      {"top -20 within the top margin", u"", u"position:absolute;top:-20px;max-width:500px;", 500, true,
       "max-width:500px;margin-top:-20px;"},
      {"top -100 above it", u"", u"position:absolute;top:-100px;max-width:500px;", 500, false, ""},
      {"max-width 502 over grid 500", u"", u"position:absolute;top:0px;max-width:502px;", 500, false, ""},
      {"max-width 501 over grid 500", u"", u"position:absolute;top:0px;max-width:501px;", 500, true, "max-width:501px;"},
      {"z-index", u"", u"position:absolute;top:0px;max-width:500px;z-index:2;", 500, false, ""},
      {"without top", u"", u"position:absolute;max-width:500px;", 500, false, ""},
      {"not absolute", u"", u"top:0px;max-width:500px;", 500, false, ""},
  };
  for (const TFlowCase& c : cases) {
    TTableDoc doc;
    doc.FSections = {{816, 1100, 50, 0, 50, 0, 0, 0, 10}};
    doc.Html(String(c.Before) + u"<table style=\"" + c.Style + u"\"><tr><td>x</td></tr></table>");
    String style = u"unset";
    EXPECT_EQ(doc.FloatTableToFlow(doc.Find(u"table"), c.Grid, style), c.Accepted) << c.Name;
    EXPECT_EQ(Utf8(style), c.Accepted ? c.NewStyle : "") << c.Name;
  }
  // Only in the body: not in a header, not in a text-box story.
  TTableDoc header;
  header.FSections = {{816, 1100, 50, 0, 50, 0, 0, 0, 10}};
  header.Html(u"<table style=\"position:absolute;top:0px;max-width:500px;\"></table>");
  header.FInHeaderFooter = true;
  String style;
  EXPECT_FALSE(header.FloatTableToFlow(header.Find(u"table"), 500, style));
}

TEST(WordTables, AFinishedFloatingTableTakesItsFlowStyle) {
  TTableDoc doc;
  doc.FSections = {{816, 1100, 50, 0, 50, 0, 0, 0, 10}};
  doc.Html(u"<table style=\"position:absolute;top:12px;left:0px;max-width:100px;\"><tr><td style=\"page-break-inside:avoid;"
           u"height:20px;\" width=\"100\">x</td></tr></table>");
  doc.FinishTable(doc.Find(u"table"));
  EXPECT_EQ(doc.Body(),
            "<table style=\"min-width:100px;max-width:100px;margin-top:12px;\"><tr><td style=\"height:20px;\">x</td></tr>"
            "<col width=\"100\"/></table>");
}

TEST(WordTables, AFloatingTableAlongTheBodyGoesIntoTheFlow) {
  // Cells framed 10 px below the margin; the row end places the table at the left edge of
  // the column and defines one 500 px cell.
  const std::vector<TWordProperty> cell = {{kInTable, {1}}, Word(0x8418, 0), Word(0x8419, 150)};
  const std::vector<TWordProperty> end = {{kInTable, {1}},  {kTtp, {1}},        Word(0x8418, 0),
                                          Word(0x8419, 150), {0x360D, {0x00}}, Word(0x940E, 0),
                                          Word(0x940F, 150), Def({0, 7500})};
  TTableDoc doc;
  doc.FSections = {{532, 1100, 50, 16, 50, 16, 0, 0, 100}};
  doc.FPageWidthPx = 532;
  EXPECT_EQ(doc.Convert({{cell, u"a\a"}, {end, u"\a"}, {cell, u"b\a"}, {end, u"\a"}, {{}, u"after\r"}}),
            "<table style=\"min-width:500px;margin-left:-3px;max-width:500px;margin-top:10px;\"><tr><td>a</td></tr><tr>"
            "<td>b</td></tr><col width=\"500\"/></table><div>after&nbsp;</div>");
  // After a paragraph it stays where the frame puts it.
  TTableDoc later;
  later.FSections = doc.FSections;
  later.FPageWidthPx = 532;
  const std::string body = later.Convert({{{}, u"first\r"}, {cell, u"a\a"}, {end, u"\a"}});
  EXPECT_NE(body.find("<table style=\"min-width:500px;margin-left:-3px;left:0px;max-width:500px;position:absolute;top:10px;\">"),
            std::string::npos)
      << body;
}

TEST(WordTables, TheFlowTestsOfTheBodyFindTheirRowEnds) {
  TTableDoc doc;
  const auto para = [&](std::vector<TWordProperty> Props) {
    doc.FParaRuns.push_back({0, 0, doc.Style(std::move(Props))});
  };
  const std::vector<TWordProperty> inner = {{kInTable, {1}}, Word(kItap, 2)};
  para(kCell);                                     // 0
  para(inner);                                     // 1
  para(RowEnd({Word(kItap, 2), Def({0, 7500})}));  // 2: the inner row's end is passed over
  para(RowEnd({Def({0, 7500})}));                  // 3: the outer row's end
  para({});                                        // 4
  EXPECT_EQ(doc.FrameParaProps(0, 9), &doc.FParaRuns[3].Props->MergedProps);
  EXPECT_EQ(doc.FrameParaProps(1, 9), nullptr);  // not a depth-1 paragraph
  EXPECT_EQ(doc.FrameParaProps(4, 9), nullptr);
  EXPECT_EQ(doc.FrameParaProps(0, 2), nullptr);  // the range ends before the row does
  EXPECT_EQ(doc.FrameParaProps(-1, 2), nullptr);
  // The outer table of two, floating: its row end gives the grid width.
  doc.FSections = {{532, 1100, 50, 16, 50, 16, 0, 0, 100}};
  doc.Html(u"<table style=\"position:absolute;top:0px;max-width:500px;\"><tr><td><table><tr><td>x</td></tr></table></td>"
           u"</tr></table>");
  doc.FNode = doc.Find(u"td", 1);
  EXPECT_TRUE(doc.FlowOuterTable(2, 1, 9));
  EXPECT_FALSE(doc.FlowOuterTable(2, 4, 9));  // depth 0 before any row end
  EXPECT_FALSE(doc.FlowOuterTable(1, 1, 9));  // from a cell, level 1 is never asked
  EXPECT_FALSE(doc.FlowOuterTable(3, 1, 9));  // no third table
  // The inner table is in the flow already once it has a max-width and no position.
  doc.Find(u"table", 1)->SetAttr(u"style", u"max-width:100px;");
  doc.FNode = doc.Find(u"tr", 1);
  EXPECT_TRUE(doc.FlowOuterTable(1, 1, 9));
  // The row end of the table around FNode: its first row takes its indent for the test,
  // which the table's style does not keep.
  doc.FNode = doc.Find(u"td");
  EXPECT_TRUE(doc.FlowTableOfRow(doc.FParaRuns[3].Props->MergedProps));
  EXPECT_EQ(doc.TableRowIndent(doc.Find(u"table"), doc.FParaRuns[3].Props->MergedProps), -45);
  EXPECT_EQ(Utf8(doc.Find(u"table")->GetAttribute(u"style")), "position:absolute;top:0px;max-width:500px;");
  EXPECT_FALSE(doc.FlowTableOfRow(List({Def({0, 6000})})));  // 400 px of cells under 500 px
  EXPECT_FALSE(doc.FlowTableOfRow(List({{kDefTable, {3, 0, 0}}})));  // fewer boundaries than it claims
}

TEST(WordTables, AHeaderTableThatLeavesLittleRoomTakesTheTextWidth) {
  const auto header = [](int32_t TextRight) {
    auto doc = std::make_unique<TTableDoc>();
    doc->Html(u"<div class=\"pageheader\"><table style=\"position:absolute;left:140px;top:10px;max-width:600px;width:590px;\">"
              u"<tr><td style=\"padding-top:3px;height:20px;padding-bottom:4px;\">x</td><td>y</td></tr></table></div>");
    doc->FInHeaderFooter = true;
    doc->FHfBodyLimit = 900;
    doc->FHfHeaderDist = 20;
    doc->FHfTopMargin = 30;
    doc->FHfLeftMargin = 100;
    doc->FHfTextRight = TextRight;
    doc->FitHeaderTable(doc->Find(u"table"), 600);
    return doc->Body();
  };
  // 40 px free on the left, 30 on the right.
  EXPECT_EQ(header(770),
            "<div class=\"pageheader\"><table data-vyk-hf-reach=\"900\" style=\"position:absolute;left:140px;top:10px;"
            "width:600px;\"><tr><td style=\"padding-top:3px;height:27px;padding-bottom:4px;\">x</td><td>y</td></tr></table>"
            "</div>");
  // 100 px free on the right: unchanged.
  EXPECT_EQ(header(840),
            "<div class=\"pageheader\"><table style=\"position:absolute;left:140px;top:10px;max-width:600px;width:590px;\">"
            "<tr><td style=\"padding-top:3px;height:20px;padding-bottom:4px;\">x</td><td>y</td></tr></table></div>");
  // A centred table moves its left edge by half the difference of widths.
  TTableDoc centred;
  centred.Html(u"<table style=\"left:10px;text-align:center;width:580px;\"></table>");
  centred.WidenHeaderTable(centred.Find(u"table"), 600, -10);
  EXPECT_EQ(centred.Body(), "<table style=\"left:0px;text-align:center;width:600px;\"></table>");
}

TEST(WordTables, ParagraphsOfOneFrameAreCounted) {
  TTableDoc doc;
  const std::vector<TWordProperty> frame = {Word(0x841A, 2000), Word(0x8419, 65535)};
  const std::vector<TWordProperty> other = {Word(0x841A, 3000), Word(0x8419, 65535)};
  doc.Convert({{frame, u"A\r"}, {frame, u""}, {frame, u"B\r"}, {other, u"C\r"}});
  EXPECT_EQ(doc.CountFrameParas(0, 3), 2);
  EXPECT_EQ(doc.CountFrameParas(3, 99), 1);
  EXPECT_EQ(doc.CountFrameParas(-1, 3), 0);
  EXPECT_EQ(doc.CountFrameParas(7, 9), 0);
}

}  // namespace
}  // namespace tests::word
