// The CSS module's start-up and shut-down.
#pragma once

namespace vyk {

// Builds the property registry (first of the module's process-wide state), the default
// media set, then the colour-space matrices.
void InitializeCSS();
// Frees the default media set, then the registry and every record in it.
void FinalizeCSS();

}  // namespace vyk
