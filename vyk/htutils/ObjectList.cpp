#include "vyk/htutils/ObjectList.h"

#include <algorithm>

#include "vyk/htutils/Errors.h"

namespace vyk {

THtObjectList::~THtObjectList() { Clear(); }

void THtObjectList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(platform::FormatString(u"List index out of bounds (%s)",
                                            {platform::AsciiToString(std::to_string(Index))}));
}

void THtObjectList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < Count()) throw EListError("List capacity out of bounds");
  if (NewCapacity == Capacity()) return;
  std::vector<TObject*> items;
  items.reserve(static_cast<size_t>(NewCapacity));
  items.assign(FItems.begin(), FItems.end());
  FItems.swap(items);
}

void THtObjectList::Grow() { SetCapacity(Capacity() + HtListGrowth(Capacity())); }

TObject* THtObjectList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void THtObjectList::Put(int32_t Index, TObject* Item) {
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)] = Item;
}

int32_t THtObjectList::Add(TObject* Item) {
  if (Count() == Capacity()) Grow();
  FItems.push_back(Item);
  Notify(Item, TListNotification::lnAdded);
  return Count() - 1;
}

void THtObjectList::Insert(int32_t Index, TObject* Item) {
  if (Index < 0 || Index > Count())
    throw EListError(platform::FormatString(u"List index out of bounds (%s)",
                                            {platform::AsciiToString(std::to_string(Index))}));
  if (Count() == Capacity()) Grow();
  FItems.insert(FItems.begin() + Index, Item);
  Notify(Item, TListNotification::lnAdded);
}

void THtObjectList::Delete(int32_t Index) {
  CheckIndex(Index);
  TObject* item = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  if (item) Notify(item, TListNotification::lnDeleted);
}

int32_t THtObjectList::Remove(TObject* Item) {
  const int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

TObject* THtObjectList::Extract(TObject* Item) {
  const int32_t index = IndexOf(Item);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  Notify(Item, TListNotification::lnExtracted);
  return Item;
}

int32_t THtObjectList::IndexOf(const TObject* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void THtObjectList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void THtObjectList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TObject* item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

void THtObjectList::Clear() {
  if (FOwnsObjects) {
    for (auto& item : FItems) {
      TObject* owned = item;
      item = nullptr;
      delete owned;
    }
  }
  std::vector<TObject*>().swap(FItems);
}

void THtObjectList::Notify(TObject* Item, TListNotification Action) {
  if (FOwnsObjects && Action == TListNotification::lnDeleted) delete Item;
}

}  // namespace vyk
