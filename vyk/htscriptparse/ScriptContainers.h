// The runtime's containers that scripts make: components with an owner that frees them
// (TComponent), the list that owns its objects (TObjectList), collections that own items
// of one class (TCollection, TCollectionItem) and the stack and queue of objects
// (TObjectStack, TObjectQueue, over TOrderedList). Our own small stand-ins; what an owner
// holds follows the rule of ScriptOwnership.h. Indexes outside the items raise
// ERangeError "List index out of bounds (%d)".
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htscriptparse/ScriptOwnership.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

class THtScriptParser;

// A component and the components it owns, freed with it.
class TComponent : public TObject, public THtObjectOwner {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  ~TComponent() override;

  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }
  TComponent* Owner() const { return FOwner; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  TComponent* Component(int32_t Index) const;
  // The first owned component of that name (compared without case); none when none.
  TComponent* FindComponent(const String& AName) const;
  // AComponent, one of P's objects without an owner, becomes this one's.
  void InsertComponent(THtScriptParser& P, TComponent* AComponent);
  // An owned AComponent leaves this owner and returns to P's list; others are left as
  // they are.
  void RemoveComponent(THtScriptParser& P, TComponent* AComponent);
  // A component made with this owner joins it.
  void Own(TComponent* AComponent);

  void ReleaseOwned(TObject* Obj) override;
  TObject* OwnerObject() override { return this; }

 private:
  String FName;
  int32_t FTag = 0;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
};

// Items kept by handle, so that an item freed meanwhile reads as none. An owning list
// (the default) frees what it deletes, removes, replaces or clears, and every item with
// itself; Extract hands an item back to the parser.
class TObjectList : public TObject, public THtObjectOwner {
 public:
  TObjectList() = default;
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  ~TObjectList() override;

  bool OwnsObjects() const { return FOwnsObjects; }
  // Changes only while the list is empty: items taken without an owner cannot become
  // owned behind the script's back, nor owned ones be let go unowned.
  void SetOwnsObjects(bool Value);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TObject* Get(int32_t Index) const;
  void Put(THtScriptParser& P, int32_t Index, TObject* Item);
  int32_t Add(THtScriptParser& P, TObject* Item);
  // Index may be Count (appends).
  void Insert(THtScriptParser& P, int32_t Index, TObject* Item);
  void Delete(int32_t Index);
  // Deletes the first Item and answers where it was, -1 when none.
  int32_t Remove(TObject* Item);
  // Takes the first Item out without freeing it (an owned one returns to P's list);
  // answers it, none when it is not in the list.
  TObject* Extract(THtScriptParser& P, TObject* Item);
  int32_t IndexOf(TObject* Item) const;
  void Clear();

  void ReleaseOwned(TObject* Obj) override;
  TObject* OwnerObject() override { return this; }

 private:
  void CheckIndex(int32_t Index, int32_t Last) const;

  bool FOwnsObjects = true;
  std::vector<uint64_t> FItems;
};

// References in order, not owned (by handle: an item freed meanwhile pops as none).
// Popping or peeking an empty one raises "List index out of bounds (-1)".
class TOrderedList : public TObject {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool AtLeast(int32_t ACount) const { return Count() >= ACount; }
  TObject* Push(TObject* AObject);
  TObject* Pop();
  TObject* Peek() const;

 protected:
  // Where the next Pop and Peek read: the newest item (a stack) or the oldest (a queue).
  virtual bool TakesNewest() const = 0;

 private:
  std::deque<uint64_t> FItems;
};

class TObjectStack : public TOrderedList {
 protected:
  bool TakesNewest() const override { return true; }
};

class TObjectQueue : public TOrderedList {
 protected:
  bool TakesNewest() const override { return false; }
};

class TCollection;

// An item of a collection, freed with it; freed alone it leaves the collection.
class TCollectionItem : public TObject {
 public:
  TCollection* Collection() const { return FCollection; }
  int32_t ID() const { return FID; }
  // Its place in the collection; -1 outside one.
  int32_t Index() const;
  // Moves the item to Value within its collection.
  void SetIndex(int32_t Value);
  const String& DisplayName() const { return FDisplayName; }
  void SetDisplayName(const String& Value) { FDisplayName = Value; }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int32_t FID = 0;
  String FDisplayName;
};

// Items of one class (TCollectionItem), numbered by an ID that never repeats.
class TCollection : public TObject, public THtObjectOwner {
 public:
  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCollectionItem* Item(int32_t Index) const;
  TCollectionItem* Add();
  // Index may be Count (appends).
  TCollectionItem* Insert(int32_t Index);
  void Delete(int32_t Index);
  void Clear();
  // The item with that ID; none when none has it.
  TCollectionItem* FindItemID(int32_t ID) const;
  // Item joins this collection at its end (an item made with this collection).
  void Own(TCollectionItem* Item);

  void ReleaseOwned(TObject* Obj) override;
  TObject* OwnerObject() override { return this; }

 private:
  friend class TCollectionItem;
  std::vector<TCollectionItem*> FItems;
  int32_t FNextID = 0;
};

}  // namespace vyk
