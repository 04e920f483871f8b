// Declaration handling: every declaration passes PrepareValue once before it is stored or
// used. It normalises the name, binds the registry record, handles the CSS-wide keywords,
// decides validity, chooses the apply procedure and decodes the value (a colour, a keyword
// ordinal, a length) into the value record.
#pragma once

#include "vyk/htmlcss/forward.h"

namespace vyk {

// True when V is valid and stays; a false answer leaves V half-written for the caller
// to drop. Owner is the section V will belong to (nil from the cascade): it keeps the
// token copies of math-function lengths.
bool PrepareValue(TCSSValue& V, TCSSSection* Owner);

}  // namespace vyk
