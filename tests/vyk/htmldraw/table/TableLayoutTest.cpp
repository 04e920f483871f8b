// Table layout through the document's layout pass, text measured 8 px a character with
// 20 px lines: cell spacing, auto and fixed column widths, row spans and the geometry of
// fixture tables.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/table/TableFixture.h"
#include "tests/vyk/htmldraw/text/LineBreakerFixture.h"
#include "vyk/htmldraw/table/CellBaselines.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk::tests {
namespace {

struct TLaidOutTable {
  explicit TLaidOutTable(const String& Html, int32_t Width = 800)
      : D(u"<body style='margin:0'>" + Html + u"</body>") {
    D.Doc.Doc->CalcSize(Width, 600);
  }
  TTableElement* Table() const { return TableIn(D.Doc); }
  std::string Columns() const {
    std::string s;
    for (const TTableColumn& c : Table()->Columns->Cols)
      s += (s.empty() ? "" : " ") + ElementU8(TableOneDecimal(c.Pixels()));
    return s;
  }
  float Width() const { return Table()->CalcWidth(); }
  float RowHeight(int32_t I) const { return Table()->Row(I)->CalcHeight(); }
  TTextRunsDocument D;
};

// Column widths of auto-width tables against CSS 2.1 automatic table layout
// (https://www.w3.org/TR/CSS21/tables.html#auto-table-layout) as browsers apply it: a
// column gets its max-content width when the maxima fit, widths grow in proportion to
// the maxima when the table is wider, and shrink towards the minima when it is narrower.
// Cells carry 1 px padding each side and the separated-border spacing is 2 px.
// Differences prescribed here, named in the rows: a percentage column sets a minimum
// table width of its max-content over its share ("pct"); an auto-width table never
// stretches to its container but keeps its preferred width ("preferred").
struct TWidthCase {
  const char* Name;
  const char16_t* Html;
  int32_t Container;
  const char* Columns;
  float TableWidth;
};

const TWidthCase kWidthCases[] = {
    // preferred: 26 + 42 + 3 spacings, not the 800 px of the body.
    {"preferred", u"<table><tr><td>abc<td>defgh</table>", 800, "26 42", 74},
    // Too narrow for the maxima: both columns shrink towards their minima
    // ("aaa bbb ccc" min 26 / max 90, "dd" 18), as browsers do.
    {"narrow", u"<table><tr><td>aaa bbb ccc<td>dd</table>", 60, "36 18", 60},
    // The minimum wins over a narrower container: the table overflows.
    {"below minimum", u"<table><tr><td>aaa bbb ccc<td>dd</table>", 20, "26 18", 50},
    // A set width wider than the maxima: the auto columns grow in proportion to them.
    {"set width", u"<table style='width:206px'><tr><td>abc<td>defgh</table>", 800, "76.5 123.5", 206},
    // A span's width is shared over the columns it covers. Difference: the spacing
    // between the spanned columns is not taken off first (browsers give 40 40, table 86).
    {"span", u"<table><tr><td>a<td>b<tr><td colspan=2>abcdefghij</table>", 800, "41 41", 88},
    // A set width, set columns and spans of three and two columns that share the third,
    // each as wide as its columns: all fits. Taken span length by span length, the
    // shorter span's width was counted again under the longer one, and the table took
    // 410 px (a header table ran past the page's edge so).
    {"overlapping spans",
     u"<style>td { padding: 0 }</style><table style='border-collapse:collapse; width:220px'>"
     u"<col width=10><col width=10><col width=190><col width=10>"
     u"<tr><td colspan=3 style='width:210px'>a<td style='width:10px'>b"
     u"<tr><td style='width:10px'>c<td style='width:10px'>d<td colspan=2 style='width:200px'>e</table>",
     800, "10 10 190 10", 220},
};

class TableWidths : public testing::TestWithParam<TWidthCase> {};

TEST_P(TableWidths, MatchAutomaticLayout) {
  const TWidthCase& c = GetParam();
  TLaidOutTable t(c.Html, c.Container);
  EXPECT_EQ(t.Columns(), c.Columns);
  EXPECT_FLOAT_EQ(t.Width(), c.TableWidth);
}

INSTANTIATE_TEST_SUITE_P(Auto, TableWidths, testing::ValuesIn(kWidthCases), CaseName<TWidthCase>);

// pct: a 50% column of max-content 200 asks at least 400 px of the table.
TEST(TableLayout, PercentColumnAsksForItsShare) {
  TLaidOutTable t(u"<table cellpadding=0><tr><td style='width:50%'><div style='width:200px'></div><td>x</table>");
  EXPECT_GE(t.Table()->InnerWidth, 400);
  EXPECT_GE(t.Table()->Columns->Cols[0].Pixels(), 200);
  TLaidOutTable plain(u"<table cellpadding=0><tr><td><div style='width:200px'></div><td>x</table>");
  EXPECT_LT(plain.Table()->InnerWidth, 300);
}

TEST(TableLayout, SeparatedSpacingIsTwoCollapsedNone) {
  TLaidOutTable separate(u"<table><tr><td>a<td>b</table>");
  EXPECT_EQ(separate.Table()->HCellSpacing, 2);
  EXPECT_EQ(separate.Table()->Row(0)->OuterRect.Top, 2);
  // "a" is 8 px with 1 px padding each side: the second cell starts at 2 + 10 + 2.
  EXPECT_EQ(separate.Table()->GetCells(1, 0)->OuterRect.Left, 14);
  TLaidOutTable collapsed(
      u"<table style='border-collapse:collapse'><tr><td style='border:4px solid'>a<td style='border:4px solid'>b"
      u"</table>");
  EXPECT_EQ(collapsed.Table()->HCellSpacing, 0);
  EXPECT_EQ(collapsed.Table()->VCellSpacing, 0);
  // Rows start at half the first row's top border.
  EXPECT_EQ(collapsed.Table()->Row(0)->OuterRect.Top, 2);
  TLaidOutTable spaced(u"<table style='border-spacing:5px 7px'><tr><td>a<tr><td>b</table>");
  EXPECT_EQ(spaced.Table()->Row(0)->OuterRect.Top, 7);
  EXPECT_EQ(spaced.Table()->Row(1)->OuterRect.Top, 7 + 22 + 7);
  EXPECT_EQ(spaced.Table()->GetCells(0, 0)->OuterRect.Left, 5);
}

TEST(TableLayout, FixedLayoutSharesTheWidthAndMeasuresHeaderRowsOnly) {
  TLaidOutTable t(u"<table style='table-layout:fixed; width:300px'><tr><td>a<td>b<td>c</table>");
  const float each = (300.0f - 8) / 3;
  for (const TTableColumn& c : t.Table()->Columns->Cols) EXPECT_FLOAT_EQ(c.Pixels(), each);
  EXPECT_FLOAT_EQ(t.Width(), 300);
  // A long body cell is not measured when header rows exist.
  TLaidOutTable headed(
      u"<table style='table-layout:fixed; width:300px'><thead><tr><td>a<td>b<td>c</thead>"
      u"<tbody><tr><td>abcdefghijklmnopqrstuvwxyzabcdefghijklmnop<td>b<td>c</table>");
  ASSERT_EQ(headed.Table()->Header->Count(), 1);
  for (const TTableColumn& c : headed.Table()->Columns->Cols) EXPECT_FLOAT_EQ(c.Pixels(), each);
}

TEST(TableLayout, RowSpanHeightIsSharedOrGivenToTheLastRow) {
  const String rows =
      u"<tr><td rowspan=2 style='height:100px'></td><td style='height:30px'></td>"
      u"<tr><td style='height:30px'></td></table>";
  // 100 needed over 30 + 2 + 30 + 2: 36 more, 18 to each row.
  TLaidOutTable shared(u"<table cellpadding=0>" + rows);
  EXPECT_EQ(shared.RowHeight(0), 48);
  EXPECT_EQ(shared.RowHeight(1), 48);
  TLaidOutTable last(u"<table cellpadding=0 data-vyk-rowspan=last>" + rows);
  EXPECT_EQ(last.RowHeight(0), 30);
  EXPECT_EQ(last.RowHeight(1), 66);
  // With header rows the attribute has no effect.
  TLaidOutTable headed(u"<table cellpadding=0 data-vyk-rowspan=last><thead><tr><td></thead><tbody>" + rows);
  EXPECT_EQ(headed.RowHeight(1), 48);
  EXPECT_EQ(headed.RowHeight(2), 48);
}

TEST(TableLayout, SetHeightStretchesTheRows) {
  TLaidOutTable t(u"<table style='height:100px'><tr><td>a<tr><td>b</table>");
  // 100 - (22 + 2 + 22 + 2 spacings twice... ) is shared by both rows.
  const float rows = t.RowHeight(0) + t.RowHeight(1);
  EXPECT_FLOAT_EQ(rows + 3 * 2, 100);
  EXPECT_FLOAT_EQ(t.RowHeight(0), t.RowHeight(1));
}

// CSS 2.1 17.5.3: cells of vertical-align baseline share the lowest first-line baseline
// among them; a top cell stays at the top and a middle one centres; the row grows to
// hold a cell moved down. Line heights are the font sizes (20 px text ascends 16 px).
TEST(TableLayout, BaselineCellsShareTheirFirstLinesBaseline) {
  TLaidOutTable t(u"<table cellpadding=0 style='border-spacing:0'><tr style='vertical-align:baseline'>"
                  u"<td id=a style='font-size:10px; line-height:10px'>a<br>a<br>a<br>a<br>a</td>"
                  u"<td id=b style='font-size:40px; line-height:40px; padding-top:6px'>b</td>"
                  u"<td id=c style='font-size:10px; line-height:10px'>c</td>"
                  u"<td id=t style='font-size:10px; line-height:10px; vertical-align:top'>t</td>"
                  u"<td id=m style='font-size:10px; line-height:10px; vertical-align:middle'>m</td></tr></table>");
  const auto baseline = [&](const char16_t* Id) {
    TElement* e = t.D.Doc.ById(Id);
    float y = 0;
    EXPECT_TRUE(HtFirstLineBaseline(e, y));
    return e->OuterRect.Top + y;
  };
  TElement* a = t.D.Doc.ById(u"a");
  TElement* b = t.D.Doc.ById(u"b");
  // b's first line is lowest: the others come down to it, b stays.
  EXPECT_FLOAT_EQ(b->VDelta, 0);
  EXPECT_GT(a->VDelta, 0);
  EXPECT_FLOAT_EQ(baseline(u"a"), baseline(u"b"));
  EXPECT_FLOAT_EQ(baseline(u"c"), baseline(u"b"));
  EXPECT_FLOAT_EQ(t.D.Doc.ById(u"t")->VDelta, 0);
  // The row holds a's five lines below the shared baseline.
  EXPECT_FLOAT_EQ(t.RowHeight(0), a->VDelta + 50);
  TElement* m = t.D.Doc.ById(u"m");
  EXPECT_FLOAT_EQ(m->VDelta, (t.RowHeight(0) - 10) / 2);
  // The table's own baseline (an inline table's place on its line) is the row's.
  EXPECT_FLOAT_EQ(HtRowBaselineInTable(t.Table()->Row(0)), baseline(u"b"));
}

// The spaces and line breaks between cells in the markup take no room in their row's flow.
TEST(TableLayout, SpacesAfterACellAreHidden) {
  TLaidOutTable t(u"<table><tr id=r><td id=a>x</td>  \n <td id=b>y</td> </tr></table>");
  TElement* a = t.D.Doc.ById(u"a");
  TElement* b = t.D.Doc.ById(u"b");
  ASSERT_GT(a->LineBlocks.Count(), 0);
  ASSERT_GT(b->LineBlocks.Count(), 0);
  int32_t spaces = 0;
  for (THtLineBlock* run = a->LineBlocks.GetBlock(0)->NextBlock(); run; run = run->NextBlock()) {
    if (run->E == b) continue;
    ASSERT_TRUE(run->Flags.Contains(trfSpace));
    EXPECT_TRUE(run->Flags.Contains(trfHidden));
    ++spaces;
  }
  EXPECT_EQ(spaces, 2);
  // The text inside a cell keeps its own flow's runs as they were.
  for (THtLineBlock* run = HtFlowOf(a)->FirstBlock; run; run = run->NextBlock())
    EXPECT_FALSE(run->Flags.Contains(trfHidden));
}

TEST(TableLayout, NoBodyNothing) {
  TLaidOutTable t(u"<table></table><div id=after>x</div>");
  EXPECT_EQ(t.Table()->RowCount, 0);
  EXPECT_EQ(t.Table()->ColCount, 0);
  EXPECT_NO_THROW(t.D.Doc.Doc->CalcSize(800, 600));
}

// A row that starts with a picture at least half its height stays whole, unless visible
// content comes before the picture in its cell.
TEST(TableLayout, RowsHeldWholeForAPicture) {
  const struct {
    const char16_t* Cell;
    const char16_t* Other;
    bool Kept;
  } cases[] = {
      {u"<img style='display:block; width:10px; height:60px'>", u"", true},
      {u"abc<img style='display:block; width:10px; height:60px'>", u"", false},
      {u" &nbsp;&shy;<img style='display:block; width:10px; height:60px'>", u"", true},
      {u"<span style='position:absolute'>abc</span><img style='display:block; width:10px; height:60px'>", u"", true},
      {u"<img style='display:block; width:10px; height:60px'>", u"<div style='height:200px'></div>", false},
      {u"", u"", false},
  };
  for (const auto& c : cases) {
    TLaidOutTable t(String(u"<table><tr><td>") + c.Cell + u"</td><td>" + c.Other + u"</td></table>");
    t.D.Doc.Doc->FPageBottom = 1000;
    t.D.Doc.Doc->PageHeightPixels = 1000;
    EXPECT_EQ(t.Table()->KeepRowForImage(t.Table()->Row(0)), c.Kept) << ElementU8(c.Cell) << ElementU8(c.Other);
  }
}

// A row found without pictures is not searched again in the same layout run; a picture
// put in it is found by the next run.
TEST(TableLayout, ARowWithoutPicturesIsAskedOncePerLayout) {
  TLaidOutTable t(u"<table><tr><td id=c>text</td><td></td></table>");
  t.D.Doc.Doc->FPageBottom = 1000;
  t.D.Doc.Doc->PageHeightPixels = 1000;
  const int64_t start = HtRowPictureSteps;
  EXPECT_FALSE(t.Table()->KeepRowForImage(t.Table()->Row(0)));
  const int64_t once = HtRowPictureSteps - start;
  EXPECT_GT(once, 0);
  EXPECT_FALSE(t.Table()->KeepRowForImage(t.Table()->Row(0)));
  EXPECT_EQ(HtRowPictureSteps - start, once);
  TElement* cell = t.D.Doc.ById(u"c");
  ASSERT_NE(cell, nullptr);
  cell->SetInnerHTML(u"<img style='display:block; width:10px; height:60px'>");
  t.D.Doc.Doc->CalcSize(800, 600);
  t.D.Doc.Doc->FPageBottom = 1000;
  EXPECT_TRUE(t.Table()->KeepRowForImage(t.Table()->Row(0)));
}

// Fixture tables: auto and fixed layout, spans, separated and collapsed borders.
struct TGeometryCase {
  const char* Name;
  const char16_t* Html;
  const char* Dump;
};

const TGeometryCase kGeometryCases[] = {
    {"auto", u"<table><tr><td>abc<td>defgh</tr><tr><td colspan=2>x y z</table>",
     "table 0,0 74x50 cols 26 42\n tr 0,2 74x22: [2,0 26x22 abc] [30,0 42x22 defgh]\n"
     " tr 0,26 74x22: [2,0 70x22 x y z]\n"},
    {"fixed", u"<table style='table-layout:fixed;width:200px'><col width=50><tr><td>abcdefghij<td>b</table>",
     "table 0,0 200x26 cols 50 144\n tr 0,2 200x22: [2,0 50x22 abcdefghij] [54,0 144x22 b]\n"},
    {"spans",
     u"<table cellpadding=0><tr><td rowspan=2>ab<td>c<td>d<tr><td colspan=2>efg<tr><td>h<td colspan=2>i</table>",
     // "efg" spans columns 1 and 2 without the spacing taken off (see the span row above).
     "table 0,0 48x68 cols 16 12 12\n tr 0,2 48x20: [2,0 16x42 ab] [20,0 12x20 c] [34,0 12x20 d]\n"
     " tr 0,24 48x20: [20,0 26x20 efg]\n tr 0,46 48x20: [2,0 16x20 h] [20,0 26x20 i]\n"},
    {"separate borders", u"<table border=1 cellpadding=0><tr><td>ab<td>c</table>",
     "table 0,0 36x28 cols 18 10\n tr 0,2 34x22: [2,0 18x22 ab] [22,0 10x22 c]\n"},
    {"collapsed borders",
     u"<table style='border-collapse:collapse' cellpadding=0><tr><td style='border:2px solid'>ab"
     u"<td style='border:2px solid'>c</table>",
     // Half borders inside; the last column takes the 1 px its right border sticks out.
     // The cells straddle the row's edges by half their borders, as they straddle the
     // columns' (they once stood inside the row, so borders between rows were drawn
     // twice), and the table holds the bottom half too.
     "table 0,0 29x24 cols 18 11\n tr 0,1 29x22: [-1,-1 20x24 ab] [17,-1 12x24 c]\n"},
};

class TableGeometry : public testing::TestWithParam<TGeometryCase> {};

TEST_P(TableGeometry, Pinned) {
  const TGeometryCase& c = GetParam();
  TLaidOutTable t(c.Html);
  EXPECT_EQ(DumpTableGeometry(t.Table()), c.Dump);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TableGeometry, testing::ValuesIn(kGeometryCases), CaseName<TGeometryCase>);

// A column's least width is its content's rounded up to whole pixels plus its padding and
// borders as they are: rounded up together, Word's half-point borders (0.67 px) added up
// to a pixel per column, and four columns of 32 px took 133 px.
TEST(TableLayout, FractionalBordersAddNoPixelPerColumn) {
  String html = u"<table style='border-collapse:collapse;width:1px'><tr>";
  for (int i = 0; i < 4; ++i) html += u"<td style='padding:0 0.3px;border:0.67px solid'>aaaa";
  html += u"</table>";
  TLaidOutTable t(html);
  // 4 x 32 of text, 4 x 0.6 of padding and the borders between and around the cells.
  EXPECT_LT(t.Width(), 128 + 2.4f + 5 * 0.67f + 0.01f) << t.Columns();
  for (const TTableColumn& c : t.Table()->Columns->Cols) EXPECT_GE(c.Pixels(), 32 + 0.6f + 0.67f - 0.01f) << t.Columns();
}

// A td given another display keeps its margins, as that box has them: an inline-block
// td's vertical margins stand in its line (they were dropped); a table cell has none.
TEST(TableLayout, AnInlineBlockCellKeepsItsMargins) {
  struct TCase {
    const char16_t* Cell;
    float Row;
  };
  for (const TCase& c : {TCase{u"<td style='display:inline-block;margin:20px 0;padding:0'>x</td>", 60},
                         {u"<td style='margin:20px 0;padding:0'>x</td>", 20},
                         {u"<td style='padding:0'><span style='display:inline-block;margin:20px 0'>x</span></td>", 60}}) {
    TLaidOutTable t(String(u"<table cellspacing=0><tr>") + c.Cell + u"</tr></table>");
    EXPECT_FLOAT_EQ(t.RowHeight(0), c.Row) << platform::StringToUtf8(c.Cell);
  }
}
}  // namespace
}  // namespace vyk::tests
