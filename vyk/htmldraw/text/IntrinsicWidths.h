// Scans over the inline content of a flow that the intrinsic-width tests of boxes in
// table cells and shrink-to-fit inline-blocks ask: fluid pictures, fluid content and
// clipping blocks. Each walks the chain and the own flows of the boxes on it, bounded in
// blocks and in depth so that a deep or long document cannot make it slow.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/forward.h"

namespace vyk {

// Blocks one scan looks at in all, over every nested flow.
constexpr int32_t kFlowScanBlockLimit = 600;
// Levels of nested flows one scan enters, the flow itself being the first.
constexpr int32_t kFlowScanDepthLimit = 16;

// A replaced element or picture with a relative max-width of its own.
bool HasFluidReplaced(TFlow* Flow);
// As HasFluidReplaced, not entering block, inline-block and list-item boxes of fixed
// width; true when the scan runs out of blocks or depth.
bool HasFluidContent(TFlow* Flow);
// An in-flow block-level box (block, table, table row or group, list item, flex) that
// clips its horizontal overflow; enters inline, block and list-item boxes.
bool HasClippingBlock(TFlow* Flow);

}  // namespace vyk
