// Table rows: span heights, the row layout over the table's columns, the height shares
// of the table layout, moving cells and the draggable bottom edge.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

// Stands in for the layout: the caller gives the outer rectangle and CalcRects brings the
// element's other rectangles in line with it. Setting OuterRect alone would leave those at their
// earlier values.
void Place(TElement* E, float Left, float Top, float Right, float Bottom) {
  E->OuterRect = {Left, Top, Right, Bottom};
  E->CalcRects();
}

// Joins the row heights with single blanks, top row first, so that one string comparison checks
// the whole table: rows of 35, 20 and 35 give "35 20 35".
std::string Heights(TTableElement* T) {
  std::string s;
  for (int32_t i = 0; i < T->RowCount; ++i) s += (i ? " " : "") + CSSNumberText(T->Row(i)->CalcHeight());
  return s;
}

// SpanHeights is indexed by the row span less two, since a span of one needs no entry. Setting
// span 3 to 90 therefore makes two entries, 0 for span 2 and 90 for span 3, and MaxRowSpan goes
// from 1 to 3. Asking for span 4, past the end of the list, gives 0.
TEST(TableRow, SpanHeightsByRowSpan) {
  TTestDocument d(u"<table><tr><td>a</table>");
  TTableRow* r = TableIn(d)->Row(0);
  EXPECT_EQ(r->MaxRowSpan(), 1);
  r->SetSpanHeight(3, 90);
  ASSERT_EQ(r->SpanHeights.size(), 2u);
  EXPECT_EQ(r->SpanHeights[0], 0);
  EXPECT_EQ(r->SpanHeights[1], 90);
  EXPECT_EQ(r->MaxRowSpan(), 3);
  EXPECT_EQ(r->GetSpanHeight(2), 0);
  EXPECT_EQ(r->GetSpanHeight(3), 90);
  EXPECT_EQ(r->GetSpanHeight(4), 0);
  r->ContentHeight = 20;
  EXPECT_EQ(r->MaxSpanHeight(), 90);
}

// RowLayout must keep the 90 px of the cell spanning three rows out of the row's own height. It
// files them under span 3, and the row stays as high as its one-row cell, 20 px.
TEST(TableRow, LayoutRecordsWhatRowSpanningCellsNeed) {
  TTestDocument d(
      u"<table cellpadding=0><tr><td rowspan=3 style='height:90px'></td><td style='height:20px'></td>"
      u"<tr><td>x</td><tr><td>y</td></table>");
  TTableElement* t = TableIn(d);
  // Three rows by two columns: the cell in column 0 covers three rows, so rows 1 and 2 hold a cell
  // in column 1 only.
  ASSERT_EQ(DumpGrid(t), "3x2 | 0/3 1 | 1 | 1");
  // The table's box building stands aside: each cell is built on its own.
  for (int32_t r = 0; r < t->RowCount; ++r)
    for (int32_t i = 0; i < t->Row(r)->Count(); ++i)
      if (TTableCell* c = HtAsTableCell(t->Row(r)->ChildNodes(i))) c->CalcBoxes(nullptr);
  // The columns have to exist before they can be given widths. Two of 50 px and three spacings of
  // 2 px make the inner width of 106.
  t->Columns->SetCount(t->ColCount);
  for (TTableColumn& c : t->Columns->Cols) c.Width.SetPx(50);
  t->InnerWidth = 106;
  TTableRow* r = t->Row(0);
  r->RowLayout();
  ASSERT_EQ(r->SpanHeights.size(), 2u);
  EXPECT_EQ(r->SpanHeights[0], 0);
  EXPECT_EQ(r->SpanHeights[1], 90);
  EXPECT_EQ(r->MaxRowSpan(), 3);
  EXPECT_EQ(r->ContentHeight, 20);
  EXPECT_EQ(r->CalcHeight(), 20);
  EXPECT_EQ(r->CalcWidth(), 106);
  // Cells sit in their columns, the spacing before each.
  TElement* second = t->GetCells(1, 0);
  // 2 px of spacing, the first column's 50 and another 2 put the left edge at 54; the column's own
  // 50 put the right edge at 104.
  EXPECT_EQ(second->OuterRect.Left, 54);
  EXPECT_EQ(second->OuterRect.Right, 104);
}

// A row with display:none is left out of RowCount, so it is fetched by its tag. The height of 30
// is planted to show that RowLayout resets it.
TEST(TableRow, HiddenRowHasNoHeight) {
  TTestDocument d(u"<table><tr style='display:none'><td>a<tr><td>b</table>");
  TTableRow* hidden = HtAsTableRow(d.ByTag(u"tr", 0));
  EXPECT_EQ(TableIn(d)->RowCount, 1);
  hidden->InnerHeight = 30;
  EXPECT_TRUE(hidden->RowLayout());
  EXPECT_EQ(hidden->InnerHeight, 0);
}

TEST(TableRow, RowOutsideATableIsABlock) {
  TTestDocument d(u"<div id=host></div>");
  TElement* row = d.Doc->CreateElement(u"tr");
  d.ById(u"host")->AppendChild(row);
  d.Doc->RecalcStyles();
  ASSERT_NE(HtAsTableRow(row), nullptr);
  EXPECT_EQ(HtAsTableRow(row)->Table, nullptr);
  EXPECT_EQ(row->BaseStyle()->Display(), dsBlock);
}

// The first two arguments are the first and last row, the third the height to share out. With only
// row 1 definite, rows 0 and 2 take 15 px each. Once every row is definite all of them share, 10
// px each whatever their height.
TEST(TableRow, ExtraHeightGoesToRowsWithoutADefiniteHeight) {
  TTestDocument d(u"<table><tr><td>a<tr><td>b<tr><td>c</table>");
  TTableElement* t = TableIn(d);
  for (int32_t i = 0; i < 3; ++i) Place(t->Row(i), 0, float(i) * 20, 100, float(i) * 20 + 20);
  t->Row(1)->HeightDefinite = true;
  t->GrowRowHeights(0, 2, 30);
  EXPECT_EQ(Heights(t), "35 20 35");
  for (int32_t i = 0; i < 3; ++i) t->Row(i)->HeightDefinite = true;
  t->GrowRowHeights(0, 2, 30);
  EXPECT_EQ(Heights(t), "45 30 45");
  // A range whose last row comes before its first is empty and changes nothing.
  t->GrowRowHeights(2, 1, 30);
  EXPECT_EQ(Heights(t), "45 30 45");
}

// Definite rows keep their heights until they are also marked relative. The loss is then shared in
// proportion to height: of 30 px, the row of 100 gives up 20 and the row of 50 gives up 10.
TEST(TableRow, OnlyRelativeDefiniteRowsShrink) {
  TTestDocument d(u"<table><tr><td>a<tr><td>b</table>");
  TTableElement* t = TableIn(d);
  Place(t->Row(0), 0, 0, 100, 100);
  Place(t->Row(1), 0, 100, 100, 150);
  for (int32_t i = 0; i < 2; ++i) t->Row(i)->HeightDefinite = true;
  t->ShrinkRowHeights(0, 1, 30);
  EXPECT_EQ(Heights(t), "100 50");
  for (int32_t i = 0; i < 2; ++i) t->Row(i)->HeightRelative = true;
  t->ShrinkRowHeights(0, 1, 30);
  EXPECT_EQ(Heights(t), "80 40");
}

// Moving the cell from column 3 to column 1 pushes cells 1 and 2 one column up, and the move back
// restores the order. Child order and Col are checked together, as both must change in step.
TEST(TableRow, MovingACellRenumbersTheColumnsBetween) {
  TTestDocument d(u"<table><tr><td>0<td>1<td>2<td>3</table>");
  TTableRow* r = TableIn(d)->Row(0);
  r->MoveCell(3, 1);
  std::string order;
  for (int32_t i = 0; i < r->Count(); ++i)
    if (TTableCell* c = HtAsTableCell(r->ChildNodes(i))) order += CellText(c) + "@" + std::to_string(c->Col) + " ";
  EXPECT_EQ(order, "0@0 3@1 1@2 2@3 ");
  r->MoveCell(1, 3);
  order.clear();
  for (int32_t i = 0; i < r->Count(); ++i)
    if (TTableCell* c = HtAsTableCell(r->ChildNodes(i))) order += CellText(c) + "@" + std::to_string(c->Col) + " ";
  EXPECT_EQ(order, "0@0 1@1 2@2 3@3 ");
}

// The cell "a" reaches down to 60, past the first row's bottom edge at 30, so near that edge the
// row cannot be sized at x = 50, while it can at x = 150 over "b". Well above the edge, or to the
// right of the cells, nothing blocks it.
TEST(TableRow, BottomEdgeAboveARowSpanningCellCannotBeDragged) {
  TTestDocument d(u"<table><tr><td rowspan=2>a<td>b<tr><td>c</table>");
  TTableElement* t = TableIn(d);
  TTableRow* first = t->Row(0);
  TTableRow* second = t->Row(1);
  Place(first, 0, 0, 200, 30);
  Place(second, 0, 30, 200, 60);
  Place(t->GetCells(0, 0), 0, 0, 100, 60);
  Place(t->GetCells(1, 0), 100, 0, 200, 30);
  // Cell rectangles are relative to their row: this one starts at 0 although its row starts at 30.
  Place(t->GetCells(1, 1), 100, 0, 200, 30);
  EXPECT_FALSE(first->CanSizeAt(50, 32, 0, 0));
  EXPECT_TRUE(first->CanSizeAt(150, 32, 0, 0));
  EXPECT_TRUE(first->CanSizeAt(50, 15, 0, 0));
  EXPECT_TRUE(first->CanSizeAt(250, 30, 0, 0));
  // Only the row's own cells count: the span from above does not block the next row.
  EXPECT_TRUE(second->CanSizeAt(50, 60, 0, 0));
}

}  // namespace
}  // namespace vyk::tests
