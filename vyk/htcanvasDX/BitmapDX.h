// THtBitmapDX: the second canvas family's off-screen bitmap: the raster canvas's
// bitmap (bottom-up 32-bit premultiplied rows with a surface over them, the target a
// scene names) with the drawing interface's bitmap made of it when it is drawn.
#pragma once

#include <memory>

#include "vyk/htcanvasGDIP/BitmapGP.h"

namespace vyk {

class THtBitmapDX : public THtBitmapGP {
  HT_BITMAP_CLASS(THtBitmapDX)
 public:
  THtBitmapDX(int32_t AWidth, int32_t AHeight, bool DIB);
  ~THtBitmapDX() override;

  std::shared_ptr<platform::graphics::TSurface> D2DBitmap;
};

}  // namespace vyk
