// The raster canvas module's start-up and shut-down.
#pragma once

namespace vyk {

// Stores THtCanvasGP as the default canvas class unless one is stored already, and
// sets the PDF pack's metafile player.
void InitializeCanvasGDIP();
// Frees the shared font collection, the installed-family list and the measuring
// object; the PDF pack plays no more metafiles.
void FinalizeCanvasGDIP();

}  // namespace vyk
