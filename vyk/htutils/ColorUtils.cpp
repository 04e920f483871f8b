/*
 * Converts between two 32-bit colour layouts and computes opacity, lighter and darker shades and
 * HSV on them. Negative platform colours go through the built-in palette, then HtSwapRB brings red
 * and blue into ARGB order. Channel arithmetic is done in int or double and brought back to 0..255
 * before packing, so one channel can't spill into its neighbour. The functions keep no state and
 * need no order of calls.
 */
#include "vyk/htutils/ColorUtils.h"

#include <algorithm>
#include <cmath>

#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Multiply, then divide, rounding to the nearest (halves away from zero).
int32_t MulDiv(int32_t A, int32_t B, int32_t C) {
  // The product is widened to 64 bits before it can overflow, and the sign is put back after the
  // magnitude is rounded. C must be positive. With A 255, B 50 and C 100, (25500 + 100) / 200
  // gives 128.
  const int64_t n = static_cast<int64_t>(A) * B;
  const int64_t q = (2 * (n < 0 ? -n : n) + C) / (2 * static_cast<int64_t>(C));
  return static_cast<int32_t>(n < 0 ? -q : q);
}

uint32_t Channel(uint32_t C, int Shift) { return (C >> Shift) & 0xFF; }

// Rounded half to even and held within 0..255.
uint32_t ChannelValue(double X) {
  // std::clamp passes NaN through, and casting that to an integer is undefined.
  if (std::isnan(X)) return 0;
  return static_cast<uint32_t>(std::clamp(HtRoundHalfEven(X), 0.0, 255.0));
}

}  // namespace

uint32_t HtRGB(uint8_t R, uint8_t G, uint8_t B) {
  return (static_cast<uint32_t>(R) << 16) | (static_cast<uint32_t>(G) << 8) | B;
}

int32_t HtSysColorToRGB(int32_t C) {
  // The system palette is kept once, with the system colour names.
  if (C < 0) return static_cast<int32_t>(HtSwapRB(HtDefaultThemeColor(C & 0xFF)));
  return C;
}

uint32_t HtColorToARGB(int32_t C) { return HtSwapRB(static_cast<uint32_t>(HtSysColorToRGB(C))) | 0xFF000000u; }

uint32_t HtApplyOpacity(uint32_t C, float Factor) {
  if (std::fabs(Factor - 1.0f) <= 1e-4f) return C;
  // An alpha of 255 at factor 0.5 gives 127.5, which rounds to the even 128.
  const uint32_t alpha = ChannelValue(static_cast<double>(C >> 24) * Factor);
  return (C & 0x00FFFFFF) | (alpha << 24);
}

uint32_t HtLightenColor(uint32_t C, int32_t Pct) {
  uint32_t out = C & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const int32_t c = static_cast<int32_t>(Channel(C, shift));
    const int32_t v = std::min(255, c + MulDiv(255 - c, Pct, 100));
    out |= static_cast<uint32_t>(std::max(v, 0)) << shift;
  }
  return out;
}

uint32_t HtDarkenColor(uint32_t C, int32_t Pct) {
  uint32_t out = C & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    const int32_t c = static_cast<int32_t>(Channel(C, shift));
    // A channel of 255 darkened by 50 percent loses 128 and becomes 127.
    const int32_t v = c - MulDiv(c, Pct, 100);
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
  }
  return out;
}

void HtRGBToHSV(uint32_t C, double& H, double& S, double& V) {
  const int r = static_cast<int>(Channel(C, 16)), g = static_cast<int>(Channel(C, 8)),
            b = static_cast<int>(Channel(C, 0));
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double delta = mx - mn;
  V = mx * 100.0 / 255.0;
  S = mx == 0 ? 0.0 : delta * 100.0 / mx;
  double h;
  if (delta == 0)
    h = -1;  // no hue: a grey lands on 300 degrees
  else if (r == mx)
    h = (g - b) / delta;
  else if (g == mx)
    h = (b - r) / delta + 2;
  else
    h = (r - g) / delta + 4;
  H = h * 60;
  // With red highest and more blue than green, h is negative; adding 360 puts the hue between 300
  // and 360.
  if (H < 0) H += 360;
}

uint32_t HtHSVToRGB(double H, double S, double V) {
  const uint32_t v = ChannelValue(V * 255 / 100);
  if (S == 0) return (v << 16) | (v << 8) | v;
  // Hue in sixths of a degree: the sector and the position inside it.
  const double scaled = std::isfinite(H) ? HtRoundHalfEven(H * 6) : 0.0;
  const double sector = std::floor(scaled / 360);
  const double l = scaled - sector * 360;
  // The two fmod calls wrap hues outside one turn, negative ones included: -60 degrees is sector
  // -1, then sextant 5.
  const int sextant = static_cast<int>(std::fmod(std::fmod(sector, 6) + 6, 6));
  const uint32_t p = ChannelValue(V * 2.55 * (100 - S) / 100);
  const uint32_t q = ChannelValue(V * 2.55 * (100 - S * l / 360) / 100);
  const uint32_t t = ChannelValue(V * 2.55 * (100 - S * (360 - l) / 360) / 100);
  uint32_t r, g, b;
  switch (sextant) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return (r << 16) | (g << 8) | b;
}

}  // namespace vyk
