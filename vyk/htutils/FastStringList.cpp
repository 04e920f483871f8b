#include "vyk/htutils/FastStringList.h"

#include "vyk/htutils/Errors.h"

namespace vyk {

TFastStringList::~TFastStringList() {
  if (OwnsObjects) FreeListObjects();
}

int32_t TFastStringList::AddObject(std::u16string_view S, TObject* AObject) {
  FList.push_back(TStringItem{platform::String(S), AObject});
  return Count() - 1;
}

void TFastStringList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) throw EStringListError("SListIndexError");
  FList.erase(FList.begin() + Index);
}

void TFastStringList::FreeListObjects() {
  for (auto& item : FList) {
    delete item.FObject;
    item.FObject = nullptr;
  }
  FList.clear();
}

namespace {

// First code unit first, then unit by unit over the shorter length; a shorter text is
// smaller when the common part is equal.
int CompareUnits(const platform::String& line, const char16_t* p, int32_t len) {
  const auto n = static_cast<int32_t>(line.size());
  const int32_t common = n < len ? n : len;
  for (int32_t i = 0; i < common; ++i)
    if (line[i] != p[i]) return line[i] < p[i] ? -1 : 1;
  return n == len ? 0 : (n < len ? -1 : 1);
}

}  // namespace

bool TFastStringList::FindPChar(const char16_t* p, int32_t Len, int32_t& Index) const {
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = CompareUnits(FList[mid].FString, p, Len);
    if (c == 0) {
      Index = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}

void HtFreeStringsObjects(TFastStringList& List) {
  for (int32_t i = 0; i < List.Count(); ++i) {
    delete List.Objects(i);
    List.PutObject(i, nullptr);
  }
}

}  // namespace vyk
