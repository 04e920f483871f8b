/*
 * Keeps two process-wide atomic counters, pixels held and pictures left out, and a decode limit
 * for each thread. TPixelHold objects add their pixels on construction and take them off on
 * destruction; relaxed ordering is enough, as the counters guard no other data.
 */
#include "platform/imaging/PixelBudget.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace platform::imaging {

namespace {

std::atomic<int64_t> gHeld{0};
std::atomic<int32_t> gLeftOut{0};
thread_local int64_t tLimit = std::numeric_limits<int64_t>::max();

}  // namespace

int64_t HeldPicturePixels() { return gHeld.load(std::memory_order_relaxed); }

int64_t PicturePixelsLeft() { return std::max<int64_t>(0, kMaxHeldPicturePixels - HeldPicturePixels()); }

TPixelHold::TPixelHold(int64_t Pixels) : FPixels(std::max<int64_t>(0, Pixels)) {
  gHeld.fetch_add(FPixels, std::memory_order_relaxed);
}

TPixelHold::~TPixelHold() { gHeld.fetch_sub(FPixels, std::memory_order_relaxed); }

TPixelHold::TPixelHold(TPixelHold&& Other) noexcept : FPixels(Other.FPixels) { Other.FPixels = 0; }

TPixelHold& TPixelHold::operator=(TPixelHold&& Other) noexcept {
  if (this != &Other) {
    // The pixels counted for this object are given back first; those taken over were counted when
    // Other got them.
    gHeld.fetch_sub(FPixels, std::memory_order_relaxed);
    FPixels = Other.FPixels;
    Other.FPixels = 0;
  }
  return *this;
}

// An inner scope can only tighten the limit; scopes must end in reverse order for FSaved to
// restore the right one.
TDecodeLimitScope::TDecodeLimitScope(int64_t Limit) : FSaved(tLimit) { tLimit = std::min(tLimit, Limit); }

TDecodeLimitScope::~TDecodeLimitScope() { tLimit = FSaved; }

int64_t DecodeLimit() { return tLimit; }

void NotePictureLeftOut() { gLeftOut.fetch_add(1, std::memory_order_relaxed); }

int32_t TakeLeftOutPictureCount() { return gLeftOut.exchange(0, std::memory_order_relaxed); }

}  // namespace platform::imaging
