#include "vyk/htcanvas/SharedTextStyle.h"

#include <vector>

namespace vyk {

namespace {

using namespace text_style_layout;

uint32_t Hash(const THtTextStyle& S) {
  const unsigned char* p = BytesOf(S);
  uint64_t h = Load<uint64_t>(p) * 0x9E3779B97F4A7C15ull;
  h ^= Load<uint64_t>(p + 8) * 0xC2B2AE3D27D4EB4Full;
  h ^= Load<uint64_t>(p + 16) * 0x165667B19E3779F9ull;
  h ^= (Load<uint32_t>(p + 24) | uint64_t(p[28]) << 32) * 0xD6E8FEB86659FD93ull;
  h ^= Load<uint64_t>(p + kSecondStart) * 0xFF51AFD7ED558CCDull;
  h ^= (Load<uint32_t>(p + kSecondStart + 8) | uint64_t(Load<uint16_t>(p + kSecondStart + 12)) << 32) *
       0xC4CEB9FE1A85EC53ull;
  for (char16_t c : S.FontFeatures) h = (h ^ c) * 0x100000001B3ull;
  return uint32_t(h ^ (h >> 29) ^ (h >> 47));
}

}  // namespace

THtSharedTextStyle::TRecord* THtSharedTextStyle::ResetRecord() {
  // Never freed: handles may outlive static destruction. Its own reference keeps it.
  static TRecord* const reset = new TRecord{{1}, Hash(THtTextStyle{}), THtTextStyle{}};
  return reset;
}

// The records a thread made, found by their values. The table holds one reference to
// each, so a record another thread still uses stays alive after the thread ends; a
// record only the table holds goes at the next sweep. A thread's records may be held
// and let go by any thread: only the counts are shared.
struct THtSharedTextStyleTable {
  using TRecord = THtSharedTextStyle::TRecord;

  // Open addressing over a power-of-two number of slots, never more than half full.
  std::vector<TRecord*> Slots;
  size_t Used = 0;
  // Records are swept when this many are held.
  size_t SweepAt = 0;
  // The record found last, held: consecutive texts mostly have one style, and it is
  // compared before any hashing.
  TRecord* Last = nullptr;

  static constexpr size_t kFirstSweep = 64;

  // The reset record is found like the others.
  THtSharedTextStyleTable() {
    Resize(kFirstSweep);
    TRecord* reset = THtSharedTextStyle::ResetRecord();
    THtSharedTextStyle::Retain(reset);
    Place(reset);
    Used = 1;
  }
  ~THtSharedTextStyleTable() {
    if (Last) THtSharedTextStyle::Release(Last);
    for (TRecord* r : Slots)
      if (r) THtSharedTextStyle::Release(r);
  }
  THtSharedTextStyleTable(const THtSharedTextStyleTable&) = delete;
  THtSharedTextStyleTable& operator=(const THtSharedTextStyleTable&) = delete;

  void Resize(size_t Sweep) {
    SweepAt = Sweep;
    size_t slots = 16;
    while (slots < 2 * SweepAt) slots *= 2;
    std::vector<TRecord*> old = std::move(Slots);
    Slots.assign(slots, nullptr);
    for (TRecord* r : old)
      if (r) Place(r);
  }

  void Place(TRecord* R) {
    const size_t mask = Slots.size() - 1;
    size_t i = R->Hash & mask;
    while (Slots[i]) i = (i + 1) & mask;
    Slots[i] = R;
  }

  // Drops the records nobody else holds. A count of 1 is the table's own: no other
  // reference exists, and none can be made but through this table, on this thread.
  void Sweep() {
    size_t kept = 0;
    for (TRecord*& r : Slots) {
      if (!r) continue;
      if (r->Refs.load(std::memory_order_acquire) == 1) {
        delete r;
        r = nullptr;
      } else {
        ++kept;
      }
    }
    Used = kept;
    Resize(std::max(kFirstSweep, 2 * kept));
  }

  TRecord* Find(const THtTextStyle& Values, uint32_t H) {
    const size_t mask = Slots.size() - 1;
    for (size_t i = H & mask; Slots[i]; i = (i + 1) & mask)
      if (Slots[i]->Hash == H && HtSameTextStyleBits(Slots[i]->Style, Values)) return Slots[i];
    return nullptr;
  }

  TRecord* Intern(const THtTextStyle& Values) {
    if (Last && HtSameTextStyleBits(Last->Style, Values)) {
      THtSharedTextStyle::Retain(Last);
      return Last;
    }
    const uint32_t h = Hash(Values);
    TRecord* r = Find(Values, h);
    if (!r) {
      if (Used >= SweepAt) Sweep();
      // One reference for the table.
      r = new TRecord{{1}, h, Values};
      Place(r);
      ++Used;
    }
    // One for the caller and one for Last.
    r->Refs.fetch_add(2, std::memory_order_relaxed);
    if (Last) THtSharedTextStyle::Release(Last);
    Last = r;
    return r;
  }
};

namespace {

constinit thread_local THtSharedTextStyleTable* tTable = nullptr;
// Set once the thread's table went at the thread's end: later records are not shared.
constinit thread_local bool tTableGone = false;

struct TTableAtExit {
  ~TTableAtExit() {
    delete tTable;
    tTable = nullptr;
    tTableGone = true;
  }
};
thread_local TTableAtExit tTableAtExit;

THtSharedTextStyleTable* Table() {
  if (!tTable && !tTableGone) {
    // Touched so that the thread's end frees its table.
    (void)&tTableAtExit;
    tTable = new THtSharedTextStyleTable;
  }
  return tTable;
}

}  // namespace

THtSharedTextStyle::TRecord* THtSharedTextStyle::RecordOf(const THtTextStyle& Values) {
  if (THtSharedTextStyleTable* table = tTable) return table->Intern(Values);
  return FirstRecordOf(Values);
}

THtSharedTextStyle::TRecord* THtSharedTextStyle::FirstRecordOf(const THtTextStyle& Values) {
  if (THtSharedTextStyleTable* table = Table()) return table->Intern(Values);
  return new TRecord{{1}, Hash(Values), Values};
}

THtSharedTextStyle::THtSharedTextStyle() noexcept : FRecord(ResetRecord()) { Retain(FRecord); }

THtSharedTextStyle::THtSharedTextStyle(const THtTextStyle& Values) : FRecord(RecordOf(Values)) {}

void HtSweepSharedTextStyles() {
  if (tTable) tTable->Sweep();
}

size_t HtSharedTextStyleCount() { return tTable ? tTable->Used : 0; }

}  // namespace vyk
