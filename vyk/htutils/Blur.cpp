/*
 * Builds a Gaussian kernel and convolves a pixel row with it in place. HtGaussKernel must run
 * first, since HtBlurRow relies on the radius and the integer taps it leaves. The blurred pixels
 * gather in the caller's scratch row and are copied back only at the end, because pixels further
 * along still need their unblurred neighbours.
 */
#include "vyk/htutils/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vyk {

void HtGaussKernel(THtGaussKernel& Kernel, float Sigma, int32_t Scale, int32_t Threshold) {
  // Written as a negated range so that a NaN sigma throws as well.
  if (!(Sigma > 0.1f && Sigma < 1000.0f)) throw EAssertionFailed();
  constexpr int R = HtGaussMaxRadius;
  float* taps = Kernel.Taps + R;  // taps[j] for j = -R..R
  double sum = 0;
  for (int j = -R; j <= R; ++j) {
    const double x = j / static_cast<double>(Sigma);
    taps[j] = static_cast<float>(std::exp(-x * x / 2));
    sum += taps[j];
  }
  for (int j = -R; j <= R; ++j) taps[j] = static_cast<float>(taps[j] / sum);

  // Drop the outer taps while what they carry could not change an 8-bit result.
  const float limit = static_cast<float>(Threshold) / (2.0f * static_cast<float>(Scale));
  int radius = R;
  float dropped = 0;
  while (dropped < limit && radius > 1) {
    dropped += taps[radius] + taps[-radius];
    --radius;
  }
  Kernel.Radius = radius;

  float kept = 0;
  for (int j = -radius; j <= radius; ++j) kept += taps[j];
  int32_t* intTaps = Kernel.IntTaps + R;
  for (int j = -R; j <= R; ++j) {
    if (j < -radius || j > radius) {
      intTaps[j] = 0;
      continue;
    }
    // Rounding up makes good what the shift by 24 in HtBlurRow cuts off: taps rounded down would
    // sum to less than 2^24, and a flat row of 255 would come out as 254.
    intTaps[j] = static_cast<int32_t>(std::ceil(taps[j] * 16777215.0f / kept));
    taps[j] /= kept;
  }
}

void HtBlurRow(uint32_t* Row, int32_t RowLast, const THtGaussKernel& Kernel, uint32_t* Scratch, int32_t First,
               int32_t Last, int32_t SkipFrom, int32_t SkipTo) {
  First = std::max(First, 0);
  Last = std::min(Last, RowLast);
  if (First > Last) return;
  const int32_t r = std::clamp(Kernel.Radius, 0, HtGaussMaxRadius);
  const int32_t* taps = Kernel.IntTaps + HtGaussMaxRadius;
  const int32_t copyFrom = std::max(0, First - r), copyTo = std::min(RowLast, Last + r);
  // Pixels skipped in the loop must already be in Scratch, since the final copy writes all of
  // First..Last back.
  std::memcpy(Scratch + copyFrom, Row + copyFrom, sizeof(uint32_t) * (copyTo - copyFrom + 1));

  // The integer taps sum to a little over 2^24, so a byte sum stays below 2^32.
  for (int32_t i = First; i <= Last; ++i) {
    // Where the kernel overhangs an end, the edge pixel is read repeatedly, and such pixels are
    // blurred even within the skip range.
    const bool inside = i - r >= First && i + r <= Last;
    if (SkipTo >= 0 && inside && SkipFrom <= i && i <= SkipTo) continue;
    uint32_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    for (int32_t j = -r; j <= r; ++j) {
      const uint32_t px = Row[inside ? i + j : std::clamp(i + j, First, Last)];
      const uint32_t w = static_cast<uint32_t>(taps[j]);
      b0 += w * (px & 0xFF);
      b1 += w * ((px >> 8) & 0xFF);
      b2 += w * ((px >> 16) & 0xFF);
      b3 += w * (px >> 24);
    }
    Scratch[i] = (b0 >> 24) | ((b1 >> 24) << 8) | ((b2 >> 24) << 16) | ((b3 >> 24) << 24);
  }
  std::memcpy(Row + First, Scratch + First, sizeof(uint32_t) * (Last - First + 1));
}

}  // namespace vyk
