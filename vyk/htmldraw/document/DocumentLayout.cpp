// The document's side of element layout: the container-query marks the layout driver
// tests, and the stand-ins of the font services that their own unit overrides.
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

bool THtDocument::IsCustomFontFamily(const String&) { return false; }

String THtDocument::CustomFontFaceName(const String& Family, THtFontStyles) { return Family; }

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
