// The document's form values: read from and written to its named inputs, and whether
// every input is valid.
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/FormValuesList.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/BaseInputElement.h"

namespace vyk {

// The document owns the one list and refills it on each call, so a pointer from an earlier call
// stays the same object; callers must not free it.
TFormValuesList* THtDocument::GetFormValues() {
  if (!FFormValues) FFormValues = std::make_unique<TFormValuesList>(this);
  FFormValues->Refill();
  return FFormValues.get();
}

void THtDocument::SetFormValues(const std::vector<String>& Lines) {
  if (!FFormValues) FFormValues = std::make_unique<TFormValuesList>(this);
  for (const String& line : Lines) {
    // The first "=" splits the line: "a=b=c" gives "a" the value "b=c", and "a=" an empty one.
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    FFormValues->SetValue(line.substr(0, eq), line.substr(eq + 1));
  }
}

bool THtDocument::FormValid() {
  for (THtNode* n = this; n; n = n->NextNode()) {
    const auto* input = dynamic_cast<TBaseInputElement*>(n);
    // Nodes that are no inputs, and inputs without a style, count as valid.
    const TBaseElementStyle* s = input ? input->BaseStyle() : nullptr;
    if (s && (s->CurrentPC & CSSPseudoBit(pcInvalid)) != 0) return false;
  }
  return true;
}

}  // namespace vyk
