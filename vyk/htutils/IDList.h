// TIDList: (id, pointer) items kept sorted by id, for objects found by a numeric key
// and kept in key order.
#pragma once

#include <cstdint>
#include <memory>

#include "vyk/htutils/Object.h"

namespace vyk {

struct TIDItem {
  int32_t FID;
  void* FObject;  // not owned
  uint32_t FTag;  // free for the user
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TIDList {
 public:
  explicit TIDList(int32_t ACapacity = 0);
  TIDList(const TIDList&) = delete;
  TIDList& operator=(const TIDList&) = delete;
  virtual ~TIDList() = default;

  uint32_t Tag = 0;  // free for the user
  TDuplicates Duplicates = TDuplicates::dupIgnore;

  int32_t Count() const { return FCount; }
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  const TIDItem* List() const { return FItems.get(); }

  int32_t Add(int32_t ID);
  int32_t AddObject(int32_t ID, void* APointer);
  void Insert(int32_t Index, int32_t ID);
  void InsertObject(int32_t Index, int32_t ID, void* AObject);
  int32_t Get(int32_t Index) const;
  void* GetObject(int32_t Index) const;
  void Put(int32_t Index, int32_t ID);
  void PutObject(int32_t Index, void* APointer);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  // Binary search by signed id: Index is a matching item, or the insertion point.
  bool Find(int32_t ID, int32_t& Index) const;
  // The same by unsigned id.
  bool FindCardinal(uint32_t ID, int32_t& Index) const;
  // Lower bound by unsigned id: true with Index at the first item of that id; false
  // with Index at the insertion point (the count of items with smaller ids).
  bool FindFirstCardinal(uint32_t ID, int32_t& Index) const;
  int32_t IndexOf(int32_t ID) const;
  int32_t IndexOfObject(const void* AObject) const;
  // Count 0; the capacity stays.
  void Clear() { FCount = 0; }
  // Frees the objects (as TObject); the items stay and keep their pointers.
  void FreeObjects();
  // Quicksort by unsigned id when unsorted.
  void Sort();

 protected:
  // For lists that keep their own order on top of the id order (a second key in
  // FTag): growth, insertion at a chosen index and writable items.
  void Grow();
  void InsertItem(int32_t Index, int32_t ID);
  TIDItem& Item(int32_t Index) { return FItems[Index]; }

 private:
  void CheckIndex(int32_t Index) const;
  void QuickSort(int32_t L, int32_t R);

  std::unique_ptr<TIDItem[]> FItems;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  bool FSorted = true;
};

}  // namespace vyk
