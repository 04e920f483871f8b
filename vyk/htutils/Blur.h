// A separable Gaussian blur of 32-bit pixel rows with 24-bit fixed-point taps.
#pragma once

#include <cstdint>

#include "platform/rtl/Exception.h"

namespace vyk {

using platform::EAssertionFailed;

inline constexpr int32_t HtGaussMaxRadius = 30;

// Taps for the offsets -30..30 at index offset + 30; only -Radius..Radius are meaningful.
struct THtGaussKernel {
  int32_t Radius = 0;
  float Taps[2 * HtGaussMaxRadius + 1] = {};      // sum to 1 over the kept range
  int32_t IntTaps[2 * HtGaussMaxRadius + 1] = {};  // each rounded up from Taps x 0xFFFFFF
};

// Builds the kernel for Sigma (strictly between 0.1 and 1000, else EAssertionFailed),
// cut to the smallest radius whose dropped tails stay below Threshold / (2 x Scale).
// Bitmap effects pass Scale 255 and Threshold 1.
void HtGaussKernel(THtGaussKernel& Kernel, float Sigma, int32_t Scale, int32_t Threshold);

// Convolves the pixels First..Last of Row (whose last pixel has index RowLast) with the
// kernel, each byte on its own, reading neighbours clamped to First..Last. With SkipTo >= 0
// the pixels SkipFrom..SkipTo whose whole kernel lies inside First..Last are left as they
// are. Scratch must hold RowLast + 1 pixels.
void HtBlurRow(uint32_t* Row, int32_t RowLast, const THtGaussKernel& Kernel, uint32_t* Scratch, int32_t First,
               int32_t Last, int32_t SkipFrom, int32_t SkipTo);

}  // namespace vyk
