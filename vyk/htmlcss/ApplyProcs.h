// The procedures through which the cascade applies a prepared value to a computed style.
// The declaration preparation chooses one per value: the general one, which hands the
// value to the style's ApplyValue, or one of the four dedicated to display, background,
// font-weight and white-space, whose effects come with the cascade application.
#pragma once

#include "vyk/htmlcss/forward.h"

namespace vyk {

void ApplyGeneral(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);
void ApplyBackground(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);
void ApplyDisplay(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);
void ApplyFontWeight(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);
void ApplyWhiteSpace(TBaseElementStyle* Style, TCSSValue* Value, TCSSTokenSequence& TS);

}  // namespace vyk
