// Table cells: spans read from the markup, defaults taken from the table, style
// normalisation, and merging and splitting cells by changing their spans.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

// Counts the cell elements in the row, not the columns they cover: a cell with colspan=3 adds one.
int32_t CellCount(TElement* Row) {
  int32_t n = 0;
  for (int32_t i = 0; i < Row->Count(); ++i) n += HtAsTableCell(Row->ChildNodes(i)) ? 1 : 0;
  return n;
}

// Only direct children are counted, so a break nested in another element would be missed.
int32_t BreaksIn(TElement* E) {
  int32_t n = 0;
  for (int32_t i = 0; i < E->Count(); ++i) n += E->ChildNodes(i)->Tag() == u"br" ? 1 : 0;
  return n;
}

// Values above 1024 are cut to 1024, and zero or negative ones are raised to 1. Text without a
// number leaves the span as it was, which is why the cell starts with 2 and not with the default
// of 1.
TEST(TableCell, ColspanIsClamped) {
  const struct {
    const char16_t* Value;
    int32_t Span;
  } cases[] = {{u"5000", 1024}, {u"0", 1}, {u"-3", 1}, {u" 7 ", 7}, {u"x", 2}, {u"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Value));
    TTestDocument d(u"<table><tr><td colspan=2>a</table>");
    TTableCell* cell = HtAsTableCell(d.ByTag(u"td"));
    cell->ParseAttribute(u"colspan", c.Value);
    EXPECT_EQ(cell->ColSpan, c.Span);
  }
}

TEST(TableCell, RowspanIsReadWithinTheRowsLeft) {
  TTestDocument d(
      u"<table><tr><td id=a rowspan=0>a<td id=b rowspan=x>b<tr><td id=c rowspan=10>c<td id=e rowspan=-1>e"
      u"<tr><td id=f>f</table>");
  // rowspan=0: the three rows of the group the parser opened.
  EXPECT_EQ(HtAsTableCell(d.ById(u"a"))->RowSpan(), 3);
  // A rowspan that is no number, like the negative one of the last cell in row 1, reads as 1.
  EXPECT_EQ(HtAsTableCell(d.ById(u"b"))->RowSpan(), 1);
  // The cell starts in the second of three rows, so only 2 of the 10 rows asked for are left.
  EXPECT_EQ(HtAsTableCell(d.ById(u"c"))->RowSpan(), 2);
  EXPECT_EQ(HtAsTableCell(d.ById(u"e"))->RowSpan(), 1);
  EXPECT_EQ(HtAsTableCell(d.ById(u"f"))->RowSpan(), 1);
}

TEST(TableCell, DefaultsFromTheTable) {
  TTestDocument d(
      u"<table border=1><tr><th id=h>h<td id=d>d</table>"
      u"<table border=1 bordercolor=red><tr><td id=r>r</table>"
      u"<table border=1 rules=all><tr><td id=a>a</table>");
  // A header cell is centred by default, while a plain cell takes whatever the document's default
  // is.
  EXPECT_EQ(d.ById(u"h")->DefaultTextAlign(), thCenter);
  EXPECT_EQ(d.ById(u"d")->DefaultTextAlign(), d.Doc->DefaultTextAlign());
  // Inset is the default only with a plain border attribute; a bordercolor or a rules value on the
  // table each gives another style.
  EXPECT_EQ(d.ById(u"d")->DefaultBorderStyle(), lsInset);
  EXPECT_NE(d.ById(u"r")->DefaultBorderStyle(), lsInset);
  EXPECT_NE(d.ById(u"a")->DefaultBorderStyle(), lsInset);
}

TEST(TableCell, StyleIsNormalisedForTheTable) {
  TTestDocument d(
      u"<table cellpadding=5><tr style='background-color:#ffff00'>"
      u"<td id=c style='margin:7px;float:left;padding-left:3px'>c<td id=o style='background-color:#0000ff'>o</table>");
  TElement* c = d.ById(u"c");
  TBaseElementStyle* s = c->BaseStyle();
  EXPECT_EQ(s->Display(), dsTableCell);
  // Float and margins declared on a cell are dropped, since the table alone places it.
  EXPECT_EQ(s->Float(), fNone);
  EXPECT_EQ(c->MarginLeft, 0);
  EXPECT_EQ(c->MarginTop, 0);
  // The table's cellpadding fills just the sides the cell does not declare: top and right get 5,
  // the left keeps its own 3.
  EXPECT_EQ(c->PaddingTop, 5);
  EXPECT_EQ(c->FPaddingRight, 5);
  EXPECT_EQ(c->FPaddingLeft, 3);
  // The row's background shows in a cell without its own.
  const uint32_t yellow = d.ByTag(u"tr")->BaseStyle()->BackgroundColor();
  EXPECT_EQ(s->BackgroundColor(), yellow);
  EXPECT_NE(d.ById(u"o")->BaseStyle()->BackgroundColor(), yellow);
}

TEST(TableCell, GrowingTheColspanAbsorbsTheNeighbours) {
  TTestDocument d(u"<table><tr><td>a<td>b<td>c<tr><td>d<td>e<td>f</table>");
  TTableElement* t = TableIn(d);
  TTableCell* a = t->GetCells(0, 0);
  // The two cells to the right are removed and their content is appended to this one, with a break
  // for each absorbed cell.
  a->SetColSpan(3);
  EXPECT_EQ(CellCount(t->Row(0)), 1);
  EXPECT_EQ(ElementU8(a->GetAttribute(u"colspan")), "3");
  EXPECT_EQ(CellText(a), "a b c");
  EXPECT_EQ(BreaksIn(a), 2);
  // The grid text gives rows by columns, then the start column of each cell in each row, with +n
  // for a column span and /n for a row span.
  EXPECT_EQ(DumpGrid(t), "2x3 | 0+3 | 0 1 2");
  // Back to one column: two new cells after it, holding a no-break space.
  a->SetColSpan(1);
  // A span of 1 is stored by removing the attribute, not by writing "1".
  EXPECT_FALSE(a->HasAttribute(u"colspan"));
  EXPECT_EQ(CellCount(t->Row(0)), 3);
  EXPECT_EQ(CellText(t->GetCells(1, 0)), "\u00A0");
  EXPECT_EQ(DumpGrid(t), "2x3 | 0 1 2 | 0 1 2");
}

TEST(TableCell, GrowingTheColspanShortensAWiderNeighbour) {
  TTestDocument d(u"<table><tr><td>a<td colspan=3>b<tr><td>c<td>d<td>e<td>f</table>");
  TTableElement* t = TableIn(d);
  // The neighbour covers columns 1 to 3 and only column 1 is needed. It keeps its content, moves
  // to start at column 2 and shrinks from 3 columns to 2.
  t->GetCells(0, 0)->SetColSpan(2);
  EXPECT_EQ(CellText(t->GetCells(0, 0)), "a");
  EXPECT_EQ(DumpGrid(t), "2x4 | 0+2 2+2 | 0 1 2 3");
}

TEST(TableCell, RowspanChangesOnlyOverEqualSpans) {
  // The cells below have column spans 1 and 2: refused, nothing changes.
  TTestDocument mixed(u"<table><tr><td>a<td>b<tr><td>c<td>d<tr><td colspan=2>e</table>");
  TTableElement* m = TableIn(mixed);
  m->GetCells(0, 0)->SetRowSpan(3);
  EXPECT_FALSE(m->GetCells(0, 0)->HasAttribute(u"rowspan"));
  // The dump proves that the first two rows were not merged either: the check covers all the rows
  // asked for before any cell is touched.
  EXPECT_EQ(DumpGrid(m), "3x2 | 0 1 | 0 1 | 0+2");
  // Equal spans: the cells below are absorbed.
  TTestDocument d(u"<table><tr><td>a<td>b<tr><td>c<td>d<tr><td>e<td>f</table>");
  TTableElement* t = TableIn(d);
  TTableCell* a = t->GetCells(0, 0);
  a->SetRowSpan(3);
  EXPECT_EQ(ElementU8(a->GetAttribute(u"rowspan")), "3");
  EXPECT_EQ(CellText(a), "ace");
  // Only column 0 is merged. The second and third rows keep their cells in column 1 and now start
  // there.
  EXPECT_EQ(DumpGrid(t), "3x2 | 0/3 1 | 1 | 1");
  // And split again: a new cell in every row given up.
  a->SetRowSpan(1);
  EXPECT_FALSE(a->HasAttribute(u"rowspan"));
  EXPECT_EQ(DumpGrid(t), "3x2 | 0 1 | 0 1 | 0 1");
}

// A merge over the full width would leave the absorbed row without any cell, so that row is
// removed and no rowspan is written: three rows become two.
TEST(TableCell, FullWidthCellsNeverKeepARowspan) {
  TTestDocument d(u"<table><tr><td colspan=2>a<tr><td colspan=2>b<tr><td>c<td>d</table>");
  TTableElement* t = TableIn(d);
  TTableCell* a = t->GetCells(0, 0);
  a->SetRowSpan(2);
  EXPECT_FALSE(a->HasAttribute(u"rowspan"));
  EXPECT_EQ(CellText(a), "ab");
  EXPECT_EQ(BreaksIn(a), 1);
  EXPECT_EQ(DumpGrid(t), "2x2 | 0+2 | 0 1");
  // Several cells below: the spans differ, nothing happens.
  TTestDocument several(u"<table><tr><td colspan=2>a<tr><td>b<td>c</table>");
  // The two cells below have a span of 1 each against 2 above, so the merge is refused even though
  // together they cover the same columns.
  TableIn(several)->GetCells(0, 0)->SetRowSpan(2);
  EXPECT_EQ(DumpGrid(TableIn(several)), "2x2 | 0+2 | 0 1");
}

TEST(TableCell, MergedCellKeepsTheAbsorbedRightBorder) {
  TTestDocument d(u"<table><tr><td>a<td style='border-right:3px solid red'>b</table>");
  TTableCell* a = TableIn(d)->GetCells(0, 0);
  // The absorbed cell's right side becomes the right side of the merged cell, so its border has to
  // move into the style attribute of the cell that stays.
  a->SetColSpan(2);
  EXPECT_NE(ElementU8(a->GetAttribute(u"style")).find("border-right"), std::string::npos)
      << ElementU8(a->GetAttribute(u"style"));
}

TEST(TableCell, CellOutsideATableIsABlock) {
  TTestDocument d(u"<div id=host></div>");
  // The cell is created and appended by calls, not markup, so its style is computed only by the
  // RecalcStyles below; Display is read after that.
  TElement* cell = d.Doc->CreateElement(u"td");
  d.ById(u"host")->AppendChild(cell);
  d.Doc->RecalcStyles();
  // Asserted because the next line dereferences the result. The element is still a cell object; it
  // just has no table, and its display falls back to block.
  ASSERT_NE(HtAsTableCell(cell), nullptr);
  EXPECT_EQ(HtAsTableCell(cell)->Table(), nullptr);
  EXPECT_EQ(cell->BaseStyle()->Display(), dsBlock);
}

}  // namespace
}  // namespace vyk::tests
