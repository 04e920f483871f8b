// The heap of the many small objects a document tree is made of (nodes, child lists,
// attribute sets). They are carved one after another from aligned blocks, so that
// making one costs a pointer bump and freeing one a count; a block goes back to the
// system when the last object carved from it is freed. Objects are carved by the
// thread that makes them and may be freed by any thread.
#pragma once

#include <cstddef>
#include <new>

namespace vyk {

// The largest object carved from a block; bigger ones come from the general heap.
inline constexpr size_t kHtBlockObjectLimit = 1024;
// The alignment of every object carved (no class of tree objects needs more).
inline constexpr size_t kHtBlockObjectAlign = 8;

// Size bytes from the calling thread's current block (aligned to 8).
void* HtBlockAllocate(size_t Size);
// Frees P, which HtBlockAllocate gave for the same Size.
void HtBlockFree(void* P, size_t Size) noexcept;
// The number of blocks allocated and not yet returned, over all threads.
size_t HtBlockCount();

// While one lives on a thread, the blocks that thread frees keep their pages (and are
// the first it takes again); when the last one ends their pages go back together,
// neighbouring blocks as one span. Freeing a whole tree so costs a few system calls
// instead of one per block, each of which makes every thread of the process forget
// the pages. The blocks kept were in use on the thread, so it holds no more than before.
class THtBlockReturnBatch {
 public:
  THtBlockReturnBatch() noexcept;
  ~THtBlockReturnBatch();
  THtBlockReturnBatch(const THtBlockReturnBatch&) = delete;
  THtBlockReturnBatch& operator=(const THtBlockReturnBatch&) = delete;
};

#if defined(__SANITIZE_ADDRESS__)
#define VYK_TREE_OBJECTS_ON_GENERAL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYK_TREE_OBJECTS_ON_GENERAL_HEAP 1
#endif
#endif

// The class operators of the tree objects. Under AddressSanitizer every object comes
// from the general heap, so that the sanitizer sees each one's life on its own.
inline void* HtTreeObjectNew(size_t Size) {
#if defined(VYK_TREE_OBJECTS_ON_GENERAL_HEAP)
  return ::operator new(Size);
#else
  return HtBlockAllocate(Size);
#endif
}

inline void HtTreeObjectDelete(void* P, size_t Size) noexcept {
#if defined(VYK_TREE_OBJECTS_ON_GENERAL_HEAP)
  (void)Size;
  ::operator delete(P);
#else
  HtBlockFree(P, Size);
#endif
}

}  // namespace vyk
