#include "vyk/htcanvasDX/BitmapDX.h"

#include "platform/graphics/Surface.h"

namespace vyk {

HT_BITMAP_CLASS_IMPL(THtBitmapDX, THtBitmapGP);

THtBitmapDX::THtBitmapDX(int32_t AWidth, int32_t AHeight, bool DIB) : THtBitmapGP(AWidth, AHeight, DIB) {}

THtBitmapDX::~THtBitmapDX() = default;

}  // namespace vyk
