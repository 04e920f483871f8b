#include "vyk/htmlpars/TagName.h"

namespace vyk {

PLATFORM_CONSTINIT THtTagName::TEmptyRecord THtTagName::kEmpty;

namespace {

using TTagTable = THtSharedRecordTable<THtTagName::TRecord>;

constinit thread_local TTagTable* tTable = nullptr;
// Set once the thread's table went at the thread's end: later names are not shared.
constinit thread_local bool tTableGone = false;

struct TTableAtExit {
  ~TTableAtExit() {
    delete tTable;
    tTable = nullptr;
    tTableGone = true;
  }
};
thread_local TTableAtExit tTableAtExit;

[[gnu::noinline]] TTagTable* NewTable() {
  if (tTableGone) return nullptr;
  // Touched so that the thread's end frees its table.
  (void)&tTableAtExit;
  tTable = new TTagTable;
  return tTable;
}

}  // namespace

void THtTagName::Assign(std::u16string_view Value, uint32_t Hash) {
  if (std::u16string_view(FRecord->Name) == Value) return;
  TRecord* r = EmptyRecord();
  if (!Value.empty()) {
    TTagTable* table = tTable ? tTable : NewTable();
    const auto same = [Value](const TRecord& R) { return std::u16string_view(R.Name) == Value; };
    r = table ? table->Find(Hash, same) : nullptr;
    if (!r) {
      r = new TRecord{{{table ? 0 : 1}, Hash}, String(Value)};
      if (table) table->Add(r);
    }
  }
  Release(FRecord);
  FRecord = r;
}

void HtSweepTagNames() {
  if (tTable) tTable->Sweep();
}

size_t HtTagNameCount() { return tTable ? tTable->Count() : 0; }

}  // namespace vyk
