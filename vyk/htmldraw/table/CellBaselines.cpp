#include "vyk/htmldraw/table/CellBaselines.h"

#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// Blocks nested deeper than this inside a cell lend it no baseline: a document can nest
// blocks without end, and a baseline so deep is as good as none.
constexpr int32_t kBaselineBlockDepth = 16;

bool FirstLineBaselineAt(TElement* E, int32_t Depth, float& Y) {
  TFlow* f = E->SelfFlow.get();
  if (!f || Depth > kBaselineBlockDepth) return false;
  // Lines are laid out from the content box; a cell's content is moved down by its
  // vertical alignment when painted.
  const float content = E->InnerRect().Top - E->OuterRect.Top + E->VDelta;
  for (const THtLineInfo& l : f->Lines) {
    if (!l.FirstBox) continue;
    if (l.IsBlock) {
      TElement* b = l.FirstBox->E;
      float y = 0;
      if (b && b != E && b->InFlow() && FirstLineBaselineAt(b, Depth + 1, y)) {
        Y = content + b->OuterRect.Top + y;
        return true;
      }
      continue;
    }
    if (l.Height <= 0) continue;
    Y = content + l.Y + l.Ascent;
    return true;
  }
  return false;
}

bool BaselineAligned(const TElement* Cell) {
  const TBaseElementStyle* s = Cell->BaseStyle();
  return s && s->VerticalAlign() == vaBaseLine;
}

}  // namespace

bool HtFirstLineBaseline(TElement* E, float& Y) { return E && FirstLineBaselineAt(E, 0, Y); }

float HtRowBaselineInTable(TTableRow* R) {
  TTableElement* t = R->Table;
  // From the table's border box to the row's content box.
  float top = R->InnerRect().Top;
  if (t) top += t->InnerRect().Top - t->OuterRect.Top - t->MarginTop;
  bool aligned = false, first = false;
  float shared = 0, firstCell = 0;
  for (int32_t i = 0; i < R->Count(); ++i) {
    TTableCell* cell = HtAsTableCell(R->ChildNodes(i));
    if (!cell || !cell->BaseStyle() || cell->BaseStyle()->Display() == dsNone) continue;
    float y = 0;
    if (!HtFirstLineBaseline(cell, y)) continue;
    y += cell->OuterRect.Top;
    if (BaselineAligned(cell)) {
      shared = aligned ? std::max(shared, y) : y;
      aligned = true;
    } else if (!first) {
      firstCell = y;
      first = true;
    }
  }
  if (aligned) return top + shared;
  if (first) return top + firstCell;
  return top + (R->InnerRect().Bottom - R->InnerRect().Top);
}

bool HtRowBaselineShifts(TTableRow* R, std::vector<std::pair<TTableCell*, float>>& Shifts) {
  Shifts.clear();
  float shared = 0;
  for (int32_t i = 0; i < R->Count(); ++i) {
    TTableCell* cell = HtAsTableCell(R->ChildNodes(i));
    if (!cell || !cell->BaseStyle() || cell->BaseStyle()->Display() != dsTableCell || !BaselineAligned(cell))
      continue;
    float y = 0;
    if (!HtFirstLineBaseline(cell, y)) continue;
    // Where the first line is before any shift of the cell's content.
    y -= cell->VDelta;
    Shifts.emplace_back(cell, y);
    shared = std::max(shared, y);
  }
  for (auto& [cell, y] : Shifts) y = shared - y;
  return !Shifts.empty();
}

}  // namespace vyk
