// The size flags of a styled node: which widths and heights layout knows before the
// content is laid out (fixed: from the style alone; definite: once the container is known).
#pragma once

#include <cstdint>

namespace vyk {

enum TCSSSizeFlag : uint8_t {
  sfFixedWidth,
  sfDefiniteWidth,
  sfFixedOuterDelta,
  sfDefiniteOuterDelta,
  sfFixedMinWidth,
  sfDefiniteMinWidth,
  sfFixedMaxWidth,
  sfDefiniteMaxWidth,
  sfFixedHeight,
  sfDefiniteHeight,
  sfFixedOuterVDelta,
  sfDefiniteOuterVDelta,
  sfFixedMinHeight,
  sfDefiniteMinHeight,
  sfFixedMaxHeight,
  sfDefiniteMaxHeight,
  sfGrowToContainer,
};

using TCSSSizeFlags = uint32_t;
constexpr TCSSSizeFlags SizeFlagBit(TCSSSizeFlag F) { return TCSSSizeFlags(1) << F; }
constexpr TCSSSizeFlags SizeFlagBits(TCSSSizeFlag A, TCSSSizeFlag B) { return SizeFlagBit(A) | SizeFlagBit(B); }

}  // namespace vyk
