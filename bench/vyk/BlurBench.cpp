// Blurring a 2000 x 2000 area of 32-bit pixels (random content, so no line is uniform),
// reported as megapixels per second.
//
// Box blur, radius 10, two rounds of a horizontal and a vertical pass with edge pixels
// repeated: ours (BlurPixels32, running sums, a constant cost per pixel) beside a plain
// separable reference in this file that sums the 21 pixels of every window afresh.
//
// Gaussian blur, sigma 5 (the kernel HtGaussKernel builds, 35 taps): ours
// (BlurBitmapRect: rows, then columns copied into a line, integer taps through
// HtBlurRow) beside a plain separable reference with the same taps in single
// precision, and beside pixman's separable-convolution filter given the same taps
// (16.16 fixed point, pad repeat), which convolves the full 35 x 35 product matrix
// for every pixel, as cairo would.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/vyk/LibraryStartup.h"
#include "platform/rtl/Bitmap.h"
#include "vyk/htcanvas/BitmapEffects.h"
#include "vyk/htcanvas/Blur.h"
#include "vyk/htutils/Blur.h"

namespace {

constexpr int32_t kSize = 2000;
constexpr int32_t kBoxRadius = 10;
constexpr float kSigma = 5;

const std::vector<uint32_t>& Source() {
  static const std::vector<uint32_t> pixels = [] {
    std::vector<uint32_t> p(size_t(kSize) * kSize);
    std::mt19937 random(1);
    for (uint32_t& v : p) v = random();
    return p;
  }();
  return pixels;
}

void CountPixels(benchmark::State& state) {
  state.counters["MP/s"] =
      benchmark::Counter(double(kSize) * kSize / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// --- box blur ---

void BM_BoxBlur_Ours(benchmark::State& state) {
  bench::StartLibrary();
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    state.PauseTiming();
    pixels = Source();
    state.ResumeTiming();
    vyk::BlurPixels32(reinterpret_cast<uint8_t*>(pixels.data()), kSize, kSize, kSize * 4, {0, 0, kSize, kSize},
                      kBoxRadius);
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state);
}

uint8_t RoundedAverage(int32_t Sum, float Scale) {
  return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(std::nearbyint(float(Sum) * Scale)), 0, 255));
}

// One pass of the plain reference: every window summed afresh.
void BoxPass(const uint8_t* Source, uint8_t* Dest, int32_t Radius, bool Horizontal) {
  const float scale = 1.0f / float(2 * Radius + 1);
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x)
      for (int c = 0; c < 4; ++c) {
        int32_t sum = 0;
        for (int32_t k = -Radius; k <= Radius; ++k) {
          const int32_t sx = Horizontal ? std::clamp(x + k, 0, kSize - 1) : x;
          const int32_t sy = Horizontal ? y : std::clamp(y + k, 0, kSize - 1);
          sum += Source[(size_t(sy) * kSize + sx) * 4 + c];
        }
        Dest[(size_t(y) * kSize + x) * 4 + c] = RoundedAverage(sum, scale);
      }
}

void BM_BoxBlur_PlainReference(benchmark::State& state) {
  std::vector<uint32_t> pixels, scratch(Source().size());
  for (auto _ : state) {
    state.PauseTiming();
    pixels = Source();
    state.ResumeTiming();
    auto* p = reinterpret_cast<uint8_t*>(pixels.data());
    auto* s = reinterpret_cast<uint8_t*>(scratch.data());
    for (int round = 0; round < 2; ++round) {
      BoxPass(p, s, kBoxRadius, true);
      BoxPass(s, p, kBoxRadius, false);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state);
}

// --- Gaussian blur ---

const vyk::THtGaussKernel& Kernel() {
  static const vyk::THtGaussKernel kernel = [] {
    vyk::THtGaussKernel k;
    vyk::HtGaussKernel(k, kSigma, 255, 1);
    return k;
  }();
  return kernel;
}

void BM_GaussBlur_Ours(benchmark::State& state) {
  bench::StartLibrary();
  platform::TBitmap bitmap;
  bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
  bitmap.SetSize(kSize, kSize);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(bitmap.Bits(), Source().data(), Source().size() * 4);
    state.ResumeTiming();
    vyk::BlurBitmapRect(bitmap, Kernel(), {0, 0, kSize - 1, kSize - 1}, {-1, -1, -1, -1});
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  state.counters["taps"] = 2 * Kernel().Radius + 1;
  CountPixels(state);
}

void GaussPass(const uint8_t* Source, uint8_t* Dest, bool Horizontal) {
  const int32_t r = Kernel().Radius;
  const float* taps = Kernel().Taps + vyk::HtGaussMaxRadius;
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x)
      for (int c = 0; c < 4; ++c) {
        float sum = 0;
        for (int32_t k = -r; k <= r; ++k) {
          const int32_t sx = Horizontal ? std::clamp(x + k, 0, kSize - 1) : x;
          const int32_t sy = Horizontal ? y : std::clamp(y + k, 0, kSize - 1);
          sum += taps[k] * Source[(size_t(sy) * kSize + sx) * 4 + c];
        }
        Dest[(size_t(y) * kSize + x) * 4 + c] = static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
      }
}

void BM_GaussBlur_PlainReference(benchmark::State& state) {
  std::vector<uint32_t> pixels, scratch(Source().size());
  for (auto _ : state) {
    state.PauseTiming();
    pixels = Source();
    state.ResumeTiming();
    GaussPass(reinterpret_cast<uint8_t*>(pixels.data()), reinterpret_cast<uint8_t*>(scratch.data()), true);
    GaussPass(reinterpret_cast<uint8_t*>(scratch.data()), reinterpret_cast<uint8_t*>(pixels.data()), false);
    benchmark::DoNotOptimize(pixels.data());
  }
  CountPixels(state);
}

void BM_GaussBlur_Pixman(benchmark::State& state) {
  const int32_t r = Kernel().Radius, width = 2 * r + 1;
  std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(width), pixman_int_to_fixed(width), 0, 0};
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t k = -r; k <= r; ++k) params.push_back(pixman_double_to_fixed(Kernel().Taps[vyk::HtGaussMaxRadius + k]));
  std::vector<uint32_t> source = Source(), dest(Source().size());
  pixman_image_t* from =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, source.data(), kSize * 4);
  pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, dest.data(), kSize * 4);
  pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(), static_cast<int>(params.size()));
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::DoNotOptimize(dest.data());
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  CountPixels(state);
}

BENCHMARK(BM_BoxBlur_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlur_PlainReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussBlur_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussBlur_PlainReference)->Unit(benchmark::kMillisecond);
// One pass takes tens of seconds: the full product matrix for every pixel.
BENCHMARK(BM_GaussBlur_Pixman)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
