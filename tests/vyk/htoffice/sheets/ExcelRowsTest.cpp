// The sparse rows and cells: a row's cells read as a gapless array whatever order they
// were made in, rows are found and walked in order, and only what was made costs memory.
#include "vyk/htoffice/sheets/ExcelRows.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "tests/vyk/htoffice/sheets/SheetTestSupport.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"

namespace tests::sheets {
namespace {

using vyk::TExcelCells;
using vyk::TExcelRows;

// Writes the count, then the cells by index, with "-" for one without text: a lone cell in column
// 2 gives "3: - - 2". A made cell with empty text would look the same as a gap, so the cases also
// compare StoredCount.
std::string Dump(const TExcelCells& Cells) {
  std::string out = std::to_string(Cells.Count()) + ":";
  for (int32_t c = 0; c < Cells.Count(); ++c) out += " " + (Cells[c].Text.empty() ? "-" : U8(Cells[c].Text));
  return out;
}

TEST(ExcelCells, CellsMadeInAnyOrderReadAsAGaplessRow) {
  const struct {
    std::vector<int32_t> Order;
    std::string Read;
  } kCases[] = {
      {{0, 1, 2}, "3: 0 1 2"},
      {{2}, "3: - - 2"},
      {{5, 1, 3}, "6: - 1 - 3 - 5"},
      {{3, 2, 1, 0}, "4: 0 1 2 3"},
      {{0, 4, 2, 1, 3}, "5: 0 1 2 3 4"},
  };
  for (const auto& c : kCases) {
    TExcelCells cells;
    // The text is the cell's own column number, so a cell that slips to another column when an
    // earlier one is inserted shows up in the checks below.
    for (const int32_t col : c.Order) cells.Ensure(col).Text = U16(std::to_string(col));
    EXPECT_EQ(Dump(cells), c.Read);
    EXPECT_EQ(cells.StoredCount(), static_cast<int32_t>(c.Order.size()));
    // Stored cells come in column order.
    for (int32_t k = 1; k < cells.StoredCount(); ++k) EXPECT_LT(cells.StoredCol(k - 1), cells.StoredCol(k));
    for (int32_t k = 0; k < cells.StoredCount(); ++k)
      EXPECT_EQ(U8(cells.Stored(k).Text), std::to_string(cells.StoredCol(k)));
  }
}

TEST(ExcelCells, AGapReadsAsANewCellAndFindSaysWhatWasMade) {
  TExcelCells cells;
  cells.Ensure(3).XF = 7;
  // Read before Find(1) on purpose: the null that follows shows that indexing a gap hands back
  // default values without making a cell.
  EXPECT_EQ(cells[1].XF, 0xFFFF);
  EXPECT_EQ(cells.Find(1), nullptr);
  EXPECT_EQ(cells.Find(4), nullptr);
  EXPECT_EQ(cells.Find(-1), nullptr);
  ASSERT_NE(cells.Find(3), nullptr);
  EXPECT_EQ(cells.Find(3)->XF, 7);
  EXPECT_EQ(&cells.Ensure(3), cells.Find(3));
  // Columns run from 0 to 16383. Ensure throws outside them, while Find above answers null for -1.
  EXPECT_THROW(cells.Ensure(16384), vyk::EHtOfficeFileCorrupted);
  EXPECT_THROW(cells.Ensure(-1), vyk::EHtOfficeFileCorrupted);
  cells.Clear();
  EXPECT_TRUE(cells.Empty());
  EXPECT_EQ(cells.StoredCount(), 0);
}

// Against a map of the same operations.
TEST(ExcelCells, RandomOrdersAgreeWithAMap) {
  // A fixed seed gives the same sequence in each run, so a failing round can be repeated.
  std::mt19937 random(20183);
  for (int round = 0; round < 200; ++round) {
    TExcelCells cells;
    std::map<int32_t, double> model;
    // Widths run from 1 to 300 against 200 writes: narrow rows overwrite the same columns many
    // times, wide ones keep gaps.
    const int32_t width = 1 + static_cast<int32_t>(random() % 300);
    for (int i = 0; i < 200; ++i) {
      const int32_t col = static_cast<int32_t>(random() % width);
      const double value = i;
      cells.Ensure(col).Value = value;
      model[col] = value;
    }
    ASSERT_EQ(cells.Count(), model.rbegin()->first + 1);
    ASSERT_EQ(cells.StoredCount(), static_cast<int32_t>(model.size()));
    for (int32_t c = 0; c < cells.Count(); ++c) {
      const auto found = model.find(c);
      ASSERT_EQ(cells[c].Value, found == model.end() ? 0 : found->second) << c;
      // lower_bound includes c itself, so NextStored of a stored column must return that column.
      // Below Count there is a stored cell still to come; the check after the loop covers the end.
      const auto next = model.lower_bound(c);
      ASSERT_EQ(cells.NextStored(c), next == model.end() ? cells.Count() : next->first) << c;
    }
    ASSERT_EQ(cells.NextStored(cells.Count()), cells.Count());
    ASSERT_EQ(cells.NextStored(-5), model.begin()->first);
  }
}

TEST(ExcelRows, RowsAreFoundAndWalkedInOrder) {
  TExcelRows rows;
  EXPECT_EQ(rows.NextAtOrAfter(0), -1);
  EXPECT_EQ(rows.LastAtOrBefore(100), -1);
  for (const int32_t r : {700, 3, 256, 255, 1048575}) rows.Ensure(r).XF = r;
  EXPECT_EQ(rows.Count(), 5);
  // Extent is the last row plus one, gaps included, while Count is the rows made.
  EXPECT_EQ(rows.Extent(), 1048576);
  EXPECT_EQ(rows.Find(4), nullptr);
  EXPECT_EQ(rows.Find(-3), nullptr);
  EXPECT_EQ(rows.Find(2000000), nullptr);
  EXPECT_EQ(rows.Find(256)->XF, 256);
  // Next and Last are the nearest made rows on either side, the start included: from 257 they are
  // 700 and 256. Where no row lies that way the answer is -1.
  const struct {
    int32_t From, Next, Last;
  } kSteps[] = {{0, 3, -1},  {3, 3, 3},     {4, 255, 3},         {256, 256, 256},
                {257, 700, 256}, {701, 1048575, 700}, {1048575, 1048575, 1048575}, {5000000, -1, 1048575}};
  for (const auto& c : kSteps) {
    EXPECT_EQ(rows.NextAtOrAfter(c.From), c.Next) << c.From;
    EXPECT_EQ(rows.LastAtOrBefore(c.From), c.Last) << c.From;
  }
  std::vector<int32_t> walked;
  // The end is exclusive: row 1048575 exists but is not walked, and row 3 lies before the start.
  rows.ForEachIn(4, 1048575, [&](int32_t R, const vyk::TExcelRow& Row) {
    EXPECT_EQ(Row.XF, R);
    walked.push_back(R);
  });
  EXPECT_EQ(walked, (std::vector<int32_t>{255, 256, 700}));
  // A row keeps its place while others are made.
  vyk::TExcelRow* kept = rows.Find(3);
  // 3 is no multiple of 7, so the loop makes rows around it without asking for it again.
  for (int32_t r = 0; r < 3000; r += 7) rows.Ensure(r);
  EXPECT_EQ(rows.Find(3), kept);
}

// Against a set, over rows scattered across pages and the whole grid.
TEST(ExcelRows, StepsAgreeWithASet) {
  std::mt19937 random(1048576);
  for (int round = 0; round < 50; ++round) {
    TExcelRows rows;
    std::set<int32_t> model;
    // Even rounds pack 60 rows into the first 2000, odd ones scatter them over the full 1048576.
    const uint32_t spread = round % 2 ? 1048576 : 2000;
    for (int i = 0; i < 60; ++i) {
      const int32_t r = static_cast<int32_t>(random() % spread);
      rows.Ensure(r);
      model.insert(r);
    }
    for (int probe = 0; probe < 400; ++probe) {
      // Probes run from -5 to spread + 4, past both ends. The cast comes before the subtraction so
      // that the low ones turn out negative.
      const int32_t r = static_cast<int32_t>(random() % (spread + 10)) - 5;
      const auto next = model.lower_bound(r);
      ASSERT_EQ(rows.NextAtOrAfter(r), next == model.end() ? -1 : *next) << r;
      // upper_bound is the first row past r, so the one before it is the last at or before r. With
      // rows 3 and 256 and r = 256, lower_bound would step back to 3 instead.
      const auto after = model.upper_bound(r);
      ASSERT_EQ(rows.LastAtOrBefore(r), after == model.begin() ? -1 : *std::prev(after)) << r;
    }
  }
}

// One cell at the far corner makes one row of one stored cell, and the writers' walks
// see one row: what was a million rows and a 16,384-cell row.
TEST(ExcelRows, TheFarCornerCostsOneCell) {
  TPlainDocument doc;
  vyk::TExcelSheet sheet(&doc);
  SetText(sheet, 1048575, 16383, u"corner");
  EXPECT_EQ(sheet.FRowCount, 1048576);
  EXPECT_EQ(sheet.FRows.Count(), 1);
  const vyk::TExcelRow& row = *sheet.FRows.Find(1048575);
  EXPECT_EQ(row.Cells.Count(), 16384);
  EXPECT_EQ(row.Cells.StoredCount(), 1);
  int32_t visited = 0;
  // The range spans 1048576 rows, yet the callback runs once, since gaps are passed over.
  sheet.FRows.ForEachIn(0, sheet.FRowCount, [&](int32_t, const vyk::TExcelRow&) { ++visited; });
  EXPECT_EQ(visited, 1);
  // With no hidden rows the result is the corner's column index, one less than Cells.Count().
  EXPECT_EQ(sheet.ColumnsToWrite(vyk::THiddenRowTable()), 16383);
}

}  // namespace
}  // namespace tests::sheets
