/*
 * Whether the element is open is held only in the pcChecked bit of its style: the attribute sets
 * it, a mouse release flips it, and child layout reads it. Closed layout overwrites the display of
 * the hidden children with dsNone. Only a new style pass can bring that display back, so a toggle
 * also clears the calculated-style flags.
 */
#include "vyk/htmldraw/document/DetailsElement.h"

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TDetailsElement, TElement);

bool TDetailsElement::Open() const {
  const TBaseElementStyle* s = BaseStyle();
  return s && (s->CurrentPC & CSSPseudoBit(pcChecked)) != 0;
}

void TDetailsElement::ParseAttribute(std::u16string_view Param, std::u16string_view Value) {
  TElement::ParseAttribute(Param, Value);
  // The value is not looked at: open="" and open="false" both open the element.
  if (Param == u"open" && BaseStyle()) BaseStyle()->ApplyPseudoClass(pcChecked, true);
}

void TDetailsElement::CalcChildBoxes(TFlow* Flow) {
  if (Open()) {
    TElement::CalcChildBoxes(Flow);
    return;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = From(ChildNodes(i));
    if (!c) continue;
    TBaseElementStyle* s = c->IsText() ? nullptr : c->BaseStyle();
    if (c->Tag() == u"summary" && s && s->Display() != dsNone) {
      c->CalcBoxes(Flow);
      continue;
    }
    c->HideBoxes();
    // A text node reads this element's style: it only goes without boxes.
    if (s) s->FDisplay = dsNone;
  }
}

void TDetailsElement::DoMouseDown(int32_t X, int32_t Y, bool Down, bool& Handled, uint32_t Shift) {
  TElement::DoMouseDown(X, Y, Down, Handled, Shift);
  // A press ends here, as does an element without a style, which has no bit to flip.
  if (Down || !BaseStyle()) return;
  BaseStyle()->ApplyPseudoClass(pcChecked, !Open());
  // The children closing hid must be styled again to show.
  SetFlag(efStyleCalculated, false, false, true, nullptr);
  if (Document) {
    Document->Changed = true;
    Document->NeedRecalc = true;
    Document->NeedRepaint = true;
  }
}

}  // namespace vyk
