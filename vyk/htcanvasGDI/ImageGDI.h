// THtImageGDI: a picture the reference canvas draws. It decodes as the raster canvas's
// pictures do, into a premultiplied 32-bit surface, and says how its alpha is to be
// taken: premultiplied when a pixel is not opaque, ignored otherwise.
#pragma once

#include <cstdint>

#include "vyk/htcanvasGDIP/ImageGP.h"

namespace vyk {

enum THtAlphaFormat : uint8_t { afIgnored, afDefined, afPremultiplied };

class THtImageGDI : public THtImageGP {
  HT_IMAGE_CLASS(THtImageGDI)
 public:
  THtImageGDI();

  // Of the frame shown, read once per frame.
  THtAlphaFormat AlphaFormat();

 private:
  const void* FAlphaOf = nullptr;
  int32_t FAlphaFrame = -1;
  THtAlphaFormat FAlpha = afIgnored;
};

}  // namespace vyk
