// The markup module's process-wide tables: built once at start-up, read-only after.
#pragma once

#include "vyk/htmlpars/JSONTokenType.h"

namespace vyk {

// The JSON tokenizer's class of each code unit below 256.
extern THtJSONTokenType HtJSONCharClassTable[256];

// Start-up: character-class tables, entity dictionaries, colour dictionary, theme hook.
void InitializeMarkup();
// Shut-down: frees the dictionaries.
void FinalizeMarkup();

}  // namespace vyk
