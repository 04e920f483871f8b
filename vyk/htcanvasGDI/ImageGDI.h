// THtImageGDI: a picture the reference canvas draws. It decodes as the raster canvas's
// pictures do, into a premultiplied 32-bit surface, and says how its alpha is to be
// taken: premultiplied when a pixel is not opaque, ignored otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vyk/htcanvasGDIP/ImageGP.h"

namespace vyk {

// Pictures of this many bytes or fewer are not decoded.
constexpr size_t kMinImageBytes = 9;
// Hundredths of a second a GIF frame without a delay is shown.
constexpr int32_t kDefaultGifDelay = 10;

// The delay of a GIF's first frame in hundredths of a second: 0 when it has none or
// the bytes are no GIF.
int32_t HtGifFirstFrameDelay(const THtBytes& ABytes);

enum THtAlphaFormat : uint8_t { afIgnored, afDefined, afPremultiplied };

class THtImageGDI : public THtImageGP {
  HT_IMAGE_CLASS(THtImageGDI)
 public:
  THtImageGDI();

  // Bytes too short to hold any picture are only looked at for their kind. An
  // animated GIF shows every frame for the first frame's delay, 10 hundredths of a
  // second when it gives none.
  void LoadFromBytes(const THtBytes& ABytes) override;

  // Of the frame shown, read once per frame.
  THtAlphaFormat AlphaFormat();

 private:
  const void* FAlphaOf = nullptr;
  int32_t FAlphaFrame = -1;
  THtAlphaFormat FAlpha = afIgnored;
};

}  // namespace vyk
