#include "vyk/htmlcss/CSSSelfStyles.h"

#include "vyk/htdictionary.h"
#include "vyk/htmlcss/CSSStyleSheet.h"

namespace vyk {

namespace {

// Room for the distinct inline styles of a large document before the first growth.
constexpr int32_t kSelfStylesCapacity = 8191;

std::u16string_view SheetKey(const TObject* Obj) { return static_cast<const TCSSStyleSheet*>(Obj)->Key; }

}  // namespace

// The table is made by the first AddSS: a process or document that never shares a sheet
// (three caches live in every process) then does not pay for its slots.
TSelfStyles::TSelfStyles() : FCapacity(kSelfStylesCapacity) {}

TSelfStyles::TSelfStyles(int32_t Capacity) : FCapacity(Capacity) {}

TSelfStyles::~TSelfStyles() = default;

TCSSStyleSheet* TSelfStyles::AddSS(const String& Key, TCSSStyleSheet* Sheet) {
  if (TCSSStyleSheet* cached = FindSS(Key)) {
    if (cached != Sheet) delete Sheet;
    return cached;
  }
  Sheet->Key = Key;
  if (!FSheets) FSheets = std::make_unique<THtObjectDictionary>(FCapacity, true, SheetKey);
  FSheets->AddObject(Sheet);
  return Sheet;
}

TCSSStyleSheet* TSelfStyles::FindSS(const String& Key) const {
  TObject* obj = nullptr;
  return FSheets && FSheets->TryGetValue(Key, obj) ? static_cast<TCSSStyleSheet*>(obj) : nullptr;
}

int32_t TSelfStyles::Count() const { return FSheets ? FSheets->Count() : 0; }

}  // namespace vyk
