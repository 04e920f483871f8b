/*
 * One function-local set of hooks, built on first use, serves the process; hosting needs an owner
 * with a document and a filled Create.
 */
#include "vyk/htmldraw/forms/FormControl.h"

#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

THtFormControlSeams& FormControlSeams() {
  static THtFormControlSeams seams;
  return seams;
}

bool HtCanHostControls(TElement* Owner) {
  THtDocument* d = Owner ? Owner->Document : nullptr;
  return d && d->HasHostControl && !d->Paged && !d->EditorMode && FormControlSeams().Create;
}

}  // namespace vyk
