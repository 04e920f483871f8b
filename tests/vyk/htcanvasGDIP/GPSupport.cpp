#include "tests/vyk/htcanvasGDIP/GPSupport.h"


namespace tests {

std::string AlphaRow(const platform::graphics::TSurface& S, int32_t Y, uint8_t Level) {
  std::string out;
  for (int32_t x = 0; x < S.Width(); ++x) out += (S.Pixel(x, Y) >> 24) >= Level ? '#' : '.';
  return out;
}

uint32_t StraightPixel(const platform::graphics::TSurface& S, int32_t X, int32_t Y) {
  const uint32_t p = S.Pixel(X, Y);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  const auto straight = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
  return a << 24 | straight(16) << 16 | straight(8) << 8 | straight(0);
}

}  // namespace tests
