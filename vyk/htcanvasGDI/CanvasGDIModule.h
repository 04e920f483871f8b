// The reference canvas module's start-up and shut-down.
#pragma once

namespace vyk {

// Nothing is made before first use.
void InitializeCanvasGDI();
// Frees the shared font collection and the family list.
void FinalizeCanvasGDI();

}  // namespace vyk
