// The CSS module's start-up and shut-down.
#pragma once

namespace vyk {

// Builds the property registry (first of the module's process-wide state), then the
// colour-space matrices.
void InitializeCSS();
// Frees the registry and every record in it.
void FinalizeCSS();

}  // namespace vyk
