// THtObjectList: the pointer list of the whole library, freeing its items when
// created as owning.
#pragma once

#include <cstdint>
#include <span>

#include "vyk/htutils/Object.h"

namespace vyk {

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// The growth step shared by the runtime-style lists: a quarter above 64, 16 from 9 to
// 64, 4 below 9.
inline int32_t HtListGrowth(int32_t Capacity) {
  return Capacity > 64 ? Capacity / 4 : (Capacity > 8 ? 16 : 4);
}

class THtObjectList {
 public:
  explicit THtObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  THtObjectList(const THtObjectList&) = delete;
  THtObjectList& operator=(const THtObjectList&) = delete;
  virtual ~THtObjectList();

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  TObject* Get(int32_t Index) const {
    CheckIndex(Index);
    return Items()[Index];
  }
  TObject* operator[](int32_t Index) const { return Get(Index); }
  // Replaces the item (the old one is not freed).
  void Put(int32_t Index, TObject* Item);
  TObject* First() const { return Get(0); }
  TObject* Last() const { return Get(Count() - 1); }
  std::span<TObject* const> List() const { return {Items(), static_cast<size_t>(FCount)}; }

  int32_t Add(TObject* Item);
  void Insert(int32_t Index, TObject* Item);
  // Removes by index; an owning list frees the item.
  void Delete(int32_t Index);
  // Removes the first occurrence (freeing it when owning); answers its index or -1.
  int32_t Remove(TObject* Item);
  // Removes the first occurrence without freeing it; answers it, or none.
  TObject* Extract(TObject* Item);
  // Extract for the item at Index (not checked), found already.
  TObject* ExtractAt(int32_t Index);
  int32_t IndexOf(const TObject* Item) const;
  // ExtractAt for the items at the strictly rising positions Indexes, in one pass over
  // the list instead of a shift per item; raises, changing nothing, on a bad position.
  void ExtractPositions(std::span<const int32_t> Indexes);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  // Frees every item when owning, then empties the list (count and capacity 0).
  void Clear();

 protected:
  virtual void Notify(TObject* Item, TListNotification Action);

 private:
  // Most lists (a node's children above all) hold a few items: up to this many live
  // in the list object itself, and a list needs no second allocation.
  static constexpr int32_t kInlineItems = 4;

  void Grow();
  void CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= FCount) RaiseIndexError(Index);
  }
  [[noreturn]] static void RaiseIndexError(int32_t Index);
  bool IsInline() const { return FCapacity <= kInlineItems; }
  TObject** Items() { return IsInline() ? FStore.Inline : FStore.Heap; }
  TObject* const* Items() const { return IsInline() ? FStore.Inline : FStore.Heap; }
  // Room for one more item, growing by the runtime list's steps.
  void MakeRoom() {
    if (FCount != FCapacity) return;
    // The first steps stay in the list object: nothing to allocate or copy.
    if (const int32_t grown = FCapacity + HtListGrowth(FCapacity); grown <= kInlineItems) FCapacity = grown;
    else Grow();
  }

  union TStore {
    TObject* Inline[kInlineItems];
    TObject** Heap;
  } FStore;
  int32_t FCount = 0;
  // The capacity the growth steps give; the items are inline up to kInlineItems.
  int32_t FCapacity = 0;
  bool FOwnsObjects;
};

}  // namespace vyk
