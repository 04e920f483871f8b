/*
 * Gathers text from a subtree, frames printed controls and keeps live controls aligned with their
 * elements. Placement turns layout units into device pixels for the control, then turns the
 * control's height back into layout units for the element.
 */
#include "vyk/htmldraw/forms/FormPaint.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/forms/FormControl.h"

namespace vyk {

String HtDescendantText(THtNode* Node) {
  String text;
  if (!Node) return text;
  // An explicit stack replaces recursion, so deep nesting costs heap and not call stack. Children
  // go on last to first, so the first is popped first and the text keeps document order.
  std::vector<THtNode*> stack;
  for (int32_t i = Node->Count(); i-- > 0;) stack.push_back(Node->ChildNodes(i));
  while (!stack.empty()) {
    THtNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (n->Tag().empty()) text += n->Content();
    for (int32_t i = n->Count(); i-- > 0;) stack.push_back(n->ChildNodes(i));
  }
  return text;
}

bool HtAddPrintedFrame(TElement* E) {
  E->AddCSS(u"border: solid gray 1px");
  E->SetFlag(efStyleCalculated, false);
  return true;
}

void HtPlaceControl(TElement* E, THtFormControl* Control, bool WithHeight) {
  THtDocument* d = E->Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !Control) return;
  const float scale = c->ScaleFactor() > 0 ? c->ScaleFactor() : 1;
  const TRectF inner = E->InnerRect();
  // The inner offset is rounded before scaling: 10 + 4.4 at scale 1.5 gives 14 * 1.5 = 21, not 22.
  const int32_t x = int32_t(std::nearbyint((E->SurfaceLeft() + std::nearbyint(inner.Left)) * scale));
  const int32_t y = int32_t(std::nearbyint((E->SurfaceTop() + std::nearbyint(inner.Top)) * scale));
  const int32_t w = int32_t(std::nearbyint(E->InnerWidth * scale));
  TRect b = Control->Bounds();
  const int32_t h = WithHeight ? int32_t(std::nearbyint(E->InnerHeight * scale)) : b.Bottom - b.Top;
  // Differences of one device pixel are left alone.
  if (std::abs(x - b.Left) > 1 || std::abs(y - b.Top) > 1 || std::abs(w - (b.Right - b.Left)) > 1) {
    b = {x, y, x + w, y + h};
    Control->SetBounds(b);
  }
  // A control 30 device pixels high at scale 1.5 adds 20 layout units here.
  E->OuterRect.Bottom = inner.Top + float(b.Bottom - b.Top) / scale + E->PaddingBottom + E->MarginBottom + E->BorderBottom;
}

}  // namespace vyk
