#include "vyk/htcanvasGDIP/CanvasGPModule.h"

#include "platform/pdf/PdfPackMetafile.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/MetafilePdfPage.h"

namespace vyk {

void InitializeCanvasGDIP() {
  if (!HtDefaultCanvasClass) HtDefaultCanvasClass = &THtCanvasGP::ClassInfo;
  // The PDF pack imports metafiles as the raster canvas draws them onto PDF pages.
  platform::pdf::MetafilePlayer = {HtMetafileSizePt, HtMetafilePdfPage};
}

void FinalizeCanvasGDIP() {
  platform::pdf::MetafilePlayer = {};
  FreeCanvasGPShared();
  if (HtDefaultCanvasClass == &THtCanvasGP::ClassInfo) HtDefaultCanvasClass = nullptr;
}

}  // namespace vyk
