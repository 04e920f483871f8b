/*
 * Keeps a growing text as a linked list of buffers, where appends go to the tail and a new chunk
 * is opened when a piece doesn't fit. FTotal counts the units before the tail, which gives the
 * length without a walk, so whatever moves FTail must update FTotal with it. Reading functions
 * walk from FFirst and carry their offset or remaining count across chunk borders.
 */
#include "vyk/htutils/TextChunks.h"

#include <algorithm>
#include <memory>
#include <string>

namespace vyk::detail {

// The first chunk is a member, so only its buffer is deleted, while later chunks are deleted
// whole. Resetting FFirst drops the freed pointer, so a second call, such as the destructor's,
// finds nothing to free. The length limit stays set.
template <class Char>
void TChunkChain<Char>::Clear() {
  Chunk* c = FFirst.Next;
  while (c) {
    Chunk* next = c->Next;
    delete[] c->Buffer;
    delete c;
    c = next;
  }
  delete[] FFirst.Buffer;
  FFirst = Chunk();
  FTail = &FFirst;
  FTotal = 0;
}

template <class Char>
void TChunkChain<Char>::ClearandLeaveSpace() {
  Chunk* c = FFirst.Next;
  while (c) {
    Chunk* next = c->Next;
    delete[] c->Buffer;
    delete c;
    c = next;
  }
  // Buffer and Capacity stay, so new text that fits them needs no allocation.
  FFirst.Next = nullptr;
  FFirst.Used = 0;
  FTail = &FFirst;
  FTotal = 0;
}

template <class Char>
Char* TChunkChain<Char>::NewChunk(int32_t n) {
  CheckRoom(n);
  // A tail without a buffer is filled in place. Otherwise its units are added to FTotal before the
  // tail moves on, which keeps TotalLength unchanged.
  if (FTail->Capacity != 0) {
    FTotal += FTail->Used;
    Chunk* c = new Chunk;
    FTail->Next = c;
    FTail = c;
  }
  int32_t capacity = std::max(n, FDelta);
  // Near the limit the chunk shrinks to what is left, but never below n. With FDelta 1000, FLimit
  // 2500, FTotal 2000 and n = 10, the capacity is 500.
  if (FOnLimit) capacity = static_cast<int32_t>(std::max<int64_t>(n, std::min<int64_t>(capacity, int64_t{FLimit} - FTotal)));
  FTail->Buffer = new Char[static_cast<size_t>(capacity)];
  FTail->Capacity = capacity;
  FTail->Used = 0;
  return FTail->Buffer;
}

template <class Char>
void TChunkChain<Char>::AppendBlock(const Char* src, int32_t n) {
  Char* d = Reserve(n);
  std::memcpy(d, src, static_cast<size_t>(n) * sizeof(Char));
  // Reserve may have opened a new tail, so FTail is used only after it.
  FTail->Used += n;
}

template <class Char>
void TChunkChain<Char>::CopyTo(Char* Dest) const {
  for (const Chunk* c = &FFirst; c; c = c->Next) {
    if (c->Used == 0) continue;
    std::memcpy(Dest, c->Buffer, static_cast<size_t>(c->Used) * sizeof(Char));
    Dest += c->Used;
  }
}

template <class Char>
void TChunkChain<Char>::CopyFrom(Char* Dest, int32_t Offset) const {
  for (const Chunk* c = &FFirst; c; c = c->Next) {
    // With chunks of 5 and 6 units and Offset 7, the first is skipped, Offset becomes 2, and the
    // last 4 units of the second are copied. Later chunks are copied whole.
    if (Offset >= c->Used) {
      Offset -= c->Used;
      continue;
    }
    const int32_t n = c->Used - Offset;
    std::memcpy(Dest, c->Buffer + Offset, static_cast<size_t>(n) * sizeof(Char));
    Dest += n;
    Offset = 0;
  }
}

template <class Char>
bool TChunkChain<Char>::StartsWithUnits(const Char* s, int32_t n) const {
  if (n <= 0 || TotalLength() < n) return false;
  for (const Chunk* c = &FFirst; c && n > 0; c = c->Next) {
    const int32_t k = std::min(n, c->Used);
    if (k > 0 && std::memcmp(c->Buffer, s, static_cast<size_t>(k) * sizeof(Char)) != 0) return false;
    s += k;
    n -= k;
  }
  return true;
}

template <class Char>
bool TChunkChain<Char>::EndsWithUnits(const Char* s, int32_t n) const {
  const int32_t total = TotalLength();
  // Tested before n == 0, so an empty suffix matches only a text that has units.
  if (total == 0 || total < n) return false;
  if (n == 0) return true;
  if (FTail->Used >= n)
    return std::memcmp(FTail->Buffer + FTail->Used - n, s, static_cast<size_t>(n) * sizeof(Char)) == 0;
  // The suffix spans chunks: compare from its start, walking forward.
  int32_t skip = total - n;
  for (const Chunk* c = &FFirst; c; c = c->Next) {
    if (skip >= c->Used) {
      skip -= c->Used;
      continue;
    }
    const int32_t k = c->Used - skip;
    if (std::memcmp(c->Buffer + skip, s, static_cast<size_t>(k) * sizeof(Char)) != 0) return false;
    s += k;
    skip = 0;
  }
  return true;
}

template <class Char>
int32_t TChunkChain<Char>::PosOfUnits(const Char* s, int32_t n) const {
  if (n <= 0 || TotalLength() < n) return 0;
  int32_t offset = 0;  // units before chunk c
  for (const Chunk* c = &FFirst; c; offset += c->Used, c = c->Next) {
    const Char* buf = c->Buffer;
    for (int32_t i = 0; i < c->Used; ++i) {
      // Jumps to the next place where the first unit matches. With chunks "xab" and "cd" and the
      // pattern "bc", it stops at i = 2, the rest matches at the start of the second chunk, and
      // the result is 0 + 2 + 1 = 3. After a mismatch the loop resumes one unit further, so
      // overlapping candidates are tried too.
      const Char* hit = std::char_traits<Char>::find(buf + i, static_cast<size_t>(c->Used - i), s[0]);
      if (!hit) break;
      i = static_cast<int32_t>(hit - buf);
      // Match the rest, walking into as many following chunks as it needs.
      const Chunk* cc = c;
      int32_t j = i + 1;
      int32_t k = 1;
      while (k < n) {
        while (cc && j >= cc->Used) {
          cc = cc->Next;
          j = 0;
        }
        // A later start would have even fewer units left, so the whole search can end here.
        if (!cc) return 0;  // the text ends before the pattern does
        const int32_t m = std::min(n - k, cc->Used - j);
        if (std::memcmp(cc->Buffer + j, s + k, static_cast<size_t>(m) * sizeof(Char)) != 0) break;
        k += m;
        j += m;
      }
      if (k == n) return offset + i + 1;
    }
  }
  return 0;
}

template <class Char>
Char TChunkChain<Char>::LastUnit() const {
  // The tail can be empty while earlier chunks hold text, for instance when space was reserved but
  // nothing committed; then the last chunk with units is looked up.
  if (FTail->Used > 0) return FTail->Buffer[FTail->Used - 1];
  const Chunk* last = nullptr;
  for (const Chunk* c = &FFirst; c; c = c->Next)
    if (c->Used > 0) last = c;
  return last ? last->Buffer[last->Used - 1] : Char(0);
}

template <class Char>
void TChunkChain<Char>::Rebuild(int32_t NewLength) {
  if (NewLength <= 0) {
    Clear();
    return;
  }
  // The text is copied out first because Clear frees the chunks. NewLength must not exceed
  // TotalLength, as Append reads that many units from this copy.
  std::unique_ptr<Char[]> text(new Char[static_cast<size_t>(TotalLength())]);
  CopyTo(text.get());
  Clear();
  Append(text.get(), NewLength);
}

// These pair with the extern declarations in the header; the member bodies are visible only here,
// so another Char type needs its own instantiation.
template class TChunkChain<char16_t>;
template class TChunkChain<char>;

}  // namespace vyk::detail
