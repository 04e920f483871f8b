#include "vyk/htutils/BlockHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace vyk {

namespace {

// Small enough that an object kept alive alone holds little, big enough that a block
// is made only every few hundred objects.
constexpr size_t kBlockSize = 32 * 1024;
constexpr size_t kObjectAlign = kHtBlockObjectAlign;
// Stands for the objects the owning thread may still carve: no block is returned
// while it is some thread's current block.
constexpr int64_t kCarvingBias = int64_t(1) << 40;

struct TBlock {
  std::atomic<int64_t> Live;
};
// The objects follow the header, aligned.
constexpr size_t kHeaderSize = (sizeof(TBlock) + 15) & ~size_t(15);
static_assert(kHeaderSize + kHtBlockObjectLimit <= kBlockSize);

std::atomic<size_t> gBlocks{0};

struct TCursor {
  char* Next;
  char* End;
  TBlock* Block;
  int64_t Carved;
};

constinit thread_local TCursor tCursor{nullptr, nullptr, nullptr, 0};

void Release(TBlock* B, int64_t N) noexcept {
  if (B->Live.fetch_sub(N, std::memory_order_acq_rel) == N) {
    B->~TBlock();
    std::free(B);
    gBlocks.fetch_sub(1, std::memory_order_relaxed);
  }
}

// The thread stops carving from its block: from now on the block's count is that of
// its live objects, and the last one freed returns it.
void Retire(TCursor& C) noexcept {
  TBlock* block = C.Block;
  const int64_t carved = C.Carved;
  C = TCursor{nullptr, nullptr, nullptr, 0};
  if (block) Release(block, kCarvingBias - carved);
}

// Retires the thread's block when the thread ends.
struct TRetireAtExit {
  ~TRetireAtExit() { Retire(tCursor); }
};
thread_local TRetireAtExit tRetireAtExit;

void NewBlock(TCursor& C) {
  Retire(C);
  void* memory = std::aligned_alloc(kBlockSize, kBlockSize);
  if (!memory) throw std::bad_alloc();
  gBlocks.fetch_add(1, std::memory_order_relaxed);
  auto* block = new (memory) TBlock{kCarvingBias};
  // Touched so that the thread's exit retires its block.
  (void)&tRetireAtExit;
  C.Block = block;
  C.Next = static_cast<char*>(memory) + kHeaderSize;
  C.End = static_cast<char*>(memory) + kBlockSize;
  C.Carved = 0;
}

constexpr size_t Rounded(size_t Size) { return (Size + kObjectAlign - 1) & ~(kObjectAlign - 1); }

}  // namespace

void* HtBlockAllocate(size_t Size) {
  Size = Rounded(Size);
  if (Size > kHtBlockObjectLimit) return ::operator new(Size);
  TCursor& c = tCursor;
  if (static_cast<size_t>(c.End - c.Next) < Size) NewBlock(c);
  void* p = c.Next;
  c.Next += Size;
  ++c.Carved;
  return p;
}

void HtBlockFree(void* P, size_t Size) noexcept {
  if (!P) return;
  Size = Rounded(Size);
  if (Size > kHtBlockObjectLimit) {
    ::operator delete(P);
    return;
  }
  auto* block = reinterpret_cast<TBlock*>(reinterpret_cast<uintptr_t>(P) & ~uintptr_t(kBlockSize - 1));
  Release(block, 1);
}

size_t HtBlockCount() { return gBlocks.load(std::memory_order_relaxed); }

}  // namespace vyk
