// TIcList: items of one size in a doubly linked list; item pointers never move.
#pragma once

#include <memory>

#include "conversion/ItemContainers/ContainerBase.h"

namespace conversion {

// This header sits directly in front of an item's bytes. With 8-byte pointers the two links fill
// exactly 16 bytes, so in a block aligned to 16 the item behind them starts on a 16-byte boundary
// too. Another field would grow the header to 32 bytes.
struct alignas(16) TIcListNode {
  TIcListNode* PPreviousNode;
  TIcListNode* PNextNode;
  // the item's bytes follow
};

// Named ahead of its definition because GetEnumerator mentions it, while the enumerator's own
// inline code needs TIcList to be complete.
class TIcListEnumerator;

// Callers hold plain item pointers and the private helpers work on nodes; NodeOf and ItemOf
// translate between the two. An item pointer carries no mark of its list, so pass it only to the
// list that handed it out.
class TIcList : public TIcLinearContainer {
 public:
  explicit TIcList(TIcItemHandler* ItemHandler) : TIcLinearContainer(ItemHandler) {}
  ~TIcList() override;

  const char* ClassName() const override { return "TIcList"; }
  void Assign(const TIcContainer* Source) override;
  void AssignIcList(const TIcList* Source);
  void AssignIcTree(const TIcTree* Source);
  void AssignIcVector(const TIcVector* Source);

  // Insertion; a PItem of none means the end (After) or the start (Before).
  void* InsertItemFirst() override;
  void* InsertItemFirstNoInit() override;
  void* InsertItemLast() override;
  void* InsertItemLastNoInit() override;
  void* InsertItemAfter(void* PItem);
  void* InsertItemAfterNoInit(void* PItem);
  void* InsertItemBefore(void* PItem);
  void* InsertItemBeforeNoInit(void* PItem);

  void Delete(void* PItem);
  void DeleteNoFree(void* PItem);
  void DeleteFirst();
  void DeleteFirstNoFree();
  void DeleteLast();
  void DeleteLastNoFree();
  void Clear() override;
  void RemoveAll(void* PItem, TIcSameItemsFunc SameItems);
  void RemoveAll(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra);
  void RemoveAllBack(void* PItem, TIcSameItemsFunc SameItems);
  void RemoveAllBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra);

  void* PFirstItem() const override;
  void* PLastItem() const override;
  // None after the last item and for none.
  void* PNextItem(void* PItem) const;
  // None before the first item; given none, the last item.
  void* PPreviousItem(void* AItem) const;

  using TIcContainer::ExistAll;
  using TIcContainer::ExistsAny;
  bool Exists(void* PItem, TIcSameItemsFunc SameItems) const override;
  bool Exists(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  bool ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const override;
  bool ExistsBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  void* PItemOf(void* PItem, TIcSameItemsFunc SameItems) const override;
  void* PItemOf(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  void* PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const override;
  void* PItemOfBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  // A declaration with this name would hide the inherited overloads; the using lines above keep
  // those callable on a TIcList.
  bool ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  bool ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;

  void Iterate(const TIcIterateItemProc& AItemCallback) const override;
  bool Iterate(const TIcIterateItemExFunc& AItemCallback, void* PStartItem, void* Extra) const;
  std::unique_ptr<TIcListEnumerator> GetEnumerator() const;

  // A source of none does nothing; the same item as source and target too.
  void MoveAfter(void* PSourceItem, void* PTargetItem);
  void MoveBefore(void* PSourceItem, void* PTargetItem);
  void MoveFirst(void* PItem);
  void MoveLast(void* PItem);

  // Stable merge sorts.
  void Sort(TIcCompareItemsFunc CompareItems);
  void Sort(TIcCompareItemsExFunc CompareItems, void* Extra);
  void SortDesc(TIcCompareItemsFunc CompareItems);
  void SortDesc(TIcCompareItemsExFunc CompareItems, void* Extra);

  void ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) override;
  void WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) override;

  // Steps back over one header, so an item at address 0x1010 has its node at 0x1000. There is no
  // test for none here: the caller must rule that out first.
  static TIcListNode* NodeOf(void* PItem) { return static_cast<TIcListNode*>(PItem) - 1; }
  // Turns a missing node into a missing item, so the result of a link or a search can be passed
  // straight through.
  static void* ItemOf(TIcListNode* Node) { return Node != nullptr ? static_cast<void*>(Node + 1) : nullptr; }

 private:
  TIcListNode* NewNode();
  void* Initialised(void* PItem);
  void LinkAfter(TIcListNode* Node, TIcListNode* Target);
  void LinkBefore(TIcListNode* Node, TIcListNode* Target);
  void Unlink(TIcListNode* Node);
  void DeleteNode(TIcListNode* Node, bool CallFree);
  template <typename TakeSecond>
  void SortWith(const TakeSecond& takeSecond);
  template <typename Same>
  TIcListNode* FindForward(TIcListNode* Start, const Same& same) const;
  template <typename Same>
  TIcListNode* FindBackward(TIcListNode* Start, const Same& same) const;
  template <typename Copy>
  void AssignFrom(const TIcContainer& Source, const Copy& copyAll);

  // Both are none in a new list. There is no sentinel node, so linking or unlinking at either end
  // must update these members as well as the neighbour's link.
  TIcListNode* FPFirstNode = nullptr;
  TIcListNode* FPLastNode = nullptr;
};

// A forward cursor that starts before the first item, so MoveNext has to be called before Current
// has an item to give.
class TIcListEnumerator {
 public:
  explicit TIcListEnumerator(const TIcList* List) : FList(List) {}
  bool MoveNext();
  // Gives none while the cursor stands on no node, as it does right after construction.
  void* GetCurrent() const { return TIcList::ItemOf(FItem); }
  void* Current() const { return GetCurrent(); }

 private:
  TIcListNode* FItem = nullptr;
  // Borrowed, not owned: the list must outlive the enumerator.
  const TIcList* FList;
  // FItem is none before the first step and can be none again at the end, so it cannot tell these
  // two states apart; this flag does.
  bool FStarted = false;
};

}  // namespace conversion
