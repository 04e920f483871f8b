// The process-wide id change counter of the node trees and the hook called when a
// root node is freed. Caches of id lookups compare HtIdGeneration with the value
// they were built at.
#pragma once

#include <atomic>
#include <cstdint>

namespace vyk {

class THtNode;

// Grows by one whenever ids in some tree may have changed; wraps after 2^32.
extern std::atomic<uint32_t> HtIdGeneration;
// Per thread, nestable: while above 0 nothing on this thread bumps HtIdGeneration.
extern thread_local int32_t HtIdGenerationFrozen;

inline void HtBumpIdGeneration() {
  if (HtIdGenerationFrozen == 0) HtIdGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Called by the node destructor for a node without parent; none by default.
using THtNodeFreeHook = void (*)(THtNode* Node);
extern THtNodeFreeHook HtNodeFreeHook;

}  // namespace vyk
