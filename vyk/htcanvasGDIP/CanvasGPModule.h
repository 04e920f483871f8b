// The raster canvas module's start-up and shut-down.
#pragma once

namespace vyk {

// Stores THtCanvasGP as the default canvas class unless one is stored already.
void InitializeCanvasGDIP();
// Frees the shared font collection, the installed-family list and the measuring
// object.
void FinalizeCanvasGDIP();

}  // namespace vyk
