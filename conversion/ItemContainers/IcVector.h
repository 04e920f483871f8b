// TIcVector: items of one size back to back in one buffer, reached by index. The
// buffer grows and shrinks in capacity steps; item pointers last only until the
// next change of the items.
#pragma once

#include <memory>

#include "conversion/ItemContainers/ContainerBase.h"

namespace conversion {

// Declared ahead for GetEnumerator's return type; the class itself follows TIcVector because its
// inline code calls PItemAt.
class TIcVectorEnumerator;

// The buffer's capacity is not kept in a field: it has to equal CapacityFor(FCount) between calls,
// and code that changes one must change the other. Items are moved as raw bytes, so an item must
// not hold pointers into itself.
class TIcVector : public TIcLinearContainer {
 public:
  // Allocates nothing; the first item brings the first buffer.
  explicit TIcVector(TIcItemHandler* ItemHandler) : TIcLinearContainer(ItemHandler) {}
  ~TIcVector() override;

  // Items the buffer holds room for at a count of n: n up to 2, else n rounded up
  // to a quarter (at least 2) of the largest power of two not above n.
  static int32_t CapacityFor(int32_t n);

  const char* ClassName() const override { return "TIcVector"; }
  // Null while the vector is empty. A change of the count may replace the buffer, so the pointer
  // should be fetched again afterwards.
  void* Vector() const { return FVector; }
  // Growing runs the init callback on each new item; shrinking frees the surplus from the end.
  void SetCount(int32_t NewCount);

  void Assign(const TIcContainer* Source) override;
  // A null or empty source clears this vector. Otherwise the item handlers must match and a copy
  // callback is required.
  void AssignIcVector(const TIcVector* Source);
  void AssignIcList(const TIcList* Source);
  void AssignIcTree(const TIcTree* Source);
  // Here a null or empty source changes nothing. The source may be this vector itself, which
  // doubles it.
  void AppendIcVector(const TIcVector* ASource);

  void* InsertItemFirst() override;
  void* InsertItemFirstNoInit() override;
  void* InsertItemLast() override;
  void* InsertItemLastNoInit() override;
  void* InsertItemAt(int32_t Index);
  // Index runs from 0 to Count inclusive, Count meaning append.
  void* InsertItemAtNoInit(int32_t Index);

  // PItem must be the exact start of an item in the current buffer; a pointer into the middle of
  // one fails.
  void Delete(void* PItem);
  void DeleteAt(int32_t Index);
  // What the item owns stays with the caller, for instance after its bytes were copied elsewhere.
  void DeleteAtNoFree(int32_t Index);
  void DeleteFirst();
  void DeleteLast();
  void Clear() override;
  void ClearNoFree();
  void RemoveAll(void* PItem, TIcSameItemsFunc SameItems);
  // Items before StartIndex are kept untested, even if they would match.
  void RemoveAll(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra);
  void RemoveAllBack(void* PItem, TIcSameItemsFunc SameItems);
  // Works down from StartIndex; the items after it are kept untested.
  void RemoveAllBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra);

  void* PItemAt(int32_t Index) const;
  // None for an empty vector.
  void* PFirstItem() const override;
  void* PLastItem() const override;

  using TIcContainer::ExistAll;
  using TIcContainer::ExistsAny;
  bool Exists(void* PItem, TIcSameItemsFunc SameItems) const override;
  bool Exists(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  bool ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const override;
  // StartIndex -1 means the last item.
  bool ExistsBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  int32_t IndexOf(void* PItem, TIcSameItemsFunc SameItems) const;
  int32_t IndexOf(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  int32_t IndexOfBack(void* PItem, TIcSameItemsFunc SameItems) const;
  int32_t IndexOfBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  void* PItemOf(void* PItem, TIcSameItemsFunc SameItems) const override;
  void* PItemOf(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  void* PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const override;
  void* PItemOfBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  bool ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;
  bool ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const;

  // Binary search; Index is the match or the place where PItem would go.
  bool Find(void* PItem, TIcCompareItemsFunc CompareItems, int32_t& Index) const;
  bool Find(void* PItem, TIcCompareItemsExFunc CompareItems, int32_t& Index, void* Extra) const;
  bool FindDesc(void* PItem, TIcCompareItemsFunc CompareItems, int32_t& Index) const;
  bool FindDesc(void* PItem, TIcCompareItemsExFunc CompareItems, int32_t& Index, void* Extra) const;

  void Iterate(const TIcIterateItemProc& IterateItem) const override;
  // IterateItem answers whether to go on; the result is false if it ended the walk early.
  bool Iterate(const TIcIterateItemExFunc& IterateItem, int32_t StartIndex, void* Extra) const;
  std::unique_ptr<TIcVectorEnumerator> GetEnumerator() const;

  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurrentIndex, int32_t NewIndex);

  // In-place quicksorts; not stable.
  void Sort(TIcCompareItemsFunc CompareItems);
  void Sort(TIcCompareItemsExFunc CompareItems, void* Extra);
  void SortDesc(TIcCompareItemsFunc CompareItems);
  void SortDesc(TIcCompareItemsExFunc CompareItems, void* Extra);

  void ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) override;
  void WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) override;

 private:
  // Makes no check. Widening the index first keeps the product out of 32-bit arithmetic. Insertion
  // also uses it for the slot at FCount, once the buffer has grown.
  uint8_t* At(int32_t Index) const { return FVector + static_cast<size_t>(Index) * ItemBytes(); }
  void CheckIndex(int32_t Index, int32_t Limit) const;
  void Resize(int32_t Capacity);
  // N is the count about to be set, not the number of items to add.
  void Grow(int32_t N);
  void Shrink(int32_t N);
  void* Initialised(void* PItem);
  void DeleteAtWith(int32_t Index, bool CallFree);
  // Forward and backward search ranges after the start-index checks; -1 for nothing.
  int32_t ForwardStart(int32_t StartIndex) const;
  // The member templates are defined in IcVector.cpp, so only code there can instantiate them.
  template <typename Same>
  int32_t FindForward(int32_t Start, const Same& same) const;
  template <typename Same>
  int32_t FindBackward(int32_t Start, const Same& same) const;
  template <typename Same>
  void RemoveForward(int32_t Start, const Same& same);
  template <typename Same>
  void RemoveBackward(int32_t Start, const Same& same);
  template <typename Compare>
  bool BinarySearch(const Compare& compare, bool Descending, int32_t& Index) const;
  template <typename Above>
  void QuickSort(const Above& above);
  void SwapBytes(uint8_t* A, uint8_t* B) const;
  // Makes the checks and sets the count that the three typed assignments share; copyAll then
  // receives the copy callback and fills the slots.
  template <typename Copy>
  void AssignFrom(const TIcContainer* Source, const Copy& copyAll);

  // Owned through malloc, realloc and free, so it must never be released with delete. It is null
  // exactly when there are no items.
  uint8_t* FVector = nullptr;
};

class TIcVectorEnumerator {
 public:
  explicit TIcVectorEnumerator(const TIcVector* Vector) : FVector(Vector) {}
  bool MoveNext();
  // The index is checked on each call, so it fails before the first MoveNext, and also if the
  // vector has since shrunk below the current position.
  void* GetCurrent() const { return FVector->PItemAt(FIndex); }
  void* Current() const { return GetCurrent(); }

 private:
  int32_t FIndex = -1;
  // Not owned; the vector has to outlive the enumerator.
  const TIcVector* FVector;
};

}  // namespace conversion
