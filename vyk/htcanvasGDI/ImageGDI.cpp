#include "vyk/htcanvasGDI/ImageGDI.h"

#include "platform/graphics/Surface.h"

namespace vyk {

HT_IMAGE_CLASS_IMPL(THtImageGDI, THtImageGP);

THtImageGDI::THtImageGDI() = default;

THtAlphaFormat THtImageGDI::AlphaFormat() {
  if (!GPImage) return afIgnored;
  if (FAlphaOf == GPImage.get() && FAlphaFrame == ShownFrame) return FAlpha;
  FAlphaOf = GPImage.get();
  FAlphaFrame = ShownFrame;
  FAlpha = afIgnored;
  platform::graphics::TSurface& pixels = *GPImage;
  pixels.Flush();
  const uint8_t* rows = pixels.Rows();
  for (int32_t y = 0; rows && y < pixels.Height() && FAlpha == afIgnored; ++y) {
    const uint8_t* p = rows + static_cast<ptrdiff_t>(y) * pixels.Stride();
    for (int32_t x = 0; x < pixels.Width(); ++x)
      if (p[x * 4 + 3] != 0xFF) {
        FAlpha = afPremultiplied;
        break;
      }
  }
  return FAlpha;
}

}  // namespace vyk
