#include "vyk/htcanvasGDI/CanvasGDIModule.h"

#include "vyk/htcanvasGDI/CanvasGDI.h"

namespace vyk {

void InitializeCanvasGDI() {}

void FinalizeCanvasGDI() { FreeCanvasGDIShared(); }

}  // namespace vyk
