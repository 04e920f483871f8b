#include "conversion/ItemContainers/IcList.h"

#include <cstdlib>
#include <new>

#include "conversion/ItemContainers/ChainSort.h"
#include "conversion/ItemContainers/IcTree.h"
#include "conversion/ItemContainers/IcVector.h"
#include "platform/rtl/BinaryStream.h"

namespace conversion {

namespace {
constexpr char ListMagic[] = "ICLC";
}

TIcList::~TIcList() { Clear(); }

// ---- copying

void TIcList::Assign(const TIcContainer* Source) {
  if (auto* list = dynamic_cast<const TIcList*>(Source)) return AssignIcList(list);
  if (auto* vector = dynamic_cast<const TIcVector*>(Source)) return AssignIcVector(vector);
  if (auto* tree = dynamic_cast<const TIcTree*>(Source)) return AssignIcTree(tree);
  CannotAssign(Source);
}

template <typename Copy>
void TIcList::AssignFrom(const TIcContainer& Source, const Copy& copyAll) {
  CheckHandlersMatch(Source);
  Clear();
  // Source may be this list, now empty.
  if (Source.IsNotEmpty() && FItemHandler->OnCopyItem() == nullptr) Error(u"OnCopyItems not assigned");
  copyAll();
}

void TIcList::AssignIcList(const TIcList* Source) {
  if (Source == nullptr) return Clear();
  AssignFrom(*Source, [&] {
    TIcCopyItemProc copy = FItemHandler->OnCopyItem();
    for (TIcListNode* node = Source->FPFirstNode; node != nullptr; node = node->PNextNode) copy(ItemOf(node), InsertItemLast());
  });
}

void TIcList::AssignIcTree(const TIcTree* Source) {
  if (Source == nullptr) return Clear();
  AssignFrom(*Source, [&] {
    TIcCopyItemProc copy = FItemHandler->OnCopyItem();
    Source->Iterate([&](void* item) { copy(item, InsertItemLast()); });
  });
}

void TIcList::AssignIcVector(const TIcVector* Source) {
  if (Source == nullptr) return Clear();
  AssignFrom(*Source, [&] {
    TIcCopyItemProc copy = FItemHandler->OnCopyItem();
    for (int32_t i = 0; i < Source->Count(); ++i) copy(Source->PItemAt(i), InsertItemLast());
  });
}

// ---- nodes and links

TIcListNode* TIcList::NewNode() {
  void* memory = std::malloc(sizeof(TIcListNode) + ItemBytes());
  if (memory == nullptr) throw std::bad_alloc();
  auto* node = static_cast<TIcListNode*>(memory);
  node->PPreviousNode = node->PNextNode = nullptr;
  return node;
}

void* TIcList::Initialised(void* PItem) {
  if (FItemHandler->OnInitItem() != nullptr) FItemHandler->OnInitItem()(PItem);
  return PItem;
}

void TIcList::LinkAfter(TIcListNode* Node, TIcListNode* Target) {
  if (Target == nullptr) {  // last
    Node->PNextNode = nullptr;
    Node->PPreviousNode = FPLastNode;
    if (FPLastNode != nullptr) FPLastNode->PNextNode = Node;
    else FPFirstNode = Node;
    FPLastNode = Node;
    return;
  }
  Node->PNextNode = Target->PNextNode;
  Node->PPreviousNode = Target;
  Target->PNextNode = Node;
  if (Node->PNextNode != nullptr) Node->PNextNode->PPreviousNode = Node;
  else FPLastNode = Node;
}

void TIcList::LinkBefore(TIcListNode* Node, TIcListNode* Target) {
  if (Target == nullptr) {  // first
    Node->PPreviousNode = nullptr;
    Node->PNextNode = FPFirstNode;
    if (FPFirstNode != nullptr) FPFirstNode->PPreviousNode = Node;
    else FPLastNode = Node;
    FPFirstNode = Node;
    return;
  }
  Node->PPreviousNode = Target->PPreviousNode;
  Node->PNextNode = Target;
  Target->PPreviousNode = Node;
  if (Node->PPreviousNode != nullptr) Node->PPreviousNode->PNextNode = Node;
  else FPFirstNode = Node;
}

void TIcList::Unlink(TIcListNode* Node) {
  if (Node->PPreviousNode != nullptr) Node->PPreviousNode->PNextNode = Node->PNextNode;
  else FPFirstNode = Node->PNextNode;
  if (Node->PNextNode != nullptr) Node->PNextNode->PPreviousNode = Node->PPreviousNode;
  else FPLastNode = Node->PPreviousNode;
}

void TIcList::DeleteNode(TIcListNode* Node, bool CallFree) {
  Unlink(Node);
  if (CallFree && FItemHandler->OnFreeItem() != nullptr) FItemHandler->OnFreeItem()(ItemOf(Node));
  std::free(Node);
  --FCount;
}

// ---- insertion

void* TIcList::InsertItemFirst() { return Initialised(InsertItemFirstNoInit()); }
void* TIcList::InsertItemLast() { return Initialised(InsertItemLastNoInit()); }
void* TIcList::InsertItemAfter(void* PItem) { return Initialised(InsertItemAfterNoInit(PItem)); }
void* TIcList::InsertItemBefore(void* PItem) { return Initialised(InsertItemBeforeNoInit(PItem)); }

void* TIcList::InsertItemFirstNoInit() { return InsertItemBeforeNoInit(nullptr); }
void* TIcList::InsertItemLastNoInit() { return InsertItemAfterNoInit(nullptr); }

void* TIcList::InsertItemAfterNoInit(void* PItem) {
  TIcListNode* node = NewNode();
  LinkAfter(node, PItem != nullptr ? NodeOf(PItem) : nullptr);
  ++FCount;
  return ItemOf(node);
}

void* TIcList::InsertItemBeforeNoInit(void* PItem) {
  TIcListNode* node = NewNode();
  LinkBefore(node, PItem != nullptr ? NodeOf(PItem) : nullptr);
  ++FCount;
  return ItemOf(node);
}

// ---- deletion

void TIcList::Delete(void* PItem) {
  if (PItem == nullptr) Error(u"Item is nil");
  DeleteNode(NodeOf(PItem), true);
}

void TIcList::DeleteNoFree(void* PItem) {
  if (PItem == nullptr) Error(u"Item is nil");
  DeleteNode(NodeOf(PItem), false);
}

void TIcList::DeleteFirst() {
  if (FPFirstNode == nullptr) Error(u"Container is empty");
  DeleteNode(FPFirstNode, true);
}

void TIcList::DeleteFirstNoFree() {
  if (FPFirstNode == nullptr) Error(u"Container is empty");
  DeleteNode(FPFirstNode, false);
}

void TIcList::DeleteLast() {
  if (FPLastNode == nullptr) Error(u"Container is empty");
  DeleteNode(FPLastNode, true);
}

void TIcList::DeleteLastNoFree() {
  if (FPLastNode == nullptr) Error(u"Container is empty");
  DeleteNode(FPLastNode, false);
}

void TIcList::Clear() {
  TIcFreeItemProc freeItem = FItemHandler->OnFreeItem();
  TIcListNode* node = FPFirstNode;
  while (node != nullptr) {
    TIcListNode* next = node->PNextNode;
    if (freeItem != nullptr) freeItem(ItemOf(node));
    std::free(node);
    node = next;
  }
  FPFirstNode = FPLastNode = nullptr;
  FCount = 0;
}

void TIcList::RemoveAll(void* PItem, TIcSameItemsFunc SameItems) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  for (TIcListNode* node = FPFirstNode; node != nullptr;) {
    TIcListNode* next = node->PNextNode;
    if (SameItems(ItemOf(node), PItem)) DeleteNode(node, true);
    node = next;
  }
}

void TIcList::RemoveAll(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  for (TIcListNode* node = PStartItem != nullptr ? NodeOf(PStartItem) : FPFirstNode; node != nullptr;) {
    TIcListNode* next = node->PNextNode;
    if (SameItems(ItemOf(node), PItem, Extra)) DeleteNode(node, true);
    node = next;
  }
}

void TIcList::RemoveAllBack(void* PItem, TIcSameItemsFunc SameItems) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  for (TIcListNode* node = FPLastNode; node != nullptr;) {
    TIcListNode* previous = node->PPreviousNode;
    if (SameItems(ItemOf(node), PItem)) DeleteNode(node, true);
    node = previous;
  }
}

void TIcList::RemoveAllBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  for (TIcListNode* node = PStartItem != nullptr ? NodeOf(PStartItem) : FPLastNode; node != nullptr;) {
    TIcListNode* previous = node->PPreviousNode;
    if (SameItems(ItemOf(node), PItem, Extra)) DeleteNode(node, true);
    node = previous;
  }
}

// ---- navigation

void* TIcList::PFirstItem() const { return ItemOf(FPFirstNode); }
void* TIcList::PLastItem() const { return ItemOf(FPLastNode); }

void* TIcList::PNextItem(void* PItem) const { return PItem != nullptr ? ItemOf(NodeOf(PItem)->PNextNode) : nullptr; }

void* TIcList::PPreviousItem(void* AItem) const {
  return AItem != nullptr ? ItemOf(NodeOf(AItem)->PPreviousNode) : ItemOf(FPLastNode);
}

// ---- searches

template <typename Same>
TIcListNode* TIcList::FindForward(TIcListNode* Start, const Same& same) const {
  for (TIcListNode* node = Start; node != nullptr; node = node->PNextNode)
    if (same(ItemOf(node))) return node;
  return nullptr;
}

template <typename Same>
TIcListNode* TIcList::FindBackward(TIcListNode* Start, const Same& same) const {
  for (TIcListNode* node = Start; node != nullptr; node = node->PPreviousNode)
    if (same(ItemOf(node))) return node;
  return nullptr;
}

void* TIcList::PItemOf(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return ItemOf(FindForward(FPFirstNode, [&](void* item) { return SameItems(item, PItem); }));
}

void* TIcList::PItemOf(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcListNode* start = PStartItem != nullptr ? NodeOf(PStartItem) : FPFirstNode;
  return ItemOf(FindForward(start, [&](void* item) { return SameItems(item, PItem, Extra); }));
}

void* TIcList::PItemOfBack(void* PItem, TIcSameItemsFunc SameItems) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  return ItemOf(FindBackward(FPLastNode, [&](void* item) { return SameItems(item, PItem); }));
}

void* TIcList::PItemOfBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  if (SameItems == nullptr) Error(u"SameItems not assigned");
  TIcListNode* start = PStartItem != nullptr ? NodeOf(PStartItem) : FPLastNode;
  return ItemOf(FindBackward(start, [&](void* item) { return SameItems(item, PItem, Extra); }));
}

bool TIcList::Exists(void* PItem, TIcSameItemsFunc SameItems) const { return PItemOf(PItem, SameItems) != nullptr; }

bool TIcList::Exists(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  return PItemOf(PItem, SameItems, PStartItem, Extra) != nullptr;
}

bool TIcList::ExistsBack(void* PItem, TIcSameItemsFunc SameItems) const {
  return PItemOfBack(PItem, SameItems) != nullptr;
}

bool TIcList::ExistsBack(void* PItem, TIcSameItemsExFunc SameItems, void* PStartItem, void* Extra) const {
  return PItemOfBack(PItem, SameItems, PStartItem, Extra) != nullptr;
}

bool TIcList::ExistAll(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem,
                       void* Extra) const {
  for (void* item : PItems)
    if (!Exists(item, SameItems, PStartItem, Extra)) return false;
  return true;
}

bool TIcList::ExistsAny(std::span<void* const> PItems, TIcSameItemsExFunc SameItems, void* PStartItem,
                        void* Extra) const {
  for (void* item : PItems)
    if (Exists(item, SameItems, PStartItem, Extra)) return true;
  return false;
}

// ---- walks

void TIcList::Iterate(const TIcIterateItemProc& AItemCallback) const {
  if (!AItemCallback) Error(u"IterateItems not assigned");
  for (TIcListNode* node = FPFirstNode; node != nullptr; node = node->PNextNode) AItemCallback(ItemOf(node));
}

bool TIcList::Iterate(const TIcIterateItemExFunc& AItemCallback, void* PStartItem, void* Extra) const {
  if (!AItemCallback) Error(u"IterateItems not assigned");
  for (TIcListNode* node = PStartItem != nullptr ? NodeOf(PStartItem) : FPFirstNode; node != nullptr;
       node = node->PNextNode)
    if (!AItemCallback(ItemOf(node), Extra)) return false;
  return true;
}

std::unique_ptr<TIcListEnumerator> TIcList::GetEnumerator() const { return std::make_unique<TIcListEnumerator>(this); }

bool TIcListEnumerator::MoveNext() {
  if (!FStarted) {
    FStarted = true;
    FItem = FList->PFirstItem() != nullptr ? TIcList::NodeOf(FList->PFirstItem()) : nullptr;
  } else if (FItem != nullptr) {
    FItem = FItem->PNextNode;
  }
  return FItem != nullptr;
}

// ---- moving

void TIcList::MoveAfter(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr || PSourceItem == PTargetItem) return;
  TIcListNode* node = NodeOf(PSourceItem);
  Unlink(node);
  LinkAfter(node, PTargetItem != nullptr ? NodeOf(PTargetItem) : nullptr);
}

void TIcList::MoveBefore(void* PSourceItem, void* PTargetItem) {
  if (PSourceItem == nullptr || PSourceItem == PTargetItem) return;
  TIcListNode* node = NodeOf(PSourceItem);
  Unlink(node);
  LinkBefore(node, PTargetItem != nullptr ? NodeOf(PTargetItem) : nullptr);
}

void TIcList::MoveFirst(void* PItem) { MoveBefore(PItem, nullptr); }
void TIcList::MoveLast(void* PItem) { MoveAfter(PItem, nullptr); }

// ---- sorting

template <typename TakeSecond>
void TIcList::SortWith(const TakeSecond& takeSecond) {
  TIcListNode* chain = FPFirstNode;
  TIcListNode* head = detail::SortChainRun(chain, FCount, &TIcListNode::PNextNode, takeSecond);
  TIcListNode* previous = nullptr;
  for (TIcListNode* node = head; node != nullptr; node = node->PNextNode) {
    node->PPreviousNode = previous;
    previous = node;
  }
  FPFirstNode = head;
  FPLastNode = previous;
}

void TIcList::Sort(TIcCompareItemsFunc CompareItems) {
  if (CompareItems == nullptr && FCount >= 2) Error(u"CompareItems not assigned");
  if (FCount < 2) return;
  SortWith([&](TIcListNode* a, TIcListNode* b) { return CompareItems(ItemOf(a), ItemOf(b)) > 0; });
}

void TIcList::Sort(TIcCompareItemsExFunc CompareItems, void* Extra) {
  if (CompareItems == nullptr && FCount >= 2) Error(u"CompareItems not assigned");
  if (FCount < 2) return;
  SortWith([&](TIcListNode* a, TIcListNode* b) { return CompareItems(ItemOf(a), ItemOf(b), Extra) > 0; });
}

void TIcList::SortDesc(TIcCompareItemsFunc CompareItems) {
  if (CompareItems == nullptr && FCount >= 2) Error(u"CompareItems not assigned");
  if (FCount < 2) return;
  SortWith([&](TIcListNode* a, TIcListNode* b) { return CompareItems(ItemOf(a), ItemOf(b)) < 0; });
}

void TIcList::SortDesc(TIcCompareItemsExFunc CompareItems, void* Extra) {
  if (CompareItems == nullptr && FCount >= 2) Error(u"CompareItems not assigned");
  if (FCount < 2) return;
  SortWith([&](TIcListNode* a, TIcListNode* b) { return CompareItems(ItemOf(a), ItemOf(b), Extra) < 0; });
}

// ---- streams

void TIcList::ReadContainer(TIcBinaryReader& Reader, TIcStreamInfos StreamInfos, void* Extra) {
  ReadLinearContainer(Reader, StreamInfos, Extra);
}

void TIcList::WriteContainer(TIcBinaryWriter& Writer, TIcStreamInfos StreamInfos, void* Extra) {
  WriteLinearContainer(Writer, StreamInfos, Extra, ListMagic);
}

}  // namespace conversion
