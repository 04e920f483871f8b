/*
 * Implements a growable array of untyped, fixed-size items whose init, copy and free callbacks
 * come from an item handler. Items change place as raw bytes, without a callback. The buffer's
 * capacity is not stored but worked out from FCount, so Grow and Shrink must be called with the
 * new count while FCount still holds the old one. Searches, removals and sorts check their
 * arguments, wrap the caller's callback in a lambda and hand it to a shared template. The checks
 * count on Error not returning.
 */
#include "conversion/ItemContainers/IcVector.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "conversion/ItemContainers/IcList.h"
#include "conversion/ItemContainers/IcTree.h"
#include "platform/rtl/BinaryStream.h"

namespace conversion {

namespace {

constexpr char VectorMagic[] = "ICVC";
constexpr int64_t MaxBufferBytes = int64_t{1} << 31;  // the buffer size is a 32-bit signed number
// Enough for QuickSort at any count: FCount is a 32-bit signed number, so log2(Count) + 1 stays
// below 32.
constexpr size_t MaxPendingRanges = 32;

}  // namespace

// Runs the free callback on the remaining items, so the item handler must still be alive here.
TIcVector::~TIcVector() { Clear(); }

// For n = 100 the power of two is 64, the step 16 and the capacity 112; for n = 5 the step is
// raised from 1 to 2 and the capacity is 6. The result never falls as n rises, which Grow and
// Shrink depend on.
int32_t TIcVector::CapacityFor(int32_t n) {
  if (n <= 2) return n < 0 ? 0 : n;
  int64_t step = std::max<int64_t>(std::bit_floor(static_cast<uint32_t>(n)) / 4, 2);
  // Worked out in 64 bits, since rounding up near INT32_MAX would overflow 32.
  int64_t capacity = (n + step - 1) / step * step;
  return capacity > INT32_MAX ? INT32_MAX : static_cast<int32_t>(capacity);
}

// ---- buffer

void TIcVector::CheckIndex(int32_t Index, int32_t Limit) const {
  // Limit is exclusive. Access passes FCount, while insertion passes FCount + 1 so that the place
  // after the last item is allowed.
  if (Index < 0 || Index >= Limit) Error(u"List index out of bounds (%d)", Index);
}

// Changes only the buffer, never FCount. Growing may move the block, so addresses taken from At
// before the call are stale after it.
void TIcVector::Resize(int32_t Capacity) {
  // Handled apart because realloc with size 0 does not behave the same everywhere; a null FVector
  // is the mark of an empty vector.
  if (Capacity == 0) {
    std::free(FVector);
    FVector = nullptr;
    return;
  }
  // The 64-bit product cannot wrap: 134217728 items of 16 bytes give exactly 2^31 and are refused.
  int64_t bytes = int64_t{Capacity} * static_cast<int64_t>(ItemBytes());
  if (bytes >= MaxBufferBytes) Error(u"List capacity out of bounds (%d)", Capacity);
  // Zero-size items still get a buffer, so a non-empty vector always has one.
  void* memory = std::realloc(FVector, bytes > 0 ? static_cast<size_t>(bytes) : 1);
  // A failed realloc leaves the old block alone and FVector still points to it, so the items
  // survive the exception.
  if (memory == nullptr) throw std::bad_alloc();
  FVector = static_cast<uint8_t*>(memory);
}

// With 5 items there is room for 6, so going to 6 keeps the buffer, while going to 7 resizes it to
// 8.
void TIcVector::Grow(int32_t N) {
  if (CapacityFor(FCount) < N) Resize(CapacityFor(N));
}

// Cuts off the bytes beyond the new capacity, so dropped items must be freed and kept ones moved
// down first. Going from 5 items to 4 takes the capacity from 6 to 4.
void TIcVector::Shrink(int32_t N) {
  if (CapacityFor(N) < CapacityFor(FCount)) Resize(CapacityFor(N));
}

void* TIcVector::Initialised(void* PItem) {
  if (FItemHandler->OnInitItem() != nullptr) FItemHandler->OnInitItem()(PItem);
  return PItem;
}

void TIcVector::SetCount(int32_t NewCount) {
  if (NewCount < 0) Error(u"List index out of bounds (%d)", NewCount);
  if (NewCount > FCount) {
    // FCount is raised only at the end, because Grow derives the present capacity from it and the
    // init loop starts at it.
    Grow(NewCount);
    if (TIcInitItemProc init = FItemHandler->OnInitItem())
      for (int32_t i = FCount; i < NewCount; ++i) init(At(i));
  } else if (NewCount < FCount) {
    if (TIcFreeItemProc freeItem = FItemHandler->OnFreeItem())
      for (int32_t i = FCount - 1; i >= NewCount; --i) freeItem(At(i));
    // Comes after the free loop, which still needs the memory of the dropped items.
    Shrink(NewCount);
  }
  FCount = NewCount;
}

// ---- copying

void TIcVector::Assign(const TIcContainer* Source) {
  // A null Source fails all three casts and ends in CannotAssign, whereas the typed forms treat
  // null as an empty source.
  if (auto* vector = dynamic_cast<const TIcVector*>(Source)) return AssignIcVector(vector);
  if (auto* list = dynamic_cast<const TIcList*>(Source)) return AssignIcList(list);
  if (auto* tree = dynamic_cast<const TIcTree*>(Source)) return AssignIcTree(tree);
  CannotAssign(Source);
}

template <typename Copy>
void TIcVector::AssignFrom(const TIcContainer* Source, const Copy& copyAll) {
  // An empty source needs neither matching handlers nor a copy callback.
  if (Source == nullptr || Source->IsEmpty()) return Clear();
  CheckHandlersMatch(*Source);
  if (FItemHandler->OnCopyItem() == nullptr) Error(u"OnCopyItems not assigned");
  // Items already here are not freed first. The copy callback therefore writes over either an
  // earlier item or a newly initialised one and must cope with both.
  SetCount(Source->Count());
  copyAll(FItemHandler->OnCopyItem());
}

void TIcVector::AssignIcVector(const TIcVector* Source) {
  AssignFrom(Source, [&](TIcCopyItemProc copy) {
    for (int32_t i = 0; i < Source->Count(); ++i) copy(Source->PItemAt(i), At(i));
  });
}

void TIcVector::AssignIcList(const TIcList* Source) {
  AssignFrom(Source, [&](TIcCopyItemProc copy) {
    int32_t i = 0;
    for (void* item = Source->PFirstItem(); item != nullptr; item = Source->PNextItem(item)) copy(item, At(i++));
  });
}

void TIcVector::AssignIcTree(const TIcTree* Source) {
  AssignFrom(Source, [&](TIcCopyItemProc copy) {
    // The tree is flattened in the order Iterate visits it, and the nesting is lost. At does not
    // check i, so the walk has to yield exactly Source->Count() items.
    int32_t i = 0;
    Source->Iterate([&](void* item) { copy(item, At(i++)); });
  });
}

void TIcVector::AppendIcVector(const TIcVector* ASource) {
  if (ASource == nullptr || ASource->IsEmpty()) return;
  const TIcItemHandler& other = *ASource->ItemHandler();
  if (other.ItemSize() != FItemHandler->ItemSize() || other.OnInitItem() != FItemHandler->OnInitItem() ||
      other.OnCopyItem() != FItemHandler->OnCopyItem())
    Error(u"Itemhandlers do not match");
  TIcCopyItemProc copy = FItemHandler->OnCopyItem();
  if (copy == nullptr) Error(u"OnCopyItems not assigned");
  int32_t oldCount = FCount;
  int32_t added = ASource->Count();  // before growing: the source may be this vector
  if (int64_t{oldCount} + added > INT32_MAX) Error(u"List capacity out of bounds (%d)", int64_t{oldCount} + added);
  // Also runs the init callback on the new slots, so the copy callback never meets raw memory.
  SetCount(oldCount + added);
  // Both addresses are worked out anew for each item, after the buffer may have moved. A vector of
  // 3 appended to itself copies items 0 to 2 into slots 3 to 5.
  for (int32_t i = 0; i < added; ++i) copy(ASource->PItemAt(i), At(oldCount + i));
}

// ---- insertion

void* TIcVector::InsertItemFirst() { return Initialised(InsertItemAtNoInit(0)); }
void* TIcVector::InsertItemFirstNoInit() { return InsertItemAtNoInit(0); }
void* TIcVector::InsertItemLast() { return Initialised(InsertItemAtNoInit(FCount)); }
void* TIcVector::InsertItemLastNoInit() { return InsertItemAtNoInit(FCount); }
void* TIcVector::InsertItemAt(int32_t Index) { return Initialised(InsertItemAtNoInit(Index)); }

// The slot returned still holds old bytes, such as those of the item just shifted up. The caller
// must overwrite them without freeing them.
void* TIcVector::InsertItemAtNoInit(int32_t Index) {
  CheckIndex(Index, FCount + 1);
  if (FCount == INT32_MAX) Error(u"List capacity out of bounds (%d)", FCount);
  // Must precede each use of At below, since the buffer may move.
  Grow(FCount + 1);
  size_t size = ItemBytes();
  // The ranges overlap, hence memmove. Inserting at 1 among 4 items shifts 3 items up by one slot.
  if (Index < FCount) std::memmove(At(Index + 1), At(Index), static_cast<size_t>(FCount - Index) * size);
  ++FCount;
  return At(Index);
}

// ---- deletion

void TIcVector::DeleteAtWith(int32_t Index, bool CallFree) {
  CheckIndex(Index, FCount);
  // The free callback must see the item before the next ones slide over it.
  if (CallFree && FItemHandler->OnFreeItem() != nullptr) FItemHandler->OnFreeItem()(At(Index));
  size_t size = ItemBytes();
  // Deleting index 1 of 5 moves 5 - 1 - 1 = 3 items down.
  if (Index < FCount - 1) std::memmove(At(Index), At(Index + 1), static_cast<size_t>(FCount - 1 - Index) * size);
  // Has to run before FCount drops: afterwards both capacities would be equal and the buffer would
  // never shrink.
  Shrink(FCount - 1);
  --FCount;
}

void TIcVector::Delete(void* PItem) {
  // Compared as integers, because ordering pointers that may belong to different blocks has no
  // defined result.
  auto address = reinterpret_cast<uintptr_t>(PItem);
  auto start = reinterpret_cast<uintptr_t>(FVector);
  size_t size = ItemBytes();
  if (FVector == nullptr || address < start || address >= start + static_cast<size_t>(FCount) * std::max<size_t>(size, 1) ||
      (size > 0 && (address - start) % size != 0))
    Error(u"Invalid Item pointer");
  // Zero-size items all share the buffer's start address, so index 0 stands for any of them.
  DeleteAtWith(size > 0 ? static_cast<int32_t>((address - start) / size) : 0, true);
}

void TIcVector::DeleteAt(int32_t Index) { DeleteAtWith(Index, true); }
void TIcVector::DeleteAtNoFree(int32_t Index) { DeleteAtWith(Index, false); }

void TIcVector::DeleteFirst() {
  if (FCount == 0) Error(u"Container is empty");
  DeleteAtWith(0, true);
}

void TIcVector::DeleteLast() {
  if (FCount == 0) Error(u"Container is empty");
  DeleteAtWith(FCount - 1, true);
}

// Frees the items first to last, whereas SetCount frees from the end.
void TIcVector::Clear() {
  if (TIcFreeItemProc freeItem = FItemHandler->OnFreeItem())
    for (int32_t i = 0; i < FCount; ++i) freeItem(At(i));
  ClearNoFree();
}

void TIcVector::ClearNoFree() {
  std::free(FVector);
  FVector = nullptr;
  FCount = 0;
}

// Compacts in one pass: write is the next free slot and read runs ahead of it. Removing A from A B
// A C puts B in slot 0 and C in slot 1 and leaves a count of 2.
template <typename Same>
void TIcVector::RemoveForward(int32_t Start, const Same& same) {
  int32_t first = FindForward(Start, same);
  // Without a match nothing is moved and the buffer is left alone.
  if (first < 0) return;
  TIcFreeItemProc freeItem = FItemHandler->OnFreeItem();
  size_t size = ItemBytes();
  int32_t write = first;
  if (freeItem != nullptr) freeItem(At(first));
  for (int32_t read = first + 1; read < FCount; ++read) {
    if (same(At(read))) {
      if (freeItem != nullptr) freeItem(At(read));
    } else {
      std::memmove(At(write), At(read), size);
      ++write;
    }
  }
  Shrink(write);
  FCount = write;
}

// Tests items from Start down to 0, so callbacks run in that order. Removing A from A B A C D with
// Start 3 leaves C in slot 3, moves B to slot 2 and ends with keep = 2; slots 2 to 4 then move
// down to give B C D.
template <typename Same>
void TIcVector::RemoveBackward(int32_t Start, const Same& same) {
  TIcFreeItemProc freeItem = FItemHandler->OnFreeItem();
  size_t size = ItemBytes();
  // Kept items gather below Start + 1, the items after Start stay where they are.
  int32_t keep = Start + 1;
  for (int32_t read = Start; read >= 0; --read) {
    if (same(At(read))) {
      if (freeItem != nullptr) freeItem(At(read));
    } else {
      --keep;
      if (keep != read) std::memmove(At(keep), At(read), size);
    }
  }
  // Each item up to Start was kept in its own place, so there is no gap to close.
  if (keep == 0) return;
  int32_t newCount = FCount - keep;
  // Takes along the items after Start, which were never tested.
  std::memmove(At(0), At(keep), static_cast<size_t>(newCount) * size);
  Shrink(newCount);
  FCount = newCount;
}

// PItem should not point into this vector: its bytes may be freed or overwritten while later items
// are still being compared with it.
void TIcVector::RemoveAll(void* PItem, TIcSameItemsFunc SameItems) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  RemoveForward(0, [&](void* item) { return SameItems(item, PItem); });
}

void TIcVector::RemoveAll(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) {
  int32_t start = ForwardStart(StartIndex);
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  RemoveForward(start, [&](void* item) { return SameItems(item, PItem, Extra); });
}

void TIcVector::RemoveAllBack(void* PItem, TIcSameItemsFunc SameItems) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  RemoveBackward(FCount - 1, [&](void* item) { return SameItems(item, PItem); });
}

// ---- access

void* TIcVector::PItemAt(int32_t Index) const {
  CheckIndex(Index, FCount);
  return At(Index);
}

void* TIcVector::PFirstItem() const {
  // Reported for an empty vector, which answers none.
  return FCount > 0 ? FVector : nullptr;
}

void* TIcVector::PLastItem() const {
  // Unlike PFirstItem, which answers none for an empty vector, this one fails.
  if (FCount == 0) Error(u"List index out of bounds (%d)", FCount);
  return At(FCount - 1);
}

// ---- searches

// Forward forms: a start below 0 fails; at or after Count nothing is found.
int32_t TIcVector::ForwardStart(int32_t StartIndex) const {
  if (StartIndex < 0) Error(u"List index out of bounds (%d)", StartIndex);
  return StartIndex;
}

namespace {

// Backward forms: -1 means the last item; below -1 nothing is found, and the index
// searches answer -1 for it like any miss rather than echo a bogus index back. A
// start past the last item fails; 0 on an empty vector finds nothing.
int32_t BackwardStart(int32_t StartIndex, int32_t Count) {
  // With 5 items, -1 becomes 4, 3 stays 3 and 5 fails; with no items both -1 and 0 give -1.
  if (StartIndex == -1) return Count - 1;
  if (StartIndex < -1) return -2;
  if (StartIndex > 0 && StartIndex >= Count) TIcErrorObject::Error(u"List index out of bounds (%d)", StartIndex);
  return StartIndex < Count ? StartIndex : -1;
}

}  // namespace

template <typename Same>
int32_t TIcVector::FindForward(int32_t Start, const Same& same) const {
  for (int32_t i = Start; i < FCount; ++i)
    if (same(At(i))) return i;
  return -1;
}

// A negative Start skips the loop, so the -1 and -2 from BackwardStart need no test of their own.
template <typename Same>
int32_t TIcVector::FindBackward(int32_t Start, const Same& same) const {
  for (int32_t i = Start; i >= 0; --i)
    if (same(At(i))) return i;
  return -1;
}

int32_t TIcVector::IndexOf(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return FindForward(0, [&](void* item) { return SameItems(item, PItem); });
}

int32_t TIcVector::IndexOf(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  int32_t start = ForwardStart(StartIndex);
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return FindForward(start, [&](void* item) { return SameItems(item, PItem, Extra); });
}

int32_t TIcVector::IndexOfBack(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return FindBackward(FCount - 1, [&](void* item) { return SameItems(item, PItem); });
}

int32_t TIcVector::IndexOfBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  int32_t start = BackwardStart(StartIndex, FCount);
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return FindBackward(start, [&](void* item) { return SameItems(item, PItem, Extra); });
}

void TIcVector::RemoveAllBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) {
  int32_t start = BackwardStart(StartIndex, FCount);
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  // Needed because RemoveBackward does not accept -2: its keep would begin at -1 and the new count
  // would come out above FCount.
  if (start < 0) return;
  RemoveBackward(start, [&](void* item) { return SameItems(item, PItem, Extra); });
}

bool TIcVector::Exists(void* PItem, TIcSameItemsFunc SameItems) const { return IndexOf(PItem, SameItems) >= 0; }

bool TIcVector::Exists(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  return IndexOf(PItem, SameItems, StartIndex, Extra) >= 0;
}

bool TIcVector::ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const { return IndexOfBack(PItem, SameItems) >= 0; }

bool TIcVector::ExistsBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  return IndexOfBack(PItem, SameItems, StartIndex, Extra) >= 0;
}

void* TIcVector::PItemOf(void* PItem, TIcSameItemsFunc SameItems) const {
  int32_t index = IndexOf(PItem, SameItems);
  return index >= 0 ? At(index) : nullptr;
}

void* TIcVector::PItemOf(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  int32_t index = IndexOf(PItem, SameItems, StartIndex, Extra);
  return index >= 0 ? At(index) : nullptr;
}

void* TIcVector::PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const {
  int32_t index = IndexOfBack(PItem, SameItems);
  return index >= 0 ? At(index) : nullptr;
}

void* TIcVector::PItemOfBack(void* PItem, TIcSameItemsExFunc SameItems, int32_t StartIndex, void* Extra) const {
  int32_t index = IndexOfBack(PItem, SameItems, StartIndex, Extra);
  return index >= 0 ? At(index) : nullptr;
}

// True for an empty PItems, in which case SameItems is not even checked. Otherwise each entry
// costs a search of its own.
bool TIcVector::ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, int32_t StartIndex,
                         void* Extra) const {
  for (void* item : PItems)
    if (!Exists(item, SameItems, StartIndex, Extra)) return false;
  return true;
}

// False for an empty PItems; stops at the first entry found.
bool TIcVector::ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, int32_t StartIndex,
                          void* Extra) const {
  for (void* item : PItems)
    if (Exists(item, SameItems, StartIndex, Extra)) return true;
  return false;
}

// ---- binary search

template <typename Compare>
bool TIcVector::BinarySearch(const Compare& compare, bool Descending, int32_t& Index) const {
  // The match, if there is one, lies within lo to hi. Looking for 25 in 10 20 30 40 tests 20, then
  // 30, and ends with lo = 2, the place to insert it.
  int32_t lo = 0;
  int32_t hi = FCount - 1;
  while (lo <= hi) {
    // Written this way because lo + hi could overflow.
    int32_t mid = lo + (hi - lo) / 2;
    int32_t c = compare(At(mid));
    if (c == 0) {
      // With equal items this is whichever one is hit first, not the lowest: among four equal
      // items it is index 1.
      Index = mid;
      return true;
    }
    // c compares the stored item with the one sought. Negative means the stored one comes earlier
    // in ascending order, so the search goes right; Descending turns this round.
    if ((c < 0) != Descending) lo = mid + 1;
    else hi = mid - 1;
  }
  Index = lo;
  return false;
}

// The items must already be in ascending order under the same comparison; otherwise the result
// means nothing.
bool TIcVector::Find(void* PItem, TIcCompareItemsFunc CompareItems, int32_t& Index) const {
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  return BinarySearch([&](void* item) { return CompareItems(item, PItem); }, false, Index);
}

bool TIcVector::Find(void* PItem, TIcCompareItemsExFunc CompareItems, int32_t& Index, void* Extra) const {
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  return BinarySearch([&](void* item) { return CompareItems(item, PItem, Extra); }, false, Index);
}

// Takes the same callback as Find, not a reversed one, and expects the order that SortDesc leaves.
bool TIcVector::FindDesc(void* PItem, TIcCompareItemsFunc CompareItems, int32_t& Index) const {
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  return BinarySearch([&](void* item) { return CompareItems(item, PItem); }, true, Index);
}

bool TIcVector::FindDesc(void* PItem, TIcCompareItemsExFunc CompareItems, int32_t& Index, void* Extra) const {
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  return BinarySearch([&](void* item) { return CompareItems(item, PItem, Extra); }, true, Index);
}

// ---- walks

void TIcVector::Iterate(const TIcIterateItemProc& IterateItem) const {
  if (!IterateItem) Error(u"IterateItems not assigned");
  for (int32_t i = 0; i < FCount; ++i) IterateItem(At(i));
}

// True when the walk reaches the end, which includes a start at or past Count; false as soon as
// the callback answers false.
bool TIcVector::Iterate(const TIcIterateItemExFunc& IterateItem, int32_t StartIndex, void* Extra) const {
  int32_t start = ForwardStart(StartIndex);
  if (!IterateItem) Error(u"IterateItems not assigned");
  for (int32_t i = start; i < FCount; ++i)
    if (!IterateItem(At(i), Extra)) return false;
  return true;
}

std::unique_ptr<TIcVectorEnumerator> TIcVector::GetEnumerator() const {
  return std::make_unique<TIcVectorEnumerator>(this);
}

bool TIcVectorEnumerator::MoveNext() {
  // Count is read again on each call. At the end FIndex stays on the last item, and with no items
  // the first call already answers false.
  if (FIndex >= FVector->Count() - 1) return false;
  ++FIndex;
  return true;
}

// ---- moving

void TIcVector::SwapBytes(uint8_t* A, uint8_t* B) const {
  size_t size = ItemBytes();
  size_t i = 0;
  // Goes by 4-byte words, then single bytes: 10 bytes take two words and two bytes. memcpy is used
  // because items need not be aligned for a uint32_t. A and B may be the same item, as in
  // QuickSort.
  for (; i + 4 <= size; i += 4) {
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, A + i, 4);
    std::memcpy(&b, B + i, 4);
    std::memcpy(A + i, &b, 4);
    std::memcpy(B + i, &a, 4);
  }
  for (; i < size; ++i) std::swap(A[i], B[i]);
}

void TIcVector::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1, FCount);
  CheckIndex(Index2, FCount);
  if (Index1 != Index2) SwapBytes(At(Index1), At(Index2));
}

// NewIndex is the item's final position. In A B C D E, moving 1 to 3 gives A C D B E and moving 3
// to 1 gives A D B C E.
void TIcVector::Move(int32_t CurrentIndex, int32_t NewIndex) {
  CheckIndex(NewIndex, FCount);
  CheckIndex(CurrentIndex, FCount);
  if (CurrentIndex == NewIndex) return;
  size_t size = ItemBytes();
  // A byte copy holds the item while the others slide over its slot; no callback runs, so whatever
  // it owns simply travels along.
  std::vector<uint8_t> item(At(CurrentIndex), At(CurrentIndex) + size);
  if (CurrentIndex < NewIndex)
    std::memmove(At(CurrentIndex), At(CurrentIndex + 1), static_cast<size_t>(NewIndex - CurrentIndex) * size);
  else
    std::memmove(At(NewIndex + 1), At(NewIndex), static_cast<size_t>(CurrentIndex - NewIndex) * size);
  // For zero-size items data() may be null, which memcpy must not be given.
  if (size > 0) std::memcpy(At(NewIndex), item.data(), size);
}

// ---- sorting

// Above(a, b) answers whether a belongs after b. Pending ranges live on a fixed
// stack; the part pushed is never the one the loop goes on with, which keeps the
// stack within log2(Count) + 1 entries.
template <typename Above>
void TIcVector::QuickSort(const Above& above) {
  struct Range {
    int32_t L, R;
  };
  std::array<Range, MaxPendingRanges> pending;
  size_t depth = 0;
  pending[depth++] = {0, FCount - 1};
  while (depth > 0) {
    auto [L, R] = pending[--depth];
    while (L < R) {
      // Taking the middle item as pivot keeps sorted input from splitting one-sidedly. With two
      // items the middle is L itself and the swap changes nothing.
      SwapBytes(At(L), At(L + (R - L) / 2));
      uint8_t* pivot = At(L);
      // Starting past L keeps the pivot in place, so the pointer to it stays good during the
      // scans. In 5 1 3 4 2 the pivot 3 goes to the front, giving 3 1 5 4 2; then 5 and 2 are
      // swapped, J stops at 2 and the pivot goes there: 2 1 3 4 5.
      int32_t I = L + 1;
      int32_t J = R;
      for (;;) {
        while (I < J && above(pivot, At(I))) ++I;
        while (J >= I && above(At(J), pivot)) --J;
        // Both scans also stop on items equal to the pivot, so a run of equal items is split near
        // its middle rather than at one end.
        if (I >= J) break;
        SwapBytes(At(I), At(J));
        --J;
        ++I;
      }
      // J is now the last place whose item does not belong after the pivot, so the swap puts the
      // pivot in its final position.
      if (J != L) SwapBytes(At(L), At(J));
      int32_t P = J;
      auto push = [&](int32_t l, int32_t r) {
        if (depth == pending.size()) Error(u"Sort stack overflow");  // cannot happen, see above
        pending[depth++] = {l, r};
      };
      // The larger part is pushed and the loop goes on with the smaller, which is at most half the
      // range. That halving is what bounds the stack.
      if (P - L > R - P) {
        // Parts of fewer than two items are already sorted and are not pushed.
        if (P - 1 - L >= 1) push(L, P - 1);
        L = P + 1;
      } else {
        if (R - P - 1 >= 1) push(P + 1, R);
        R = P - 1;
      }
    }
  }
}

void TIcVector::Sort(TIcCompareItemsFunc CompareItems) {
  // With fewer than two items even a missing callback is accepted.
  if (FCount < 2) return;
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  QuickSort([&](void* a, void* b) { return CompareItems(a, b) > 0; });
}

void TIcVector::Sort(TIcCompareItemsExFunc CompareItems, void* Extra) {
  if (FCount < 2) return;
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  QuickSort([&](void* a, void* b) { return CompareItems(a, b, Extra) > 0; });
}

// Reverses the test, not a finished ascending result, so the caller passes the same callback as
// for Sort.
void TIcVector::SortDesc(TIcCompareItemsFunc CompareItems) {
  if (FCount < 2) return;
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  QuickSort([&](void* a, void* b) { return CompareItems(a, b) < 0; });
}

void TIcVector::SortDesc(TIcCompareItemsExFunc CompareItems, void* Extra) {
  if (FCount < 2) return;
  if (CompareItems == nullptr) Error(u"CompareItems not assigned");
  QuickSort([&](void* a, void* b) { return CompareItems(a, b, Extra) < 0; });
}

// ---- streams

void TIcVector::ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) {
  ReadLinearContainer(Reader, StreamInfos, Extra);
}

void TIcVector::WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) {
  // The tag is handed over only when writing; ReadContainer passes none.
  WriteLinearContainer(Writer, StreamInfos, Extra, VectorMagic);
}

}  // namespace conversion
