#include "vyk/htcanvas/LineMetrics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vyk {

namespace {

thread_local bool ChromeLineBox = false;

double RoundHalfUp(double x) { return std::floor(x + 0.5); }

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Mix(uint32_t& Lane, uint32_t Word) { Lane = std::rotl((Lane ^ Word) * 0xCC9E2D51u, 13); }

}  // namespace

void SetThreadChromeLineBox(bool Value) { ChromeLineBox = Value; }

bool NoChromeLineBox() { return !ChromeLineBox; }

double SnapLayoutUnit(double x) {
  // Not a number counts as 0: layout units become integers further on.
  if (std::isnan(x)) x = 0;
  x = std::clamp(x, kLayoutUnitMin, kLayoutUnitMax);
  return std::floor(x * 64 + 1e-7) / 64;
}

int32_t ChromeFontMetrics(float Size, int32_t AscentUnits, int32_t DescentUnits, int32_t LineGapUnits,
                          int32_t UnitsPerEm, float& Ascent, float& Descent, float& LineSpacing) {
  // A face without units per em has no metrics (font data is outside input).
  if (UnitsPerEm <= 0 || !std::isfinite(Size)) {
    Ascent = Descent = LineSpacing = 0;
    return 0;
  }
  const double scale = static_cast<double>(Size) / UnitsPerEm;
  const double a = RoundHalfUp(AscentUnits * scale);
  const double d = RoundHalfUp(DescentUnits * scale);
  const double g = RoundHalfUp(LineGapUnits * scale);
  Ascent = static_cast<float>(a + std::floor(g / 2));
  Descent = static_cast<float>(d);
  LineSpacing = static_cast<float>(a + d + g);
  return static_cast<int32_t>(std::clamp(g, -2147483648.0, 2147483647.0));
}

float ChromeLineHeightMultiple(float Size, float Factor) {
  const float clamped = std::min(std::max(Size, 0.0f), 33554430.0f);
  const float product = clamped * 64.0f;
  const float s = std::floor(product + 0.5f) / 64.0f;
  const float height = (Factor * 100.0f) * s / 100.0f;
  return static_cast<float>(SnapLayoutUnit(height));
}

void ChromeHalfLeading(int32_t Ascent, int32_t Descent, float LineHeight, float& Baseline, float& Below) {
  const int64_t e = static_cast<int64_t>(std::nearbyint(SnapLayoutUnit(LineHeight) * 64));
  const int64_t h = (e - (int64_t{Ascent} + Descent) * 64) / 2;
  const double baseline = Ascent + std::floor(static_cast<double>(h) / 64);
  Baseline = static_cast<float>(baseline);
  Below = static_cast<float>(static_cast<double>(e) / 64 - baseline);
}

float ChromeSupSubShift(float Size, bool Super) {
  const double u = std::floor(std::min(std::max(static_cast<double>(Size), 0.0), 33554430.0) * 64 + 0.5);
  return static_cast<float>(std::floor(u / (Super ? 3 : 5)) / 64 + 1);
}

uint64_t FontDataDigest(const void* Data, size_t Length) {
  uint32_t s[4] = {0x9E3779B9u, 0x7F4A7C15u, 0x6C8E9CF5u, 0xB5297A4Du};
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  if (!p) Length = 0;
  size_t i = 0;
  for (; i + 16 <= Length; i += 16)
    for (int k = 0; k < 4; ++k) Mix(s[k], ReadLE32(p + i + 4 * k));
  int lane = 0;
  for (; i + 4 <= Length; i += 4) Mix(s[lane++], ReadLE32(p + i));
  if (i < Length) {
    uint32_t word = 0;
    for (size_t k = 0; i + k < Length; ++k) word |= static_cast<uint32_t>(p[i + k]) << (8 * k);
    Mix(s[lane], 0x80000000u | word);
  }
  const uint32_t n = static_cast<uint32_t>(Length);
  uint32_t h = ((s[0] * 0x1B873593u + s[1]) * 0x85EBCA6Bu + s[2]) * 0xC2B2AE35u + s[3];
  h ^= n;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  uint32_t l = ((s[3] * 0xC2B2AE35u + s[2]) * 0x85EBCA6Bu + s[1]) * 0x1B873593u + s[0] + n;
  l ^= l >> 15;
  l *= 0x2C1B3C6Du;
  l ^= l >> 12;
  l *= 0x297A2D39u;
  l ^= l >> 15;
  return static_cast<uint64_t>(h) << 32 | l;
}

}  // namespace vyk
