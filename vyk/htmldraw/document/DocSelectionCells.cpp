// Cell mode of the document's selection: ends that lie in table cells become the cells,
// and the selection is then a rectangle of one table's cells or a run of cells across
// tables.
#include "vyk/htmldraw/document/DocSelectionCells.h"

#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace selection {

// Descendants follow E in document order, so the range from E->Index to this value covers exactly
// E and its subtree.
double LastIndex(TElement* E) {
  TElement* last = TElement::From(E->Last());
  return last ? last->Index : E->Index;
}

int32_t FirstCharOf(TElement* E) {
  TTextElement* t = HtAsTextElement(E);
  return t ? t->FirstChar() : 0;
}

// The 0 for other elements lets callers test LastCharOf(E) < end position uniformly: position 1
// (after) passes and 0 (before) does not.
int32_t LastCharOf(TElement* E) {
  TTextElement* t = HtAsTextElement(E);
  return t ? t->LastChar() : 0;
}

TElement* NearestTagged(TElement* E, std::initializer_list<std::u16string_view> Tags) {
  for (TElement* p = E ? E->GetParent() : nullptr; p; p = p->GetParent())
    if (HtStrInArray(p->Tag(), Tags)) return p;
  return nullptr;
}

TElement* CellOrAncestor(TElement* E) {
  if (!E) return nullptr;
  return HtStrInArray(E->Tag(), {u"td", u"th"}) ? E : NearestTagged(E, {u"td", u"th"});
}

TElement* CellTable(TElement* E) {
  TTableCell* c = HtAsTableCell(E);
  return c ? c->Table() : nullptr;
}

bool InCellRectangle(TElement* E, TTableCell* SC, TTableCell* EC) {
  if (!SC || !EC) return false;
  TTableElement* t = EC->Table();
  if (!t) return false;
  if (E->Tag() == u"col" && E->GetParent() == t) {
    const int32_t col = E->TagIndex();
    return SC->Col <= col && col <= EC->Col;
  }
  if (E->Index < SC->Index || (E->Index > EC->Index && !E->HasAsParent(EC))) {
    // Outside the cells only the table itself can be in, when every cell is.
    if (E != SC->Table()) return false;
    // In a table of 3 rows and 4 columns, an end cell at row 2, column 3 without spans gives 2 + 1
    // = 3 and 3 + 1 = 4, so the table is in.
    return SC->Row() == 0 && SC->Col == 0 && EC->Row() + EC->RowSpan() == t->RowCount &&
           EC->Col + EC->ColSpan == t->ColCount;
  }
  if (TTableRow* row = HtAsTableRow(E); row && row->Table == t) return SC->Row() <= row->Row && row->Row <= EC->Row();
  TTableCell* cell = nullptr;
  // Cells of nested tables are climbed past, so their content is judged by the cell of t that
  // holds it.
  for (TElement* e = E; e && !cell; e = e->GetParent())
    if (TTableCell* c = HtAsTableCell(e); c && c->Table() == t) cell = c;
  if (!cell) return false;
  // The end cell's span widens the right edge: at column 2 with a ColSpan of 2 it admits cells up
  // to column 3.
  return SC->Row() <= cell->Row() && cell->Row() <= EC->Row() && SC->Col <= cell->Col &&
         cell->Col <= EC->Col + EC->ColSpan - 1;
}

}  // namespace selection

using namespace selection;

void TDocSelection::SetStartElement(TElement* Value) {
  StartElement = Value;
  Normalize();
}

void TDocSelection::SetEndElement(TElement* Value) {
  EndElement = Value;
  Normalize();
}

// Runs after each single end is set, so the other end may still be nil or left from the previous
// selection. It may replace both ends and both positions, so callers must not expect to read back
// what they stored.
void TDocSelection::Normalize() {
  if (!StartElement || !EndElement) {
    // With only the end missing, CellMode is kept: RestoreSelection sets it before the ends and
    // needs it to survive setting the start.
    if (!StartElement) CellMode = false;
    SingleTable = false;
    return;
  }
  TElement* s = CellOrAncestor(StartElement);
  TElement* e = CellOrAncestor(EndElement);
  TTableCell* sc = HtAsTableCell(s);
  TTableCell* ec = HtAsTableCell(e);
  if (sc && ec && sc != ec) {
    TTableElement* st = sc->Table();
    TTableElement* et = ec->Table();
    // A cell of a table inside the other end's table stands for the outer cell.
    if (st != et && st && et) {
      // With the start in a table nested in cell A and the end in cell B of the outer table, the
      // start becomes A. SingleTable is computed from the final cells below, so it is then true.
      if (st->HasAsParent(et)) {
        if (TTableCell* up = HtAsTableCell(NearestTagged(sc, {u"td", u"th"}))) sc = up;
      } else if (et->HasAsParent(st)) {
        if (TTableCell* up = HtAsTableCell(NearestTagged(ec, {u"td", u"th"}))) ec = up;
      }
    }
    CellMode = true;
    StartElement = sc;
    EndElement = ec;
    SingleTable = sc->Table() == ec->Table();
    StartPos = 0;
    EndPos = 1;
    return;
  }
  // Both ends are in one cell. Already in cell mode, as when the end comes back to the starting
  // cell, that cell stays selected; otherwise the selection remains one of text inside the cell.
  if (s && s == e && CellMode) {
    StartElement = EndElement = s;
    SingleTable = true;
    StartPos = 0;
    EndPos = 1;
    return;
  }
  if (!s && !e) CellMode = false;
  // Must be cleared before the FullSelected calls below: with it set in cell mode they would test
  // a cell rectangle, which is false for an end that is no cell.
  SingleTable = false;
  if (ec && !s) {
    // Only the end is in a table. A fully selected neighbour means the selection reaches beyond
    // one cell, with the next cell covered when the start lies after the table and the previous
    // one when it lies before.
    TTableCell* next = ec->GetNextCell();
    TTableCell* previous = ec->GetPreviousCell();
    if ((next && FullSelected(next)) || (previous && FullSelected(previous))) CellMode = true;
  }
}

bool TDocSelection::IsTopSelectedCell(TElement* E) const {
  TTableCell* cell = HtAsTableCell(E);
  if (!CellMode || !cell) return false;
  TElement* t = cell->Table();
  TElement* st = CellTable(StartElement);
  TElement* et = CellTable(EndElement);
  if (t == st || t == et) return true;
  return !(st && E->HasAsParent(st)) && !(et && E->HasAsParent(et));
}

TTableCell* TDocSelection::FirstCell() const {
  if (Empty()) return nullptr;
  TElement* re = RealEndElement();
  for (TElement* e = RealStartElement(); e; e = e->NextElement()) {
    if (TTableCell* c = HtAsTableCell(e)) return c;
    if (e == re) break;
  }
  return HtAsTableCell(re);
}

TTableCell* TDocSelection::LastCell() const {
  TTableCell* c = FirstCell();
  if (!c) return nullptr;
  const double end = RealEndElement()->Index;
  // Each step moves forward in the grid; the bound keeps a broken grid finite.
  for (int32_t steps = 0; steps < 1000000 && c->Index < end; ++steps) {
    // The real end may be content inside a cell: with the end at 20, the current cell at 18 and
    // the next at 25, the walk stays at 18.
    TTableCell* next = c->GetNextCell();
    if (!next || next->Index > end || next->Index <= c->Index) break;
    c = next;
  }
  return c;
}

TElement* TDocSelection::LastSelected() const {
  if (Empty()) return nullptr;
  TElement* re = RealEndElement();
  if (HtAsTextElement(re) && RealEndPos() <= FirstCharOf(re)) return re->PreviousLineElement();
  return re;
}

TElement* TDocSelection::TopCell() const {
  if (!StartElement || !EndElement) return nullptr;
  // The search begins at the parent, so an end that is itself a cell yields the cell around its
  // table, if there is one.
  TElement* c = NearestTagged(StartElement, {u"td", u"th"});
  return c && c == NearestTagged(EndElement, {u"td", u"th"}) ? c : nullptr;
}

TElement* TDocSelection::SelectedTable() const {
  if (!CellMode || !SingleTable || Empty()) return nullptr;
  return CellTable(StartElement);
}

int32_t TDocSelection::SelectedRows() const {
  if (!CellMode || !SingleTable || Empty()) return 0;
  TTableCell* s = HtAsTableCell(RealStartElement());
  TTableCell* e = HtAsTableCell(RealEndElement());
  return s && e ? e->Row() - s->Row() + 1 : 0;
}

int32_t TDocSelection::SelectedCols() const {
  if (!CellMode || !SingleTable || Empty()) return 0;
  TTableCell* s = HtAsTableCell(RealStartElement());
  TTableCell* e = HtAsTableCell(RealEndElement());
  if (!s || !e) return 0;
  // From column 1 to a cell at column 2 with a ColSpan of 2 this gives 2 + 2 - 1 = 3; a single
  // cell counts as 1 whatever its span.
  return s == e ? 1 : e->Col + e->ColSpan - s->Col;
}

}  // namespace vyk
