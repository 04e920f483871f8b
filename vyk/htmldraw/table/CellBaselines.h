// Baselines of table parts (CSS 2.1 17.5.3 and 10.8.1): a cell's is the baseline of its
// first in-flow line box, the first row's gives an inline table its own.
#pragma once

#include <utility>
#include <vector>

namespace vyk {

class TElement;
class TTableCell;
class TTableRow;

// The baseline of E's first line box, in px from the top of E's margin box, looked for
// a few block levels deep; false when E holds no line box.
bool HtFirstLineBaseline(TElement* E, float& Y);

// The baseline of the row R (placed in its table), in px from the top of the table's
// border box: where its cells of vertical-align baseline share one, else where the
// first cell with a line box has it, else the bottom of the row.
float HtRowBaselineInTable(TTableRow* R);

// CSS 2.1 17.5.3: the cells that start in row R with vertical-align baseline share one
// baseline, the lowest of their first lines. Fills Shifts with each such cell and how
// far its content moves down to reach it; answers false when no cell of R aligns so.
// Deliberately a cell without a line box stays at its top: its baseline would be the
// bottom of a content box whose height the row has not given yet.
bool HtRowBaselineShifts(TTableRow* R, std::vector<std::pair<TTableCell*, float>>& Shifts);

}  // namespace vyk
