/*
 * Keeps items in a tree of separately allocated nodes, with each item's bytes behind its node's
 * links. The top-level items are children of FRootNode, which holds no item, so linking, sorting
 * and deleting treat the top level like any other set of siblings. Insertions allocate a node,
 * link it and raise FCount; moves only relink, and deletions free whole subtrees. Searches, walks,
 * copies and streams share one pre-order walk that follows the links without recursion.
 * Initialising, freeing, copying, reading and writing an item's value is left to the callbacks of
 * FItemHandler.
 */
#include "conversion/ItemContainers/IcTree.h"

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "conversion/ItemContainers/ChainSort.h"
#include "conversion/ItemContainers/IcList.h"
#include "conversion/ItemContainers/IcVector.h"
#include "platform/rtl/BinaryStream.h"

namespace conversion {

namespace {

constexpr char TreeMagic[] = "ICTC";

// Only FRootNode lacks a parent once nodes are linked. A node fresh from NewNode also lacks one,
// so it must be linked before any walk or test sees it.
bool IsRoot(const TIcTreeNode* node) { return node->PParentNode == nullptr; }

// The result is the last node of the subtree in pre-order, or the node itself when it has no
// children.
TIcTreeNode* DeepestLast(TIcTreeNode* node) {
  while (node->PLastChildNode != nullptr) node = node->PLastChildNode;
  return node;
}

// Pre-order successor, staying inside Top's descendants (none for the whole tree).
TIcTreeNode* NextWithin(TIcTreeNode* node, const TIcTreeNode* Top) {
  // Children come first, then the next sibling, then the next sibling of the nearest ancestor that
  // has one. With A holding A1, followed by B, the order is A, A1, B.
  if (node->PFirstChildNode != nullptr) return node->PFirstChildNode;
  // Testing Top before looking at siblings is what keeps the walk inside: with Top = A the step
  // after A1 climbs to A and ends there, instead of going on to B.
  while (node != Top && !IsRoot(node)) {
    if (node->PNextSiblingNode != nullptr) return node->PNextSiblingNode;
    node = node->PParentNode;
  }
  return nullptr;
}

// The reverse of the pre-order step: the node before B is the deepest last descendant of the
// sibling in front of it, and a first child is preceded by its parent. The first top-level node
// has nothing before it. FRootNode must not be passed in, since its parent is dereferenced.
TIcTreeNode* Previous(TIcTreeNode* node) {
  if (node->PPrevSiblingNode != nullptr) return DeepestLast(node->PPrevSiblingNode);
  return IsRoot(node->PParentNode) ? nullptr : node->PParentNode;
}

// Counts by walking the sibling chain, as nodes store no count; the cost grows with the number of
// children.
int32_t ChildCount(const TIcTreeNode* node) {
  int32_t count = 0;
  for (const TIcTreeNode* child = node->PFirstChildNode; child != nullptr; child = child->PNextSiblingNode) ++count;
  return count;
}

}  // namespace

TIcTree::TIcTree(TIcItemHandler* ItemHandler) : TIcLinearContainer(ItemHandler) {}

// Clear reads the free callback from FItemHandler even for an empty tree, so the handler must
// outlive the tree.
TIcTree::~TIcTree() { Clear(); }

// ---- nodes and links

TIcTreeNode* TIcTree::NewNode() {
  // One block holds links and item, and is released with std::free, so it has to come from malloc.
  // Only the links are reset afterwards; the item's bytes stay undefined until a callback or the
  // caller fills them.
  void* memory = std::malloc(sizeof(TIcTreeNode) + ItemBytes());
  if (memory == nullptr) throw std::bad_alloc();
  auto* node = static_cast<TIcTreeNode*>(memory);
  *node = TIcTreeNode{};
  return node;
}

// The callback is optional. Without it the insert methods return the same raw bytes as their
// NoInit forms.
void* TIcTree::Initialised(void* PItem) {
  if (FItemHandler->OnInitItem() != nullptr) FItemHandler->OnInitItem()(PItem);
  return PItem;
}

// All three of the node's outer links are overwritten, so it may be new or just unlinked. Its
// child links are left alone, which is how a moved item brings its descendants along.
void TIcTree::LinkChildFirst(TIcTreeNode* Node, TIcTreeNode* Parent) {
  Node->PParentNode = Parent;
  Node->PPrevSiblingNode = nullptr;
  Node->PNextSiblingNode = Parent->PFirstChildNode;
  if (Parent->PFirstChildNode != nullptr) Parent->PFirstChildNode->PPrevSiblingNode = Node;
  else Parent->PLastChildNode = Node;
  Parent->PFirstChildNode = Node;
}

void TIcTree::LinkChildLast(TIcTreeNode* Node, TIcTreeNode* Parent) {
  Node->PParentNode = Parent;
  Node->PNextSiblingNode = nullptr;
  Node->PPrevSiblingNode = Parent->PLastChildNode;
  if (Parent->PLastChildNode != nullptr) Parent->PLastChildNode->PNextSiblingNode = Node;
  else Parent->PFirstChildNode = Node;
  Parent->PLastChildNode = Node;
}

void TIcTree::LinkAfter(TIcTreeNode* Node, TIcTreeNode* Target) {
  // Without a real item as target there is no sibling to stand next to, so the node becomes the
  // last top-level item. LinkBefore makes it the first one instead.
  if (Target == nullptr || IsRoot(Target)) return LinkChildLast(Node, &FRootNode);
  Node->PParentNode = Target->PParentNode;
  Node->PPrevSiblingNode = Target;
  Node->PNextSiblingNode = Target->PNextSiblingNode;
  Target->PNextSiblingNode = Node;
  // When the target was the last child there is no right neighbour to correct, and the parent's
  // last link has to move to the new node.
  if (Node->PNextSiblingNode != nullptr) Node->PNextSiblingNode->PPrevSiblingNode = Node;
  else Node->PParentNode->PLastChildNode = Node;
}

void TIcTree::LinkBefore(TIcTreeNode* Node, TIcTreeNode* Target) {
  if (Target == nullptr || IsRoot(Target)) return LinkChildFirst(Node, &FRootNode);
  Node->PParentNode = Target->PParentNode;
  Node->PNextSiblingNode = Target;
  Node->PPrevSiblingNode = Target->PPrevSiblingNode;
  Target->PPrevSiblingNode = Node;
  if (Node->PPrevSiblingNode != nullptr) Node->PPrevSiblingNode->PNextSiblingNode = Node;
  else Node->PParentNode->PFirstChildNode = Node;
}

// Closes the gap among the siblings but leaves the node's own links as they were, so its
// descendants stay reachable for FreeDescendants or for relinking. FCount is not touched either: a
// move keeps the count, and a deletion lowers it itself.
void TIcTree::Unlink(TIcTreeNode* Node) {
  TIcTreeNode* parent = Node->PParentNode;
  if (Node->PPrevSiblingNode != nullptr) Node->PPrevSiblingNode->PNextSiblingNode = Node->PNextSiblingNode;
  else parent->PFirstChildNode = Node->PNextSiblingNode;
  if (Node->PNextSiblingNode != nullptr) Node->PNextSiblingNode->PPrevSiblingNode = Node->PPrevSiblingNode;
  else parent->PLastChildNode = Node->PPrevSiblingNode;
}

// ---- insertion

void* TIcTree::InsertItemFirst() { return Initialised(InsertItemFirstNoInit()); }
void* TIcTree::InsertItemLast() { return Initialised(InsertItemLastNoInit()); }
void* TIcTree::InsertItemAfter(void* PItem) { return Initialised(InsertItemAfterNoInit(PItem)); }
void* TIcTree::InsertItemBefore(void* PItem) { return Initialised(InsertItemBeforeNoInit(PItem)); }
void* TIcTree::InsertItemChildFirst(void* PItem) { return Initialised(InsertItemChildFirstNoInit(PItem)); }
void* TIcTree::InsertItemChildLast(void* PItem) { return Initialised(InsertItemChildLastNoInit(PItem)); }

// A parent of none stands for the root, so first and last here mean the ends of the top level.
void* TIcTree::InsertItemFirstNoInit() { return InsertItemChildFirstNoInit(nullptr); }
void* TIcTree::InsertItemLastNoInit() { return InsertItemChildLastNoInit(nullptr); }

void* TIcTree::InsertItemAfterNoInit(void* PItem) {
  // Allocation comes before linking, so running out of memory leaves the tree and FCount
  // unchanged.
  TIcTreeNode* node = NewNode();
  LinkAfter(node, NodeOrRoot(PItem));
  ++FCount;
  return ItemOf(node);
}

void* TIcTree::InsertItemBeforeNoInit(void* PItem) {
  TIcTreeNode* node = NewNode();
  LinkBefore(node, NodeOrRoot(PItem));
  ++FCount;
  return ItemOf(node);
}

void* TIcTree::InsertItemChildFirstNoInit(void* PItem) {
  TIcTreeNode* node = NewNode();
  LinkChildFirst(node, NodeOrRoot(PItem));
  ++FCount;
  return ItemOf(node);
}

void* TIcTree::InsertItemChildLastNoInit(void* PItem) {
  TIcTreeNode* node = NewNode();
  LinkChildLast(node, NodeOrRoot(PItem));
  ++FCount;
  return ItemOf(node);
}

// ---- deletion

// Children last to first, each after its own descendants; a loop, so deep trees
// cannot exhaust the stack.
void TIcTree::FreeDescendants(TIcTreeNode* Node, bool CallFree) {
  // CallFree governs only the item callback; the nodes' memory is released either way.
  TIcFreeItemProc freeItem = CallFree ? FItemHandler->OnFreeItem() : nullptr;
  TIcTreeNode* current = Node->PLastChildNode;
  while (current != nullptr) {
    // With children A (holding A1 and A2) and B, the order of freeing is B, A2, A1, A. Starting at
    // the deepest last node ensures that no parent goes before its children.
    current = DeepestLast(current);
    for (;;) {
      // Both links are read before the node is freed, because they decide where to go next. Links
      // elsewhere may still point at freed nodes until the method ends, so a free callback must
      // not walk the tree.
      TIcTreeNode* previous = current->PPrevSiblingNode;
      TIcTreeNode* parent = current->PParentNode;
      if (freeItem != nullptr) freeItem(ItemOf(current));
      std::free(current);
      --FCount;
      if (previous != nullptr) {
        current = previous;
        break;
      }
      // The first child of Node has just been freed, so nothing is left. Node itself stays; Delete
      // frees it afterwards, and Clear keeps the root.
      if (parent == Node) {
        current = nullptr;
        break;
      }
      // Stays in the inner loop on purpose: going through DeepestLast again would follow the
      // parent's last-child link to a node already freed.
      current = parent;  // its children are gone: it goes next
    }
  }
  Node->PFirstChildNode = Node->PLastChildNode = nullptr;
}

void TIcTree::Delete(void* PItem) {
  if (PItem == nullptr) Error(u"Item is nil");
  TIcTreeNode* node = NodeOf(PItem);
  // The item leaves its siblings first, then its descendants are freed, and its own callback runs
  // last, while its bytes still exist.
  Unlink(node);
  FreeDescendants(node, true);
  if (FItemHandler->OnFreeItem() != nullptr) FItemHandler->OnFreeItem()(PItem);
  std::free(node);
  --FCount;
}

// Skips the callback for the item and all its descendants, for values that live on elsewhere. The
// nodes are still freed, so pointers to these items become invalid.
void TIcTree::DeleteNoFree(void* PItem) {
  if (PItem == nullptr) Error(u"Item is nil");
  TIcTreeNode* node = NodeOf(PItem);
  Unlink(node);
  FreeDescendants(node, false);
  std::free(node);
  --FCount;
}

// The item itself remains. Given none, this empties the whole tree.
void TIcTree::DeleteChildren(void* PItem) { FreeDescendants(NodeOrRoot(PItem), true); }
void TIcTree::DeleteChildrenNoFree(void* PItem) { FreeDescendants(NodeOrRoot(PItem), false); }

void TIcTree::Clear() {
  FreeDescendants(&FRootNode, true);
  FCount = 0;
}

// ---- navigation

void* TIcTree::PFirstItem() const { return ItemOf(FRootNode.PFirstChildNode); }

// Last in pre-order, which need not be a top-level item: if the last top-level item has children,
// the answer lies somewhere below it.
void* TIcTree::PLastItem() const {
  return FRootNode.PLastChildNode != nullptr ? ItemOf(DeepestLast(FRootNode.PLastChildNode)) : nullptr;
}

void* TIcTree::PFirstChildItem(void* PItem) const { return ItemOf(NodeOrRoot(PItem)->PFirstChildNode); }
void* TIcTree::PLastChildItem(void* PItem) const { return ItemOf(NodeOrRoot(PItem)->PLastChildNode); }

// Follows first children down to a leaf, whatever the depth. A first child without children is
// itself the answer.
void* TIcTree::PFirstGrandChildItem(void* PItem) const {
  TIcTreeNode* node = NodeOrRoot(PItem)->PFirstChildNode;
  if (node == nullptr) return nullptr;
  while (node->PFirstChildNode != nullptr) node = node->PFirstChildNode;
  return ItemOf(node);
}

void* TIcTree::PLastGrandChildItem(void* PItem) const {
  TIcTreeNode* node = NodeOrRoot(PItem)->PLastChildNode;
  return node != nullptr ? ItemOf(DeepestLast(node)) : nullptr;
}

bool TIcTree::HasChildren(void* PItem) const { return NodeOrRoot(PItem)->PFirstChildNode != nullptr; }

void* TIcTree::PParentItem(void* PItem) {
  if (PItem == nullptr) return nullptr;
  TIcTreeNode* parent = NodeOf(PItem)->PParentNode;
  // A top-level item's parent is the root, which holds no item and must not be handed out.
  return IsRoot(parent) ? nullptr : ItemOf(parent);
}

void* TIcTree::PFirstSiblingItem(void* PItem) {
  return PItem != nullptr ? ItemOf(NodeOf(PItem)->PParentNode->PFirstChildNode) : nullptr;
}

void* TIcTree::PLastSiblingItem(void* PItem) {
  return PItem != nullptr ? ItemOf(NodeOf(PItem)->PParentNode->PLastChildNode) : nullptr;
}

void* TIcTree::PNextSiblingItem(void* PItem) {
  return PItem != nullptr ? ItemOf(NodeOf(PItem)->PNextSiblingNode) : nullptr;
}

void* TIcTree::PPreviousSiblingItem(void* PItem) {
  return PItem != nullptr ? ItemOf(NodeOf(PItem)->PPrevSiblingNode) : nullptr;
}

void* TIcTree::PNextItem(void* PItem) { return PItem != nullptr ? ItemOf(NextWithin(NodeOf(PItem), nullptr)) : nullptr; }

void* TIcTree::PPreviousItem(void* PItem) { return PItem != nullptr ? ItemOf(Previous(NodeOf(PItem))) : nullptr; }

bool TIcTree::HasAsParent(void* PItem, void* PPotentialParentItem) {
  if (PItem == nullptr || PPotentialParentItem == nullptr) return false;
  const TIcTreeNode* wanted = NodeOf(PPotentialParentItem);
  // The search starts at the item itself, so an item counts as its own parent. CheckMove depends
  // on this.
  for (const TIcTreeNode* node = NodeOf(PItem); !IsRoot(node); node = node->PParentNode)
    if (node == wanted) return true;
  return false;
}

// Top-level items are at level 0 and their children at level 1. None also gives 0.
int32_t TIcTree::Level(void* PItem) {
  if (PItem == nullptr) return 0;
  int32_t level = 0;
  for (const TIcTreeNode* node = NodeOf(PItem)->PParentNode; !IsRoot(node); node = node->PParentNode) ++level;
  return level;
}

// ---- searches

template <typename Same>
TIcTreeNode* TIcTree::FindForward(TIcTreeNode* Start, const Same& same) {
  // The start node is tested too, and the walk goes on past its subtree to the end of the tree. A
  // start of none, as in an empty tree, finds nothing.
  for (TIcTreeNode* node = Start; node != nullptr; node = NextWithin(node, nullptr))
    if (same(ItemOf(node))) return node;
  return nullptr;
}

template <typename Same>
TIcTreeNode* TIcTree::FindBackward(TIcTreeNode* Start, const Same& same) {
  for (TIcTreeNode* node = Start; node != nullptr; node = Previous(node))
    if (same(ItemOf(node))) return node;
  return nullptr;
}

void* TIcTree::PItemOf(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  // The comparer gets the tree's item first and the sought one second; keep this order for
  // comparers that are not symmetric.
  return ItemOf(FindForward(FRootNode.PFirstChildNode, [&](void* item) { return SameItems(item, PItem); }));
}

void* TIcTree::PItemOf(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcTreeNode* start = PStartItem != nullptr ? NodeOf(PStartItem) : FRootNode.PFirstChildNode;
  return ItemOf(FindForward(start, [&](void* item) { return SameItems(item, PItem, Extra); }));
}

void* TIcTree::PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcTreeNode* start = PLastItem() != nullptr ? NodeOf(PLastItem()) : nullptr;
  return ItemOf(FindBackward(start, [&](void* item) { return SameItems(item, PItem); }));
}

void* TIcTree::PItemOfBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  // Without a start the search begins at the last item in pre-order and runs back to the first.
  void* startItem = PStartItem != nullptr ? PStartItem : PLastItem();
  TIcTreeNode* start = startItem != nullptr ? NodeOf(startItem) : nullptr;
  return ItemOf(FindBackward(start, [&](void* item) { return SameItems(item, PItem, Extra); }));
}

bool TIcTree::Exists(void* PItem, TIcSameItemsFunc SameItems) const { return PItemOf(PItem, SameItems) != nullptr; }

bool TIcTree::Exists(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  return PItemOf(PItem, SameItems, PStartItem, Extra) != nullptr;
}

bool TIcTree::ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const {
  return PItemOfBack(PItem, SameItems) != nullptr;
}

bool TIcTree::ExistsBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  return PItemOfBack(PItem, SameItems, PStartItem, Extra) != nullptr;
}

// Looks through descendants at every depth, not just direct children. The start item itself is not
// tested; a start of none covers the whole tree.
void* TIcTree::PItemOfChildren(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  const TIcTreeNode* top = NodeOrRoot(PStartItem);
  for (TIcTreeNode* node = top->PFirstChildNode; node != nullptr; node = NextWithin(node, top))
    if (SameItems(ItemOf(node), PItem)) return ItemOf(node);
  return nullptr;
}

void* TIcTree::PItemOfChildrenBack(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcTreeNode* top = PStartItem != nullptr ? NodeOf(PStartItem) : nullptr;
  TIcTreeNode* node;
  if (top != nullptr) node = DeepestLast(top);
  else if (FRootNode.PLastChildNode != nullptr) node = DeepestLast(FRootNode.PLastChildNode);
  else return nullptr;
  // Going backwards, top comes right after its last remaining descendant, so reaching it ends the
  // search. If top has no children, DeepestLast returns top itself and the loop never runs.
  for (; node != nullptr && node != top; node = Previous(node))
    if (SameItems(ItemOf(node), PItem)) return ItemOf(node);
  return nullptr;
}

void* TIcTree::PItemOfSiblings(void* PItem, TIcSameItemsFunc SameItems, void* PStartItem) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcTreeNode* node = PStartItem != nullptr ? NodeOf(PStartItem) : FRootNode.PFirstChildNode;
  // Only the start item and the siblings after it are tested; earlier siblings and all children
  // are passed over.
  for (; node != nullptr; node = node->PNextSiblingNode)
    if (SameItems(ItemOf(node), PItem)) return ItemOf(node);
  return nullptr;
}

bool TIcTree::ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem,
                       void* Extra) const {
  // Each sought item is looked up afresh from PStartItem, so the order of PItems and duplicates in
  // it do not matter. An empty span gives true, and in ExistsAny false.
  for (void* item : PItems)
    if (!Exists(item, SameItems, PStartItem, Extra)) return false;
  return true;
}

bool TIcTree::ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem,
                        void* Extra) const {
  for (void* item : PItems)
    if (Exists(item, SameItems, PStartItem, Extra)) return true;
  return false;
}

// ---- walks

void TIcTree::Iterate(const TIcIterateItemProc& IterateItem) const {
  if (!IterateItem) Error(u"IterateItems not assigned");
  // The next node is worked out after the callback returns, so the callback must not delete the
  // item it was given.
  for (TIcTreeNode* node = FRootNode.PFirstChildNode; node != nullptr; node = NextWithin(node, nullptr))
    IterateItem(ItemOf(node));
}

// A callback that returns false ends the walk, and the method passes that false on. A walk with no
// items gives true.
bool TIcTree::Iterate(const TIcIterateItemExFunc& IterateItem, void* PStartItem, void* Extra) const {
  if (!IterateItem) Error(u"IterateItems not assigned");
  TIcTreeNode* node = PStartItem != nullptr ? NodeOf(PStartItem) : FRootNode.PFirstChildNode;
  for (; node != nullptr; node = NextWithin(node, nullptr))
    if (!IterateItem(ItemOf(node), Extra)) return false;
  return true;
}

std::unique_ptr<TIcTreeEnumerator> TIcTree::GetEnumerator() const { return std::make_unique<TIcTreeEnumerator>(this); }

bool TIcTreeEnumerator::MoveNext() {
  if (!FStarted) {
    // The flag is set even when the tree is empty, so later calls keep returning false. After the
    // last item FItem stays none and the walk does not start over.
    FStarted = true;
    void* first = FTree->PFirstItem();
    FItem = first != nullptr ? TIcTree::NodeOf(first) : nullptr;
  } else if (FItem != nullptr) {
    // Steps from the current node's links, so the current item must still exist when MoveNext is
    // called again.
    FItem = NextWithin(FItem, nullptr);
  }
  return FItem != nullptr;
}

// ---- moving

void TIcTree::CheckMove(void* PSourceItem, void* PTargetItem) const {
  // Linking an item below itself would cut its subtree off from the root in a ring. Since
  // HasAsParent counts the item itself, moving an item next to itself is refused as well. A target
  // of none passes.
  if (HasAsParent(PTargetItem, PSourceItem)) Error(u"Cannot move a tree item to one of its children");
}

void TIcTree::MoveAfter(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr) return;
  // The check has to precede Unlink, so that a refused move leaves the tree as it was.
  CheckMove(PSourceItem, PTargetItem);
  Unlink(NodeOf(PSourceItem));
  LinkAfter(NodeOf(PSourceItem), NodeOrRoot(PTargetItem));
}

void TIcTree::MoveBefore(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr) return;
  CheckMove(PSourceItem, PTargetItem);
  Unlink(NodeOf(PSourceItem));
  LinkBefore(NodeOf(PSourceItem), NodeOrRoot(PTargetItem));
}

void TIcTree::MoveChildFirst(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr) return;
  CheckMove(PSourceItem, PTargetItem);
  Unlink(NodeOf(PSourceItem));
  LinkChildFirst(NodeOf(PSourceItem), NodeOrRoot(PTargetItem));
}

void TIcTree::MoveChildLast(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr) return;
  CheckMove(PSourceItem, PTargetItem);
  Unlink(NodeOf(PSourceItem));
  LinkChildLast(NodeOf(PSourceItem), NodeOrRoot(PTargetItem));
}

// ---- sorting

template <typename TakeSecond>
void TIcTree::SortChildren(TIcTreeNode* Parent, const TakeSecond& takeSecond) {
  int32_t count = ChildCount(Parent);
  if (count == 0) return;
  TIcTreeNode* chain = Parent->PFirstChildNode;
  // The sort is given only the next links to work with, so the backward links and both of the
  // parent's end links are rebuilt below. For C, A, B sorted to A, B, C, previous ends on C, the
  // new last child.
  TIcTreeNode* head = detail::SortChainRun(chain, count, &TIcTreeNode::PNextSiblingNode, takeSecond);
  TIcTreeNode* previous = nullptr;
  for (TIcTreeNode* node = head; node != nullptr; node = node->PNextSiblingNode) {
    node->PPrevSiblingNode = previous;
    previous = node;
  }
  Parent->PFirstChildNode = head;
  Parent->PLastChildNode = previous;
}

template <typename Compare>
void TIcTree::SortWith(void* PItem, bool Recurse, bool HaveCallback, const Compare& compare) {
  TIcTreeNode* top = NodeOrRoot(PItem);
  auto sortOne = [&](TIcTreeNode* parent) {
    // A missing comparer is reported only once there are children to sort; sorting a leaf or an
    // empty tree without one passes quietly.
    if (parent->PFirstChildNode == nullptr) return;
    if (!HaveCallback) Error(u"CompareItems not assigned");
    SortChildren(parent, compare);
  };
  // This sorts the children of PItem, not PItem among its siblings. None sorts the top level.
  sortOne(top);
  if (!Recurse) return;
  // Pre-order: each item's children are sorted before the walk enters them.
  for (TIcTreeNode* node = top->PFirstChildNode; node != nullptr; node = NextWithin(node, top)) sortOne(node);
}

void TIcTree::Sort(void* PItem, TIcCompareItemsFunc CompareItems) {
  // True only if the first item compares greater. Equal items give false, so a tie is no reason to
  // take the second one.
  SortWith(PItem, false, CompareItems != nullptr,
           [&](TIcTreeNode* a, TIcTreeNode* b) { return CompareItems(ItemOf(a), ItemOf(b)) > 0; });
}

void TIcTree::Sort(void* PItem, TIcCompareItemsExFunc CompareItems, void* Extra) {
  SortWith(PItem, false, CompareItems != nullptr,
           [&](TIcTreeNode* a, TIcTreeNode* b) { return CompareItems(ItemOf(a), ItemOf(b), Extra) > 0; });
}

void TIcTree::SortRecurse(void* PItem, TIcCompareItemsFunc CompareItems) {
  SortWith(PItem, true, CompareItems != nullptr,
           [&](TIcTreeNode* a, TIcTreeNode* b) { return CompareItems(ItemOf(a), ItemOf(b)) > 0; });
}

void TIcTree::SortRecurse(void* PItem, TIcCompareItemsExFunc CompareItems, void* Extra) {
  SortWith(PItem, true, CompareItems != nullptr,
           [&](TIcTreeNode* a, TIcTreeNode* b) { return CompareItems(ItemOf(a), ItemOf(b), Extra) > 0; });
}

// ---- copying

void TIcTree::Assign(const TIcContainer* Source) {
  // A class derived from one of these three matches its base, so a TIcPointerTree is copied as a
  // tree. A source of none matches nothing and ends in CannotAssign, whereas the typed methods
  // below clear the tree for it.
  if (auto* vector = dynamic_cast<const TIcVector*>(Source)) return AssignIcVector(vector);
  if (auto* list = dynamic_cast<const TIcList*>(Source)) return AssignIcList(list);
  if (auto* tree = dynamic_cast<const TIcTree*>(Source)) return AssignIcTree(tree);
  CannotAssign(Source);
}

void TIcTree::AssignIcTree(const TIcTree* Source) {
  if (Source == nullptr) return Clear();
  // Handlers are compared before anything is cleared, so the old items are still there when a
  // mismatch is found.
  CheckHandlersMatch(*Source);
  Clear();
  // Source may be this tree, now empty.
  if (Source->IsEmpty()) return;
  TIcCopyItemProc copy = FItemHandler->OnCopyItem();
  if (copy == nullptr) Error(u"OnCopyItems not assigned");
  // The copies of the current source item's ancestors, innermost last.
  std::vector<std::pair<const TIcTreeNode*, TIcTreeNode*>> copies;
  // With A holding A1, followed by B: A is copied to the top level and pushed, A1 finds A on top
  // of the stack and goes under its copy, and B pops both because its parent, the source's root,
  // is never on the stack.
  for (TIcTreeNode* node = Source->FRootNode.PFirstChildNode; node != nullptr; node = NextWithin(node, nullptr)) {
    while (!copies.empty() && copies.back().first != node->PParentNode) copies.pop_back();
    void* parent = copies.empty() ? nullptr : ItemOf(copies.back().second);
    // Appending in pre-order keeps the siblings in source order. The new item is initialised
    // before copy runs, so the copy callback writes over an initialised value.
    void* item = InsertItemChildLast(parent);
    copy(ItemOf(node), item);
    copies.emplace_back(node, NodeOf(item));
  }
}

// Lists and vectors have no levels, so every item lands on the top level, in the order in which
// the source iterates.
void TIcTree::CopyLinear(const TIcContainer& Source) {
  CheckHandlersMatch(Source);
  Clear();
  if (Source.IsEmpty()) return;
  TIcCopyItemProc copy = FItemHandler->OnCopyItem();
  if (copy == nullptr) Error(u"OnCopyItems not assigned");
  Source.Iterate([&](void* item) { copy(item, InsertItemLast()); });
}

void TIcTree::AssignIcList(const TIcList* Source) {
  if (Source == nullptr) return Clear();
  CopyLinear(*Source);
}

void TIcTree::AssignIcVector(const TIcVector* Source) {
  if (Source == nullptr) return Clear();
  CopyLinear(*Source);
}

// ---- streams

// Pre-order records: each item's child count, then its value.
void TIcTree::WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) {
  TIcWriteItemProc writeItem = FItemHandler->OnWriteItem();
  // Only a tree with items needs the callback.
  if (writeItem == nullptr && FCount > 0) Error(u"OnWriteItem not assigned");
  WriteHeader(Writer, StreamInfos, Extra, TreeMagic);
  // The root has no value, so only its child count is written. A holding A1, followed by B, gives
  // 2, then 1 and A, 0 and A1, 0 and B.
  Writer.WriteInteger(ChildCount(&FRootNode));
  for (TIcTreeNode* node = FRootNode.PFirstChildNode; node != nullptr; node = NextWithin(node, nullptr)) {
    Writer.WriteInteger(ChildCount(node));
    writeItem(this, Writer, ItemOf(node), Extra);
  }
}

// Built without recursion, so a stream cannot run the stack out however deep it nests.
void TIcTree::ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) {
  ReadHeader(Reader, StreamInfos, Extra);
  // The old items are dropped only after the header has been read.
  Clear();
  TIcReadItemProc readItem = FItemHandler->OnReadItem();
  struct Pending {
    void* parent;  // none for the top level
    int32_t remaining;
  };
  std::vector<Pending> pending{{nullptr, Reader.ReadInteger()}};
  while (!pending.empty()) {
    // A negative count from the stream is treated like zero and adds no children.
    if (pending.back().remaining <= 0) {
      pending.pop_back();
      continue;
    }
    // Counted down before the push below, which may move the vector's storage and so must not be
    // followed by use of an older reference into it.
    --pending.back().remaining;
    void* item = InsertItemChildLast(pending.back().parent);
    // The count comes before the value, the same order in which WriteContainer puts them out;
    // change both together.
    int32_t children = Reader.ReadInteger();
    readItem(this, Reader, item, Extra);
    // The new item goes on top, so its children are read before its next sibling, which restores
    // pre-order. An item without children is popped on the next turn.
    pending.push_back({item, children});
  }
}

}  // namespace conversion
