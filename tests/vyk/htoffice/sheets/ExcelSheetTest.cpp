// The sheet model: cells made on demand within the formats' grid, hidden rows and their
// table, the merged cells lifted out of hidden rows, the formats a cell falls back to,
// the column ranges, and the guards the readers share.
#include "vyk/htoffice/sheets/ExcelSheet.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/ShownColumns.h"

namespace tests::sheets {
namespace {

using vyk::TExcelCell;
using vyk::TExcelSheet;

// Flattens the run-based table to one number per index, so a whole table can be compared at once.
// A table over n rows gives n + 1 entries, and a nil table gives none.
std::vector<int32_t> Entries(const vyk::THiddenRowTable& Table) {
  std::vector<int32_t> entries;
  for (int64_t r = 0; r < Table.Length(); ++r) entries.push_back(Table[r]);
  return entries;
}

TEST(ExcelSheet, ACellOnANewSheetMakesItsRowAndColumn) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  // Set before the first Cell call, because that call makes the column and gives it this width.
  sheet.FDefColWidth = 64;
  TExcelCell& cell = sheet.Cell(0, 0);
  EXPECT_EQ(sheet.FRowCount, 1);
  EXPECT_EQ(sheet.FRows.Find(0)->Cells.Count(), 1);
  // 0xFFFF marks a cell without a format of its own; CellXF then falls back to the row, the column
  // or the workbook.
  EXPECT_EQ(cell.XF, 0xFFFF);
  EXPECT_EQ(cell.RowSpan, 0);
  EXPECT_TRUE(cell.Text.empty());
  ASSERT_EQ(sheet.FCols.size(), 1u);
  EXPECT_EQ(sheet.FCols[0].Width, 64.f);
  EXPECT_FALSE(sheet.FCols[0].Hidden);
  EXPECT_EQ(sheet.GetDocument(), &doc);
}

TEST(ExcelSheet, AReferenceOutsideTheGridIsACorruptedWorksheetAndMakesNothing) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  // Valid rows are 0 to 1048575 and valid columns 0 to 16383. The pairs miss the grid below and
  // above on each axis, and the last one misses it on both.
  const struct {
    int32_t Row, Col;
  } kBad[] = {{-1, 3}, {2, -1}, {1048576, 0}, {0, 16384}, {INT32_MAX, INT32_MAX}};
  for (const auto& c : kBad) {
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared as well.
    try {
      sheet.Cell(c.Row, c.Col);
      ADD_FAILURE() << c.Row << "," << c.Col;
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      EXPECT_STREQ(e.what(), "The worksheet is corrupted: a cell reference names no cell");
    }
    EXPECT_TRUE(vyk::IsBadCellRef(c.Row, c.Col));
  }
  // The reference must be checked before anything grows: a refused cell leaves no row, no column
  // and no raised count behind.
  EXPECT_EQ(sheet.FRowCount, 0);
  EXPECT_EQ(sheet.FRows.Count(), 0);
  EXPECT_TRUE(sheet.FCols.empty());
  // SetRowCount takes a count, so 1048576 is still allowed and 1048577 is the first refused.
  // FRows.Ensure takes an index, so 1048576 is already one too many.
  EXPECT_THROW(sheet.SetRowCount(-1), vyk::EHtOfficeFileCorrupted);
  EXPECT_THROW(sheet.SetRowCount(1048577), vyk::EHtOfficeFileCorrupted);
  EXPECT_THROW(sheet.FRows.Ensure(1048576), vyk::EHtOfficeFileCorrupted);
  // The far corner is a cell.
  EXPECT_FALSE(vyk::IsBadCellRef(1048575, 16383));
  sheet.Cell(1048575, 16383);
  EXPECT_EQ(sheet.FRowCount, 1048576);
}

TEST(ExcelSheet, AnEarlierColumnLeavesTheHighestColumn) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.Cell(5, 7).Text = u"seven";
  // Taken once column 7 exists, so the row already holds eight cells. The look-ups below add none,
  // and the reference must still name the same cell.
  TExcelCell& two = sheet.Cell(5, 2);
  two.Text = u"two";
  EXPECT_EQ(sheet.FMaxCol, 7);
  EXPECT_EQ(sheet.FRowCount, 6);
  EXPECT_EQ(sheet.FRows.Find(5)->Cells.Count(), 8);
  EXPECT_EQ(&sheet.Cell(5, 2), &two);
  EXPECT_EQ(sheet.Cell(5, 7).Text, u"seven");
  // The columns between read as new cells.
  EXPECT_EQ(sheet.FRows.Find(5)->Cells[4].XF, 0xFFFF);
  // Columns 0 to 7: the column list reaches the highest column used, whatever the order in which
  // the cells were asked for.
  EXPECT_EQ(sheet.FCols.size(), 8u);
}

TEST(ExcelSheet, SetRowCountSetsTheCountWithoutMakingRows) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  // The count and the row records are separate: the largest count makes no record, yet RowExtent
  // follows it.
  sheet.SetRowCount(1048576);
  EXPECT_EQ(sheet.FRowCount, 1048576);
  EXPECT_EQ(sheet.FRows.Count(), 0);
  EXPECT_EQ(sheet.RowExtent(), 1048576);
  sheet.SetRowCount(3);
  EXPECT_EQ(sheet.FRowCount, 3);
}

TEST(ExcelSheet, HiddenRowsByFlagOrByDefault) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.SetRowCount(4);
  HideRows(sheet, 1, 1);
  EXPECT_FALSE(sheet.RowIsHidden(0));
  EXPECT_TRUE(sheet.RowIsHidden(1));
  EXPECT_FALSE(sheet.RowIsHidden(4));  // beyond the rows
  // From here a row is hidden unless its record is Defined and lacks the hidden flag. Rows 0 and 3
  // have no such record, so they turn hidden, while row 2 stays shown.
  sheet.FRowsHidden = true;
  sheet.FRows.Ensure(2).Defined = true;
  EXPECT_TRUE(sheet.RowIsHidden(0));
  EXPECT_FALSE(sheet.RowIsHidden(2));
  EXPECT_TRUE(sheet.RowIsHidden(3));
  // An index before the first row counts as shown even when rows are hidden by default.
  EXPECT_FALSE(sheet.RowIsHidden(-1));
  // Four rows give five entries, entry r being the number of hidden rows before row r. With 0, 1
  // and 3 hidden, the count rises after each of them and stands still after row 2.
  EXPECT_EQ(Entries(vyk::HiddenRowPrefix(sheet)), (std::vector<int32_t>{0, 1, 2, 2, 3}));
}

TEST(ExcelSheet, WithoutHiddenRowsTheTableIsNil) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  for (int32_t r = 0; r < 5; ++r) SetText(sheet, r, 0, u"x");
  // A nil table stands for "no row is hidden". Its readers must accept it: no row is skipped, and
  // a span comes back unchanged even where it runs past the rows.
  const vyk::THiddenRowTable table = vyk::HiddenRowPrefix(sheet);
  EXPECT_TRUE(table.IsNil());
  EXPECT_EQ(table.Length(), 0);
  for (int32_t r = -1; r < 7; ++r) EXPECT_FALSE(vyk::RowIsSkipped(table, r)) << r;
  EXPECT_EQ(vyk::VisibleRowSpan(table, 0, 4), 4);
  EXPECT_EQ(vyk::VisibleRowSpan(table, 3, 100), 100);
}

TEST(ExcelSheet, TheHiddenRowTableCountsHiddenRowsBefore) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.SetRowCount(5);
  HideRows(sheet, 1, 1);
  HideRows(sheet, 3, 3);
  const vyk::THiddenRowTable table = vyk::HiddenRowPrefix(sheet);
  // Row r is hidden when entry r + 1 is greater than entry r. Entries 1 and 2 are 0 and 1, so row
  // 1 is hidden; entries 2 and 3 are both 1, so row 2 is shown.
  EXPECT_EQ(Entries(table), (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
  const bool kSkipped[] = {false, true, false, true, false};
  for (int32_t r = 0; r < 5; ++r) EXPECT_EQ(vyk::RowIsSkipped(table, r), kSkipped[r]) << r;
  EXPECT_FALSE(vyk::RowIsSkipped(table, 5));
  // The visible span is the span less the hidden rows inside it. For row 2 and span 3 that is 3 -
  // (entry 5 - entry 2) = 3 - (2 - 1) = 2. A start outside the table, or a span of zero or less,
  // comes back unchanged. The INT32_MAX case needs the end held to the table before it is used as
  // an index.
  const struct {
    int32_t Row, Span, Visible;
  } kSpans[] = {
      {0, 4, 2},   // rows 0..3: 1 and 3 hidden
      {0, 1, 1},  {1, 2, 1}, {2, 3, 2}, {4, 9, 9},  // rows past the table count as shown
      {0, 0, 0},  {0, -3, -3}, {-1, 4, 4}, {5, 4, 4}, {0, INT32_MAX, INT32_MAX - 2},
  };
  for (const auto& c : kSpans) EXPECT_EQ(vyk::VisibleRowSpan(table, c.Row, c.Span), c.Visible) << c.Row << "+" << c.Span;
}

// A sheet whose rows are hidden unless a record says otherwise keeps one run per gap
// between its records, however many rows it counts.
TEST(ExcelSheet, RowsHiddenByDefaultCostTheirRecordsNotTheirCount) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FRowsHidden = true;
  sheet.SetRowCount(1048576);
  sheet.FRows.Ensure(10).Defined = true;
  sheet.FRows.Ensure(1000000).Defined = true;
  const vyk::THiddenRowTable table = vyk::HiddenRowPrefix(sheet);
  EXPECT_EQ(table.Length(), 1048577);
  EXPECT_EQ(table[10], 10);
  EXPECT_EQ(table[11], 10);
  // Of the 1000000 rows before this one only row 10 is shown, which leaves 999999 hidden. The last
  // entry leaves out both shown rows: 1048576 - 2 = 1048574.
  EXPECT_EQ(table[1000000], 999999);
  EXPECT_EQ(table[1048576], 1048574);
  EXPECT_EQ(table.NextShown(11), 1000000);
  // NextShown gives back its argument when that row is itself shown.
  EXPECT_EQ(table.NextShown(10), 10);
  // Rows 5 to 1000004 hold just the two shown rows, 10 and 1000000.
  EXPECT_EQ(vyk::VisibleRowSpan(table, 5, 1000000), 2);
}

TEST(ExcelSheet, AMergeWhoseFirstRowsAreHiddenMovesToItsFirstShownRow) {
  TTestWorkbook doc;
  TExcelSheet sheet(&doc);
  Merge(sheet, 2, 1, 4, 1);  // rows 2..5 of column 1
  TExcelCell& source = sheet.Cell(2, 1);
  source.Text = u"merged";
  source.XF = 7;
  // The destination gets a format and a drawing of its own, to tell what lifting replaces from
  // what it keeps.
  sheet.Cell(4, 1).XF = 9;
  sheet.Cell(4, 1).Html = u"<img>";
  sheet.Cell(4, 1).HtmlCols = 2;
  HideRows(sheet, 2, 3);
  // Runs after the rows are hidden, since the hidden flags decide where the merge goes. Rows 2 and
  // 3 of 2 to 5 are hidden, so the cell moves to row 4 and spans the two rows left, 4 and 5.
  sheet.LiftMergedCells();
  const TExcelCell& lifted = *sheet.FindCell(4, 1);
  EXPECT_EQ(lifted.Text, u"merged");
  EXPECT_EQ(lifted.RowSpan, 2);
  EXPECT_EQ(lifted.XF, 7);
  EXPECT_FALSE(lifted.Covered);
  // The destination's drawing stays with it.
  EXPECT_EQ(lifted.Html, u"<img>");
  EXPECT_EQ(lifted.HtmlCols, 2);
  // The old anchor becomes a covered cell with no spans, so the merge has one anchor only.
  const TExcelCell& gone = *sheet.FindCell(2, 1);
  EXPECT_TRUE(gone.Covered);
  EXPECT_EQ(gone.ColSpan, 0);
  EXPECT_EQ(gone.RowSpan, 0);
  ASSERT_EQ(sheet.FLiftedAnchors.size(), 1u);
  const vyk::TExcelLiftedAnchor& anchor = sheet.FLiftedAnchors[0];
  EXPECT_EQ(anchor.Row, 4);
  EXPECT_EQ(anchor.Col, 1);
  EXPECT_EQ(anchor.SourceRow, 2);
  // The destination's former format, 9, survives only in the anchor record, as the cell itself now
  // holds the 7 of the merge. AnchorXF reads it back by the index that FindLiftedAnchor returns;
  // -1 means no anchor there.
  EXPECT_EQ(anchor.XF, 9);
  EXPECT_EQ(sheet.FindLiftedAnchor(4, 1), 0);
  EXPECT_EQ(sheet.FindLiftedAnchor(4, 2), -1);
  EXPECT_EQ(sheet.AnchorXF(0, true), 9);
}

TEST(ExcelSheet, AMergeWhollyInHiddenRowsStays) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  Merge(sheet, 1, 0, 2, 2);
  sheet.Cell(1, 0).Text = u"kept";
  // Row 3 is shown but lies below the merge of rows 1 and 2, so it must not be taken as the
  // destination.
  SetText(sheet, 3, 0, u"after");
  HideRows(sheet, 1, 2);
  sheet.LiftMergedCells();
  EXPECT_EQ(sheet.FindCell(1, 0)->Text, u"kept");
  EXPECT_EQ(sheet.FindCell(1, 0)->RowSpan, 2);
  EXPECT_FALSE(sheet.FindCell(1, 0)->Covered);
  EXPECT_TRUE(sheet.FLiftedAnchors.empty());
}

// A row that rows hidden by default leave without a record is hidden too; a destination
// row without a cell in the column leaves the merge alone.
TEST(ExcelSheet, LiftingFindsTheFirstShownRowAcrossRowsHiddenByDefault) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FRowsHidden = true;
  // Only the span is set, reaching rows 0 to 499999, and no covered cells are made for it. Lifting
  // must therefore work from the span and cope with rows that have no record.
  sheet.Cell(0, 0).RowSpan = 500000;
  sheet.Cell(0, 0).Text = u"far";
  sheet.Cell(0, 3).RowSpan = 500000;
  sheet.Cell(400000, 0);
  // Cell makes a row record but does not set Defined, so rows 0 and 499999 stay hidden by default.
  // Row 400000 becomes the only shown row in the span, leaving 500000 - 400000 = 100000 rows.
  sheet.FRows.Ensure(400000).Defined = true;
  sheet.Cell(499999, 0);
  sheet.LiftMergedCells();
  EXPECT_EQ(sheet.FindCell(400000, 0)->Text, u"far");
  EXPECT_EQ(sheet.FindCell(400000, 0)->RowSpan, 100000);
  EXPECT_TRUE(sheet.FindCell(0, 0)->Covered);
  // Row 400000 has no cell at column 3.
  EXPECT_FALSE(sheet.FindCell(0, 3)->Covered);
  EXPECT_EQ(sheet.FLiftedAnchors.size(), 1u);
}

TEST(ExcelSheet, LiftedAnchorsStayInRowAndColumnOrder) {
  std::vector<vyk::TExcelLiftedAnchor> anchors;
  int32_t count = 0;
  const int32_t kKeys[][2] = {{4, 2}, {1, 5}, {4, 1}, {4, 2}, {0, 0}, {9, 9}};
  // The source row, 100 + i, records the order of insertion, which shows where an equal key lands.
  for (int32_t i = 0; i < 6; ++i) vyk::AddLiftedAnchor(anchors, count, kKeys[i][0], kKeys[i][1], 100 + i, i);
  EXPECT_EQ(count, 6);
  // The vector may be longer than the anchors in use, so count, not size(), bounds the loop below.
  EXPECT_GE(anchors.size(), 6u);
  std::string order;
  for (int32_t i = 0; i < count; ++i)
    order += std::to_string(anchors[i].Row) + "," + std::to_string(anchors[i].Col) + ":" +
             std::to_string(anchors[i].SourceRow) + " ";
  // The second (4, 2) goes after the first.
  EXPECT_EQ(order, "0,0:104 1,5:101 4,1:102 4,2:100 4,2:103 9,9:105 ");
}

TEST(ExcelSheet, FormatsFallBackFromCellToRowToColumn) {
  TTestWorkbook xls;
  xls.DefaultXF = 15;
  TExcelSheet sheet(&xls);
  sheet.Cell(0, 1);
  sheet.FCols[1].XF = 21;
  vyk::TExcelRow& row = sheet.FRows.Ensure(1);
  row.HasXF = true;
  row.XF = 30;
  // XF and XFRaw differ on purpose, to show which one is read. CellXF with false as its last
  // argument gives the low 12 bits of XFRaw: 0x7031 becomes 0x031.
  row.XFRaw = 0x7031;
  EXPECT_EQ(sheet.DefaultXF(0, 0), 15);  // column XF 0 in an XLS workbook
  EXPECT_EQ(sheet.DefaultXF(0, 1), 21);
  EXPECT_EQ(sheet.DefaultXF(0, 99), 15);  // beyond the columns
  // The row's format wins over the column's 21.
  EXPECT_EQ(sheet.DefaultXF(1, 1), 30);
  EXPECT_EQ(sheet.CellXF(0, 1, true), 21);
  sheet.Cell(0, 1).XF = 5;
  EXPECT_EQ(sheet.CellXF(0, 1, true), 5);
  EXPECT_EQ(sheet.CellXF(1, 0, false), 0x031);
  // Row 7 has no record. This form of the call then gives 0, not the workbook's default of 15.
  EXPECT_EQ(sheet.CellXF(7, 0, false), 0);
  // A document that is no workbook gives a null Workbook() and 0 as the last fallback.
  TPlainDocument plain;
  TExcelSheet other(&plain);
  EXPECT_EQ(other.DefaultXF(0, 0), 0);
  EXPECT_EQ(other.Workbook(), nullptr);
}

TEST(ExcelSheet, EmptyRowsAndColumns) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  SetText(sheet, 0, 0, u" \t");
  sheet.Cell(0, 3).Covered = true;
  SetText(sheet, 1, 2, u"hidden column");
  sheet.FCols[2].Hidden = true;
  vyk::TExcelCell& picture = sheet.Cell(2, 4);
  picture.Html = u"<img>";
  picture.HtmlCols = 2;
  EXPECT_TRUE(sheet.RowIsEmpty(0));  // blank text; a covered cell is no text
  // The only text of row 1 stands in a hidden column, so the row counts as empty, while column 2
  // itself still counts as used.
  EXPECT_TRUE(sheet.RowIsEmpty(1));
  EXPECT_FALSE(sheet.RowIsEmpty(2));
  EXPECT_TRUE(sheet.RowIsEmpty(99));
  // Columns judge more loosely than rows: blank text in column 0 and the covered cell in column 3
  // both count as use. The drawing at column 4 with HtmlCols 2 also fills columns 5 and 6, which
  // lie past the end of FCols.
  const bool kEmpty[] = {false, true, false, false, false, false, false, true};
  for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(sheet.ColIsEmpty(c), kEmpty[c]) << c;
  EXPECT_EQ(sheet.LastNonEmptyCol(7), 6);
  EXPECT_EQ(sheet.LastNonEmptyCol(5), 5);
  // A start at or below 0 comes back as it is, so an all-empty sheet still answers 0 rather than
  // -1.
  EXPECT_EQ(sheet.LastNonEmptyCol(0), 0);
  EXPECT_EQ(sheet.LastNonEmptyCol(-1), -1);
  EXPECT_EQ(sheet.LastUsedCol(vyk::THiddenRowTable()), 6);
  EXPECT_TRUE(sheet.ColHidden(2));
  EXPECT_FALSE(sheet.ColHidden(99));
  EXPECT_FALSE(sheet.ColHidden(-1));
}

// LastNonEmptyCol is the loop "while above 0 and ColIsEmpty, one column less".
TEST(ExcelSheet, TheLastNonEmptyColumnAgreesWithTheColumnLoop) {
  std::mt19937 random(183);
  for (int round = 0; round < 300; ++round) {
    TPlainDocument doc;
    TExcelSheet sheet(&doc);
    const int cells = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < cells; ++i) {
      // Cells may repeat, so one cell can gather text, cover and drawing. A drawing at column 19
      // can reach up to five columns further, which is why the starts below go past the last
      // column made.
      TExcelCell& cell = sheet.Cell(static_cast<int32_t>(random() % 6), static_cast<int32_t>(random() % 20));
      switch (random() % 4) {
        case 0: cell.Text = u"t"; break;
        case 1: cell.Covered = true; break;
        case 2:
          cell.Html = u"<b>";
          cell.HtmlCols = static_cast<uint16_t>(random() % 6);
          break;
        default: break;
      }
    }
    for (int32_t last = -1; last < 24; ++last) {
      // The plain loop is the definition that the faster LastNonEmptyCol has to match from every
      // start, including -1.
      int32_t expected = last;
      while (expected > 0 && sheet.ColIsEmpty(expected)) --expected;
      ASSERT_EQ(sheet.LastNonEmptyCol(last), expected) << "round " << round << " from " << last;
    }
  }
}

TEST(ExcelSheet, ColumnWidthSumsAndRanges) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.FDefColWidth = 10;
  sheet.Cell(0, 5);
  sheet.FCols[2].Hidden = true;
  EXPECT_EQ(sheet.ColWidthSum(0, 5), 60.f);  // hidden columns count
  EXPECT_EQ(sheet.ColWidthSum(4, 99), 20.f);
  EXPECT_EQ(sheet.ColWidthSum(3, 2), 0.f);
  // The last column is taken as 64 bits: a bound above INT32_MAX is cut to the columns there are
  // and must not wrap to a negative one.
  EXPECT_EQ(sheet.ColWidthSum(0, int64_t{INT32_MAX} + 5), 60.f);
  // Each range holds first column, last column, XF, width and hidden. The first and third are cut
  // to columns 0 to 5, and the last one runs backwards and so touches nothing. Where ranges
  // overlap, the later one wins: column 1 takes the second range and column 3 the third.
  sheet.FColRanges = {{-3, 1, 4, 30.f, false}, {1, 3, 5, 40.f, true}, {3, 100, 6, 50.f, false}, {9, 2, 7, 1.f, true}};
  sheet.ApplyColRanges();
  const struct {
    float Width;
    bool Hidden;
    int32_t XF;
  } kCols[] = {{30, false, 4}, {40, true, 5}, {40, true, 5}, {50, false, 6}, {50, false, 6}, {50, false, 6}};
  for (int32_t c = 0; c < 6; ++c) {
    EXPECT_EQ(sheet.FCols[c].Width, kCols[c].Width) << c;
    EXPECT_EQ(sheet.FCols[c].Hidden, kCols[c].Hidden) << c;
    EXPECT_EQ(sheet.FCols[c].XF, kCols[c].XF) << c;
  }
}

// Many ranges over the widest span cost what the columns do; the last one wins.
TEST(ExcelSheet, ManyWideColumnRangesAreAppliedOnce) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.Cell(0, 16383);
  // Written range by range this would be 200000 x 16384, over three billion column writes.
  for (int32_t i = 0; i < 200000; ++i) sheet.FColRanges.push_back({0, 16383, i, float(i), false});
  sheet.ApplyColRanges();
  EXPECT_EQ(sheet.FCols[0].XF, 199999);
  EXPECT_EQ(sheet.FCols[16383].XF, 199999);
}

TEST(ExcelSheet, SpansAndCellsThatOpenOutput) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  Merge(sheet, 0, 0, 1, 3);
  sheet.FCols[1].Hidden = true;
  sheet.Cell(1, 1).ColSpan = 2;  // starts in a hidden column
  sheet.Cell(2, 1);              // hidden, no span
  // The merge covers columns 0 to 2 with column 1 hidden, so two are visible. A last column of 1
  // cuts the span to column 0 alone.
  EXPECT_EQ(sheet.VisibleColsInSpan(0, 0, 2), 2);
  EXPECT_EQ(sheet.VisibleColsInSpan(0, 0, 1), 1);
  EXPECT_EQ(sheet.VisibleColsInSpan(0, 0, -1), 0);
  EXPECT_TRUE(sheet.CellStartsOutput(0, 0, 2, true));
  EXPECT_FALSE(sheet.CellStartsOutput(0, 1, 2, true));  // covered
  // The span starts in hidden column 1 but reaches shown column 2. The last argument decides
  // whether such a cell may open output.
  EXPECT_TRUE(sheet.CellStartsOutput(1, 1, 2, true));
  EXPECT_FALSE(sheet.CellStartsOutput(1, 1, 2, false));
  EXPECT_FALSE(sheet.CellStartsOutput(1, 1, 1, true));  // the span's shown column is past LastCol
  EXPECT_FALSE(sheet.CellStartsOutput(2, 1, 2, true));
}

TEST(ExcelSheet, ShownColumnsCountAndStepInOneLookUp) {
  TPlainDocument doc;
  TExcelSheet sheet(&doc);
  sheet.Cell(0, 6);
  for (int32_t c : {1, 2, 3, 5}) sheet.FCols[c].Hidden = true;
  // Only columns 0 to 5 are looked at, of which 0 and 4 are shown. Column 6 is shown too but lies
  // past the limit, so Count(6, 6) is 0.
  const vyk::TShownColumns shown(sheet, 5);
  const struct {
    int64_t First, Last;
    int32_t Count;
  } kCounts[] = {{0, 5, 2}, {1, 3, 0}, {0, 0, 1}, {3, 4, 1}, {4, 9, 1}, {-3, 1, 1}, {4, 3, 0}, {6, 6, 0}};
  for (const auto& c : kCounts) EXPECT_EQ(shown.Count(c.First, c.Last), c.Count) << c.First << ".." << c.Last;
  // With no shown column left, Next gives the limit plus one: 6 from column 5. A start before 0
  // begins at 0, and a start past the limit comes back unchanged.
  const int32_t kNext[] = {0, 4, 4, 4, 4, 6};
  for (int32_t c = 0; c <= 5; ++c) EXPECT_EQ(shown.Next(c), kNext[c]) << c;
  EXPECT_EQ(shown.Next(-2), 0);
  EXPECT_EQ(shown.Next(9), 9);
  // A limit of -1 means no columns at all; Next(0) is then 0, again the limit plus one.
  const vyk::TShownColumns none(sheet, -1);
  EXPECT_EQ(none.Count(0, 3), 0);
  EXPECT_EQ(none.Next(0), 0);
}

// The one-step answers of the shown columns agree with the column walk.
TEST(ExcelSheet, SpansAgreeWithAndWithoutTheShownColumns) {
  std::mt19937 random(183);
  for (int round = 0; round < 100; ++round) {
    TPlainDocument doc;
    TExcelSheet sheet(&doc);
    const int32_t width = 1 + static_cast<int32_t>(random() % 40);
    for (int i = 0; i < 30; ++i) {
      TExcelCell& cell = sheet.Cell(static_cast<int32_t>(random() % 4), static_cast<int32_t>(random() % width));
      // Spans of up to 49 over at most 40 columns often run past the last column, and a span of 0
      // occurs too.
      cell.ColSpan = static_cast<uint16_t>(random() % 50);
      cell.Covered = random() % 5 == 0;
    }
    for (vyk::TExcelCol& col : sheet.FCols) col.Hidden = random() % 3 != 0;
    // Runs from -1 to width + 1, so the limit falls before, inside and beyond the columns.
    const int32_t lastCol = static_cast<int32_t>(random() % (width + 3)) - 1;
    const vyk::TShownColumns shown(sheet, lastCol);
    // Cells are made in rows 0 to 3 only, so row 4 tests a row without a record.
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c <= lastCol; ++c) {
        ASSERT_EQ(sheet.VisibleColsInSpan(r, c, lastCol, &shown), sheet.VisibleColsInSpan(r, c, lastCol)) << r << "," << c;
        ASSERT_EQ(sheet.CellStartsOutput(r, c, lastCol, true, &shown), sheet.CellStartsOutput(r, c, lastCol, true));
      }
  }
}

TEST(ExcelSheet, RowHeightsInPixels) {
  vyk::TExcelRow row;
  // A pixel is 15 twips, rounded to the nearest: 7 / 15 gives 0, 8 / 15 gives 1, 22 / 15 gives 1,
  // and 65535 / 15 is exactly 4369.
  const struct {
    int32_t Twips, Px;
  } kHeights[] = {{0, 0}, {7, 0}, {8, 1}, {22, 1}, {225, 15}, {300, 20}, {0xFFFF, 4369}};
  for (const auto& c : kHeights) {
    row.Height = static_cast<uint16_t>(c.Twips);
    EXPECT_EQ(vyk::RowHeightPx(row), c.Px) << c.Twips;
    EXPECT_EQ(vyk::TwipsToPx(c.Twips), c.Px) << c.Twips;
  }
  vyk::SetRowHeightPx(row, 20);
  EXPECT_EQ(row.Height, 300);
  // 10000 x 15 = 150000 twips would wrap in 16 bits and give a wrong, smaller height.
  vyk::SetRowHeightPx(row, 10000);  // past the 16-bit field: held at its top
  EXPECT_EQ(row.Height, 0xFFFF);
  vyk::SetRowHeightPx(row, -4);
  EXPECT_EQ(row.Height, 0);
  // Bit 0x20 of Flags hides the row, and RowXF keeps only the low 12 bits of XFRaw.
  row.Flags = 0x20;
  row.XFRaw = 0xF123;
  EXPECT_TRUE(row.Hidden());
  EXPECT_EQ(row.RowXF(), 0x123);
}

TEST(SheetGuards, PreviewCapAndRowCap) {
  TPlainDocument doc;
  EXPECT_FALSE(doc.PreviewCapReached(0, INT64_MAX));
  EXPECT_FALSE(doc.Truncated);
  doc.MaxHtmlChars = 14;
  EXPECT_FALSE(doc.PreviewCapReached(0, 100));  // the first part is always taken
  // 10 + 4 = 14 just meets the cap and is taken. 10 + 5 = 15 is refused, and only a refusal sets
  // Truncated.
  EXPECT_FALSE(doc.PreviewCapReached(10, 4));
  EXPECT_FALSE(doc.Truncated);
  EXPECT_TRUE(doc.PreviewCapReached(10, 5));
  EXPECT_TRUE(doc.Truncated);

  // A row is past the cap when the shown rows before it, Row - Hidden, reach MaxRows: 5 - 2 = 3 is
  // past, 4 - 2 = 2 is not. A row that is itself hidden is not past it. In the last case the
  // difference exceeds 32 bits, so it has to be taken in 64.
  const struct {
    int32_t Row, MaxRows, Hidden, Visible;
    bool RowHidden, ByDefault, Past;
  } kCaps[] = {
      {5, 3, 2, 3, false, false, true},  {4, 3, 2, 2, false, false, false}, {5, 3, 2, 3, true, false, false},
      {9, 3, 0, 3, true, true, false},   {9, 3, 6, 3, false, true, true},   {9, 3, 7, 2, false, true, false},
      {INT32_MAX, 3, INT32_MIN + 1, 0, false, false, true},
  };
  for (const auto& c : kCaps)
    EXPECT_EQ(vyk::RowPastCap(c.Row, c.MaxRows, c.Hidden, c.Visible, c.RowHidden, c.ByDefault), c.Past) << c.Row;
}

TEST(SheetGuards, TheHtmlSizeCheckRaisesPastMaxHtmlLength) {
  // The limit itself is allowed; one character more raises.
  EXPECT_NO_THROW(vyk::CheckSheetHtmlSize(vyk::MaxHtmlLength, 0));
  EXPECT_NO_THROW(vyk::CheckSheetHtmlSize(vyk::MaxHtmlLength));
  try {
    vyk::CheckSheetHtmlSize(vyk::MaxHtmlLength, 1);
    ADD_FAILURE();
  } catch (const vyk::EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The document is too large to be converted to HTML: more than 1073741800 characters");
  }
  EXPECT_THROW(vyk::CheckSheetHtmlSize(int64_t{vyk::MaxHtmlLength} + 1), vyk::EHtOfficeTooLarge);
  // The two halves add up to INT64_MAX - 1, so the sum is huge but does not overflow.
  EXPECT_THROW(vyk::CheckSheetHtmlSize(INT64_MAX / 2, INT64_MAX / 2), vyk::EHtOfficeTooLarge);
}

}  // namespace
}  // namespace tests::sheets
