/*
 * Keeps objects for scripts in containers, some of which free what they hold. An object comes
 * under an owner through HtScriptAdopt or HtSetOwner and leaves it either through HtFreeOwned or,
 * handed back to the parser, through HtScriptDisown. Components and collection items are held as
 * raw pointers with a pointer back to their container, so both sides must change together. Object
 * lists, stacks and queues hold handles instead, which read as none once the object is freed.
 * Entries are taken out before their objects are freed, and ReleaseOwned drops an entry without
 * freeing anything.
 */
#include "vyk/htscriptparse/ScriptContainers.h"

#include <algorithm>
#include <utility>

#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

[[noreturn]] void OutOfBounds(int32_t Index) { HtListIndexError(Index); }
void Check(int32_t Index, int32_t Count) { HtCheckListIndex(Index, Count); }

}  // namespace

// --- TComponent ---

TComponent::~TComponent() {
  // The list is emptied before the first child is freed, so a ReleaseOwned call arriving during
  // the loop finds nothing to erase and cannot disturb the iteration.
  std::vector<TComponent*> owned;
  owned.swap(FComponents);
  for (TComponent* c : owned) {
    c->FOwner = nullptr;
    HtFreeOwned(c);
  }
}

TComponent* TComponent::Component(int32_t Index) const {
  Check(Index, ComponentCount());
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(const String& AName) const {
  // Unnamed components have an empty FName, so an empty search would otherwise match the first of
  // them.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (platform::SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(THtScriptParser& P, TComponent* AComponent) {
  if (!AComponent) throw EHtScriptException(u"Object instance expected");
  // The size limit is tested before the adoption, so a refusal leaves the component with its
  // former holder.
  P.CheckListEntries(FComponents.size() + 1);
  HtScriptAdopt(P, *this, AComponent);
  AComponent->FOwner = this;
  FComponents.push_back(AComponent);
}

void TComponent::RemoveComponent(THtScriptParser& P, TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // ReleaseOwned comes first: it clears FOwner and drops the entry, so this destructor can no
  // longer free the component that P takes back.
  ReleaseOwned(AComponent);
  HtScriptDisown(P, AComponent);
}

// AComponent must not be null. Unlike InsertComponent this needs no parser, as nothing is taken
// from a parser's list.
void TComponent::Own(TComponent* AComponent) {
  AComponent->FOwner = this;
  FComponents.push_back(AComponent);
  HtSetOwner(AComponent, this);
}

void TComponent::ReleaseOwned(TObject* Obj) {
  auto it = std::find(FComponents.begin(), FComponents.end(), Obj);
  if (it == FComponents.end()) return;
  (*it)->FOwner = nullptr;
  FComponents.erase(it);
}

// --- TObjectList ---

TObjectList::~TObjectList() { Clear(); }

void TObjectList::SetOwnsObjects(bool Value) {
  // Setting the present value again is accepted even with items in the list.
  if (Value == FOwnsObjects) return;
  if (!FItems.empty()) throw EHtScriptException(u"OwnsObjects can change only while the list is empty");
  FOwnsObjects = Value;
}

TObject* TObjectList::Get(int32_t Index) const {
  Check(Index, Count());
  return HtObjectOfHandle(FItems[static_cast<size_t>(Index)]);
}

void TObjectList::Put(THtScriptParser& P, int32_t Index, TObject* Item) {
  Check(Index, Count());
  TObject* old = HtObjectOfHandle(FItems[static_cast<size_t>(Index)]);
  // Putting the same object back must stop here; otherwise an owning list would free the item it
  // has just stored.
  if (old == Item) return;
  // Adoption precedes the overwrite, so an exception from it leaves the old item in place and
  // still owned.
  if (FOwnsObjects) HtScriptAdopt(P, *this, Item);
  FItems[static_cast<size_t>(Index)] = HtObjectHandle(Item);
  if (FOwnsObjects) HtFreeOwned(old);
}

int32_t TObjectList::Add(THtScriptParser& P, TObject* Item) {
  Insert(P, Count(), Item);
  return Count() - 1;
}

void TObjectList::Insert(THtScriptParser& P, int32_t Index, TObject* Item) {
  if (Index < 0 || Index > Count()) OutOfBounds(Index);
  P.CheckListEntries(FItems.size() + 1);
  if (FOwnsObjects) HtScriptAdopt(P, *this, Item);
  FItems.insert(FItems.begin() + Index, HtObjectHandle(Item));
}

void TObjectList::Delete(int32_t Index) {
  Check(Index, Count());
  TObject* item = HtObjectOfHandle(FItems[static_cast<size_t>(Index)]);
  // The entry goes before the object is freed, so the list does not hold a dying item while its
  // destructor runs.
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) HtFreeOwned(item);
}

int32_t TObjectList::Remove(TObject* Item) {
  const int32_t at = IndexOf(Item);
  if (at >= 0) Delete(at);
  return at;
}

TObject* TObjectList::Extract(THtScriptParser& P, TObject* Item) {
  const int32_t at = IndexOf(Item);
  // The null test matters because a freed item's slot reads as none, and IndexOf would find it for
  // a null Item.
  if (at < 0 || !Item) return nullptr;
  FItems.erase(FItems.begin() + at);
  if (FOwnsObjects) HtScriptDisown(P, Item);
  return Item;
}

int32_t TObjectList::IndexOf(TObject* Item) const {
  // A freed item's handle names nothing: none matches it.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (HtObjectOfHandle(FItems[i]) == Item) return static_cast<int32_t>(i);
  return -1;
}

void TObjectList::Clear() {
  std::vector<uint64_t> items;
  items.swap(FItems);
  if (!FOwnsObjects) return;
  // Handles are resolved one by one in the loop, so an item destroyed by freeing an earlier one
  // reads as none, not as a dangling pointer.
  for (uint64_t h : items) HtFreeOwned(HtObjectOfHandle(h));
}

void TObjectList::ReleaseOwned(TObject* Obj) {
  const int32_t at = IndexOf(Obj);
  if (at >= 0) FItems.erase(FItems.begin() + at);
}

// --- TOrderedList ---

TObject* TOrderedList::Push(TObject* AObject) {
  HtCheckListGrowth(FItems.size() + 1);
  FItems.push_back(HtObjectHandle(AObject));
  return AObject;
}

TObject* TOrderedList::Pop() {
  if (FItems.empty()) OutOfBounds(-1);
  uint64_t h;
  if (TakesNewest()) {
    h = FItems.back();
    FItems.pop_back();
  } else {
    h = FItems.front();
    FItems.pop_front();
  }
  return HtObjectOfHandle(h);
}

TObject* TOrderedList::Peek() const {
  if (FItems.empty()) OutOfBounds(-1);
  return HtObjectOfHandle(TakesNewest() ? FItems.back() : FItems.front());
}

// --- TCollectionItem, TCollection ---

int32_t TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  // The search is linear, and relies on FCollection being set only while the item is in FItems.
  return static_cast<int32_t>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int32_t Value) {
  if (!FCollection) return;
  auto& items = FCollection->FItems;
  const int32_t current = Index();
  Check(Value, static_cast<int32_t>(items.size()));
  // Value is the place after the move, counted with the item already taken out: in A B C D, moving
  // A to 2 leaves B C D, then gives B C A D.
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Item(int32_t Index) const {
  Check(Index, Count());
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int32_t Index) {
  if (Index < 0 || Index > Count()) OutOfBounds(Index);
  HtCheckListGrowth(FItems.size() + 1);
  auto* item = new TCollectionItem;
  item->FCollection = this;
  // The counter is not wound back by Delete or Clear: two items get 0 and 1, and after a Clear the
  // next gets 2.
  item->FID = FNextID++;
  FItems.insert(FItems.begin() + Index, item);
  HtSetOwner(item, this);
  return item;
}

void TCollection::Own(TCollectionItem* Item) {
  Item->FCollection = this;
  Item->FID = FNextID++;
  FItems.push_back(Item);
  HtSetOwner(Item, this);
}

void TCollection::Delete(int32_t Index) {
  Check(Index, Count());
  TCollectionItem* item = FItems[static_cast<size_t>(Index)];
  FItems.erase(FItems.begin() + Index);
  // The back pointer is cleared before freeing, so Index answers -1 and SetIndex does nothing from
  // here on.
  item->FCollection = nullptr;
  HtFreeOwned(item);
}

void TCollection::Clear() {
  std::vector<TCollectionItem*> items;
  items.swap(FItems);
  for (TCollectionItem* item : items) {
    item->FCollection = nullptr;
    HtFreeOwned(item);
  }
}

TCollectionItem* TCollection::FindItemID(int32_t ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::ReleaseOwned(TObject* Obj) {
  auto it = std::find(FItems.begin(), FItems.end(), Obj);
  // An object that is not an entry is ignored, so a late or repeated call does no harm to the
  // list.
  if (it == FItems.end()) return;
  (*it)->FCollection = nullptr;
  FItems.erase(it);
}

}  // namespace vyk
