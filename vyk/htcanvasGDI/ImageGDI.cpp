#include "vyk/htcanvasGDI/ImageGDI.h"

#include "platform/graphics/Surface.h"

namespace vyk {

HT_IMAGE_CLASS_IMPL(THtImageGDI, THtImageGP);

THtImageGDI::THtImageGDI() = default;

int32_t HtGifFirstFrameDelay(const THtBytes& ABytes) {
  const size_t n = ABytes.size();
  if (n < 13 || ABytes[0] != 'G' || ABytes[1] != 'I' || ABytes[2] != 'F') return 0;
  size_t at = 13;
  if (ABytes[10] & 0x80) at += size_t{3} << ((ABytes[10] & 0x07) + 1);
  // Extensions up to the first image: the graphic control one carries the delay.
  while (at < n && ABytes[at] == 0x21) {
    if (at + 1 >= n) return 0;
    const uint8_t label = ABytes[at + 1];
    at += 2;
    if (label == 0xF9 && at + 4 < n && ABytes[at] >= 4) return ABytes[at + 2] | ABytes[at + 3] << 8;
    while (at < n && ABytes[at] != 0) at += size_t{ABytes[at]} + 1;
    ++at;
  }
  return 0;
}

void THtImageGDI::LoadFromBytes(const THtBytes& ABytes) {
  if (ABytes.size() <= kMinImageBytes) {
    THtImage::LoadFromBytes(ABytes);
    return;
  }
  THtImageGP::LoadFromBytes(ABytes);
  if (!Animated || FrameDelays.empty()) return;
  int32_t delay = HtGifFirstFrameDelay(ABytes);
  if (delay <= 0) delay = kDefaultGifDelay;
  FrameDelays.assign(FrameDelays.size(), delay);
  TotalDelay = delay * static_cast<int32_t>(FrameDelays.size());
}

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
