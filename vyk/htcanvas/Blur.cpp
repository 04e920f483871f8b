#include "vyk/htcanvas/Blur.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vyk {

namespace {

// Nearest integer, halves to even, for the values 0..255 a channel average takes:
// adding 1.5 x 2^23 leaves no fraction bits, so the float addition rounds.
inline int32_t RoundChannel(float V) {
  constexpr float kShift = 12582912.0f;
  const float shifted = V + kShift;
  return std::clamp(static_cast<int32_t>(shifted - kShift), 0, 255);
}

struct TBlurArea {
  int32_t Width = 0;   // pixels per line of the rectangle
  int32_t Height = 0;  // lines
  int32_t Radius = 0;
  float Scale = 0;     // 1 / (2r + 1)
};

// One horizontal pass: every line of Source (Lines x Width pixels, SourceStride bytes
// apart) into Dest, edge pixels repeated beyond the ends.
void BlurLines(const uint8_t* Source, int32_t SourceStride, uint8_t* Dest, int32_t DestStride, const TBlurArea& A) {
  const int32_t w = A.Width, r = A.Radius;
  for (int32_t y = 0; y < A.Height; ++y) {
    const uint8_t* s = Source + static_cast<size_t>(SourceStride) * y;
    uint8_t* d = Dest + static_cast<size_t>(DestStride) * y;
    int32_t sum[4];
    for (int c = 0; c < 4; ++c) {
      sum[c] = (r + 1) * s[c];
      for (int32_t k = 1; k <= r; ++k) sum[c] += s[std::min(k, w - 1) * 4 + c];
    }
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* in = s + std::min(x + r + 1, w - 1) * 4;
      const uint8_t* out = s + std::max(x - r, 0) * 4;
      for (int c = 0; c < 4; ++c) {
        d[x * 4 + c] = static_cast<uint8_t>(RoundChannel(static_cast<float>(sum[c]) * A.Scale));
        sum[c] += in[c] - out[c];
      }
    }
  }
}

// One vertical pass, row by row: a running sum per column and channel, so the rows
// are read in memory order.
void BlurColumns(const uint8_t* Source, int32_t SourceStride, uint8_t* Dest, int32_t DestStride, const TBlurArea& A,
                 std::vector<int32_t>& Sums) {
  const int32_t n = A.Width * 4, h = A.Height, r = A.Radius;
  const auto row = [&](int32_t y) { return Source + static_cast<size_t>(SourceStride) * std::clamp(y, 0, h - 1); };
  Sums.assign(static_cast<size_t>(n), 0);
  int32_t* sums = Sums.data();
  for (int32_t i = 0; i < n; ++i) sums[i] = (r + 1) * row(0)[i];
  for (int32_t k = 1; k <= r; ++k) {
    const uint8_t* s = row(k);
    for (int32_t i = 0; i < n; ++i) sums[i] += s[i];
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = Dest + static_cast<size_t>(DestStride) * y;
    const uint8_t* in = row(y + r + 1);
    const uint8_t* out = row(y - r);
    for (int32_t i = 0; i < n; ++i) {
      d[i] = static_cast<uint8_t>(RoundChannel(static_cast<float>(sums[i]) * A.Scale));
      sums[i] += in[i] - out[i];
    }
  }
}

}  // namespace

void BlurPixels32(uint8_t* Pixels, int32_t Width, int32_t Height, int32_t Stride, const TRect& Rect, int32_t Radius) {
  const int32_t left = std::max(Rect.Left, 0), top = std::max(Rect.Top, 0);
  const int32_t right = std::min(Rect.Right, Width), bottom = std::min(Rect.Bottom, Height);
  TBlurArea area;
  area.Width = right - left;
  area.Height = bottom - top;
  if (area.Width <= 0 || area.Height <= 0) return;
  area.Radius = std::min({Radius, area.Width / 2 - 1, area.Height / 2 - 1});
  if (area.Radius <= 0) return;
  area.Scale = 1.0f / static_cast<float>(2 * area.Radius + 1);
  uint8_t* origin = Pixels + static_cast<size_t>(Stride) * top + static_cast<size_t>(left) * 4;
  const int32_t scratchStride = area.Width * 4;
  std::vector<uint8_t> scratch(static_cast<size_t>(scratchStride) * area.Height);
  std::vector<int32_t> sums;
  for (int round = 0; round < 2; ++round) {
    BlurLines(origin, Stride, scratch.data(), scratchStride, area);
    BlurColumns(scratch.data(), scratchStride, origin, Stride, area, sums);
  }
}

}  // namespace vyk
