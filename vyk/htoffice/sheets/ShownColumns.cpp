/*
 * Builds two lookup tables in the constructor, a running count of shown columns and a next-shown
 * index, from which Count and Next answer without a loop; hiding or showing a column afterwards
 * does not reach them.
 */
#include "vyk/htoffice/sheets/ShownColumns.h"

#include <algorithm>

namespace vyk {

TShownColumns::TShownColumns(const TExcelSheet& Sheet, int32_t LastCol) : FLastCol(std::max(LastCol, -1)) {
  const size_t n = static_cast<size_t>(FLastCol) + 1;
  FShownBefore.resize(n + 1);
  FNext.resize(n + 1);
  for (size_t c = 0; c < n; ++c) FShownBefore[c + 1] = FShownBefore[c] + (Sheet.ColHidden(int64_t(c)) ? 0 : 1);
  FNext[n] = FLastCol + 1;
  // Runs from the right because a hidden column copies the answer of its right neighbour.
  for (size_t c = n; c-- > 0;) FNext[c] = Sheet.ColHidden(int64_t(c)) ? FNext[c + 1] : static_cast<int32_t>(c);
}

int32_t TShownColumns::Count(int64_t First, int64_t Last) const {
  First = std::max<int64_t>(First, 0);
  Last = std::min<int64_t>(Last, FLastCol);
  if (Last < First) return 0;
  return FShownBefore[static_cast<size_t>(Last) + 1] - FShownBefore[static_cast<size_t>(First)];
}

int32_t TShownColumns::Next(int32_t Col) const {
  if (Col > FLastCol) return Col;
  return FNext[static_cast<size_t>(std::max(Col, 0))];
}

}  // namespace vyk
