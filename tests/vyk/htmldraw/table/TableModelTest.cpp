// The table model: row lists, row groups, column descriptors and the grid, the bounds on
// spans and columns, and the structure edits (sorting, deleting rows and columns,
// dropping redundant spans, the counts).
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

struct TGridCase {
  const char16_t* Html;
  const char* Grid;
};

// The markup core's table fixtures (tree-builder cases and tests/data/html/tables.html)
// and the span rules: rows x columns, then per row each cell's column, +colspan, /rowspan.
const TGridCase kGrids[] = {
    {u"<table><td>x</td></table>", "1x1 | 0"},
    {u"<table><tr><td>1<td>2<tr><td>3</table>", "2x2 | 0 1 | 0"},
    {u"<table><tbody><tr><td>1</td></tr><tbody><tr><td>2</table>", "2x1 | 0 | 0"},
    {u"<table><thead><tr><th>h</th></tr></thead><tfoot><tr><td>f</td></tr></tfoot>"
     u"<tbody><tr><td>1</td><td>2</td></tr></tbody></table>",
     "3x2 | 0 | 0 | 0 1"},
    {u"<table><colgroup><col width=10><col></colgroup><tr><td>c</td></tr></table>", "1x2 | 0"},
    {u"<table><tr><td>1<tr><td>2<td>3<tr><td>4</table>", "3x2 | 0 | 0 1 | 0"},
    {u"<table><tr><div>block in row</div><td>cell</td><div>after cell</div></tr></table>", "1x1 | 0"},
    {u"<table><tbody><tr><td>a</td></tr><img src=x.png></tbody></table>", "1x1 | 0"},
    {u"<table><tr><td><ul><li>item in cell<li>second</ul></td></tr></table>", "1x1 | 0"},
    // Spans: a column span makes no column by itself; a later cell does.
    {u"<table><tr><td colspan=3>a</table>", "1x1 | 0+3"},
    {u"<table><col><col><col><tr><td colspan=3>a</table>", "1x3 | 0+3"},
    {u"<table><col span=3><tr><td colspan=3>a</table>", "1x3 | 0+3"},
    {u"<table><tr><td colspan=2>a<td>b<tr><td>c<td>d<td>e</table>", "2x3 | 0+2 2 | 0 1 2"},
    {u"<table><tr><td colspan=0>a<td colspan=x>b</table>", "1x2 | 0 1"},
    // Row spans push the cells below; they never reach past the last row.
    {u"<table><tr><td rowspan=3>a<td>b<tr><td>c<tr><td>d</table>", "3x2 | 0/3 1 | 1 | 1"},
    {u"<table><tr><td rowspan=5>a<td>b<tr><td>c</table>", "2x2 | 0/2 1 | 1"},
    // rowspan=0 spans the rest of the row group (HTML 4.9.11), so c and d move right.
    {u"<table><tr><td rowspan=0>a<td>b<tr><td>c<td>d</table>", "2x3 | 0/2 1 | 1 2"},
    {u"<table><tr><td>a<td rowspan=2>b<td>c<tr><td>d<td>e</table>", "2x3 | 0 1/2 2 | 0 2"},
    // Spans that end after a row's last cell count down all the same.
    {u"<table><tr><td>a<td rowspan=2>b<td>c<td rowspan=2>d<tr><td>e<tr><td>f<td>g<td>h<td>i</table>",
     "3x4 | 0 1/2 2 3/2 | 0 | 0 1 2 3"},
    {u"<table><tr><td rowspan=2 colspan=2>a<td>b<tr><td>c<tr><td>d<td>e<td>f</table>", "3x3 | 0+2/2 2 | 2 | 0 1 2"},
    // Hidden cells and row groups are not in the grid.
    {u"<table><tr><td style='display:none'>a<td>b</table>", "1x1 | 0"},
    {u"<table><tbody style='display:none'><tr><td>x</tbody><tbody><tr><td>y<td>z</tbody></table>", "1x2 | 0 1"},
};

TEST(TableModel, GridsOfTheMarkupFixtures) {
  for (const TGridCase& c : kGrids) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTestDocument d(c.Html);
    TTableElement* t = TableIn(d);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(DumpGrid(t), c.Grid);
  }
}

TEST(TableModel, NestedTablesKeepTheirOwnGrids) {
  TTestDocument d(u"<table><tr><td>a<table><tr><td>1<td>2<td>3</table><td>b</table>");
  EXPECT_EQ(DumpGrid(TableIn(d, 0)), "1x2 | 0 1");
  EXPECT_EQ(DumpGrid(TableIn(d, 1)), "1x3 | 0 1 2");
}

TEST(TableModel, HeaderOnlyTableTreatsItsRowsAsBody) {
  TTestDocument d(u"<table><thead><tr><td>a</td></tr><tr><td>b</td></tr></thead></table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(t->Header->Count(), 0);
  EXPECT_EQ(t->Body->Count(), 2);
  EXPECT_EQ(t->RowCount, 2);
  EXPECT_EQ(t->Row(1), t->Body->Items(1));
}

TEST(TableModel, RowsStandingInTheTableGetATbody) {
  TTestDocument d(u"<table><caption>c</caption><tr><td>1</td></tr><tr><td>2</td></tr></table>");
  TTableElement* t = TableIn(d);
  ASSERT_EQ(t->TBodies->Count(), 1);
  TElement* tbody = t->TBodies->Items(0);
  EXPECT_EQ(tbody->Tag(), u"tbody");
  EXPECT_EQ(tbody->GetParent(), t);
  for (int32_t i = 0; i < t->Body->Count(); ++i) EXPECT_EQ(t->Body->Items(i)->GetParent(), tbody);
  EXPECT_EQ(BodyOrder(t), "1 2");
  ASSERT_NE(t->Caption, nullptr);
  EXPECT_EQ(CellText(t->Caption), "c");
  EXPECT_EQ(DumpGrid(t), "2x1 | 0 | 0");
}

// Rows the table moves into a row group of its own are styled in it, as the rows of a
// browser's implied row group are: rules that name the row group reach them.
TEST(TableModel, RowsMovedIntoATbodyAreStyledThere) {
  const struct {
    const char16_t* Rule;
    uint32_t Color;
  } cases[] = {{u"tbody td { color: red }", 0xFFFF0000u},     {u"tbody > tr { color: red }", 0xFFFF0000u},
               {u"table > tr td { color: red }", 0xFF000000u}, {u"td { color: red }", 0xFFFF0000u},
               {u"tr:first-child td { color: red }", 0xFFFF0000u}};
  for (const auto& c : cases) {
    TTestDocument d(u"<style>" + String(c.Rule) + u"</style><table><tr><td id=c>x</td></tr></table>");
    EXPECT_EQ(d.ById(u"c")->BaseStyle()->TextColor(), c.Color) << ElementU8(c.Rule);
  }
}

TEST(TableModel, HiddenRowGroupLeavesTheGrid) {
  TTestDocument d(
      u"<table><thead><tr><th>h</th></tr></thead><tbody id=g style='display:none'><tr><td>x</td></tr></tbody>"
      u"<tfoot><tr><td>f</td></tr></tfoot></table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(t->RowCount, 2);
  EXPECT_EQ(t->TFootFrom, 0);
  EXPECT_EQ(t->TFootTo, 0);
  EXPECT_EQ(t->THead, d.ByTag(u"thead"));
  // Shown again: the next style pass rebuilds the structure.
  d.ById(u"g")->SetAttribute(u"style", u"display:table-row-group");
  d.Doc->RecalcStyles();
  EXPECT_EQ(t->RowCount, 3);
  EXPECT_EQ(t->TFootFrom, 1);
}

TEST(TableModel, AHiddenGroupAmongManyRebuildsTheStructure) {
  // The groups are compared in the table's order; one hidden or shown anywhere, or
  // their order changed, is still found.
  constexpr int32_t kGroups = 300;
  String html = u"<table>";
  for (int32_t i = 0; i < kGroups; ++i)
    html += u"<tbody id=g" + platform::AsciiToString(std::to_string(i)) + u"><tr><td>x</td></tr></tbody>";
  TTestDocument d(html + u"</table>");
  TTableElement* t = TableIn(d);
  ASSERT_EQ(t->RowCount, kGroups);
  for (const char16_t* id : {u"g0", u"g150", u"g299"}) {
    SCOPED_TRACE(ElementU8(id));
    d.ById(id)->SetAttribute(u"style", u"display:none");
    d.Doc->RecalcStyles();
    EXPECT_EQ(t->RowCount, kGroups - 1);
    d.ById(id)->SetAttribute(u"style", u"display:table-row-group");
    d.Doc->RecalcStyles();
    EXPECT_EQ(t->RowCount, kGroups);
  }
  // The last group moved first and hidden: noted in the old order, it is found all the same.
  TElement* last = d.ById(u"g299");
  t->InsertBefore(d.ById(u"g0"), last);
  last->SetAttribute(u"style", u"display:none");
  d.Doc->RecalcStyles();
  EXPECT_EQ(t->RowCount, kGroups - 1);
  EXPECT_EQ(t->Row(0)->GetParent(), d.ById(u"g0"));
}

TEST(TableModel, TooManyColumnsRaise) {
  String cells;
  for (int32_t i = 0; i < 2048; ++i) cells += u"<td>";
  // A document goes on; the grid stays as far as it got.
  TTestDocument d(u"<table><tr>" + cells + u"</table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(t->ColCount, 2047);
  try {
    t->Prepare();
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Too many table columns");
  }
  // 2047 columns are allowed.
  TTestDocument ok(u"<table><col span=2047><tr><td>a</table>");
  TableIn(ok)->Prepare();
  EXPECT_EQ(TableIn(ok)->ColCount, 2047);
  EXPECT_THROW(TableIn(ok)->SetColCount(2048), platform::Exception);
}

// Spans claim what they like; the table keeps what its real cells and columns need.
TEST(TableModel, HugeSpansCostWhatTheRealCellsCost) {
  TTestDocument d(u"<table><tr><td colspan=2000000000 rowspan=2000000000>a<td rowspan=99999>b</table>");
  TTableElement* t = TableIn(d);
  TTableCell* a = t->GetCells(0, 0);
  EXPECT_EQ(a->ColSpan, kMaxCellColSpan);
  EXPECT_EQ(a->RowSpan(), 1);
  EXPECT_EQ(DumpGrid(t), "1x1025 | 0+1024 1024");
  EXPECT_TRUE(t->ColDesc.empty());
  t->Columns->SetCount(t->ColCount);
  t->Columns->Cols[1024].SetSpanContentWidth(1024, 50);
  t->Columns->Cols[1024].SetSpanMinWidth(1000000, 50);
  t->Columns->Cols[1024].SetSpanWidth(-5, 50);
  EXPECT_EQ(t->Columns->Cols[1024].FSpanContentWidths.size(), 1u);
  EXPECT_EQ(t->Columns->Cols[1024].FSpanMinWidths.size(), 1u);
  EXPECT_TRUE(t->Columns->Cols[1024].FSpanWidths.empty());
  // A descriptor claiming two billion columns stores no more than the limit, then raises.
  TTestDocument cols(u"<table><col span=2000000000><tr><td>a</table>");
  TTableElement* c = TableIn(cols);
  EXPECT_LE(c->ColDesc.size(), size_t(kTableColumnLimit));
  EXPECT_THROW(c->Prepare(), platform::Exception);
}

TEST(TableModel, SortingByAColumn) {
  TTestDocument d(
      u"<table><thead><tr><th><a>k</a><th><a>v</a></thead>"
      u"<tbody><tr><td>b<td>2<tr><td>a<td>3<tr><td>c<td>1</tbody></table>");
  TTableElement* t = TableIn(d);
  t->Sort(0, true);
  EXPECT_EQ(BodyOrder(t), "a b c");
  EXPECT_TRUE(t->RowsReordered);
  TElement* a0 = static_cast<TElement*>(d.ByTag(u"a", 0));
  EXPECT_TRUE(a0->HasClass(u"sort-up"));
  // The same column again: the other way round, whatever Asc says.
  t->Sort(0, true);
  EXPECT_EQ(BodyOrder(t), "c b a");
  EXPECT_TRUE(a0->HasClass(u"sort-down"));
  EXPECT_FALSE(a0->HasClass(u"sort-up"));
  // Another column sorts ascending; the old column's mark goes.
  t->SetSortColumn(1);
  EXPECT_EQ(BodyOrder(t), "c b a");
  EXPECT_TRUE(t->SortAscending);
  EXPECT_FALSE(a0->HasClass(u"sort-down"));
  EXPECT_TRUE(static_cast<TElement*>(d.ByTag(u"a", 1))->HasClass(u"sort-up"));
  // The tree is untouched until the table is written out.
  EXPECT_EQ(CellText(d.ByTag(u"tr", 1)), "b2");
  const std::string html = ElementU8(t->OuterHTML());
  EXPECT_LT(html.find(">c<"), html.find(">b<")) << html;
  EXPECT_LT(html.find(">b<"), html.find(">a<")) << html;
}

TEST(TableModel, SortingKeepsGroupsAndTotals) {
  TTestDocument d(
      u"<table><tr class=group><td>G1<tr><td>x2<tr><td>x1<tr class=total><td>T1"
      u"<tr class=group><td>G2<tr class=total><td>T2<tr><td>y9<tr><td>y5</table>");
  TTableElement* t = TableIn(d);
  t->Sort(0, true);
  EXPECT_EQ(BodyOrder(t), "G1 x1 x2 T1 G2 y5 y9 T2");
  t->Sort(0, true);
  EXPECT_EQ(BodyOrder(t), "G1 x2 x1 T1 G2 y9 y5 T2");
}

TEST(TableModel, FloatColumnsSortAsNumbers) {
  const struct {
    const char16_t* Html;
    const char* Order;
  } cases[] = {
      {u"<tr><td class=float>10<tr><td class=float>9<tr><td class=float>1 000<tr><td class=float>-2,5",
       "-2,5 9 10 1 000"},
      // Text that is no number keeps the text order for its pair.
      {u"<tr><td class=float>x<tr><td class=float>10", "10 x"},
      {u"<tr><td>10<tr><td>9", "10 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTestDocument d(String(u"<table>") + c.Html + u"</table>");
    TTableElement* t = TableIn(d);
    t->Sort(0, true);
    EXPECT_EQ(BodyOrder(t), c.Order);
  }
}

TEST(TableModel, DeletingTheLastRowDeletesTheTable) {
  TTestDocument d(u"<div id=host><table><tr><td>a</table></div>");
  TElement* host = d.ById(u"host");
  TableIn(d)->DeleteRow(0);
  EXPECT_EQ(d.ByTag(u"table"), nullptr);
  EXPECT_EQ(host->Count(), 0);
  EXPECT_TRUE(d.Doc->Changed);
}

TEST(TableModel, DeletingARowShortensTheSpansOverIt) {
  TTestDocument d(u"<table><tr><td rowspan=3>a<td>b<tr><td>c<tr><td>d<tr><td>e<td>f</table>");
  TTableElement* t = TableIn(d);
  t->DeleteRow(1);
  EXPECT_EQ(ElementU8(d.ByTag(u"td", 0)->GetAttribute(u"rowspan")), "2");
  EXPECT_EQ(DumpGrid(t), "3x2 | 0/2 1 | 1 | 0 1");
  // A spanning cell of the deleted row leaves a cell in the rows it covered.
  t->DeleteRow(0);
  EXPECT_EQ(DumpGrid(t), "2x2 | 0 1 | 0 1");
}

TEST(TableModel, DeletingAColumnNarrowsTheSpansOverIt) {
  TTestDocument d(u"<table><col><col span=3><tr><td colspan=2>a<td>b<td>c</table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(DumpGrid(t), "1x4 | 0+2 2 3");
  t->DeleteCol(1);
  TTableCell* a = t->GetCells(0, 0);
  EXPECT_EQ(a->ColSpan, 1);
  EXPECT_EQ(ElementU8(a->GetAttribute(u"colspan")), "1");
  EXPECT_EQ(ElementU8(d.ByTag(u"col", 1)->GetAttribute(u"span")), "2");
  EXPECT_EQ(DumpGrid(t), "1x3 | 0 1 2");
  // The cell starting in the column goes; so does a descriptor without span.
  t->DeleteCol(0);
  EXPECT_EQ(CellText(t->GetCells(0, 0)), "b");
  EXPECT_EQ(d.Doc->Body()->GetInnerHTML().find(u"<col>"), String::npos);
  EXPECT_EQ(DumpGrid(t), "1x2 | 0 1");
}

TEST(TableModel, RedundantColspansAreRemoved) {
  TTestDocument d(u"<table><tr><td colspan=2>a</table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(t->ColCount, 1);
  t->RemoveUnecessaryColspans();
  TTableCell* a = t->GetCells(0, 0);
  EXPECT_FALSE(a->HasAttribute(u"colspan"));
  EXPECT_EQ(a->ColSpan, 1);
  EXPECT_EQ(DumpGrid(t), "1x1 | 0");
  // Different spans starting in one column stay.
  TTestDocument mixed(u"<table><tr><td colspan=2>a<td>b<tr><td colspan=3>c</table>");
  TableIn(mixed)->RemoveUnecessaryColspans();
  EXPECT_EQ(DumpGrid(TableIn(mixed)), "2x3 | 0+2 2 | 0+3");
}

TEST(TableModel, ColumnAndRowCounts) {
  TTestDocument d(u"<table><tr><td>a</table>");
  TTableElement* t = TableIn(d);
  t->SetColCount(3);
  EXPECT_EQ(DumpGrid(t), "1x3 | 0 1 2");
  EXPECT_EQ(ElementU8(t->GetCells(2, 0)->GetAttribute(u"width")), "100");
  EXPECT_EQ(CellText(t->GetCells(2, 0)), "\u00A0");
  t->SetRowCount(2);
  EXPECT_EQ(DumpGrid(t), "2x3 | 0 1 2 | 0 1 2");
  t->SetColCount(1);
  t->SetRowCount(1);
  EXPECT_EQ(DumpGrid(t), "1x1 | 0");
  EXPECT_EQ(CellText(t->GetCells(0, 0)), "a");
}

TEST(TableModel, ColumnStyleSkipsGroupAndTotalRows) {
  TTestDocument d(u"<table><tr><td>a<td>1<tr class=total><td>t<td>2<tr><td>b<td>3</table>");
  TTableElement* t = TableIn(d);
  t->SetColumnStyle(1, u"color:red");
  EXPECT_EQ(ElementU8(t->GetCells(1, 0)->GetAttribute(u"style")), "color:red");
  EXPECT_FALSE(t->GetCells(1, 1)->HasAttribute(u"style"));
  EXPECT_EQ(ElementU8(t->GetCells(1, 2)->GetAttribute(u"style")), "color:red");
  EXPECT_TRUE(d.Doc->NeedRepaint);
}

TEST(TableModel, NewContentRebuildsTheStructure) {
  TTestDocument d(u"<table><tr><td>a</table>");
  TTableElement* t = TableIn(d);
  t->SetInnerHTML(
      u"<thead><tr><th>h</th><th>i</th></tr></thead><tbody><tr><td>1</td><td>2</td><td>3</td></tr></tbody>");
  EXPECT_EQ(t->Header->Count(), 1);
  EXPECT_EQ(DumpGrid(t), "2x3 | 0 1 | 0 1 2");
  EXPECT_EQ(t->TBodies->Count(), 1);
}

TEST(TableModel, RemovedRowGroupIsNoticedByTheStylePass) {
  TTestDocument d(u"<table><tbody><tr><td>a</tbody><tbody><tr><td>b</tbody></table>");
  TTableElement* t = TableIn(d);
  ASSERT_EQ(t->RowCount, 2);
  t->DeleteChild(d.ByTag(u"tbody", 1));
  // The table's own style stands; the pass only goes through it.
  ASSERT_TRUE(t->StyleCalculated());
  t->CalcStyle(d.Doc->Styles.get());
  EXPECT_EQ(t->RowCount, 1);
  EXPECT_EQ(t->TBodies->Count(), 1);
}

TEST(TableModel, UngroupingRestoresTheGroupedColumn) {
  TTestDocument d(
      u"<table><thead><tr><th field=a>A<td field=b>B</thead><tbody><tr class=group><td colspan=2>g"
      u"<tr><td field=a>1<th field=b>x<tr><td field=a>2<th field=b>y</tbody></table>");
  TTableElement* t = TableIn(d);
  t->Ungroup(u"b", 0);
  EXPECT_EQ(t->RowCount, 3);
  EXPECT_EQ(ElementU8(t->GetCells(0, 0)->Tag()), "th");
  EXPECT_EQ(CellText(t->GetCells(0, 0)), "B");
  EXPECT_EQ(CellText(t->GetCells(0, 1)), "x");
  EXPECT_EQ(ElementU8(t->GetCells(0, 1)->Tag()), "td");
  EXPECT_EQ(CellText(t->GetCells(1, 2)), "2");
  EXPECT_EQ(DumpGrid(t), "3x2 | 0 1 | 0 1 | 0 1");
}

TEST(TableModel, NeighboursCrossRows) {
  TTestDocument d(u"<table><tr><td>a<td>b<tr><td>c<td>d</table>");
  TTableElement* t = TableIn(d);
  TTableCell* b = t->GetCells(1, 0);
  TTableCell* c = t->GetCells(0, 1);
  EXPECT_EQ(b->GetNextRowCell(), nullptr);
  EXPECT_EQ(b->GetNextCell(), c);
  EXPECT_EQ(c->GetPreviousCell(), b);
  EXPECT_EQ(t->GetCells(0, 0)->GetPreviousCell(), nullptr);
  EXPECT_EQ(t->LastCell(), t->GetCells(1, 1));
}

TEST(TableModel, PagerMarkFoldsTheSlice) {
  TTestDocument d(u"<table><tr><td>a</table>");
  TTableElement* t = TableIn(d);
  const int64_t before = t->PagerStateMark();
  t->FirstBodyRow = 1;
  EXPECT_NE(t->PagerStateMark(), before);
  t->FirstBodyRow = 0;
  EXPECT_EQ(t->PagerStateMark(), before);
}

}  // namespace
}  // namespace vyk::tests
