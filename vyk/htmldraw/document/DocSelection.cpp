/*
 * Decides what a document's selection covers, and sets or clears it as a whole. The stored ends
 * may be in either order, so comparisons in document order go through the Real accessors, which
 * swap them when the end comes first. Coverage is a comparison of Index values, where an element
 * spans its own Index up to LastIndex, refined by the positions in the two end elements. In cell
 * mode within one table a cell rectangle replaces that comparison, so the mode flags must be
 * settled by the setters before a query.
 */
#include "vyk/htmldraw/document/DocSelection.h"

#include <algorithm>
#include <set>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/TextCase.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/DocSelectionCells.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ImageElement.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

using namespace selection;

namespace {

bool TagIn(TElement* E, std::initializer_list<std::u16string_view> Tags) { return HtStrInArray(E->Tag(), Tags); }

// The climb of FullSelected: from the parent of the real start, up through inline
// wrappers that hold nothing else, to E.
bool StartsWholeOf(TElement* E, TElement* Start, bool CellMode) {
  TElement* p = Start->GetParent();
  if (!p || p->FirstNonEmptyChild() != Start) return false;
  TElement* n = p;
  // For a text in "i" in "b" in "p", n climbs from "i" to "b" to "p"; with E the "p" it stops
  // there and the tag list below decides.
  while (n != E && n->Count() == 1 && TagIn(n, {u"b", u"i", u"u", u"s", u"span", u"li", u"a"})) {
    TElement* up = n->GetParent();
    if (!up) break;
    n = up;
  }
  if (n == E) return TagIn(E, {u"b", u"i", u"u", u"s", u"a", u"span", u"li", u"p", u"blockquote", u"div"});
  // The climb ended below E, so n must be E's own first non-empty child. Outside cell mode a "td"
  // or "tr" is refused: text at the start of a cell does not make the whole row or table selected.
  return n->GetParent() == E && E->FirstNonEmptyChild() == n && (CellMode || !TagIn(n, {u"td", u"tr"}));
}

}  // namespace

bool TDocSelection::Empty() const {
  if (!StartElement || !EndElement) return true;
  // One cell of one table is a selection of that cell.
  if (CellMode && SingleTable && StartElement == EndElement) return false;
  return StartElement == EndElement && StartPos == EndPos;
}

bool TDocSelection::Inverted() const {
  // An empty selection is not inverted, so the Real accessors then return the stored ends, which
  // may be nil.
  if (Empty()) return false;
  return EndElement->Index < StartElement->Index || (StartElement == EndElement && EndPos < StartPos);
}

TElement* TDocSelection::RealStartElement() const { return Inverted() ? EndElement : StartElement; }
TElement* TDocSelection::RealEndElement() const { return Inverted() ? StartElement : EndElement; }
int32_t TDocSelection::RealStartPos() const { return Inverted() ? EndPos : StartPos; }
int32_t TDocSelection::RealEndPos() const { return Inverted() ? StartPos : EndPos; }

bool TDocSelection::InSelection(TElement* E) const {
  if (!E || Empty()) return false;
  TElement* rs = RealStartElement();
  TElement* re = RealEndElement();
  // Index order alone would also take in cells that lie between the two in the document but
  // outside their columns.
  if (CellMode && SingleTable) return InCellRectangle(E, HtAsTableCell(rs), HtAsTableCell(re));
  bool in = E->Index >= rs->Index && E->Index <= re->Index;
  // Position 1 is after the element, so a selection starting there leaves it out.
  if (in && E == rs && E->IsReplacedElement() && RealStartPos() == 1) in = false;
  if (in && E == re && HtAsTextElement(E) && RealEndPos() < FirstCharOf(E)) in = false;
  // Across tables the whole last cell is selected.
  if (!in && CellMode && E->Index > re->Index && E->HasAsParent(re)) in = true;
  return in;
}

bool TDocSelection::PartiallyInSelection(TElement* E) const {
  if (!E || Empty()) return false;
  if (InSelection(E)) return true;
  if (HtAsTextElement(E)) return false;
  if (CellMode) {
    TElement* table = E->Tag() == u"col" ? NearestTagged(E, {u"table"}) : (E->Tag() == u"table" ? E : nullptr);
    if (table && (table == CellTable(StartElement) || table == CellTable(EndElement))) return true;
  }
  const double last = LastIndex(E);
  const double rs = RealStartElement()->Index;
  const double re = RealEndElement()->Index;
  // E's subtree runs from E->Index to last: with 4 to 9, a real start at 6 makes E partly
  // selected.
  return (E->Index <= rs && rs <= last) || (E->Index < re && re <= last);
}

bool TDocSelection::PositionInSelection(TElement* E, int32_t APos) const {
  if (!PartiallyInSelection(E)) return false;
  if (E == RealStartElement() && APos < RealStartPos()) return false;
  return !(E == RealEndElement() && APos > RealEndPos());
}

bool TDocSelection::FullSelected(TElement* E) const {
  if (!E || Empty()) return false;
  TElement* rs = RealStartElement();
  TElement* re = RealEndElement();
  if (E == re && dynamic_cast<TImageElement*>(E)) return true;
  if (CellMode && SingleTable) return InSelection(E);
  if (CellMode) {
    if (dynamic_cast<TTableElement*>(E)) {
      TTableCell* sc = HtAsTableCell(rs);
      if (sc && sc->Table() == E && sc->Row() == 0 && sc->Col == 0)
        return !re->HasAsParent(E) || re == static_cast<TElement*>(LastCell());
    }
    if ((E->Index >= rs->Index && E->Index <= re->Index) || (E->Index > re->Index && E->HasAsParent(re))) return true;
  }
  double bound = rs->Index;
  // A start inside E has a larger Index than E, so E would fail the test below. When the selection
  // begins with E's first content the bound drops, say from the text's 6 to its paragraph's 5.
  if (rs != E && rs->HasAsParent(E) && HtAsTextElement(rs) && RealStartPos() <= FirstCharOf(rs) &&
      StartsWholeOf(E, rs, CellMode))
    bound = E->Index;
  const double last = LastIndex(E);
  // The end position is one past the last selected character: a text whose last character is 5 is
  // complete only from position 6.
  const bool result = E->Index >= bound && (last < re->Index || (last == re->Index && LastCharOf(re) < RealEndPos()));
  if (!result || !HtAsTextElement(E)) return result;
  if (rs->Index >= E->Index && !(E == rs && RealStartPos() <= FirstCharOf(E))) return false;
  if (E->Index < re->Index) return true;
  if (E != re) return false;
  return LastCharOf(E) < RealEndPos();
}

TElement* TDocSelection::TopElement() const {
  TElement* p = RealStartElement();
  if (!p || !RealEndElement()) throw platform::EAssertionFailed();
  TElement* re = RealEndElement();
  if (HtAsTextElement(p)) p = p->GetParent();
  while (p && !re->HasAsParent(p)) p = p->GetParent();
  const auto display = [](TElement* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsBlock; };
  // A wrapper with a single child gives way to its parent, and the next loop leaves rows and row
  // groups, so two cells of one row yield the table, not the row.
  while (p && p->GetParent() && p->Count() == 1 && (display(p) == dsInline || display(p) == dsInlineBlock))
    p = p->GetParent();
  while (p && (display(p) == dsTableRow || display(p) == dsTableRowGroup)) p = p->GetParent();
  return p ? p : FDocument;
}

int32_t TDocSelection::SelectedFontCount() const {
  if (Empty()) return 0;
  std::set<String> names;
  TElement* re = RealEndElement();
  for (TElement* e = RealStartElement(); e; e = e->NextElement()) {
    if (TTextElement* t = HtAsTextElement(e); t && t->Font) names.insert(AnsiUpperCase(t->Font->Name()));
    if (e == re) break;
  }
  return int32_t(names.size());
}

bool TDocSelection::AllSelected() const {
  TElement* body = FDocument ? FDocument->BodyElement : nullptr;
  if (Empty() || !body) return false;
  TElement* last = TElement::From(body->Last());
  if (!last) last = body;
  return RealStartElement() == body->NextVisibleElement() && RealStartPos() <= 1 && RealEndElement() == last &&
         RealEndPos() >= LastCharOf(last);
}

void TDocSelection::Invert() {
  std::swap(StartElement, EndElement);
  std::swap(StartPos, EndPos);
}

void TDocSelection::SelectAll() {
  TElement* body = FDocument ? FDocument->BodyElement : nullptr;
  if (!body) return;
  TElement* first = body->NextVisibleElement();
  TElement* last = TElement::From(body->Last());
  if (!first || !last) return;
  // Positions are written before the elements because the setters run Normalize, which replaces
  // them with 0 and 1 when both ends turn out to be cells; writing them afterwards would undo
  // that.
  StartPos = HtAsTextElement(first) ? FirstCharOf(first) : 0;
  SetStartElement(first);
  EndPos = HtAsTextElement(last) ? LastCharOf(last) + 1 : 1;
  SetEndElement(last);
}

void TDocSelection::Clear() {
  // Empty reads the ends, so this has to come before they are reset.
  if (!Empty() && FDocument) FDocument->NeedRepaint = true;
  StartElement = nullptr;
  EndElement = nullptr;
  StartPos = 0;
  EndPos = 0;
  CellMode = false;
  SingleTable = false;
}

}  // namespace vyk
