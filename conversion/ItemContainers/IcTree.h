// TIcTree: items of one size in an ordered tree, visited in pre-order; item
// pointers never move.
#pragma once

#include <memory>

#include "conversion/ItemContainers/ContainerBase.h"

namespace conversion {

// Header in front of each item. The alignment makes its size a multiple of 16: with 8-byte
// pointers the five links take 40 bytes and the struct 48, so the item starts 48 bytes after its
// node.
struct alignas(16) TIcTreeNode {
  TIcTreeNode* PParentNode;  // the tree's root node for top-level items
  // Siblings form a two-way chain whose ends are the parent's PFirstChildNode and PLastChildNode.
  // Linking or unlinking at either end has to update the parent as well.
  TIcTreeNode* PPrevSiblingNode;
  TIcTreeNode* PNextSiblingNode;
  TIcTreeNode* PFirstChildNode;
  TIcTreeNode* PLastChildNode;
  // the item's bytes follow
};

// Declared ahead because GetEnumerator names it inside a unique_ptr; the full type follows
// TIcTree, whose ItemOf it calls.
class TIcTreeEnumerator;

class TIcTree : public TIcLinearContainer {
 public:
  explicit TIcTree(TIcItemHandler* ItemHandler);
  ~TIcTree() override;

  const char* ClassName() const override { return "TIcTree"; }
  void Assign(const TIcContainer* Source) override;
  void AssignIcTree(const TIcTree* Source);
  void AssignIcList(const TIcList* Source);
  void AssignIcVector(const TIcVector* Source);

  // Insertion; for the After, Before and Child forms none stands for the root.
  void* InsertItemFirst() override;
  // The NoInit forms hand back an item that still has to be filled in, which must happen before
  // anything reads it or a free callback sees it.
  void* InsertItemFirstNoInit() override;
  void* InsertItemLast() override;
  void* InsertItemLastNoInit() override;
  void* InsertItemAfter(void* PItem);
  void* InsertItemAfterNoInit(void* PItem);
  void* InsertItemBefore(void* PItem);
  void* InsertItemBeforeNoInit(void* PItem);
  void* InsertItemChildFirst(void* PItem);
  void* InsertItemChildFirstNoInit(void* PItem);
  void* InsertItemChildLast(void* PItem);
  void* InsertItemChildLastNoInit(void* PItem);

  // An item goes with all its descendants, the children last to first, each
  // after its own descendants.
  void Delete(void* PItem);
  // Whatever the dropped items own is left to the caller.
  void DeleteNoFree(void* PItem);
  void DeleteChildren(void* PItem);
  void DeleteChildrenNoFree(void* PItem);
  void Clear() override;

  void* PFirstItem() const override;
  void* PLastItem() const override;
  void* PFirstChildItem(void* PItem) const;
  void* PLastChildItem(void* PItem) const;
  void* PFirstGrandChildItem(void* PItem) const;
  void* PLastGrandChildItem(void* PItem) const;
  bool HasChildren(void* PItem) const;
  // These need only the item.
  static void* PParentItem(void* PItem);
  static void* PFirstSiblingItem(void* PItem);
  static void* PLastSiblingItem(void* PItem);
  static void* PNextSiblingItem(void* PItem);
  static void* PPreviousSiblingItem(void* PItem);
  static void* PNextItem(void* PItem);
  static void* PPreviousItem(void* PItem);
  static bool HasAsParent(void* PItem, void* PPotentialParentItem);
  static int32_t Level(void* PItem);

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
  void* PItemOfChildren(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const;
  void* PItemOfChildrenBack(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const;
  void* PItemOfSiblings(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const;
  // Overloads declared here would hide the base class's forms of the same name; the using
  // declarations above keep both callable.
  bool ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;
  bool ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const;

  void Iterate(const TIcIterateItemProc& IterateItem) const override;
  bool Iterate(const TIcIterateItemExFunc& IterateItem, void* PStartItem, void* Extra) const;
  std::unique_ptr<TIcTreeEnumerator> GetEnumerator() const;

  // The source travels with its descendants; a target of none means the top level.
  // A source of none does nothing.
  void MoveAfter(void* PSourceItem, void* PTargetItem);
  // The target must not lie inside the source's own subtree, or the moved part would form a ring
  // cut off from the root.
  void MoveBefore(void* PSourceItem, void* PTargetItem);
  void MoveChildFirst(void* PSourceItem, void* PTargetItem);
  void MoveChildLast(void* PSourceItem, void* PTargetItem);

  // Stable merge sorts of PItem's children (none: the top level).
  void Sort(void* PItem, TIcCompareItemsFunc CompareItems);
  // Since item pointers never move, sorting changes the order of the links and not the place of
  // the items' bytes.
  void Sort(void* PItem, TIcCompareItemsExFunc CompareItems, void* Extra);
  void SortRecurse(void* PItem, TIcCompareItemsFunc CompareItems);
  void SortRecurse(void* PItem, TIcCompareItemsExFunc CompareItems, void* Extra);

  void ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) override;
  void WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) override;

  // Plain pointer arithmetic without a check: PItem must be an item of a tree and not null. Null
  // stands for the root in many calls, so those go through NodeOrRoot.
  static TIcTreeNode* NodeOf(void* PItem) { return static_cast<TIcTreeNode*>(PItem) - 1; }
  // Keeps null as null, so a missing link turns directly into "no item". It must not be given the
  // root node, which has no item bytes behind it.
  static void* ItemOf(TIcTreeNode* Node) { return Node != nullptr ? static_cast<void*>(Node + 1) : nullptr; }

 private:
  // Turns "none" into the root, so that top-level items are handled as children of an ordinary
  // node.
  TIcTreeNode* NodeOrRoot(void* PItem) { return PItem != nullptr ? NodeOf(PItem) : &FRootNode; }
  const TIcTreeNode* NodeOrRoot(void* PItem) const { return PItem != nullptr ? NodeOf(PItem) : &FRootNode; }
  TIcTreeNode* NewNode();
  void* Initialised(void* PItem);
  void LinkAfter(TIcTreeNode* Node, TIcTreeNode* Target);
  void LinkBefore(TIcTreeNode* Node, TIcTreeNode* Target);
  void LinkChildFirst(TIcTreeNode* Node, TIcTreeNode* Parent);
  void LinkChildLast(TIcTreeNode* Node, TIcTreeNode* Parent);
  // Can be static because a node reaches its siblings and its parent, the root included, through
  // its own links.
  static void Unlink(TIcTreeNode* Node);
  void FreeDescendants(TIcTreeNode* Node, bool CallFree);
  void CheckMove(void* PSourceItem, void* PTargetItem) const;
  // For the sort to stay stable, takeSecond may answer true only when the second item belongs
  // strictly before the first; on a tie the first must win.
  template <typename TakeSecond>
  void SortChildren(TIcTreeNode* Parent, const TakeSecond& takeSecond);
  // A missing callback can no longer be seen once it is wrapped in compare, hence the separate
  // HaveCallback flag.
  template <typename Compare>
  void SortWith(void* PItem, bool Recurse, bool HaveCallback, const Compare& compare);
  // Static, so the walk cannot compare against FRootNode and has only the links to tell it where
  // the tree ends.
  template <typename Same>
  static TIcTreeNode* FindForward(TIcTreeNode* Start, const Same& same);
  template <typename Same>
  static TIcTreeNode* FindBackward(TIcTreeNode* Start, const Same& same);
  // Takes the base type, so a list and a vector can both be passed.
  void CopyLinear(const TIcContainer& Source);

  // Starts with all links null. Top-level nodes hold its address as their parent, so the tree
  // object has to stay where it is while it has items.
  TIcTreeNode FRootNode{};
};

class TIcTreeEnumerator {
 public:
  explicit TIcTreeEnumerator(const TIcTree* Tree) : FTree(Tree) {}
  bool MoveNext();
  // Gives none while FItem is null, which is the state before the first MoveNext.
  void* GetCurrent() const { return TIcTree::ItemOf(FItem); }
  void* Current() const { return GetCurrent(); }

 private:
  TIcTreeNode* FItem = nullptr;
  // Not owned; the tree has to outlive the enumerator.
  const TIcTree* FTree;
  // Kept apart from FItem because a null FItem alone does not say whether the walk has begun.
  bool FStarted = false;
};

}  // namespace conversion
