#include "vyk/htutils/BlockHeap.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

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

// Blocks come from regions mapped straight from the system, not from malloc: an
// aligned malloc leaves a gap before each block that little else fits in. A block
// whose objects are all freed goes back to the pool, and the next one made reuses it:
// every layout pass frees and makes the runs and line blocks again.
constexpr size_t kRegionBlocks = 32;
constexpr size_t kRegionSize = kRegionBlocks * kBlockSize;
// Free blocks kept with their pages; the pages of any more go back to the system.
constexpr size_t kResidentFreeBlocks = 8;

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TPool {
  std::mutex Lock;
  // Free blocks with their pages, linked through their first bytes.
  TFreeBlock* Kept = nullptr;
  size_t KeptCount = 0;
  // Free blocks whose pages went back. Listed here rather than linked through
  // themselves, so that nothing touches those pages again until a block is taken;
  // room for every block mapped is reserved when its region is mapped.
  std::vector<char*> Returned;
  size_t MappedBlocks = 0;
  char* RegionNext = nullptr;
  char* RegionEnd = nullptr;
};

// The blocks freed on this thread while a THtBlockReturnBatch lives, with their pages.
struct TDeferredBlocks {
  TFreeBlock* Head;
  int32_t Depth;
};
constinit thread_local TDeferredBlocks tDeferred{nullptr, 0};

TPool& Pool() {
  // Never destroyed: blocks may be freed by objects that outlive static destruction.
  static TPool* pool = new TPool;
  return *pool;
}

// A fresh region aligned to the block size; nil when the system has no memory.
char* MapRegion() {
  const size_t span = kRegionSize + kBlockSize;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  char* begin = static_cast<char*>(raw);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + kBlockSize - 1) & ~uintptr_t(kBlockSize - 1));
  if (aligned > begin) munmap(begin, aligned - begin);
  char* end = aligned + kRegionSize;
  if (begin + span > end) munmap(end, begin + span - end);
  return aligned;
}

void* TakeBlock() {
  // A block this thread freed lately still has its pages.
  if (TFreeBlock* block = tDeferred.Head) {
    tDeferred.Head = block->Next;
    return block;
  }
  TPool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.Lock);
  if (TFreeBlock* block = pool.Kept) {
    pool.Kept = block->Next;
    --pool.KeptCount;
    return block;
  }
  if (!pool.Returned.empty()) {
    char* block = pool.Returned.back();
    pool.Returned.pop_back();
    return block;
  }
  if (pool.RegionNext == pool.RegionEnd) {
    // Grown in steps, so that the lists let go do not pile up in the general heap.
    if (pool.Returned.capacity() < pool.MappedBlocks + kRegionBlocks) {
      try {
        pool.Returned.reserve(std::max(2 * pool.Returned.capacity(), pool.MappedBlocks + kRegionBlocks));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    char* region = MapRegion();
    if (!region) return nullptr;
    pool.MappedBlocks += kRegionBlocks;
    pool.RegionNext = region;
    pool.RegionEnd = region + kRegionSize;
  }
  void* block = pool.RegionNext;
  pool.RegionNext += kBlockSize;
  return block;
}

void GiveBlock(void* Memory) noexcept {
  if (tDeferred.Depth > 0) {
    auto* block = static_cast<TFreeBlock*>(Memory);
    block->Next = tDeferred.Head;
    tDeferred.Head = block;
    return;
  }
  TPool& pool = Pool();
  {
    std::lock_guard<std::mutex> guard(pool.Lock);
    if (pool.KeptCount < kResidentFreeBlocks) {
      auto* block = static_cast<TFreeBlock*>(Memory);
      block->Next = pool.Kept;
      pool.Kept = block;
      ++pool.KeptCount;
      return;
    }
  }
  madvise(Memory, kBlockSize, MADV_DONTNEED);
  std::lock_guard<std::mutex> guard(pool.Lock);
  // Within the room reserved: no allocation.
  pool.Returned.push_back(static_cast<char*>(Memory));
}

// Gives back the pages of the blocks freed under a batch, after topping up the blocks
// kept with theirs. Their addresses are sorted a chunk at a time, so that neighbours
// go back as one span; no block is listed as returned before its pages are.
void ReturnDeferred() noexcept {
  constexpr size_t kChunk = 256;
  TPool& pool = Pool();
  TFreeBlock* list = tDeferred.Head;
  tDeferred.Head = nullptr;
  {
    std::lock_guard<std::mutex> guard(pool.Lock);
    while (list && pool.KeptCount < kResidentFreeBlocks) {
      TFreeBlock* block = list;
      list = block->Next;
      block->Next = pool.Kept;
      pool.Kept = block;
      ++pool.KeptCount;
    }
  }
  char* chunk[kChunk];
  while (list) {
    size_t count = 0;
    for (; list && count < kChunk; list = list->Next) chunk[count++] = reinterpret_cast<char*>(list);
    std::sort(chunk, chunk + count, std::less<>());
    for (size_t first = 0; first < count;) {
      size_t end = first + 1;
      while (end < count && chunk[end] == chunk[end - 1] + kBlockSize) ++end;
      madvise(chunk[first], (end - first) * kBlockSize, MADV_DONTNEED);
      first = end;
    }
    std::lock_guard<std::mutex> guard(pool.Lock);
    // Within the room reserved: no allocation.
    pool.Returned.insert(pool.Returned.end(), chunk, chunk + count);
  }
}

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
    GiveBlock(B);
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
  void* memory = TakeBlock();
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

THtBlockReturnBatch::THtBlockReturnBatch() noexcept { ++tDeferred.Depth; }

THtBlockReturnBatch::~THtBlockReturnBatch() {
  if (--tDeferred.Depth == 0) ReturnDeferred();
}

}  // namespace vyk
