/*
 * Answers how many rows of a sheet are hidden before a given row, from sorted, separate runs that
 * each carry the count of hidden rows before them. HiddenRowPrefix fills the table through Hide in
 * ascending row order, and the lookups then search the runs by bisection.
 */
#include "vyk/htoffice/sheets/HiddenRows.h"

#include <algorithm>

#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace vyk {

const THiddenRowTable::TRun* THiddenRowTable::RunAtOrBefore(int64_t R) const {
  const auto after = std::upper_bound(FRuns.begin(), FRuns.end(), R, [](int64_t V, const TRun& Run) { return V < Run.First; });
  return after == FRuns.begin() ? nullptr : &*(after - 1);
}

int32_t THiddenRowTable::operator[](int64_t R) const {
  const TRun* run = RunAtOrBefore(R);
  if (!run) return 0;
  // With runs 2..4 and 8, entry 4 is 0 + 4 - 2 = 2, and entry 10 is 3 + 9 - 8 = 4: past a run's
  // end its full length counts.
  return run->HiddenBefore + static_cast<int32_t>(std::min<int64_t>(R, run->End) - run->First);
}

bool THiddenRowTable::IsHidden(int64_t R) const {
  const TRun* run = RunAtOrBefore(R);
  return run && R < run->End;
}

int32_t THiddenRowTable::NextShown(int32_t R) const {
  const TRun* run = RunAtOrBefore(R);
  return run && R < run->End ? run->End : R;
}

void THiddenRowTable::Hide(int32_t First, int32_t End) {
  First = std::max(First, FRuns.empty() ? 0 : FRuns.back().End);
  End = std::min(End, FRowCount);
  if (First >= End) return;
  // Touching runs are merged, so NextShown can return a run's end without looking at the next run.
  if (!FRuns.empty() && FRuns.back().End == First) {
    FRuns.back().End = End;
    return;
  }
  const int32_t before = FRuns.empty() ? 0 : FRuns.back().HiddenBefore + (FRuns.back().End - FRuns.back().First);
  FRuns.push_back({First, End, before});
}

THiddenRowTable HiddenRowPrefix(const TExcelSheet& Sheet) {
  THiddenRowTable table(Sheet.FRowCount);
  const int32_t n = std::max(Sheet.FRowCount, 0);
  // Rows without a row of their own are hidden exactly when rows are hidden by default.
  int32_t from = 0;
  Sheet.FRows.ForEachIn(0, n, [&](int32_t R, const TExcelRow&) {
    if (Sheet.FRowsHidden) table.Hide(from, R);
    if (Sheet.RowIsHidden(R)) table.Hide(R, R + 1);
    from = R + 1;
  });
  if (Sheet.FRowsHidden) table.Hide(from, n);
  return table;
}

bool RowIsSkipped(const THiddenRowTable& Table, int32_t Row) {
  return Row >= 0 && Row < Table.Length() - 1 && Table.IsHidden(Row);
}

int32_t VisibleRowSpan(const THiddenRowTable& Table, int32_t Row, int32_t Span) {
  if (Table.IsNil() || Span <= 0 || Row < 0) return Span;
  const int64_t last = Table.Length() - 1;
  if (Row >= last) return Span;
  // A span of 5 from row 3 with two hidden rows inside gives 5 + Table[3] - Table[8] = 3.
  return static_cast<int32_t>(int64_t{Span} + Table[Row] - Table[std::min<int64_t>(int64_t{Row} + Span, last)]);
}

}  // namespace vyk
