// The chunk chain under both text builders: a first chunk held in the builder, then
// separately allocated chunks, so that appending never moves text already written.
#pragma once

#include <cstdint>
#include <cstring>

namespace vyk {

template <class Char>
struct TTextChunk {
  Char* Buffer = nullptr;  // none while Capacity is 0
  int32_t Capacity = 0;
  int32_t Used = 0;
  TTextChunk* Next = nullptr;
};

namespace detail {

template <class Char>
class TChunkChain {
 public:
  using Chunk = TTextChunk<Char>;

  explicit TChunkChain(int32_t ADelta) : FDelta(ADelta) {}
  TChunkChain(const TChunkChain&) = delete;
  TChunkChain& operator=(const TChunkChain&) = delete;
  ~TChunkChain() { Clear(); }

  // Frees every chunk; the first chunk is left empty without a buffer.
  void Clear();
  // Frees every chunk after the first; the first keeps its buffer, emptied.
  void ClearandLeaveSpace();
  // Hands each chunk's units to Take(const Char*, int32_t) in order and frees each chunk
  // after the first as soon as it is taken, so that a copy made of the text never holds
  // it twice; ends as ClearandLeaveSpace does. Take must not touch this chain.
  template <class F>
  void TakeChunks(F&& Take) {
    if (FFirst.Used > 0) Take(static_cast<const Char*>(FFirst.Buffer), FFirst.Used);
    Chunk* c = FFirst.Next;
    FFirst.Next = nullptr;
    FFirst.Used = 0;
    FTail = &FFirst;
    FTotal = 0;
    // Each chunk goes whether or not Take returns.
    struct TFreeRest {
      Chunk*& Rest;
      ~TFreeRest() {
        while (Rest) {
          Chunk* next = Rest->Next;
          delete[] Rest->Buffer;
          delete Rest;
          Rest = next;
        }
      }
    } rest{c};
    while (c) {
      struct TFreeOne {
        Chunk* One;
        ~TFreeOne() {
          delete[] One->Buffer;
          delete One;
        }
      } one{c};
      c = c->Next;
      if (one.One->Used > 0) Take(static_cast<const Char*>(one.One->Buffer), one.One->Used);
    }
  }

  int32_t TotalLength() const { return FTotal + FTail->Used; }
  // A ceiling on the text: OnLimit (which must raise) is called before the text would
  // pass MaxUnits units, and chunks are cut so that the text never does.
  using TLimitHandler = void (*)(int32_t MaxUnits);
  void SetLengthLimit(int32_t MaxUnits, TLimitHandler OnLimit) {
    FLimit = MaxUnits;
    FOnLimit = OnLimit;
  }
  int32_t LengthLimit() const { return FOnLimit ? FLimit : INT32_MAX; }
  int32_t Delta() const { return FDelta; }
  // For inspection (tests, writers that walk the chunks).
  const Chunk* FirstChunk() const { return &FFirst; }
  const Chunk* TailChunk() const { return FTail; }

 protected:
  // Where n units can be written in one piece, opening a new chunk when they do not fit.
  Char* Reserve(int32_t n) {
    if (n <= FTail->Capacity - FTail->Used) return FTail->Buffer + FTail->Used;
    return NewChunk(n);
  }
  void Commit(int32_t n) { FTail->Used += n; }
  void Append(const Char* src, int32_t n) {
    if (n > 4) return AppendBlock(src, n);
    // Short pieces (tags, quotes, separators) are stored directly.
    Char* d = Reserve(n);
    for (int32_t i = 0; i < n; ++i) d[i] = src[i];
    FTail->Used += n;
  }
  void AppendBlock(const Char* src, int32_t n);
  // Opens a chunk of max(n, Delta) units and answers its start.
  Char* NewChunk(int32_t n);
  // All units, chunk after chunk, into Dest (TotalLength units).
  void CopyTo(Char* Dest) const;
  // The units from the 0-based Offset to the end.
  void CopyFrom(Char* Dest, int32_t Offset) const;
  bool StartsWithUnits(const Char* s, int32_t n) const;
  bool EndsWithUnits(const Char* s, int32_t n) const;
  // 1-based position of the first occurrence, 0 when absent; found across any
  // number of chunks.
  int32_t PosOfUnits(const Char* s, int32_t n) const;
  Char LastUnit() const;
  // Replaces the whole text by its first NewLength units, as one piece.
  void Rebuild(int32_t NewLength);
  // Raises through the limit handler when n more units would pass the limit.
  void CheckRoom(int64_t n) const {
    if (FOnLimit && int64_t{FTotal} + FTail->Used + n > FLimit) FOnLimit(FLimit);
  }
  // The tail takes no more than the limit leaves.
  void CapTail() {
    if (!FOnLimit) return;
    const int64_t room = int64_t{FLimit} - FTotal - FTail->Used;
    if (int64_t{FTail->Capacity} - FTail->Used > room) FTail->Capacity = FTail->Used + static_cast<int32_t>(room);
  }

  Chunk FFirst;
  Chunk* FTail = &FFirst;
  int32_t FTotal = 0;  // units in the chunks before the tail
  int32_t FDelta;
  int32_t FLimit = INT32_MAX;
  TLimitHandler FOnLimit = nullptr;
};

extern template class TChunkChain<char16_t>;
extern template class TChunkChain<char>;

}  // namespace detail
}  // namespace vyk
