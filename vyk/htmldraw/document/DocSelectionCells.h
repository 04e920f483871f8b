// Helpers the selection's files share: characters of an end, the cell and table of an
// element, and the cell rectangle of a selection in one table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "vyk/htmldraw/forward.h"

namespace vyk {

class TTableCell;

namespace selection {

// The Index of E's last descendant (E's own without descendants).
double LastIndex(TElement* E);
// A text element's first and last character; 0 for other elements.
int32_t FirstCharOf(TElement* E);
int32_t LastCharOf(TElement* E);
// The nearest ancestor (not E itself) tagged one of Tags; nil when none.
TElement* NearestTagged(TElement* E, std::initializer_list<std::u16string_view> Tags);
// E when it is a "td" or "th", else its nearest such ancestor.
TElement* CellOrAncestor(TElement* E);
// The table of E as a cell, nil when E is no cell.
TElement* CellTable(TElement* E);
// E lies in the rectangle of cells from SC to EC of EC's table.
bool InCellRectangle(TElement* E, TTableCell* SC, TTableCell* EC);

}  // namespace selection
}  // namespace vyk
