#include "vyk/htcanvas/SharedTextStyle.h"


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
  static TRecord* const reset = new TRecord{{{1}, Hash(THtTextStyle{})}, THtTextStyle{}};
  return reset;
}

using TTextStyleTable = THtSharedRecordTable<THtSharedTextStyle::TRecord>;

namespace {

constinit thread_local TTextStyleTable* tTable = nullptr;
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

TTextStyleTable* Table() {
  if (!tTable && !tTableGone) {
    // Touched so that the thread's end frees its table.
    (void)&tTableAtExit;
    tTable = new TTextStyleTable;
    // The reset record is found like the others.
    THtSharedTextStyle::TRecord* reset = tTable->Add(THtSharedTextStyle::ResetRecord());
    HtReleaseShared(reset);
  }
  return tTable;
}

}  // namespace

THtSharedTextStyle::TRecord* THtSharedTextStyle::Intern(TTextStyleTable& Table, const THtTextStyle& Values) {
  const auto same = [&Values](const TRecord& R) { return HtSameTextStyleBits(R.Style, Values); };
  if (TRecord* r = Table.FindLast(same)) return r;
  const uint32_t h = Hash(Values);
  if (TRecord* r = Table.Find(h, same)) return r;
  return Table.Add(new TRecord{{{0}, h}, Values});
}

THtSharedTextStyle::TRecord* THtSharedTextStyle::RecordOf(const THtTextStyle& Values) {
  if (TTextStyleTable* table = tTable) return Intern(*table, Values);
  return FirstRecordOf(Values);
}

THtSharedTextStyle::TRecord* THtSharedTextStyle::FirstRecordOf(const THtTextStyle& Values) {
  if (TTextStyleTable* table = Table()) return Intern(*table, Values);
  return new TRecord{{{1}, Hash(Values)}, Values};
}

THtSharedTextStyle::THtSharedTextStyle() noexcept : FRecord(ResetRecord()) { Retain(FRecord); }

THtSharedTextStyle::THtSharedTextStyle(const THtTextStyle& Values) : FRecord(RecordOf(Values)) {}

void HtSweepSharedTextStyles() {
  if (tTable) tTable->Sweep();
}

size_t HtSharedTextStyleCount() { return tTable ? tTable->Count() : 0; }

}  // namespace vyk
