// The width an element of imported HTML has, from the page's content width down: block
// widths, table widths, the grid of a table's cells and column specifications, the
// column constraints and their distribution, over small documents laid out at 794
// pixels.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htoffice/docx/DOCXImportWidth.h"

namespace tests::office {
namespace {

using vyk::TStyledHTMLNode;

// Each test builds one of these per document and asks it for elements by id. The same 794 serves
// as layout width here and as the content width passed to the functions under test, so computed
// and laid-out widths can be compared.
struct TLaidOut {
  // Doc has parsed the markup before the constructor body runs the layout, so an element fetched
  // afterwards already carries its InnerWidth, paddings and borders.
  explicit TLaidOut(const std::string& Html) : Doc(platform::Utf8ToString(Html)) { Doc.Doc->CalcSize(794, 1123); }
  TStyledHTMLNode* operator[](std::u16string_view Id) { return Doc.ById(Id); }
  vyk::tests::TTestDocument Doc;
};

// An N of zero or less gives an empty string. EightHundredCellsAreTheGridsLimit relies on that
// when the picture's cell is alone in its row.
std::string Repeat(const std::string& Text, int N) {
  std::string out;
  for (int i = 0; i < N; ++i) out += Text;
  return out;
}

TEST(DOCXImportWidth, ACellOfATwoColumnTableGetsHalfLessSpacingAndPadding) {
  // The table sets no spacing, so the default of 2 pixels applies. Two columns have three gaps,
  // before, between and after them, which makes the 6 in the expected value.
  TLaidOut html("<html><body><table style=\"width:600px\"><tr><td id=\"a\"><img id=\"i\" width=\"10\" height=\"10\">"
                "</td><td><img width=\"10\" height=\"10\"></td></tr></table></body></html>");
  ASSERT_NE(html[u"i"], nullptr);
  TStyledHTMLNode* cell = html[u"a"];
  // Padding and borders are read from the laid-out cell instead of being written as numbers, so
  // the expectations follow the default style sheet.
  const double padding = double(cell->FPaddingLeft) + cell->FPaddingRight + cell->BorderLeft + cell->BorderRight;
  // 600 less 6 leaves 594, so each column gets 297 and the content gets that less padding and
  // borders.
  EXPECT_DOUBLE_EQ(vyk::CellAvailableWidth(html[u"i"], 794), (600.0 - 6) / 2 - padding);
  // The laid-out cell agrees.
  EXPECT_NEAR(cell->InnerWidth, (600.0 - 6) / 2 - padding, 1.0);
  // Collapsed borders take the spacing away, a given spacing replaces it.
  TLaidOut collapsed("<html><body><table style=\"width:600px;border-collapse:collapse\"><tr><td><img id=\"i\" "
                     "width=\"10\" height=\"10\"></td><td><img width=\"10\" height=\"10\"></td></tr></table>"
                     "</body></html>");
  // With no gaps each column is 600 / 2 = 300. The padding is the one measured in the first table,
  // so both tables must keep the same cell padding and borders.
  EXPECT_DOUBLE_EQ(vyk::CellAvailableWidth(collapsed[u"i"], 794), 300.0 - padding);
  TLaidOut spaced("<html><body><table style=\"width:600px;border-spacing:10px\"><tr><td><img id=\"i\" width=\"10\" "
                  "height=\"10\"></td><td><img width=\"10\" height=\"10\"></td></tr></table></body></html>");
  // Three gaps of 10 leave 570, or 285 a column before padding.
  EXPECT_DOUBLE_EQ(vyk::CellAvailableWidth(spaced[u"i"], 794), (600.0 - 30) / 2 - padding);
}

TEST(DOCXImportWidth, NarrowCellsAndElementsOutsideCellsGetNothing) {
  // The columns are (40 - 6) / 2 = 17 pixels wide before padding. The expected answer is 0 and not
  // that small remainder, so a caller has to read 0 as no usable width.
  TLaidOut html("<html><body><table style=\"width:40px\"><tr><td><img id=\"i\" width=\"1\" height=\"1\"></td>"
                "<td><img width=\"1\" height=\"1\"></td></tr></table><p><img id=\"free\"></p></body></html>");
  EXPECT_EQ(vyk::CellAvailableWidth(html[u"i"], 794), 0.0);
  EXPECT_EQ(vyk::CellAvailableWidth(html[u"free"], 794), 0.0);
  // A null element and a content width of 0 are accepted input and give the same 0 as an element
  // outside a cell.
  EXPECT_EQ(vyk::CellAvailableWidth(nullptr, 794), 0.0);
  EXPECT_EQ(vyk::CellAvailableWidth(html[u"i"], 0), 0.0);
}

TEST(DOCXImportWidth, TheBodyDoesNotNarrowABlockOfAPercentageDoes) {
  // The body's margins and paddings add up to 110 pixels across. None of the expected values below
  // contains them, as the content width passed in is already that of the page.
  TLaidOut html("<html><body style=\"margin:50px;padding:5px\"><div id=\"d\" style=\"width:80%\"><p id=\"p\">x</p>"
                "</div><div id=\"m\" style=\"margin:0 20px;padding:0 3px;border-left:2px solid red\">y</div>"
                "<div id=\"b\" style=\"width:300px;padding:0 10px;box-sizing:border-box;max-width:200px\">z</div>"
                "<span id=\"s\">w</span></body></html>");
  EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"d"], 794, 0), 794 * 0.8);
  // The paragraph has no width of its own and takes the 635.2 pixels of the div around it.
  EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"p"], 794, 0), 794 * 0.8);
  // Both margins (40), both paddings (6) and the one border (2) come off, which leaves 746.
  EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"m"], 794, 0), 794 - 40 - 6 - 2);
  // Border-box: the padding comes off the width and off the max-width.
  EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"b"], 794, 0), 180);
  // An inline element passes its container's width on.
  EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"s"], 794, 0), 794);
}

TEST(DOCXImportWidth, TheUpwardWalkStopsAfterFortyEightLevels) {
  // Each level takes one pixel, so the width counts the levels visited. At depth 48 all 48
  // paddings are taken off (746). From depth 49 on the result stays at 745: the element itself and
  // 48 ancestors.
  for (const auto& [depth, width] : {std::pair{20, 774.0}, {48, 746.0}, {49, 745.0}, {60, 745.0}}) {
    // The inner div counts as one level, hence depth - 1 outer divs but depth closing tags.
    TLaidOut html("<html><body>" + Repeat("<div style=\"padding-left:1px\">", depth - 1) +
                  "<div id=\"in\" style=\"padding-left:1px\">x" + Repeat("</div>", depth) + "</body></html>");
    ASSERT_NE(html[u"in"], nullptr) << depth;
    EXPECT_DOUBLE_EQ(vyk::AvailableWidth(html[u"in"], 794, 0), width) << depth;
  }
}

TEST(DOCXImportWidth, TablesOfFixedLayoutShareTheirWidthEqually) {
  // The long text in the first cell would widen its column under automatic layout. Here it must
  // not matter: four gaps of 2 leave 492, or 164 for each of the three columns.
  TLaidOut html("<html><body><table style=\"table-layout:fixed;width:500px\"><tr><td>long long long long long text"
                "</td><td id=\"b\">x</td><td><img id=\"i\" width=\"5\" height=\"5\"></td></tr></table></body></html>");
  TStyledHTMLNode* cell = html[u"b"];
  const double padding = double(cell->FPaddingLeft) + cell->FPaddingRight;
  EXPECT_DOUBLE_EQ(vyk::CellAvailableWidth(html[u"i"], 794), (500.0 - 8) / 3 - padding);
  EXPECT_NEAR(cell->InnerWidth, (500.0 - 8) / 3 - padding, 1.0);
}

TEST(DOCXImportWidth, AutoTablesFollowTheirContent) {
  // A table without a width is as wide as its content; a cell spanning both columns
  // widens the table to the columns' maxima.
  TLaidOut html("<html><body><table><tr><td><img id=\"i\" width=\"100\" height=\"5\"></td><td><img width=\"50\" "
                "height=\"5\"></td></tr></table><table><tr><td colspan=\"2\"><img id=\"wide\" width=\"400\" "
                "height=\"5\"></td></tr><tr><td><img id=\"j\" width=\"100\" height=\"5\"></td><td>"
                "<img width=\"50\" height=\"5\"></td></tr></table></body></html>");
  // The picture is the only content of its column, so the column's maximum less the cell padding
  // is again the picture's 100 pixels.
  EXPECT_NEAR(vyk::CellAvailableWidth(html[u"i"], 794), 100, 0.01);
  // The spanning cell's maximum is spread over both columns by their widths; each
  // answer is the laid-out cell's content width.
  for (std::u16string_view id : {u"i", u"wide", u"j"})
    EXPECT_NEAR(vyk::CellAvailableWidth(html[id], 794), html[id]->StyledParent()->InnerWidth, 1.0)
        << platform::StringToUtf8(id);
  // Without the spanning cell the answer would be the picture's own 100, so this fails if the 400
  // pixels of the wide picture are not passed on to the columns.
  EXPECT_GT(vyk::CellAvailableWidth(html[u"j"], 794), 200);
}

TEST(DOCXImportWidth, TheGridOfSpansAndColumnSpecifications) {
  // The first col has no width and takes the group's 40px, the second stands for two columns of
  // 25% each, and the col after the group adds a fourth of 70px.
  TLaidOut html("<html><body><table id=\"t\"><colgroup style=\"width:40px\"><col><col span=\"2\" style=\"width:25%\">"
                "</colgroup><col style=\"width:70px\"><tr><td id=\"a\" colspan=\"0\" rowspan=\"0\">a</td><td "
                "colspan=\"2\">b</td></tr><tr><td id=\"c\">c</td></tr><tbody><tr><td id=\"d\">d</td></tr></tbody>"
                "</table></body></html>");
  // The same grid object goes through three calls, and the later counts hold only if
  // BuildTableGrid discards what the previous call left in it.
  vyk::TDocxTableGrid grid;
  ASSERT_TRUE(vyk::BuildTableGrid(html[u"t"], false, grid));
  ASSERT_EQ(grid.Cells.size(), 4u);
  // colspan 0 counts one column; rowspan 0 covers the next row's first column; a row
  // group forgets the spans.
  EXPECT_EQ(grid.Cells[0].StartColumn, 0);
  EXPECT_EQ(grid.Cells[0].ColumnSpan, 1);
  EXPECT_EQ(grid.Cells[1].StartColumn, 1);
  EXPECT_EQ(grid.Cells[1].ColumnSpan, 2);
  // Column 0 is still taken by the cell with rowspan 0, so the only cell of this row moves to
  // column 1.
  EXPECT_EQ(grid.Cells[2].StartColumn, 1);
  EXPECT_EQ(grid.Cells[3].StartColumn, 0);
  // The cells reach only columns 0 to 2; the fourth column comes from the column specifications.
  EXPECT_EQ(grid.Columns, 4);
  // No cell starts in columns 2 and 3, yet both stay, unlike the spanned columns of the table
  // without specifications below.
  EXPECT_EQ(grid.UsedColumns, 4);
  // Widths and percentages are parallel lists with one entry per column, and 0 means that the
  // column has no specification of that kind.
  EXPECT_EQ(grid.SpecWidths, (vyk::TDocxDoubles{40, 0, 0, 70}));
  EXPECT_EQ(grid.SpecPercentages, (vyk::TDocxDoubles{0, 25, 25, 0}));
  for (const vyk::TDocxGridCell& cell : grid.Cells) EXPECT_GE(cell.MaxWidth, cell.MinWidth);
  // Unused columns go: the span of 3 covers one column that a cell starts in.
  TLaidOut sparse("<html><body><table id=\"t\"><tr><td colspan=\"3\">a</td><td>b</td></tr></table></body></html>");
  ASSERT_TRUE(vyk::BuildTableGrid(sparse[u"t"], false, grid));
  EXPECT_EQ(grid.Columns, 4);
  // Cells start in columns 0 and 3 only. Columns 1 and 2 are dropped, the span shrinks from 3 to 1
  // and the second cell is renumbered from 3 to 1.
  EXPECT_EQ(grid.UsedColumns, 2);
  EXPECT_EQ(grid.Cells[0].ColumnSpan, 1);
  EXPECT_EQ(grid.Cells[1].StartColumn, 1);
  // With the second argument true the spanned columns are kept, and the span stays 3.
  ASSERT_TRUE(vyk::BuildTableGrid(sparse[u"t"], true, grid));
  EXPECT_EQ(grid.UsedColumns, 4);
  EXPECT_EQ(grid.Cells[0].ColumnSpan, 3);
  // A maximum of 1 instead of a text width gives columns equal weight, which is what the equal
  // maxima case of DistributionInFourStages turns into equal shares.
  EXPECT_EQ(grid.Cells[0].MaxWidth, 1);
}

TEST(DOCXImportWidth, EightHundredCellsAreTheGridsLimit) {
  // Rows of ten cells, the last row's first cell holding the picture: 800 cells are laid
  // out in ten columns, 801 are not, and the cell gets the table's content width.
  for (const auto& [total, ok] : {std::pair{800, true}, {801, false}}) {
    std::string rows;
    // The count starts at 1 for the picture's cell, which is added last. For 800 the loop makes 79
    // full rows and the last row gets nine more cells; for 801 it makes 80 full rows and the
    // picture's cell stands alone.
    int placed = 1;
    while (placed + 10 <= total) {
      rows += "<tr>" + Repeat("<td>x</td>", 10) + "</tr>";
      placed += 10;
    }
    rows += "<tr><td><img id=\"i\" width=\"5\" height=\"5\"></td>" + Repeat("<td>x</td>", total - placed) + "</tr>";
    TLaidOut html("<html><body><table id=\"t\" style=\"width:700px\">" + rows + "</table></body></html>");
    vyk::TDocxTableGrid grid;
    EXPECT_EQ(vyk::BuildTableGrid(html[u"t"], false, grid), ok) << total;
    const double width = vyk::CellAvailableWidth(html[u"i"], 794);
    if (ok) {
      EXPECT_EQ(grid.Cells.size(), 800u);
      EXPECT_NEAR(width, html[u"i"]->StyledParent()->InnerWidth, 1.0) << total;
    } else {
      // When the grid is refused, the answer is the table's 700 pixels, not 0 and not a tenth of
      // the table.
      EXPECT_DOUBLE_EQ(width, 700) << total;
    }
  }
}

TEST(DOCXImportWidth, ColumnConstraintsSpreadSpanningCells) {
  vyk::TDocxGridCells cells(3);
  // The values are positional: start column and span come second and third, minimum and maximum
  // fifth and sixth, the fixed width seventh. A field inserted into the struct would silently
  // shift them.
  cells[0] = {nullptr, 0, 1, 0, 10, 50, 0, 0};
  cells[1] = {nullptr, 1, 1, 0, 30, 50, 20, 0};
  cells[2] = {nullptr, 0, 2, 0, 100, 200, 0, 0};
  // The last argument is the spacing. A cell over two columns also covers the gap between them, so
  // it counts toward the width the cell already has.
  const vyk::TDocxCellIns c = vyk::ColumnConstraints(cells, 2, {0, 0}, {0, 40}, 2);
  ASSERT_EQ(c.size(), 2u);
  // The minima fall 58 short (2 + 10 + 30 against 100), spread by the rooms 40 and 20;
  // the maxima 98 short, spread by the maxima 50 and 50.
  EXPECT_DOUBLE_EQ(c[0].Minimum, 10 + 58.0 * 40 / 60);
  EXPECT_DOUBLE_EQ(c[1].Minimum, 30 + 58.0 * 20 / 60);
  EXPECT_DOUBLE_EQ(c[0].Maximum, 50 + 98.0 / 2);
  EXPECT_DOUBLE_EQ(c[1].Maximum, 50 + 98.0 / 2);
  // The fixed width comes from the cell in that column, while the percentage below comes from the
  // column specifications passed in.
  EXPECT_EQ(c[1].FixedWidth, 20);
  EXPECT_EQ(c[1].Percentage, 40);
  // Without room the shortfall is shared equally.
  cells = {{nullptr, 0, 1, 0, 10, 10, 0, 0}, {nullptr, 1, 1, 0, 10, 10, 0, 0}, {nullptr, 0, 2, 0, 40, 40, 0, 0}};
  // Empty lists are accepted for columns without specifications. The shortfall is 40 - 20 = 20, so
  // each column gains 10.
  const vyk::TDocxCellIns even = vyk::ColumnConstraints(cells, 2, {}, {}, 0);
  EXPECT_DOUBLE_EQ(even[0].Minimum, 20);
  EXPECT_DOUBLE_EQ(even[1].Maximum, 20);
}

TEST(DOCXImportWidth, DistributionInFourStages) {
  using C = vyk::TDocxCellIn;
  // Columns and Widths must have the same length, and Name identifies the case in a failure
  // message.
  struct TCase {
    const char* Name;
    vyk::TDocxCellIns Columns;
    double Available;
    vyk::TDocxDoubles Widths;
  };
  // The values of a column are minimum, maximum, fixed width and percentage. Below the minima the
  // result keeps them and so exceeds the space: 50 + 30 against 40. Two shares of 80% are cut to
  // 80 and 20, leaving nothing for the third column. In the surplus case 30 + 10 + 20 leaves 40,
  // which the two auto columns split 3 to 1.
  const std::vector<TCase> cases = {
      {"below the minima", {C{50, 100, 0, 0}, C{30, 60, 0, 0}}, 40, {50, 30}},
      {"between minima and maxima", {C{50, 100, 0, 0}, C{30, 60, 0, 0}}, 120, {50 + 50 * 0.5, 30 + 30 * 0.5}},
      {"percentages first", {C{10, 100, 0, 50}, C{10, 100, 0, 0}}, 120, {60, 60}},
      {"percentages never pass 100", {C{0, 10, 0, 80}, C{0, 10, 0, 80}, C{0, 10, 0, 0}}, 100, {80, 20, 0}},
      {"then fixed widths", {C{10, 20, 40, 0}, C{10, 100, 0, 0}}, 60, {40, 20}},
      {"the surplus to auto columns by their maxima", {C{0, 30, 0, 0}, C{0, 10, 0, 0}, C{0, 5, 20, 0}}, 100,
       {30 + 40 * 0.75, 10 + 40 * 0.25, 20}},
      {"auto columns without width share equally", {C{0, 0, 0, 0}, C{0, 0, 0, 0}}, 50, {25, 25}},
      {"only fixed columns: by their widths", {C{0, 0, 10, 0}, C{0, 0, 30, 0}}, 80, {20, 60}},
      {"only percentage columns: by their shares", {C{0, 0, 0, 10}, C{0, 0, 0, 30}}, 100, {25, 75}},
      {"fixed layout: equal maxima", {C{0, 1, 0, 0}, C{0, 1, 0, 0}, C{0, 1, 0, 0}}, 300, {100, 100, 100}},
      {"none", {}, 100, {}},
  };
  for (const TCase& c : cases) {
    // The second argument is the index of the last column, inclusive. The cast comes before the
    // subtraction, so an empty list gives -1 instead of a wrapped unsigned number.
    const vyk::TDocxDoubles widths =
        vyk::DistributeColumnWidths(c.Columns, int32_t(c.Columns.size()) - 1, c.Available);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the
    // length of the first.
    ASSERT_EQ(widths.size(), c.Widths.size()) << c.Name;
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.Widths[i], 1e-9) << c.Name << " " << i;
  }
  // Last limits the columns.
  EXPECT_EQ(vyk::DistributeColumnWidths({C{1, 1, 0, 0}, C{1, 1, 0, 0}}, 0, 10).size(), 1u);
}

TEST(DOCXImportWidth, SpanNumbersAndQuirkNoWrapCells) {
  // Leading blanks and a plus sign are skipped and reading ends at the first other character. Text
  // without digits, or with a minus sign, gives the default. At most six digits are read, so
  // 1000001 becomes 100000 and nine nines become 999999.
  for (const auto& [text, value] : {std::pair{u"3", 3}, {u"  +12abc", 12}, {u"\t7 8", 7}, {u"x", -1}, {u"", -1},
                                    {u"-3", -1}, {u"+", -1}, {u"0", 0}, {u"999999999", 999999}, {u"100000", 100000},
                                    {u"1000001", 100000}}) {
    EXPECT_EQ(vyk::ParseSpanNumber(text, -1), value) << platform::StringToUtf8(text);
  }
  // Without a doctype the document is in quirks mode. The second document has one, so the same
  // nowrap attribute must not count there.
  TLaidOut quirks("<html><body><table><tr><td id=\"n\" nowrap>a</td><td id=\"w\">b</td></tr></table></body></html>");
  TLaidOut standard("<!DOCTYPE html><html><body><table><tr><td id=\"n\" nowrap>a</td></tr></table></body></html>");
  EXPECT_TRUE(vyk::IsQuirkNoWrapCell(quirks[u"n"]));
  EXPECT_FALSE(vyk::IsQuirkNoWrapCell(quirks[u"w"]));
  EXPECT_FALSE(vyk::IsQuirkNoWrapCell(standard[u"n"]));
}

TEST(DOCXImportWidth, LengthTests) {
  const auto measure = [](float Value, vyk::TMeasureUnit Unit, bool Specified) {
    vyk::TMeasure m;
    // Init has to come before the assignments, since it sets up the measure that they then change.
    m.Init(nullptr);
    m.FValue = Value;
    m.FMUnit = Unit;
    // This flag separates a given length from an automatic one; the value alone does not.
    if (Specified) m.Flags.Include(vyk::mfNotAuto);
    return m;
  };
  vyk::TMeasure zero = measure(0, vyk::muPX, true), px = measure(12.4f, vyk::muPX, true),
               negative = measure(-5, vyk::muPX, true), percent = measure(50, vyk::muPercent, true),
               full = measure(100, vyk::muPercent, true), automatic = measure(0, vyk::muNone, false);
  EXPECT_TRUE(vyk::IsFixedZero(zero));
  EXPECT_FALSE(vyk::IsFixedZero(px));
  // The automatic measure also holds the value 0 but was not specified, so it must not pass as a
  // fixed zero.
  EXPECT_FALSE(vyk::IsFixedZero(automatic));
  // Pixels come back as whole numbers, so 12.4 gives 12. Negative lengths and percentages give 0,
  // which callers cannot tell from a given 0px.
  EXPECT_EQ(vyk::FixedPx(px), 12);
  EXPECT_EQ(vyk::FixedPx(negative), 0);
  EXPECT_EQ(vyk::FixedPx(percent), 0);
  EXPECT_EQ(vyk::PercentValue(percent), 50);
  EXPECT_EQ(vyk::PercentValue(px), 0);
  EXPECT_EQ(vyk::PercentValue(automatic), 0);
  EXPECT_TRUE(vyk::IsSpecifiedRelative(percent));
  EXPECT_FALSE(vyk::IsSpecifiedRelative(automatic));
  EXPECT_FALSE(vyk::IsSpecifiedRelative(px));
  EXPECT_TRUE(vyk::IsRelativeBelowFull(percent));
  // Exactly 100% is already outside the range, so the bound is strict.
  EXPECT_FALSE(vyk::IsRelativeBelowFull(full));
}

}  // namespace
}  // namespace tests::office
