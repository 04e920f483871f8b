// Start-up and shut-down of the utility module.
#pragma once

namespace vyk {

// Detects the processor, chooses the character search and builds the UTF-8 tables.
void InitializeHtUtils();
void FinalizeHtUtils();

}  // namespace vyk
