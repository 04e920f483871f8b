// The document's side of element layout: the container-query marks the layout driver
// tests.
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

void THtDocument::ResetContainerQueries() {
  if (!FUsesContainerQueries) return;
  bool changed = false;
  CheckContainerQueries(true, changed);
}

bool THtDocument::ContainerQueriesChanged() {
  if (!FUsesContainerQueries) return false;
  bool changed = false;
  CheckContainerQueries(false, changed);
  return changed;
}

}  // namespace vyk
