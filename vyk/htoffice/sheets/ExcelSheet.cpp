/*
 * Grows, queries and rearranges a sparse worksheet grid. Cell is the growing path: it makes the
 * row, the cell and the column entry together and raises FRowCount and FMaxCol, which the later
 * queries and ExtendForDrawings build on. Column queries walk the stored cells and judge a column
 * by what the cells hold and how far their markup reaches. Format lookups fall back from the cell
 * to its row, its column and then the workbook. LiftMergedCells changes the grid in place and
 * notes each displaced format in FLiftedAnchors, a sorted list that FindLiftedAnchor and AnchorXF
 * read back.
 */
#include "vyk/htoffice/sheets/ExcelSheet.h"

#include <algorithm>
#include <numeric>

#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/ShownColumns.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// Visit(column, cell) for the stored cells of every row in columns up to LastCol.
template <class F>
void ForEachCellUpTo(const TExcelRows& Rows, int32_t LastCol, F&& Visit) {
  Rows.ForEachIn(0, Rows.Extent(), [&](int32_t, const TExcelRow& Row) {
    const TExcelCells& cells = Row.Cells;
    for (int32_t k = 0; k < cells.StoredCount(); ++k) {
      const int32_t col = cells.StoredCol(k);
      // Relies on stored cells coming in ascending column order; otherwise cells within LastCol
      // would be lost here.
      if (col > LastCol) break;
      Visit(col, cells.Stored(k));
    }
  });
}

// Text, markup or a merge: what keeps a column from being empty.
bool HoldsContent(const TExcelCell& Cell) { return !Cell.Text.empty() || Cell.Covered || !Cell.Html.empty(); }

}  // namespace

// FWorkbook stays null for a document that is no ISheetWorkbook, so DefaultXF tests it before
// asking for a format.
TExcelSheet::TExcelSheet(THtOfficeDocument* Document)
    : FDocument(Document), FWorkbook(dynamic_cast<ISheetWorkbook*>(Document)) {}

TExcelSheet::~TExcelSheet() = default;

TExcelCell& TExcelSheet::Cell(int32_t Row, int32_t Col) {
  // Checked before anything grows, so a bad reference raises with rows, columns and counts
  // unchanged.
  if (IsBadCellRef(Row, Col)) RaiseBadCellRef();
  TExcelRow& row = FRows.Ensure(Row);
  if (Row >= FRowCount) FRowCount = Row + 1;
  TExcelCell& cell = row.Cells.Ensure(Col);
  // New columns take the default width of this moment; a later change of FDefColWidth leaves them
  // as they are. With 3 columns present, Col 5 adds entries 3 to 5.
  if (static_cast<size_t>(Col) >= FCols.size())
    FCols.resize(static_cast<size_t>(Col) + 1, TExcelCol{static_cast<float>(FDefColWidth), false, 0});
  FMaxCol = std::max(FMaxCol, Col);
  return cell;
}

// Lowering the count removes no rows: those already made still count in RowExtent.
void TExcelSheet::SetRowCount(int32_t N) {
  if (N < 0 || N > kSheetRowLimit) RaiseBadCellRef();
  FRowCount = N;
}

bool TExcelSheet::RowIsHidden(int32_t Row) const {
  if (Row < 0 || Row >= RowExtent()) return false;
  const TExcelRow* row = FRows.Find(Row);
  if (row && row->Hidden()) return true;
  // The sheet-wide default also hides a row that exists only because a cell made it, since Defined
  // is still false there.
  return FRowsHidden && !(row && row->Defined);
}

bool TExcelSheet::RowIsEmpty(int32_t Row) const {
  return ExcelRowIsEmpty(FRows, Row, [this](int32_t Col) { return ColHidden(Col); });
}

bool TExcelSheet::ColIsEmpty(int32_t Col) const {
  bool empty = true;
  FRows.ForEachIn(0, FRows.Extent(), [&](int32_t, const TExcelRow& Row) {
    const TExcelCells& cells = Row.Cells;
    for (int32_t k = 0; empty && k < cells.StoredCount(); ++k) {
      const int32_t col = cells.StoredCol(k);
      if (col > Col) break;
      const TExcelCell& cell = cells.Stored(k);
      // Left of Col only markup matters: at column 2 with HtmlCols 3 it reaches column 5, so
      // columns 3 to 5 are not empty. The sum is 64-bit so that a huge HtmlCols cannot overflow.
      if (col == Col ? HoldsContent(cell) : !cell.Html.empty() && int64_t{col} + cell.HtmlCols >= Col) empty = false;
    }
  });
  return empty;
}

// The largest column at or below LastCol that ColIsEmpty denies, or 0: a cell's own
// column when it holds content, and the columns its markup reaches beyond it.
int32_t TExcelSheet::LastNonEmptyCol(int32_t LastCol) const {
  // A LastCol of -1, meaning no columns, comes back as -1 and not as column 0.
  if (LastCol <= 0) return LastCol;
  int32_t best = 0;
  ForEachCellUpTo(FRows, LastCol, [&](int32_t Col, const TExcelCell& Cell) {
    if (HoldsContent(Cell)) best = std::max(best, Col);
    if (!Cell.Html.empty() && Cell.HtmlCols > 0 && Col < LastCol)
      best = std::max<int32_t>(best, static_cast<int32_t>(std::min<int64_t>(LastCol, int64_t{Col} + Cell.HtmlCols)));
  });
  return best;
}

std::vector<bool> TExcelSheet::ColumnsInUse(int32_t LastCol) const {
  const size_t n = static_cast<size_t>(std::max(LastCol, -1) + 1);
  // What markup reaches is counted as runs (+1 where one starts, -1 past its end), so
  // that many wide drawings cost a step each, not a step per column they cover.
  std::vector<int64_t> runs(n + 1);
  ForEachCellUpTo(FRows, LastCol, [&](int32_t Col, const TExcelCell& Cell) {
    int64_t end = Col;
    if (!Cell.Html.empty()) end = std::min<int64_t>(LastCol, int64_t{Col} + std::max<int64_t>(Cell.HtmlCols, 0));
    else if (!HoldsContent(Cell)) return;
    // Markup at column 1 with HtmlCols 2 ends at 3: +1 at entry 1 and -1 at entry 4, so the
    // running sum is positive for columns 1 to 3. An end at LastCol closes in the extra last entry
    // of runs.
    ++runs[static_cast<size_t>(Col)];
    --runs[static_cast<size_t>(end) + 1];
  });
  for (const TSpill& spill : FSpills) {
    // A spill that ends past LastCol is left out whole, not clipped as markup is.
    if (static_cast<size_t>(spill.LastCol) >= n) continue;
    ++runs[static_cast<size_t>(spill.FirstCol)];
    --runs[static_cast<size_t>(spill.LastCol) + 1];
  }
  std::vector<bool> used(n);
  int64_t open = 0;
  for (size_t c = 0; c < n; ++c) used[c] = (open += runs[c]) > 0;
  return used;
}

// The result is not held to the columns that exist, since markup may reach past them;
// ColumnsToWrite applies that limit.
int32_t TExcelSheet::LastUsedCol(const THiddenRowTable& HiddenPrefix) const {
  int64_t last = 0;
  FRows.ForEachIn(0, FRows.Extent(), [&](int32_t R, const TExcelRow& Row) {
    if (RowIsSkipped(HiddenPrefix, R)) return;
    const TExcelCells& cells = Row.Cells;
    for (int32_t k = 0; k < cells.StoredCount(); ++k) {
      const TExcelCell& cell = cells.Stored(k);
      const int32_t col = cells.StoredCol(k);
      if (HoldsContent(cell)) last = std::max<int64_t>(last, col);
      if (!cell.Html.empty()) last = std::max<int64_t>(last, int64_t{col} + cell.HtmlCols);
    }
  });
  return static_cast<int32_t>(last);
}

float TExcelSheet::ColWidthSum(int64_t First, int64_t Last) const {
  Last = std::min<int64_t>(Last, static_cast<int64_t>(FCols.size()) - 1);
  float sum = 0;
  for (int64_t c = std::max<int64_t>(First, 0); c <= Last; ++c) sum += FCols[static_cast<size_t>(c)].Width;
  return sum;
}

// Later ranges overwrite earlier ones, so each column takes the last range that reaches
// it: walking the ranges from the last, a column once set is passed over (the "next
// unset column" links are shortened as they are followed), so many ranges over wide
// spans cost what the columns do.
void TExcelSheet::ExtendForDrawings(int64_t Rows, int32_t RowLimit, int32_t ColumnLimit) {
  const int64_t n = std::min<int64_t>({Rows, RowLimit, kSheetRowLimit});
  if (n <= 0) return;
  if (FRowCount < n) {
    const int64_t missing = n - FRowCount;
    const int64_t columns = std::min<int64_t>(int64_t{FMaxCol} + 1, std::max(ColumnLimit, 1));
    // Both limits count only the rows to be added. With 60 columns in use and a ColumnLimit no
    // lower, 4500 missing rows pass the row limit but make 270000 cells, so nothing is extended
    // and FDrawingRows keeps its value.
    if (missing > kMaxDrawingRows || missing * columns > kMaxDrawingCells) return;
    SetRowCount(static_cast<int32_t>(n));
  }
  FDrawingRows = static_cast<int32_t>(std::max<int64_t>(FDrawingRows, n));
}

// Ranges are clipped to the columns present and make none, so columns that Cell adds afterwards
// have the default width and no range format.
void TExcelSheet::ApplyColRanges() {
  const int32_t cols = static_cast<int32_t>(FCols.size());
  if (cols == 0 || FColRanges.empty()) return;
  // The extra entry at index cols links to itself and is never set, which ends every search past
  // the last column.
  std::vector<int32_t> nextUnset(static_cast<size_t>(cols) + 1);
  std::iota(nextUnset.begin(), nextUnset.end(), 0);
  const auto unsetFrom = [&](int32_t C) {
    while (nextUnset[C] != C) {
      nextUnset[C] = nextUnset[nextUnset[C]];
      C = nextUnset[C];
    }
    return C;
  };
  for (auto range = FColRanges.rbegin(); range != FColRanges.rend(); ++range) {
    const int32_t first = std::max(range->FirstCol, 0), last = std::min(range->LastCol, cols - 1);
    if (first > last) continue;
    // With ranges 0-4 and then 2-3, the second sets 2 and 3 first; the first then sets 0 and 1,
    // and the link from 2 leads it on to 4.
    for (int32_t c = unsetFrom(first); c <= last; c = unsetFrom(c + 1)) {
      FCols[c] = TExcelCol{range->Width, range->Hidden, range->XF};
      nextUnset[c] = c + 1;
    }
  }
}

const TExcelCell* TExcelSheet::FindCell(int32_t Row, int32_t Col) const {
  const TExcelRow* row = FRows.Find(Row);
  // Count is the row's gapless length, not its stored cells, so a gap between stored cells gives a
  // cell and not null.
  if (!row || Col < 0 || Col >= row->Cells.Count()) return nullptr;
  return &row->Cells[Col];
}

int32_t TExcelSheet::DefaultXF(int32_t Row, int32_t Col) const {
  const TExcelRow* row = FRows.Find(Row);
  if (row && row->HasXF) return row->XF;
  const int32_t xf = Col >= 0 && static_cast<size_t>(Col) < FCols.size() ? FCols[Col].XF : 0;
  // A column XF of 0 counts as unset and gives way to the workbook's default, whereas a row's own
  // XF is taken above even when it is 0.
  return xf == 0 && FWorkbook ? FWorkbook->DefaultCellXF() : xf;
}

int32_t TExcelSheet::CellXF(int32_t Row, int32_t Col, bool UseDefault) const {
  const TExcelCell* cell = FindCell(Row, Col);
  if (cell && cell->XF != kNoCellXF) return cell->XF;
  // Without UseDefault the column and workbook formats play no part: only the row's RowXF is left,
  // or 0 without a row.
  if (UseDefault) return DefaultXF(Row, Col);
  const TExcelRow* row = FRows.Find(Row);
  return row ? row->RowXF() : 0;
}

int32_t TExcelSheet::FindLiftedAnchor(int32_t Row, int32_t Col) const {
  // The order must match the one AddLiftedAnchor keeps. Among equal keys this finds the first one
  // inserted, which holds the format from before any merge was moved there.
  const auto at = std::lower_bound(FLiftedAnchors.begin(), FLiftedAnchors.end(), std::pair{Row, Col},
                                   [](const TExcelLiftedAnchor& A, const std::pair<int32_t, int32_t>& Key) {
                                     return A.Row < Key.first || (A.Row == Key.first && A.Col < Key.second);
                                   });
  if (at == FLiftedAnchors.end() || at->Row != Row || at->Col != Col) return -1;
  return static_cast<int32_t>(at - FLiftedAnchors.begin());
}

// Index must be a valid position; the -1 of FindLiftedAnchor has to be ruled out by the caller.
int32_t TExcelSheet::AnchorXF(int32_t Index, bool UseDefault) const {
  const TExcelLiftedAnchor& anchor = FLiftedAnchors[static_cast<size_t>(Index)];
  if (anchor.XF < kNoCellXF) return anchor.XF;
  if (UseDefault) return DefaultXF(anchor.Row, anchor.Col);
  const TExcelRow* row = FRows.Find(anchor.Row);
  return row ? row->RowXF() : 0;
}

int32_t TExcelSheet::VisibleColsInSpan(int32_t Row, int32_t Col, int32_t LastCol, const TShownColumns* Shown) const {
  const TExcelCell* cell = FindCell(Row, Col);
  const int32_t span = cell ? std::max<int32_t>(cell->ColSpan, 1) : 1;
  // A missing cell or a span of 0 counts as one column. Column 3 with span 4 and LastCol 5 covers
  // 3 to 5.
  const int64_t last = std::min<int64_t>(int64_t{Col} + span - 1, LastCol);
  if (Shown) return Shown->Count(Col, last);
  int32_t shown = 0;
  for (int64_t c = Col; c <= last; ++c)
    if (!ColHidden(c)) ++shown;
  return shown;
}

bool TExcelSheet::CellStartsOutput(int32_t Row, int32_t Col, int32_t LastCol, bool HideColumns,
                                   const TShownColumns* Shown) const {
  const TExcelCell* cell = FindCell(Row, Col);
  if (cell && cell->Covered) return false;
  // A merge that begins in a hidden column still has to open its table cell when part of it shows,
  // or its content would vanish with that column.
  return !ColHidden(Col) || (HideColumns && VisibleColsInSpan(Row, Col, LastCol, Shown) > 0);
}

// Only rows that were made are visited; the first shown row after a hidden one comes
// from the hidden-row table, whatever the length of the hidden run.
void TExcelSheet::LiftMergedCells() {
  const int32_t n = std::min(FRowCount, RowExtent());
  if (n <= 0) return;
  const THiddenRowTable hidden = HiddenRowPrefix(*this);
  if (hidden.IsNil()) return;
  // Anchors are gathered in a copy that may hold spare entries at its end; FLiftedAnchors is
  // replaced only once these are cut off.
  std::vector<TExcelLiftedAnchor> anchors = FLiftedAnchors;
  int32_t count = static_cast<int32_t>(anchors.size());
  bool added = false;
  FRows.ForEachIn(0, n, [&](int32_t G, TExcelRow& Source) {
    if (!RowIsHidden(G)) return;
    TExcelCells& cells = Source.Cells;
    for (int32_t k = 0; k < cells.StoredCount(); ++k) {
      TExcelCell& cell = cells.Stored(k);
      const int32_t i = cells.StoredCol(k);
      const int32_t span = cell.RowSpan;
      if (cell.Covered || span <= 1) continue;
      const int64_t limit = std::min<int64_t>(int64_t{G} + span, n);
      const int32_t j = hidden.NextShown(G + 1);
      if (j >= limit) continue;
      TExcelRow* target = FRows.Find(j);
      // The target row must exist and already reach this column; otherwise the merge stays in its
      // hidden row.
      if (!target || i >= target->Cells.Count()) continue;
      TExcelCell lifted = cell;
      // A merge at row 4 with span 3 covers rows 4 to 6; with 4 and 5 hidden it moves to row 6 and
      // keeps span 4 + 3 - 6 = 1.
      lifted.RowSpan = static_cast<int32_t>(int64_t{G} + span - j);
      TExcelCell& destination = target->Cells.Ensure(i);
      // Markup in the replaced cell survives when the merge brings none of its own.
      if (lifted.Html.empty()) {
        lifted.Html = destination.Html;
        lifted.HtmlCols = destination.HtmlCols;
        lifted.HtmlRows = destination.HtmlRows;
      }
      // Has to come before the assignment below, which overwrites the destination's XF.
      AddLiftedAnchor(anchors, count, j, i, G, destination.XF);
      destination = std::move(lifted);
      // Marking the source covered keeps it from opening a table cell and from being lifted again
      // by a second call.
      cell.Covered = true;
      cell.ColSpan = 0;
      cell.RowSpan = 0;
      added = true;
    }
  });
  if (!added) return;
  anchors.resize(static_cast<size_t>(count));
  FLiftedAnchors = std::move(anchors);
}

int32_t TExcelSheet::ColumnsToWrite(const THiddenRowTable& HiddenPrefix) const {
  int32_t last = -1;
  FRows.ForEachIn(0, FRowCount, [&](int32_t, const TExcelRow& Row) { last = std::max(last, Row.Cells.Count() - 1); });
  last = std::min(last, static_cast<int32_t>(FCols.size()) - 1);
  // With a hidden-row table, content in skipped rows does not widen the output. The minimum also
  // keeps -1, no columns at all, when no row has cells.
  if (!HiddenPrefix.IsNil()) return std::min(last, LastUsedCol(HiddenPrefix));
  return LastNonEmptyCol(last);
}

void TExcelSheet::AddRowBreak(int64_t Row) {
  // A break above the first row, or below the grid, breaks nothing.
  if (Row <= 0 || Row >= kSheetRowLimit || FRowBreaks.size() >= kMaxRowBreaks) return;
  const int32_t row = static_cast<int32_t>(Row);
  const auto at = std::lower_bound(FRowBreaks.begin(), FRowBreaks.end(), row);
  // A repeated break is dropped, so the list stays strictly ascending.
  if (at == FRowBreaks.end() || *at != row) FRowBreaks.insert(at, row);
}

void AddLiftedAnchor(std::vector<TExcelLiftedAnchor>& Anchors, int32_t& Count, int32_t Row, int32_t Col,
                     int32_t SourceRow, int32_t XF) {
  // Count is the number of live entries and Anchors.size() only the room: it grows from 0 to 4,
  // then to 12.
  if (static_cast<size_t>(Count) >= Anchors.size()) Anchors.resize(static_cast<size_t>(Count) * 2 + 4);
  int32_t at = Count;
  // Shifts larger keys up one place; equal keys stay in front, so a new anchor lands after them.
  // Adding (5, 2) to (3, 1), (5, 4) moves only the latter.
  while (at > 0 && (Anchors[at - 1].Row > Row || (Anchors[at - 1].Row == Row && Anchors[at - 1].Col > Col))) {
    Anchors[at] = Anchors[at - 1];
    --at;
  }
  Anchors[at] = TExcelLiftedAnchor{Row, Col, SourceRow, XF};
  ++Count;
}

}  // namespace vyk
