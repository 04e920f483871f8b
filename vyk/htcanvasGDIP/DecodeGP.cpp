#include "vyk/htcanvasGDIP/DecodeGP.h"

#include <atomic>
#include <cstring>

namespace vyk {

namespace {

std::atomic<int32_t> UnreadTiffs{0};

}  // namespace

int32_t OversizeImageCount() { return UnreadTiffs.load(); }

int32_t TakeOversizeImageCount() { return UnreadTiffs.exchange(0); }

void CountUnreadTiff() { UnreadTiffs.fetch_add(1); }

void CmykRowsToBGRA(const uint8_t* Source, size_t SourceStride, int32_t Rows, int32_t Width, bool SixteenBit,
                    bool HasAlpha, bool Premultiply, uint8_t* Dest, size_t DestStride) {
  const size_t channels = HasAlpha ? 5 : 4;
  const size_t sampleBytes = SixteenBit ? 2 : 1;
  for (int32_t y = 0; y < Rows; ++y) {
    const uint8_t* s = Source + static_cast<size_t>(y) * SourceStride;
    uint8_t* d = Dest + static_cast<size_t>(y) * DestStride;
    for (int32_t x = 0; x < Width; ++x, s += channels * sampleBytes, d += 4) {
      uint32_t v[5] = {0, 0, 0, 0, 255};
      for (size_t c = 0; c < channels; ++c) {
        if (SixteenBit) {
          uint16_t w;
          std::memcpy(&w, s + 2 * c, 2);
          v[c] = (uint32_t{w} + 128) / 257;
        } else {
          v[c] = s[c];
        }
      }
      const uint32_t k = 255 - v[3], a = v[4];
      uint32_t r = (k * (255 - v[0]) + 127) / 255;
      uint32_t g = (k * (255 - v[1]) + 127) / 255;
      uint32_t b = (k * (255 - v[2]) + 127) / 255;
      if (Premultiply && a < 255) {
        r = (a * r + 127) / 255;
        g = (a * g + 127) / 255;
        b = (a * b + 127) / 255;
      }
      d[0] = static_cast<uint8_t>(b);
      d[1] = static_cast<uint8_t>(g);
      d[2] = static_cast<uint8_t>(r);
      d[3] = static_cast<uint8_t>(a);
    }
  }
}

}  // namespace vyk
