// The drawing layer's tolerance tests for Single values.
#pragma once

#include <algorithm>
#include <cmath>

namespace vyk {

// |a - b| <= max(min(|a|, |b|) * 0.0001, 0.0001), in single precision: against 0 or
// 1 this is |a - b| <= 0.0001.
inline bool HtNearlyEqual(float A, float B) {
  const float epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 0.0001f, 0.0001f);
  return std::fabs(A - B) <= epsilon;
}

// |a - b| <= 0.000001, in double precision.
inline bool HtWithin1e6(double A, double B) { return std::fabs(A - B) <= 0.000001; }

}  // namespace vyk
