#include "vyk/htutils/FastStringList.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/rtl/Collation.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

namespace {

[[noreturn]] void ListError(const char* name) { throw EStringListError(name); }

// Without collation data: code units, case folded when case does not count.
int CompareUnitsFolded(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (!caseSensitive) {
      x = static_cast<char16_t>(u_foldCase(x, U_FOLD_CASE_DEFAULT));
      y = static_cast<char16_t>(u_foldCase(y, U_FOLD_CASE_DEFAULT));
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int HtCompareStringsLocale(std::u16string_view A, std::u16string_view B, bool CaseSensitive) {
  if (const std::optional<int> order = platform::CollateEnglish(A, B, CaseSensitive)) return *order;
  return CompareUnitsFolded(A, B, CaseSensitive);
}

TFastStringList::~TFastStringList() {
  if (OwnsObjects) FreeListObjects();
}

int TFastStringList::CompareStrings(std::u16string_view S1, std::u16string_view S2) const {
  return HtCompareStringsLocale(S1, S2, FCaseSensitive);
}

void TFastStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) ListError("SListIndexError");
}

int32_t TFastStringList::AddObject(std::u16string_view S, TObject* AObject) {
  int32_t index = Count();
  if (FSorted && Find(S, index)) {
    if (Duplicates == TDuplicates::dupIgnore) return index;
    if (Duplicates == TDuplicates::dupError) ListError("SDuplicateString");
  }
  FList.insert(FList.begin() + index, TStringItem{platform::String(S), AObject});
  return index;
}

void TFastStringList::InsertObject(int32_t Index, std::u16string_view S, TObject* AObject) {
  if (FSorted) ListError("SSortedListError");
  if (Index < 0 || Index > Count()) ListError("SListIndexError");
  FList.insert(FList.begin() + Index, TStringItem{platform::String(S), AObject});
}

const platform::String& TFastStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

void TFastStringList::Put(int32_t Index, std::u16string_view S) {
  if (FSorted) ListError("SSortedListError");
  CheckIndex(Index);
  FList[static_cast<size_t>(Index)].FString = platform::String(S);
}

TObject* TFastStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

void TFastStringList::PutObject(int32_t Index, TObject* AObject) {
  CheckIndex(Index);
  FList[static_cast<size_t>(Index)].FObject = AObject;
}

void TFastStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FList.erase(FList.begin() + Index);
}

void TFastStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

void TFastStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  if (FSorted) {
    FSorted = false;
    SetSorted(true);
  }
}

void TFastStringList::Sort() {
  if (FSorted || Count() < 2) return;
  std::stable_sort(FList.begin(), FList.end(), [this](const TStringItem& a, const TStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  });
}

bool TFastStringList::Find(std::u16string_view S, int32_t& Index) const {
  // Lower bound: with equal lines the first of them is answered.
  int32_t lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

int32_t TFastStringList::IndexOf(std::u16string_view S) const {
  if (FSorted) {
    int32_t index;
    return Find(S, index) ? index : -1;
  }
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareStrings(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  return -1;
}

int32_t TFastStringList::IndexOfObject(const TObject* AObject) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FList[static_cast<size_t>(i)].FObject == AObject) return i;
  return -1;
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
    delete List.GetObject(i);
    List.PutObject(i, nullptr);
  }
}

}  // namespace vyk
