#include "vyk/htmlcss/ApplyProcs.h"

#include "vyk/htmlcss/BaseElementStyle.h"

namespace vyk {

void ApplyGeneral(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS) {
  if (Style) Style->ApplyValue(Value, TS);
}

// The computed style's display, background, weight and white-space fields do not exist
// on the ground floor yet; these keep their identity for the values that choose them.
void ApplyBackground(TBaseElementStyle*, TCSSValue*, TCSSTokenSequence&) {}
void ApplyDisplay(TBaseElementStyle*, TCSSValue*, TCSSTokenSequence&) {}
void ApplyFontWeight(TBaseElementStyle*, TCSSValue*, TCSSTokenSequence&) {}
void ApplyWhiteSpace(TBaseElementStyle*, TCSSValue*, TCSSTokenSequence&) {}

}  // namespace vyk
