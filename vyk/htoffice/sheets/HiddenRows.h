// The hidden-row table of a sheet: entry r is the number of hidden rows before row r,
// for r from 0 to the row count, the last entry the total. It is nil (IsNil) when no
// row is hidden. Held as the runs of hidden rows rather than one entry per row, so a
// sheet whose rows are hidden by default costs what its row records cost, not what its
// row count does.
#pragma once

#include <cstdint>
#include <vector>

namespace vyk {

class TExcelSheet;

class THiddenRowTable {
 public:
  THiddenRowTable() = default;
  explicit THiddenRowTable(int32_t RowCount) : FRowCount(RowCount < 0 ? 0 : RowCount) {}

  bool IsNil() const { return FRuns.empty(); }
  // Entries: the row count + 1, or 0 when nil.
  int64_t Length() const { return IsNil() ? 0 : int64_t{FRowCount} + 1; }
  // Hidden rows before row R, 0 <= R < Length.
  int32_t operator[](int64_t R) const;
  // Row R lies in a run of hidden rows.
  bool IsHidden(int64_t R) const;
  // The first row at or after R that is not hidden (R itself when it is not).
  int32_t NextShown(int32_t R) const;

  // Rows First .. End - 1 are hidden; runs are added in row order, within the row count.
  void Hide(int32_t First, int32_t End);

 private:
  struct TRun {
    int32_t First;
    int32_t End;
    // Hidden rows before First.
    int32_t HiddenBefore;
  };
  // The last run starting at or before R, or null.
  const TRun* RunAtOrBefore(int64_t R) const;
  std::vector<TRun> FRuns;
  int32_t FRowCount = 0;
};

// The table of the sheet's rows 0 .. FRowCount - 1, by RowIsHidden.
THiddenRowTable HiddenRowPrefix(const TExcelSheet& Sheet);
// Row is a row of the table that is hidden.
bool RowIsSkipped(const THiddenRowTable& Table, int32_t Row);
// The rows of a span of Span rows from Row that are not hidden: Span itself with a nil
// table, a span below 1 or a row outside the table.
int32_t VisibleRowSpan(const THiddenRowTable& Table, int32_t Row, int32_t Span);

}  // namespace vyk
