/*
 * Keeps an ordered array of object pointers that lives inside the list object up to four entries
 * and on the heap beyond that. Items() picks the storage from FCapacity, so capacity and storage
 * must change together, and a pointer taken from Items() is stale once the list has grown. Adding
 * makes room first and then reports through Notify, while removal closes the gap before Notify
 * runs. Freeing on Delete happens in Notify; Clear frees items itself.
 */
#include "vyk/htutils/ObjectList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vyk/htutils/Errors.h"

namespace vyk {

THtObjectList::~THtObjectList() { Clear(); }

void THtObjectList::RaiseIndexError(int32_t Index) {
  throw EListError(
      platform::FormatString(u"List index out of bounds (%s)", {platform::AsciiToString(std::to_string(Index))}));
}

// The allocation comes before any change, so a failed one leaves the list as it was. The pointers
// are gathered in a local store because old may point into FStore.Inline, which the final
// assignment overwrites. Shrinking to four or fewer brings heap items back inline.
void THtObjectList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < Count()) throw EListError("List capacity out of bounds");
  if (NewCapacity == FCapacity) return;
  TObject** old = Items();
  const bool wasInline = IsInline();
  TStore store;
  TObject** items = store.Inline;
  if (NewCapacity > kInlineItems) {
    store.Heap = new TObject*[static_cast<size_t>(NewCapacity)];
    items = store.Heap;
  }
  if (FCount > 0) std::memcpy(items, old, sizeof(TObject*) * static_cast<size_t>(FCount));
  if (!wasInline) delete[] old;
  FStore = store;
  FCapacity = NewCapacity;
}

// Reached once the next step no longer fits inline: 4 grows to 8, then 12, 28, 44.
void THtObjectList::Grow() { SetCapacity(Capacity() + HtListGrowth(Capacity())); }

void THtObjectList::Put(int32_t Index, TObject* Item) {
  CheckIndex(Index);
  Items()[Index] = Item;
}

int32_t THtObjectList::Add(TObject* Item) {
  MakeRoom();
  Items()[FCount++] = Item;
  Notify(Item, TListNotification::lnAdded);
  return FCount - 1;
}

// Index may equal Count, which appends. Items() is fetched after MakeRoom because growing may move
// the array.
void THtObjectList::Insert(int32_t Index, TObject* Item) {
  if (Index < 0 || Index > Count()) RaiseIndexError(Index);
  MakeRoom();
  TObject** items = Items();
  std::memmove(items + Index + 1, items + Index, sizeof(TObject*) * static_cast<size_t>(FCount - Index));
  items[Index] = Item;
  ++FCount;
  Notify(Item, TListNotification::lnAdded);
}

// The entry is gone before Notify frees the item, so a destructor that looks at the list finds it
// closed up. Empty entries leave without a notification.
void THtObjectList::Delete(int32_t Index) {
  CheckIndex(Index);
  TObject** items = Items();
  TObject* item = items[Index];
  std::memmove(items + Index, items + Index + 1, sizeof(TObject*) * static_cast<size_t>(FCount - Index - 1));
  --FCount;
  if (item) Notify(item, TListNotification::lnDeleted);
}

void THtObjectList::ExtractPositions(std::span<const int32_t> Indexes) {
  if (Indexes.empty()) return;
  // All positions are checked before anything moves; rising order also rules out duplicates.
  for (size_t k = 0; k < Indexes.size(); ++k)
    if (Indexes[k] < 0 || Indexes[k] >= FCount || (k > 0 && Indexes[k] <= Indexes[k - 1])) RaiseIndexError(Indexes[k]);
  TObject** items = Items();
  std::vector<TObject*> leaving(Indexes.size());
  int32_t write = Indexes[0];
  size_t k = 0;
  // Survivors slide down to write while leaving items are set aside. Positions 1 and 3 of a b c d
  // e leave a c e, with b and d notified afterwards.
  for (int32_t read = Indexes[0]; read < FCount; ++read) {
    if (k < Indexes.size() && Indexes[k] == read) leaving[k++] = items[read];
    else items[write++] = items[read];
  }
  FCount = write;
  for (TObject* item : leaving) Notify(item, TListNotification::lnExtracted);
}

int32_t THtObjectList::Remove(TObject* Item) {
  const int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

TObject* THtObjectList::Extract(TObject* Item) {
  const int32_t index = IndexOf(Item);
  return index < 0 ? nullptr : ExtractAt(index);
}

TObject* THtObjectList::ExtractAt(int32_t Index) {
  TObject** items = Items();
  TObject* item = items[Index];
  std::memmove(items + Index, items + Index + 1, sizeof(TObject*) * static_cast<size_t>(FCount - Index - 1));
  --FCount;
  Notify(item, TListNotification::lnExtracted);
  return item;
}

int32_t THtObjectList::IndexOf(const TObject* Item) const {
  TObject* const* items = Items();
  for (int32_t i = 0; i < FCount; ++i)
    if (items[i] == Item) return i;
  return -1;
}

void THtObjectList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(Items()[Index1], Items()[Index2]);
}

// Shifts only the items between the two positions: Move(1, 3) turns a b c d into a c d b. Equal
// positions return before the range checks.
void THtObjectList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TObject** items = Items();
  TObject* item = items[CurIndex];
  if (CurIndex < NewIndex)
    std::memmove(items + CurIndex, items + CurIndex + 1, sizeof(TObject*) * static_cast<size_t>(NewIndex - CurIndex));
  else
    std::memmove(items + NewIndex + 1, items + NewIndex, sizeof(TObject*) * static_cast<size_t>(CurIndex - NewIndex));
  items[NewIndex] = item;
}

void THtObjectList::Clear() {
  if (FOwnsObjects) {
    // Each entry is emptied before its item is freed: an item's destructor may look
    // at the list.
    TObject** items = Items();
    for (int32_t i = 0; i < FCount; ++i) {
      TObject* owned = items[i];
      items[i] = nullptr;
      delete owned;
    }
  }
  // This test needs the old FCapacity. Setting it to 0 afterwards makes the list inline again, so
  // the freed heap pointer is not read.
  if (!IsInline()) delete[] FStore.Heap;
  FCount = 0;
  FCapacity = 0;
}

// An override must call this one for Delete and Remove to go on freeing owned items.
void THtObjectList::Notify(TObject* Item, TListNotification Action) {
  if (FOwnsObjects && Action == TListNotification::lnDeleted) delete Item;
}

}  // namespace vyk
