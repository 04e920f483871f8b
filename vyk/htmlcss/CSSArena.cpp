#include "vyk/htmlcss/CSSArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vyk {

namespace {

// The first block is small (an element's style attribute needs a few hundred bytes);
// each further one is as large as all before it together, up to the largest, which
// keeps the unused end of the last block small beside the sheet.
constexpr size_t kFirstBlock = 1024;
constexpr size_t kLargestBlock = size_t(1) << 18;
constexpr size_t kHeader = 16;

// Blocks of the largest size that arenas of this thread gave back, kept for the next
// sheet. Given back and taken again at once, a large block would go back to the system
// (the allocator trims the top of its heap) and every page of it fault in again on the
// next sheet; parsing a few sheets in a row would spend a third of its time in the
// kernel. A few megabytes per thread are kept at most.
constexpr size_t kMostSpareBlocks = 16;

struct TSpareBlock {
  TSpareBlock* Next;
};
// Trivially destructible, so that an arena given back after this thread's own objects
// went (a static sheet at exit) still finds it: it then frees its blocks.
struct TSpareBlocks {
  TSpareBlock* First;
  size_t Count;
  bool Closed;
};
thread_local TSpareBlocks tSpare{nullptr, 0, false};

// Gives the spare blocks back when the thread ends.
struct TSpareBlocksOwner {
  ~TSpareBlocksOwner() {
    while (tSpare.First) {
      TSpareBlock* next = tSpare.First->Next;
      std::free(tSpare.First);
      tSpare.First = next;
    }
    tSpare.Count = 0;
    tSpare.Closed = true;
  }
};
thread_local TSpareBlocksOwner tSpareOwner;

void* TakeSpareBlock() {
  TSpareBlock* block = tSpare.First;
  if (!block) return nullptr;
  tSpare.First = block->Next;
  --tSpare.Count;
  return block;
}

void GiveBlock(void* Block, size_t Size) {
  if (Size == kLargestBlock && !tSpare.Closed && tSpare.Count < kMostSpareBlocks) {
    // Registers the owner's destructor for this thread on first use.
    static_cast<void>(&tSpareOwner);
    auto* spare = static_cast<TSpareBlock*>(Block);
    spare->Next = tSpare.First;
    tSpare.First = spare;
    ++tSpare.Count;
    return;
  }
  std::free(Block);
}

}  // namespace

TCSSArena::~TCSSArena() {
  while (FLast) {
    TBlock* prev = FLast->Prev;
    GiveBlock(FLast, FLast->Size);
    FLast = prev;
  }
}

void* TCSSArena::AllocateSlow(size_t Size, size_t Align) {
  const size_t need = Size + Align;
  // A piece larger than a quarter of the next block gets a block of its own, put behind
  // the current one so that what is left of that stays in use.
  const size_t next = FBlockSize == 0 ? kFirstBlock : std::min(kLargestBlock, std::max(kFirstBlock, FReserved));
  if (need > next / 4 && FLast) {
    auto* block = static_cast<TBlock*>(std::malloc(kHeader + need));
    if (!block) throw std::bad_alloc();
    block->Size = need;
    block->Prev = FLast->Prev;
    FLast->Prev = block;
    FReserved += need;
    auto at = (reinterpret_cast<uintptr_t>(block) + kHeader + (Align - 1)) & ~uintptr_t(Align - 1);
    return reinterpret_cast<void*>(at);
  }
  const size_t size = std::max(next, need);
  auto* block = static_cast<TBlock*>(size == kLargestBlock ? TakeSpareBlock() : nullptr);
  if (!block) block = static_cast<TBlock*>(std::malloc(kHeader + size));
  if (!block) throw std::bad_alloc();
  block->Size = size;
  block->Prev = FLast;
  FLast = block;
  FBlockSize = size;
  FReserved += size;
  FNext = reinterpret_cast<char*>(block) + kHeader;
  FEnd = FNext + size;
  return Allocate(Size, Align);
}

std::u16string_view TCSSArena::Keep(std::u16string_view Text) {
  if (Text.empty()) return {};
  auto* p = AllocateArray<char16_t>(Text.size());
  std::memcpy(p, Text.data(), Text.size() * sizeof(char16_t));
  return {p, Text.size()};
}

const std::u16string& TCSSArena::KeepString(std::u16string Text) {
  FStrings.push_back(std::make_unique<std::u16string>(std::move(Text)));
  FReserved += FStrings.back()->capacity() * sizeof(char16_t);
  return *FStrings.back();
}

void* TCSSArenaObject::Place(size_t Size, TCSSArena* Arena) {
  void* block = Arena ? Arena->Allocate(kHeader + Size, kHeader) : std::malloc(kHeader + Size);
  if (!block) throw std::bad_alloc();
  *static_cast<TCSSArena**>(block) = Arena;
  return static_cast<char*>(block) + kHeader;
}

void TCSSArenaObject::operator delete(void* P) noexcept {
  if (!P) return;
  void* block = static_cast<char*>(P) - kHeader;
  if (!*static_cast<TCSSArena**>(block)) std::free(block);
}

}  // namespace vyk
