// Editing a live table: lookups, tab-separated export, inserting rows and columns under
// spans, moving a column with its sort marker and grouping the body by a column.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "tests/vyk/htmldraw/text/TextRunsFixture.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

TEST(TableEditing, AsCSVQuotesEveryCellAndSeparatesRowsWithCRLF) {
  const struct {
    const char16_t* Html;
    const char* Csv;
  } cases[] = {
      {u"<table><tr><td>a<td>b<tr><td>c<td>d</table>", "\"a\"\t\"b\"\r\n\"c\"\t\"d\""},
      // A double quote doubled; trailing white space dropped.
      {u"<table><tr><td>say \"hi\"  <td>x</table>", "\"say \"\"hi\"\"\"\t\"x\""},
      // A column span repeats its text; a row span leaves the column empty below.
      {u"<table><tr><td colspan=2>w<tr><td>l<td>r</table>", "\"w\"\t\"w\"\r\n\"l\"\t\"r\""},
      {u"<table><tr><td rowspan=2>t<td>1<tr><td>2</table>", "\"t\"\t\"1\"\r\n\t\"2\""},
  };
  for (const auto& c : cases) {
    TTestDocument d(c.Html);
    EXPECT_EQ(ElementU8(TableIn(d)->AsCSV()), c.Csv) << ElementU8(c.Html);
  }
}

TEST(TableEditing, LookupsOfHeaderAndBodyCells) {
  TTestDocument d(
      u"<table><thead><tr><th>h0<th>h1</thead><tbody><tr><td>a<td>b<tr><td colspan=2>c</tbody></table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(CellText(t->HeaderCell(1)), "h1");
  EXPECT_EQ(CellText(t->BodyCell(1)), "c");
  EXPECT_EQ(t->HeaderCell(5), nullptr);
  TTestDocument none(u"<table><tr><td>a</table>");
  EXPECT_EQ(TableIn(none)->HeaderCell(0), nullptr);
}

TEST(TableEditing, InsertingAColumnWidensSpansOverTheInsertPoint) {
  TTestDocument d(u"<table><tr><td colspan=2>ab<td>c<tr><td>a<td>b<td>c</table>");
  TTableElement* t = TableIn(d);
  TElement* col = t->InsertCol(1, u"n", u"40");
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(col->Tag(), u"col");
  EXPECT_EQ(col->GetAttribute(u"width"), u"40");
  // Row 0: the spanning cell now spans 3; row 1: a new cell after the first.
  EXPECT_EQ(DumpGrid(t), "2x4 | 0+3 3 | 0 1 2 3");
  EXPECT_EQ(ElementU8(t->AsCSV()), "\"ab\"\t\"ab\"\t\"ab\"\t\"c\"\r\n\"a\"\t\"n\"\t\"b\"\t\"c\"");
}

TEST(TableEditing, InsertingAColumnAtTheStartKeepsTheCellTag) {
  TTestDocument d(u"<table><tr><th style='color:red'>h<td>x<tr><td>a<td>b</table>");
  TTableElement* t = TableIn(d);
  t->InsertCol(0, u"n", u"");
  EXPECT_EQ(DumpGrid(t), "2x3 | 0 1 2 | 0 1 2");
  TTableCell* first = t->GetCells(0, 0);
  EXPECT_EQ(first->Tag(), u"th");
  EXPECT_EQ(first->GetAttribute(u"style"), u"color:red");
  EXPECT_EQ(t->GetCells(0, 1)->Tag(), u"td");
  EXPECT_EQ(CellText(t->GetCells(0, 1)), "n");
}

TEST(TableEditing, InsertingARowUnderARowSpanRaisesIt) {
  TTestDocument d(u"<table><tr><td rowspan=2>s<td>a<tr><td>b</table>");
  TTableElement* t = TableIn(d);
  t->InsertRow(1, u"n");
  EXPECT_EQ(t->GetCells(0, 0)->GetAttribute(u"rowspan"), u"3");
  // The new row has no cell in column 0.
  EXPECT_EQ(DumpGrid(t), "3x2 | 0/3 1 | 1 | 1");
  EXPECT_EQ(CellText(t->Row(1)), "n");
  t->InsertRow(0, u"top");
  EXPECT_EQ(DumpGrid(t), "4x2 | 0 1 | 0/3 1 | 1 | 1");
}

TEST(TableEditing, MovingAColumnTakesTheSortMarkerAlong) {
  TTestDocument d(
      u"<table><thead><tr><th><a>k</a><th><a>v</a><th><a>w</a></thead>"
      u"<tbody><tr><td>b<td>2<td>x<tr class=group><td colspan=3>G<tr><td>a<td>3<td>y</tbody></table>");
  TTableElement* t = TableIn(d);
  t->Sort(2, true);
  ASSERT_EQ(t->SortColumn, 2);
  int32_t movedFrom = -1, movedTo = -1;
  TElement* movedTable = nullptr;
  d.Doc->AfterTableColumnMoved = [&](TElement* T, int32_t A, int32_t B) {
    movedTable = T;
    movedFrom = A;
    movedTo = B;
  };
  t->MoveColumn(2, 0);
  EXPECT_EQ(t->SortColumn, 0);
  EXPECT_EQ(CellText(t->HeaderCell(0)), "w");
  EXPECT_TRUE(static_cast<TElement*>(d.ByTag(u"a", 0))->HasClass(u"sort-up"));
  EXPECT_EQ(movedTable, t);
  EXPECT_EQ(movedFrom, 2);
  EXPECT_EQ(movedTo, 0);
  // Data rows moved; the group row keeps its single spanning cell.
  const std::string csv = ElementU8(t->AsCSV());
  EXPECT_NE(csv.find("\"x\"\t\"b\"\t\"2\""), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"G\"\t\"G\"\t\"G\""), std::string::npos) << csv;
}

TEST(TableEditing, GroupingByAColumn) {
  TTestDocument d(
      u"<table><thead><tr><th>k<th>v</thead><tbody><tr><td>B<td>3<tr><td>A<td>1<tr><td>A<td>2"
      u"<tr class=total><td>Z<td>6</tbody></table>");
  TTableElement* t = TableIn(d);
  t->Group(0);
  // Two group rows, A and B; the total row starts no group.
  EXPECT_EQ(t->Body->Count(), 6);
  std::string groups;
  for (int32_t i = 0; i < t->Body->Count(); ++i) {
    TElement* r = t->Body->Items(i);
    if (r->GetAttribute(u"class") == u"group") groups += CellText(r) + " ";
  }
  EXPECT_EQ(groups, "A B ");
  // The grouped column is hidden in every row, header included.
  EXPECT_EQ(t->Header->Items(0)->ChildNodes(0)->Tag(), u"desc");
  for (int32_t i = 0; i < t->Body->Count(); ++i) {
    TElement* r = t->Body->Items(i);
    if (r->GetAttribute(u"class") == u"group") continue;
    EXPECT_EQ(r->ChildNodes(0)->Tag(), u"desc") << i;
  }
}

// In the designer grid the pointer near the table's top-left corner offers a row at the
// top, near a row's bottom edge a row below it, and above a column edge a column there
// (ColCount for the right edge); the options choose which marks are offered.
TEST(TableEditing, MouseMoveSetsTheAddMarks) {
  TTextRunsDocument d(
      u"<body style='margin:0'><table cellspacing=0 cellpadding=0><tr><td>ab<td>cd<tr><td>e<td>f</table></body>");
  THtDocument* doc = d.Doc.Doc.get();
  doc->CalcSize(800, 600);
  TTableElement* t = TableIn(d.Doc);
  const THtDrawInfo none{};
  const float rowBottom = t->Row(0)->OuterRect.Bottom;
  const float rightEdge = t->Columns->ColumnLeft(t->ColCount, 1);
  // Outside the designer grid nothing is offered.
  t->MouseMove(0, 0, 0, false, none);
  EXPECT_EQ(t->AddRowMark, -1);
  doc->DesignerGrid = true;
  t->MouseMove(0, 0, 0, false, none);
  EXPECT_EQ(t->AddRowMark, -1);  // no option set
  doc->Options.Include(hoAddRowMarks);
  doc->Options.Include(hoAddColMarks);
  doc->NeedRepaint = false;
  t->MouseMove(0, 0, 0, false, none);
  EXPECT_EQ(t->AddRowMark, 0);
  EXPECT_EQ(t->AddColMark, -1);
  EXPECT_TRUE(doc->NeedRepaint);
  EXPECT_EQ(doc->ActiveTable, t);
  EXPECT_EQ(doc->Event.Target, t);
  t->MouseMove(0, int32_t(rowBottom) + 2, 0, false, none);
  EXPECT_EQ(t->AddRowMark, 1);
  t->MouseMove(int32_t(rightEdge) - 3, -5, 0, false, none);
  EXPECT_EQ(t->AddRowMark, -1);
  EXPECT_EQ(t->AddColMark, t->ColCount);
  // A pressed button keeps the marks as they are.
  t->MouseMove(0, 0, hssLeft, false, none);
  EXPECT_EQ(t->AddColMark, t->ColCount);
  // Far from every edge: no mark.
  t->MouseMove(int32_t(rightEdge) / 2 + 3, int32_t(rowBottom) / 2 + 30, 0, false, none);
  EXPECT_EQ(t->AddRowMark, -1);
  EXPECT_EQ(t->AddColMark, -1);
}

}  // namespace
}  // namespace vyk::tests
