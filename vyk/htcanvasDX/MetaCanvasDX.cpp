#include "vyk/htcanvasDX/MetaCanvasDX.h"

#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasGDIP/MetaCanvasGP.h"

namespace vyk {

HT_PAGE_CLASS_IMPL(THtPageDX, THtPageMeta);

THtCanvasClass THtMetaCanvasDXClass::RefCanvas() const { return &THtCanvasDX::ClassInfo; }

THtPageClass THtMetaCanvasDXClass::PageClass() const { return &THtPageDX::ClassInfo; }

HT_CANVAS_CLASS_IMPL(THtMetaCanvasDX, THtMetaCanvas, THtMetaCanvasDXClass);

bool THtMetaCanvasDX::Print(void* PrintDialog, const String& Title) {
  return THtMetaCanvasGP::ClassInfo.PrintMeta(static_cast<THtPrintDialog*>(PrintDialog), *this, Title);
}

THtCanvasClass THtSVGCanvasDXClass::RefCanvas() const { return &THtCanvasDX::ClassInfo; }

HT_CANVAS_CLASS_IMPL(THtSVGCanvasDX, THtSVGCanvas, THtSVGCanvasDXClass);

}  // namespace vyk
