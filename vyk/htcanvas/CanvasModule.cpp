#include "vyk/htcanvas/CanvasModule.h"

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/FontService.h"

namespace vyk {

void FinalizeCanvas() { THtCanvas::RegisterFontService(nullptr); }

}  // namespace vyk
