// THtDocument: a picture of the document as a bitmap, and the document printed.
#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/Bitmap.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk {

std::unique_ptr<THtBitmap> THtDocument::AsBitmap(const TRect& ASourceRect, const TRect& ADestRect, float AScale) {
  if (!Surface) throw platform::Exception(u"The document has no surface to paint a bitmap with");
  std::unique_ptr<THtBitmap> bitmap(Surface->ClassType()->BitmapClass()->Create(ADestRect.Right, ADestRect.Bottom, true));
  Surface->SetScaleFactor(AScale);
  SetDPI(int32_t(std::nearbyint(AScale * 96)));
  // The scene paints into the bitmap; the surface lets go of it afterwards, whichever way.
  struct TTargetScope {
    THtCanvas* C;
    void* Saved;
    ~TTargetScope() { C->Scene.Canvas = Saved; }
  } target{Surface, Surface->Scene.Canvas};
  Surface->Scene.Canvas = bitmap->Canvas();
  Draw(Surface, ASourceRect);
  return bitmap;
}

bool THtDocument::Print(THtPrintDialog* PrintDialog, bool AsBitmap) {
  if (!Paged) GenerateDefaultPages();
  if (!Surface) return false;
  Surface->SetPrintAsBitmap(AsBitmap);
  return Surface->Print(PrintDialog, Title);
}

}  // namespace vyk
