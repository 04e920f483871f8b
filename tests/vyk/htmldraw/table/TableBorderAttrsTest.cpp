// The border attributes of tables: "border", "bordercolor", "frame", "rules",
// "cellspacing" and "cellpadding" as the table's style and as its cells' border widths.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk::tests {
namespace {

// BorderStyleOf's value is used directly as an index here, so this order has to follow the numeric
// order of the border style enumeration. Inserting or moving a style there makes the expected
// texts name the wrong style, and a value above 9 would read past the end.
const char* const kStyles[] = {"none",   "hidden", "solid", "dotted", "dashed",
                               "double", "groove", "ridge", "inset",  "outset"};

// The table's computed border: width and style of each side, then the collapse model.
std::string TableBorder(TTableElement* T) {
  TBaseElementStyle* s = T->BaseStyle();
  std::string out;
  // Sides run 0 to 3 as top, right, bottom, left: frame=vsides below gives its two vertical lines
  // as sides 1 and 3.
  for (int32_t side = 0; side < 4; ++side)
    out += CSSNumberText(s->BorderWidthPxOf(side)) + ":" + kStyles[s->BorderStyleOf(side)] + " ";
  return out + (s->BorderCollapse() == bcCollapse ? "collapse" : "separate");
}

// Each cell's border widths, top right bottom left, rows separated by "|".
std::string CellBorders(TTableElement* T) {
  std::string out;
  for (int32_t r = 0; r < T->RowCount; ++r) {
    out += r ? " |" : "|";
    TTableRow* row = T->Row(r);
    // Children that are not cells are skipped. The four widths of a cell are joined without a
    // separator, so the text is only unambiguous while each width has a single digit.
    for (int32_t i = 0; i < row->Count(); ++i)
      if (TTableCell* c = HtAsTableCell(row->ChildNodes(i)))
        out += " " + CSSNumberText(c->BorderTop) + CSSNumberText(c->BorderRight) + CSSNumberText(c->BorderBottom) +
               CSSNumberText(c->BorderLeft);
  }
  return out;
}

// AttrBorder keeps the number from "border", with -1 when the attribute is absent, while the cells
// get a width of 1 or 0 whatever that number is: border='  +12' gives the table 12 and its cells
// 1. A negative or empty value counts as 1. A usable bordercolor turns outset into solid. A frame
// replaces the table's width by 1 on the sides it shows, though AttrBorder still reads 5 for
// border=5. A rules value switches the table to the collapsed model.
TEST(TableBorderAttrs, AttributesBecomeTheTablesBorder) {
  const struct {
    const char16_t* Attrs;
    int32_t AttrBorder;
    int32_t CellBorderWidth;
    const char* Border;
  } cases[] = {
      {u"border", 1, 1, "1:outset 1:outset 1:outset 1:outset separate"},
      {u"border=''", 1, 1, "1:outset 1:outset 1:outset 1:outset separate"},
      {u"border bordercolor=red", 1, 1, "1:solid 1:solid 1:solid 1:solid separate"},
      {u"border bordercolor=BorderColor", 1, 1, "1:outset 1:outset 1:outset 1:outset separate"},
      {u"border='  +12'", 12, 1, "12:outset 12:outset 12:outset 12:outset separate"},
      {u"border=-3", 1, 1, "1:outset 1:outset 1:outset 1:outset separate"},
      {u"border=0", 0, 0, "0:none 0:none 0:none 0:none separate"},
      {u"border=123456", 12345, 1, "12345:outset 12345:outset 12345:outset 12345:outset separate"},
      {u"border=3px", 3, 1, "3:outset 3:outset 3:outset 3:outset separate"},
      {u"frame=vsides border=5", 5, 1, "0:hidden 1:solid 0:hidden 1:solid separate"},
      {u"frame=BOX", -1, 0, "1:solid 1:solid 1:solid 1:solid separate"},
      {u"frame=sideways", -1, 0, "0:none 0:none 0:none 0:none separate"},
      {u"rules=none", -1, 0, "0:hidden 0:hidden 0:hidden 0:hidden collapse"},
      {u"rules=rows", -1, 1, "0:hidden 0:hidden 0:hidden 0:hidden collapse"},
      {u"border=2 rules=cols", 2, 1, "2:outset 2:outset 2:outset 2:outset collapse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Attrs));
    TTestDocument d(String(u"<table ") + c.Attrs + u"><tr><td>a</table>");
    TTableElement* t = TableIn(d);
    EXPECT_EQ(t->AttrBorder, c.AttrBorder);
    EXPECT_EQ(t->CellBorderWidth, c.CellBorderWidth);
    EXPECT_EQ(TableBorder(t), c.Border);
  }
}

TEST(TableBorderAttrs, FrameAndRulesFields) {
  TTestDocument d(u"<table frame=vsides rules=GROUPS bordercolor=blue><tr><td>a</table>");
  TTableElement* t = TableIn(d);
  EXPECT_TRUE(t->AttrFrame);
  // One bit per side in the order top, right, bottom, left: vsides is right and left, 2 + 8 = 10.
  EXPECT_EQ(t->AttrFrameSides, 10);
  EXPECT_EQ(t->AttrRules, htrGroups);
  EXPECT_TRUE(t->AttrBorderColor);
  EXPECT_TRUE(t->HasBorderAttrs());
  // A zero border and keywords that are not known for frame and rules leave the table as if it had
  // no border attributes.
  TTestDocument none(u"<table border=0 frame=nonsense rules=diagonal><tr><td>a</table>");
  EXPECT_FALSE(TableIn(none)->HasBorderAttrs());
}

TEST(TableBorderAttrs, SpacingAndPadding) {
  // Lays the attribute through the whole style path and returns the computed horizontal spacing as
  // text. The document ends with the call, so only the copied string may leave it.
  const auto spacing = [](const char16_t* Html) {
    TTestDocument d(Html);
    TMeasure m;
    TableIn(d)->BaseStyle()->BorderSpacingX(m);
    return CSSNumberText(m.PxF());
  };
  EXPECT_EQ(spacing(u"<table cellspacing=3><tr><td>a</table>"), "3");
  // The value goes in as it is written: one that ends in px already gets a second one.
  TTestDocument px(u"<table cellspacing=3px><tr><td>a</table>");
  EXPECT_NE(ElementU8(TableIn(px)->NodeRareData().FHintSelfStyle).find("border-spacing:3pxpx"), std::string::npos)
      << ElementU8(TableIn(px)->NodeRareData().FHintSelfStyle);
  // Text that could close the declaration is not taken.
  EXPECT_EQ(spacing(u"<table cellspacing='1;border:9px solid'><tr><td>a</table>"), "2");
  // Two tables in one document show that each reads its own attribute: 7 is taken as it stands,
  // and text that is no number falls back to 1.
  TTestDocument pad(u"<table cellpadding=7><tr><td>a</table><table cellpadding=x><tr><td>b</table>");
  EXPECT_EQ(TableIn(pad, 0)->CellPadding, 7);
  EXPECT_EQ(TableIn(pad, 1)->CellPadding, 1);
}

// In the expected texts each group of four digits is one cell, top right bottom left. An inner
// line belongs to both cells beside it: with rules=cols the left cell has its right side (0100)
// and the right cell its left side (0001).
TEST(TableBorderAttrs, CellBordersByRules) {
  const struct {
    const char16_t* Attrs;
    const char* Cells;
  } cases[] = {
      {u"border", "| 1111 1111 | 1111 1111"},
      {u"border=0", "| 0000 0000 | 0000 0000"},
      {u"rules=none", "| 0000 0000 | 0000 0000"},
      // Collapsed with hidden outer borders: the outer sides of the edge cells go.
      {u"rules=rows", "| 0010 0010 | 1000 1000"},
      {u"rules=cols", "| 0100 0001 | 0100 0001"},
      {u"rules=all frame=void", "| 0110 0011 | 1100 1001"},
      {u"rules=all frame=box", "| 1111 1111 | 1111 1111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Attrs));
    // In a grid of two by two each cell is a corner with two outer and two inner sides, so every
    // combination of frame and rules shows up in some cell.
    TTestDocument d(String(u"<table ") + c.Attrs + u"><tr><td>a<td>b<tr><td>c<td>d</table>");
    EXPECT_EQ(CellBorders(TableIn(d)), c.Cells);
  }
}

TEST(TableBorderAttrs, GroupRulesFollowRowAndColumnGroups) {
  TTestDocument d(
      u"<table rules=groups><colgroup><col><col></colgroup><col>"
      u"<thead><tr><td>a<td>b<td>c</thead><tbody><tr><td>d<td>e<td>f</tbody><tbody><tr><td>g<td>h<td>i</tbody>"
      u"</table>");
  TTableElement* t = TableIn(d);
  // The size is asserted, not just expected, because the lines after it index the vector.
  ASSERT_EQ(t->ColGroupEdges.size(), 3u);
  // Bit 1 marks the first column of a group and bit 2 the last. The colgroup covers columns 0 and
  // 1, which get 1 and 2; the single col after it is a group of its own, so it gets 1 + 2 = 3.
  EXPECT_EQ(t->ColGroupEdges[0], 1);
  EXPECT_EQ(t->ColGroupEdges[1], 2);
  EXPECT_EQ(t->ColGroupEdges[2], 3);
  ASSERT_EQ(t->RowGroupEdges.size(), 3u);
  // Each section holds a single row, which is both the first and the last of its group.
  for (uint8_t e : t->RowGroupEdges) EXPECT_EQ(e, 3);
  // Lines appear only between groups. There is none between columns 0 and 1, so the middle row's
  // first cell has top and bottom alone (1010), while its second also has the right side facing
  // column 2 (1110).
  EXPECT_EQ(CellBorders(t), "| 0010 0110 0011 | 1010 1110 1011 | 1000 1100 1001");
}

TEST(TableBorderAttrs, DeclaredCellBordersMeetTheAttributes) {
  TTestDocument d(
      u"<table border=1><tr><td id=a style='border-left-style:dotted'>a<td id=b style='border-left-style:none'>b"
      u"<td id=c style='border-left-width:4px'>c<td id=e style='border-left:3px solid'>e</table>");
  // A style alone keeps the 1 px width that the table's border attribute gives.
  EXPECT_EQ(d.ById(u"a")->BorderLeft, 1);
  // A border style of none takes the width to 0, whatever the attribute set.
  EXPECT_EQ(d.ById(u"b")->BorderLeft, 0);
  // A width alone is enough to get 4 px, because the style still comes from the table's
  // attributes.
  EXPECT_EQ(d.ById(u"c")->BorderLeft, 4);
  EXPECT_EQ(d.ById(u"e")->BorderLeft, 3);
  // A declaration for one side leaves the other sides with the attribute's width.
  EXPECT_EQ(d.ById(u"b")->BorderTop, 1);
}

// The flag is expected when the collapsed cells have lines along the table's whole outer edge.
// With rules=rows the cells have no left or right lines, so the box frame is not covered by them;
// in the separate model the flag stays off even though the cells have borders.
TEST(TableBorderAttrs, CellsCoverTheCollapsedTableBorder) {
  TTestDocument covered(u"<table rules=all frame=box><tr><td>a<td>b<tr><td>c<td>d</table>");
  EXPECT_TRUE(TableIn(covered)->AttrCellBorders);
  TTestDocument open(u"<table rules=rows frame=box><tr><td>a<td>b<tr><td>c<td>d</table>");
  EXPECT_FALSE(TableIn(open)->AttrCellBorders);
  TTestDocument separate(u"<table border=1><tr><td>a</table>");
  EXPECT_FALSE(TableIn(separate)->AttrCellBorders);
}

// Both lookups take the column first, then the row. Position (0, 1) is covered by the cell that
// spans down from row 0, so the search climbs to it; the other positions hold cells that start
// there. Column 5 is outside the two-column grid and gives null.
TEST(TableBorderAttrs, CellAtOrAboveFollowsRowSpans) {
  TTestDocument d(u"<table><tr><td rowspan=2>a<td>b<tr><td>c<tr><td>d<td>e</table>");
  TTableElement* t = TableIn(d);
  EXPECT_EQ(t->CellAtOrAbove(0, 1), t->GetCells(0, 0));
  EXPECT_EQ(t->CellAtOrAbove(1, 1), t->GetCells(1, 1));
  EXPECT_EQ(t->CellAtOrAbove(0, 2), t->GetCells(0, 2));
  EXPECT_EQ(t->CellAtOrAbove(5, 2), nullptr);
}

}  // namespace
}  // namespace vyk::tests
