#include "vyk/htcanvas/Bitmap.h"

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasErrors.h"

namespace vyk {

constinit const THtBitmapClassOf<THtBitmap> THtBitmap::ClassInfo{"THtBitmap", nullptr};

THtBitmap::THtBitmap(int32_t, int32_t, bool) {}

int32_t THtBitmap::GetHeight() { throw EAbstractError(); }

int32_t THtBitmap::GetWidth() { throw EAbstractError(); }

void* THtBitmap::GetCanvas() { throw EAbstractError(); }

void* THtBitmap::GetBuffer() { throw platform::Exception(std::string_view("HtBitmap buffer not implemented")); }

void THtBitmap::DrawOnCanvas(void*, const TRectF&, uint8_t, bool) { throw EAbstractError(); }

void THtBitmap::SetSize(int32_t, int32_t) { throw EAbstractError(); }

}  // namespace vyk
