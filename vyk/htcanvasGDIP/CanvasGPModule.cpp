#include "vyk/htcanvasGDIP/CanvasGPModule.h"

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace vyk {

void InitializeCanvasGDIP() {
  if (!HtDefaultCanvasClass) HtDefaultCanvasClass = &THtCanvasGP::ClassInfo;
}

void FinalizeCanvasGDIP() {
  FreeCanvasGPShared();
  if (HtDefaultCanvasClass == &THtCanvasGP::ClassInfo) HtDefaultCanvasClass = nullptr;
}

}  // namespace vyk
