// THtObjectList: the pointer list of the whole library, freeing its items when
// created as owning.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htutils/Object.h"

namespace vyk {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

class THtObjectList {
 public:
  explicit THtObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  THtObjectList(const THtObjectList&) = delete;
  THtObjectList& operator=(const THtObjectList&) = delete;
  virtual ~THtObjectList();

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Capacity() const { return static_cast<int32_t>(FItems.capacity()); }
  void SetCapacity(int32_t NewCapacity);
  TObject* Get(int32_t Index) const;
  TObject* operator[](int32_t Index) const { return Get(Index); }
  // Replaces the item (the old one is not freed).
  void Put(int32_t Index, TObject* Item);
  TObject* First() const { return Get(0); }
  TObject* Last() const { return Get(Count() - 1); }
  const std::vector<TObject*>& List() const { return FItems; }

  int32_t Add(TObject* Item);
  void Insert(int32_t Index, TObject* Item);
  // Removes by index; an owning list frees the item.
  void Delete(int32_t Index);
  // Removes the first occurrence (freeing it when owning); answers its index or -1.
  int32_t Remove(TObject* Item);
  // Removes the first occurrence without freeing it; answers it, or none.
  TObject* Extract(TObject* Item);
  int32_t IndexOf(const TObject* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Frees every item when owning, then empties the list (count and capacity 0).
  void Clear();

 protected:
  virtual void Notify(TObject* Item, TListNotification Action);

 private:
  void Grow();
  void CheckIndex(int32_t Index) const;

  std::vector<TObject*> FItems;
  bool FOwnsObjects;
};

// The growth step shared by the runtime-style lists: a quarter above 64, 16 from 9 to
// 64, 4 below 9.
inline int32_t HtListGrowth(int32_t Capacity) {
  return Capacity > 64 ? Capacity / 4 : (Capacity > 8 ? 16 : 4);
}

}  // namespace vyk
