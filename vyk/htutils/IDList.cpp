#include "vyk/htutils/IDList.h"

#include <algorithm>
#include <cstring>

#include "vyk/htutils/Errors.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

namespace {

[[noreturn]] void ListError(const char* name) { throw EStringListError(name); }

}  // namespace

TIDList::TIDList(int32_t ACapacity) {
  if (ACapacity != 0) SetCapacity(ACapacity);
}

void TIDList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount) NewCapacity = FCount;
  std::unique_ptr<TIDItem[]> items(NewCapacity > 0 ? new TIDItem[static_cast<size_t>(NewCapacity)] : nullptr);
  if (FCount > 0) std::memcpy(items.get(), FItems.get(), static_cast<size_t>(FCount) * sizeof(TIDItem));
  FItems = std::move(items);
  FCapacity = NewCapacity;
}

void TIDList::Grow() { SetCapacity(FCapacity + HtListGrowth(FCapacity)); }

void TIDList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

void TIDList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= FCount) ListError("SListIndexError");
}

void TIDList::InsertItem(int32_t Index, int32_t ID) {
  if (FCount == FCapacity) Grow();
  if (Index < FCount)
    std::memmove(&FItems[Index + 1], &FItems[Index], static_cast<size_t>(FCount - Index) * sizeof(TIDItem));
  FItems[Index] = TIDItem{ID, nullptr, 0};
  ++FCount;
}

int32_t TIDList::Add(int32_t ID) {
  int32_t index;
  if (FCount == 0 || !FSorted) {
    index = FCount;
  } else if (ID < FItems[0].FID) {
    index = 0;
  } else if (ID > FItems[FCount - 1].FID) {
    index = FCount;
  } else {
    if (Find(ID, index)) {
      if (Duplicates == TDuplicates::dupError) ListError("SDuplicateString");
      // After every item of equal id.
      while (index < FCount && FItems[index].FID == ID) ++index;
    }
  }
  InsertItem(index, ID);
  return index;
}

int32_t TIDList::AddObject(int32_t ID, void* APointer) {
  const int32_t index = Add(ID);
  FItems[index].FObject = APointer;
  return index;
}

void TIDList::Insert(int32_t Index, int32_t ID) {
  if (FSorted) ListError("SSortedListError");
  if (Index < 0 || Index > FCount) ListError("SListIndexError");
  InsertItem(Index, ID);
}

void TIDList::InsertObject(int32_t Index, int32_t ID, void* AObject) {
  Insert(Index, ID);
  PutObject(Index, AObject);
}

int32_t TIDList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FItems[Index].FID;
}

void* TIDList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FItems[Index].FObject;
}

void TIDList::Put(int32_t Index, int32_t ID) {
  if (FSorted) ListError("SSortedListError");
  CheckIndex(Index);
  FItems[Index].FID = ID;
}

void TIDList::PutObject(int32_t Index, void* APointer) {
  CheckIndex(Index);
  FItems[Index].FObject = APointer;
}

void TIDList::Delete(int32_t Index) {
  CheckIndex(Index);
  --FCount;
  if (Index < FCount)
    std::memmove(&FItems[Index], &FItems[Index + 1], static_cast<size_t>(FCount - Index) * sizeof(TIDItem));
}

void TIDList::Exchange(int32_t Index1, int32_t Index2) {
  if (FSorted) ListError("SSortedListError");
  CheckIndex(Index1);
  CheckIndex(Index2);
  const int32_t id = FItems[Index1].FID;
  void* object = FItems[Index1].FObject;
  Put(Index1, FItems[Index2].FID);
  PutObject(Index1, FItems[Index2].FObject);
  Put(Index2, id);
  PutObject(Index2, object);
}

bool TIDList::Find(int32_t ID, int32_t& Index) const {
  int32_t lo = 0, hi = FCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    const int32_t id = FItems[mid].FID;
    if (id < ID) {
      lo = mid + 1;
    } else if (id > ID) {
      hi = mid - 1;
    } else {
      Index = mid;
      return true;
    }
  }
  Index = lo;
  return false;
}

bool TIDList::FindCardinal(uint32_t ID, int32_t& Index) const {
  int32_t lo = 0, hi = FCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) >> 1;
    const auto id = static_cast<uint32_t>(FItems[mid].FID);
    if (id < ID) {
      lo = mid + 1;
    } else if (id > ID) {
      hi = mid - 1;
    } else {
      Index = mid;
      return true;
    }
  }
  Index = lo;
  return false;
}

bool TIDList::FindFirstCardinal(uint32_t ID, int32_t& Index) const {
  int32_t lo = 0, hi = FCount;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (static_cast<uint32_t>(FItems[mid].FID) < ID) lo = mid + 1;
    else hi = mid;
  }
  Index = lo;
  return lo < FCount && static_cast<uint32_t>(FItems[lo].FID) == ID;
}

int32_t TIDList::IndexOf(int32_t ID) const {
  int32_t index;
  return Find(ID, index) ? index : -1;
}

int32_t TIDList::IndexOfObject(const void* AObject) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[i].FObject == AObject) return i;
  return -1;
}

void TIDList::FreeObjects() {
  for (int32_t i = 0; i < FCount; ++i) delete static_cast<TObject*>(FItems[i].FObject);
}

void TIDList::QuickSort(int32_t L, int32_t R) {
  // Middle pivot; recursion on the left part, a loop on the right part.
  while (L < R) {
    int32_t i = L, j = R;
    const auto pivot = static_cast<uint32_t>(FItems[(L + R) >> 1].FID);
    do {
      while (static_cast<uint32_t>(FItems[i].FID) < pivot) ++i;
      while (static_cast<uint32_t>(FItems[j].FID) > pivot) --j;
      if (i <= j) {
        if (i != j) {
          std::swap(FItems[i].FID, FItems[j].FID);
          std::swap(FItems[i].FObject, FItems[j].FObject);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSort(L, j);
    L = i;
  }
}

void TIDList::Sort() {
  if (FSorted || FCount < 2) return;
  QuickSort(0, FCount - 1);
}

}  // namespace vyk
