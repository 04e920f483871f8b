#include "vyk/htcanvas/Blur.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyk {

namespace {

struct TBlurArea {
  int32_t Width = 0;   // pixels per line of the rectangle
  int32_t Height = 0;  // lines
  int32_t Radius = 0;
  float Scale = 0;     // 1 / (2r + 1)
};

#if defined(__SSE2__)

// Four channels of one pixel as four 32-bit lanes.
inline __m128i Unpack(uint32_t Pixel) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Pixel)), zero), zero);
}

// The four window sums times the scale, rounded halves to even (the processor's
// default mode) and saturated to bytes.
inline uint32_t Average(__m128i Sums, __m128 Scale) {
  __m128i v = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(Sums), Scale));
  v = _mm_packs_epi32(v, v);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

#else

inline int32_t RoundChannel(float V) {
  // Adding 1.5 x 2^23 leaves no fraction bits, so the addition rounds halves to even.
  constexpr float kShift = 12582912.0f;
  const float shifted = V + kShift;
  return std::clamp(static_cast<int32_t>(shifted - kShift), 0, 255);
}

#endif

// One horizontal pass: every line of Source into Dest, edge pixels repeated beyond
// the ends. Each line is first copied with r + 1 edge copies on either side.
void BlurLines(const uint8_t* Source, int32_t SourceStride, uint8_t* Dest, int32_t DestStride, const TBlurArea& A,
               std::vector<uint32_t>& Line) {
  const int32_t w = A.Width, r = A.Radius;
  Line.resize(static_cast<size_t>(w + 2 * r + 2));
  for (int32_t y = 0; y < A.Height; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(Source + static_cast<size_t>(SourceStride) * y);
    auto* d = reinterpret_cast<uint32_t*>(Dest + static_cast<size_t>(DestStride) * y);
    std::fill(Line.begin(), Line.begin() + r, s[0]);
    std::memcpy(Line.data() + r, s, sizeof(uint32_t) * w);
    std::fill(Line.begin() + r + w, Line.end(), s[w - 1]);
    const uint32_t* line = Line.data();
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(A.Scale);
    __m128i sums = _mm_setzero_si128();
    for (int32_t k = 0; k <= 2 * r; ++k) sums = _mm_add_epi32(sums, Unpack(line[k]));
    for (int32_t x = 0; x < w; ++x) {
      d[x] = Average(sums, scale);
      sums = _mm_add_epi32(sums, _mm_sub_epi32(Unpack(line[x + 2 * r + 1]), Unpack(line[x])));
    }
#else
    int32_t sums[4] = {};
    for (int32_t k = 0; k <= 2 * r; ++k)
      for (int c = 0; c < 4; ++c) sums[c] += (line[k] >> (8 * c)) & 0xFF;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t out = 0;
      for (int c = 0; c < 4; ++c) {
        out |= static_cast<uint32_t>(RoundChannel(static_cast<float>(sums[c]) * A.Scale)) << (8 * c);
        sums[c] += static_cast<int32_t>((line[x + 2 * r + 1] >> (8 * c)) & 0xFF) -
                   static_cast<int32_t>((line[x] >> (8 * c)) & 0xFF);
      }
      d[x] = out;
    }
#endif
  }
}

// One vertical pass, row by row: a running sum per column and channel, so the rows
// are read in memory order.
void BlurColumns(const uint8_t* Source, int32_t SourceStride, uint8_t* Dest, int32_t DestStride, const TBlurArea& A,
                 std::vector<int32_t>& Sums) {
  const int32_t w = A.Width, h = A.Height, r = A.Radius;
  const auto row = [&](int32_t y) {
    return reinterpret_cast<const uint32_t*>(Source + static_cast<size_t>(SourceStride) * std::clamp(y, 0, h - 1));
  };
  Sums.assign(static_cast<size_t>(w) * 4, 0);
#if defined(__SSE2__)
  auto* sums = reinterpret_cast<__m128i*>(Sums.data());
  const __m128 scale = _mm_set1_ps(A.Scale);
  const int32_t m = r + 1;
  for (int32_t x = 0; x < w; ++x) {
    // (r + 1) copies of the first row.
    const uint32_t p = row(0)[x];
    _mm_storeu_si128(sums + x, _mm_setr_epi32(m * static_cast<int32_t>(p & 0xFF), m * static_cast<int32_t>((p >> 8) & 0xFF),
                                              m * static_cast<int32_t>((p >> 16) & 0xFF),
                                              m * static_cast<int32_t>(p >> 24)));
  }
  for (int32_t k = 1; k <= r; ++k) {
    const uint32_t* s = row(k);
    for (int32_t x = 0; x < w; ++x)
      _mm_storeu_si128(sums + x, _mm_add_epi32(_mm_loadu_si128(sums + x), Unpack(s[x])));
  }
  for (int32_t y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<uint32_t*>(Dest + static_cast<size_t>(DestStride) * y);
    const uint32_t* in = row(y + r + 1);
    const uint32_t* out = row(y - r);
    for (int32_t x = 0; x < w; ++x) {
      const __m128i sum = _mm_loadu_si128(sums + x);
      d[x] = Average(sum, scale);
      _mm_storeu_si128(sums + x, _mm_add_epi32(sum, _mm_sub_epi32(Unpack(in[x]), Unpack(out[x]))));
    }
  }
#else
  const int32_t n = w * 4;
  const auto bytes = [&](int32_t y) { return reinterpret_cast<const uint8_t*>(row(y)); };
  int32_t* sums = Sums.data();
  for (int32_t i = 0; i < n; ++i) sums[i] = (r + 1) * bytes(0)[i];
  for (int32_t k = 1; k <= r; ++k)
    for (int32_t i = 0; i < n; ++i) sums[i] += bytes(k)[i];
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = Dest + static_cast<size_t>(DestStride) * y;
    const uint8_t* in = bytes(y + r + 1);
    const uint8_t* out = bytes(y - r);
    for (int32_t i = 0; i < n; ++i) {
      d[i] = static_cast<uint8_t>(RoundChannel(static_cast<float>(sums[i]) * A.Scale));
      sums[i] += in[i] - out[i];
    }
  }
#endif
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
  std::vector<uint32_t> line;
  for (int round = 0; round < 2; ++round) {
    BlurLines(origin, Stride, scratch.data(), scratchStride, area, line);
    BlurColumns(scratch.data(), scratchStride, origin, Stride, area, sums);
  }
}

}  // namespace vyk
