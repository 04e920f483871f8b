// Immutable records shared by every holder of equal values (text styles, tag names): a
// long document has tens of thousands of holders and a handful of distinct values.
// Holders count their references atomically, so a record may be held and let go by any
// thread; each thread finds the records it made through a table of its own, which holds
// one reference to each. A record only its table still holds goes at the table's next
// sweep; the table's own references go when its thread ends.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyk {

// The part of a shared record the table reads.
struct THtSharedRecordHeader {
  std::atomic<int32_t> Refs;
  uint32_t Hash;
};

template <class TRecord>
inline void HtRetainShared(TRecord* R) noexcept {
  R->Refs.fetch_add(1, std::memory_order_relaxed);
}

template <class TRecord>
inline void HtReleaseShared(TRecord* R) noexcept {
  if (R->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete R;
}

// TRecord derives from THtSharedRecordHeader.
template <class TRecord>
class THtSharedRecordTable {
 public:
  THtSharedRecordTable() { Resize(kFirstSweep); }
  ~THtSharedRecordTable() {
    if (FLast) HtReleaseShared(FLast);
    for (TRecord* r : FSlots)
      if (r) HtReleaseShared(r);
  }
  THtSharedRecordTable(const THtSharedRecordTable&) = delete;
  THtSharedRecordTable& operator=(const THtSharedRecordTable&) = delete;

  // The record found last when Same accepts it, retained for the caller; else nil.
  // Holders made one after another mostly share a value: this needs no hash.
  template <class TSame>
  TRecord* FindLast(TSame&& Same) {
    if (!FLast || !Same(*FLast)) return nullptr;
    HtRetainShared(FLast);
    return FLast;
  }
  // The record Same accepts among those of hash H, retained for the caller; else nil.
  template <class TSame>
  TRecord* Find(uint32_t H, TSame&& Same) {
    if (FLast && FLast->Hash == H && Same(*FLast)) {
      HtRetainShared(FLast);
      return FLast;
    }
    const size_t mask = FSlots.size() - 1;
    for (size_t i = H & mask; FSlots[i]; i = (i + 1) & mask)
      if (FSlots[i]->Hash == H && Same(*FSlots[i])) return Remember(FSlots[i]);
    return nullptr;
  }
  // R, made with a count of 0, retained for the caller and held by the table.
  TRecord* Add(TRecord* R) {
    if (FUsed >= FSweepAt) Sweep();
    R->Refs.fetch_add(1, std::memory_order_relaxed);
    Place(R);
    ++FUsed;
    return Remember(R);
  }
  // Drops the records nobody else holds. A count of one is the table's own: no other
  // reference exists, and none can be made but through this table, on this thread.
  void Sweep() {
    size_t kept = 0;
    for (TRecord*& r : FSlots) {
      if (!r) continue;
      if (r->Refs.load(std::memory_order_acquire) == 1) {
        delete r;
        r = nullptr;
      } else {
        ++kept;
      }
    }
    FUsed = kept;
    Resize(std::max(kFirstSweep, 2 * kept));
  }
  size_t Count() const { return FUsed; }

 private:
  static constexpr size_t kFirstSweep = 64;

  // Open addressing over a power-of-two number of slots, never more than half full.
  void Resize(size_t SweepAt) {
    FSweepAt = SweepAt;
    size_t slots = 16;
    while (slots < 2 * FSweepAt) slots *= 2;
    std::vector<TRecord*> old = std::move(FSlots);
    FSlots.assign(slots, nullptr);
    for (TRecord* r : old)
      if (r) Place(r);
  }
  void Place(TRecord* R) {
    const size_t mask = FSlots.size() - 1;
    size_t i = R->Hash & mask;
    while (FSlots[i]) i = (i + 1) & mask;
    FSlots[i] = R;
  }
  // R, retained for the caller and held as the last one found.
  TRecord* Remember(TRecord* R) {
    R->Refs.fetch_add(2, std::memory_order_relaxed);
    if (FLast) HtReleaseShared(FLast);
    FLast = R;
    return R;
  }

  std::vector<TRecord*> FSlots;
  size_t FUsed = 0;
  // The records are swept when this many are held.
  size_t FSweepAt = 0;
  TRecord* FLast = nullptr;
};

}  // namespace vyk
