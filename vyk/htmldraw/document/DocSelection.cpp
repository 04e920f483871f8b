#include "vyk/htmldraw/document/DocSelection.h"

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

namespace {

// The Index of E's last descendant (E's own without descendants).
double LastIndex(TElement* E) {
  TElement* last = TElement::From(E->Last());
  return last ? last->Index : E->Index;
}

// A text element's first and last character; 0 and 0 (before, not past) for others.
int32_t FirstCharOf(TElement* E) {
  TTextElement* t = HtAsTextElement(E);
  return t ? t->FirstChar() : 0;
}

int32_t LastCharOf(TElement* E) {
  TTextElement* t = HtAsTextElement(E);
  return t ? t->LastChar() : 0;
}

bool TagIn(TElement* E, std::initializer_list<std::u16string_view> Tags) { return HtStrInArray(E->Tag(), Tags); }

// The climb of FullSelected: from the parent of the real start, up through inline
// wrappers that hold nothing else, to E.
bool StartsWholeOf(TElement* E, TElement* Start, bool CellMode) {
  TElement* p = Start->GetParent();
  if (!p || p->FirstNonEmptyChild() != Start) return false;
  TElement* n = p;
  while (n != E && n->Count() == 1 && TagIn(n, {u"b", u"i", u"u", u"s", u"span", u"li", u"a"})) {
    TElement* up = n->GetParent();
    if (!up) break;
    n = up;
  }
  if (n == E) return TagIn(E, {u"b", u"i", u"u", u"s", u"a", u"span", u"li", u"p", u"blockquote", u"div"});
  return n->GetParent() == E && E->FirstNonEmptyChild() == n && (CellMode || !TagIn(n, {u"td", u"tr"}));
}

}  // namespace

bool TDocSelection::Empty() const {
  return !StartElement || !EndElement || (StartElement == EndElement && StartPos == EndPos);
}

bool TDocSelection::Inverted() const {
  if (Empty()) return false;
  return EndElement->Index < StartElement->Index || (StartElement == EndElement && EndPos < StartPos);
}

TElement* TDocSelection::RealStartElement() const { return Inverted() ? EndElement : StartElement; }
TElement* TDocSelection::RealEndElement() const { return Inverted() ? StartElement : EndElement; }
int32_t TDocSelection::RealStartPos() const { return Inverted() ? EndPos : StartPos; }
int32_t TDocSelection::RealEndPos() const { return Inverted() ? StartPos : EndPos; }

TElement* TDocSelection::SelectedTable() const { return nullptr; }

bool TDocSelection::InSelection(TElement* E) const {
  if (!E || Empty()) return false;
  TElement* rs = RealStartElement();
  TElement* re = RealEndElement();
  if (E->Index < rs->Index || E->Index > re->Index) return false;
  if (E == rs && E->IsReplacedElement() && RealStartPos() == 1) return false;
  if (E == re && HtAsTextElement(E) && RealEndPos() < FirstCharOf(E)) return false;
  return true;
}

bool TDocSelection::PartiallyInSelection(TElement* E) const {
  if (!E || Empty()) return false;
  if (InSelection(E)) return true;
  if (HtAsTextElement(E)) return false;
  const double last = LastIndex(E);
  const double rs = RealStartElement()->Index;
  const double re = RealEndElement()->Index;
  return (E->Index <= rs && rs <= last) || (E->Index < re && re <= last);
}

bool TDocSelection::FullSelected(TElement* E) const {
  if (!E || Empty()) return false;
  TElement* rs = RealStartElement();
  TElement* re = RealEndElement();
  double bound = rs->Index;
  if (rs != E && rs->HasAsParent(E) && HtAsTextElement(rs) && RealStartPos() <= FirstCharOf(rs) &&
      StartsWholeOf(E, rs, CellMode))
    bound = E->Index;
  const double last = LastIndex(E);
  const bool result = E->Index >= bound && (last < re->Index || (last == re->Index && LastCharOf(re) < RealEndPos()));
  if (!result || !HtAsTextElement(E)) return result;
  if (rs->Index >= E->Index && !(E == rs && RealStartPos() <= FirstCharOf(E))) return false;
  if (E->Index < re->Index) return true;
  if (E != re) return false;
  return LastCharOf(E) < RealEndPos();
}

void TDocSelection::Clear() {
  if (!Empty() && FDocument) FDocument->NeedRepaint = true;
  StartElement = nullptr;
  EndElement = nullptr;
  StartPos = 0;
  EndPos = 0;
  CellMode = false;
  SingleTable = false;
}

}  // namespace vyk
