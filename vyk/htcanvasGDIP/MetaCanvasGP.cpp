#include "vyk/htcanvasGDIP/MetaCanvasGP.h"

#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htprinters/PrintPages.h"

namespace vyk {

THtCanvasClass THtMetaCanvasGPClass::RefCanvas() const { return &THtCanvasGP::ClassInfo; }

THtPageClass THtMetaCanvasGPClass::PageClass() const { return &THtPageMeta::ClassInfo; }

bool THtMetaCanvasGPClass::PrintMeta(THtPrintDialog* PrintDialog, THtMetaCanvas& Source, const String& Title) const {
  THtMetaCanvasPrintSource source(Source);
  return HtPrintMeta(PrintDialog, source, Title, &THtCanvasGP::ClassInfo, &THtCanvasGP::PrepareForPrinter);
}

HT_CANVAS_CLASS_IMPL(THtMetaCanvasGP, THtMetaCanvas, THtMetaCanvasGPClass);

bool THtMetaCanvasGP::Print(void* PrintDialog, const String& Title) {
  return ClassInfo.PrintMeta(static_cast<THtPrintDialog*>(PrintDialog), *this, Title);
}

}  // namespace vyk
