// The drawing layer's tolerance tests for Single values, and its rounding to integers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vyk {

// |a - b| <= max(min(|a|, |b|) * 0.0001, 0.0001), in single precision: against 0 or
// 1 this is |a - b| <= 0.0001.
inline bool HtNearlyEqual(float A, float B) {
  const float epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 0.0001f, 0.0001f);
  return std::fabs(A - B) <= epsilon;
}

// |a - b| <= 0.000001, in double precision.
inline bool HtWithin1e6(double A, double B) { return std::fabs(A - B) <= 0.000001; }

// The nearest integer, halves to even; values beyond the integer range are held at
// its ends and NaN gives 0, so that hostile coordinates cannot wrap.
inline int32_t HtRoundToInt(double X) {
  if (std::isnan(X)) return 0;
  const double r = std::nearbyint(X);
  return static_cast<int32_t>(std::clamp(r, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace vyk
