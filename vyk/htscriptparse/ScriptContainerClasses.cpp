// The containers as scripts make and use them: TCollection (with its items) and
// TComponent in the common group, TObjectList, TObjectStack and TObjectQueue in the
// container group. Who frees what follows ScriptOwnership.h; the member sets are listed
// in this folder's README.
#include <memory>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptContainers.h"
#include "vyk/htscriptparse/ScriptEnumerator.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptLists.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk {

namespace {

// Shorthand for HtNativeRoutineOf that keeps the registrations below readable; the lambda is
// forwarded, so its captures move along with it.
template <class F>
std::shared_ptr<THtNativeRoutine> R(F&& Routine) {
  return HtNativeRoutineOf(std::forward<F>(Routine));
}

// Walks the items by index, reading the count anew at every step.
template <class TContainer, TObject* (*TItem)(TContainer*, int32_t)>
class TIndexEnumerator : public THtScriptEnumerator {
 public:
  // The static_cast does not check the type, so Create may only be set as the enumerator class of
  // a script class whose instances are TContainer objects. The handle is taken now, while the
  // container is known to exist.
  explicit TIndexEnumerator(TObject* Instance)
      : FList(static_cast<TContainer*>(Instance)), FHandle(HtObjectHandle(Instance)) {}
  static std::unique_ptr<THtScriptEnumerator> Create(TObject* Instance) {
    return std::make_unique<TIndexEnumerator>(Instance);
  }
  // Freeing the container ends the walk.
  bool Next() override { return HtObjectOfHandle(FHandle) == FList && ++FIndex < FList->Count(); }
  // Only meaningful after a Next that answered true: before the first one FIndex is -1, and this
  // method does not check the handle again.
  void GetCurrent(platform::Variant& Value) override { Value = HtVarFromObject(TItem(FList, FIndex)); }

 private:
  TContainer* FList;
  // Next resolves this handle and compares the result with FList before it reads the count. The
  // raw pointer alone cannot tell that the container has been freed.
  uint64_t FHandle;
  // Stands one before the first item because Next increments before it compares: two items give 0
  // and 1, then 2 fails against the count. Since the count is read each time, an item appended
  // during the walk is still reached.
  int32_t FIndex = -1;
};

// These two adapters give the differently named accessors one signature, as the TItem template
// parameter requires.
TObject* ObjectListItem(TObjectList* L, int32_t I) { return L->Get(I); }
TObject* CollectionItem(TCollection* C, int32_t I) { return C->Item(I); }

// The item's native class is needed both for registering the item and for the check in the
// collection's constructor. The local static registers it once and answers the same record from
// then on.
const THtNativeClass* CollectionItemClass() {
  static const THtNativeClass* const native =
      HtRegisterNativeClass<TCollectionItem>(u"TCollectionItem", u"Classes");
  return native;
}

// The owner a script names must be its own: a host's or the engine's object never frees
// what a script makes.
THtScriptParser& CallerOwning(const TObject* Owner) {
  // Answers the parser of the running script call after checking Owner against it. A null Owner
  // passes, which is how constructors called with nil get through. The check throws before the
  // caller has changed anything, so it belongs ahead of the allocation or insertion it guards.
  THtScriptParser& p = HtScriptCaller();
  if (Owner && !HtScriptOwnsObject(p, Owner)) throw EHtScriptException(u"Object is not the script's to give an owner");
  return p;
}

}  // namespace

// Registers the collection and its item class with one parser. The native records are static and
// shared by all parsers, while the script classes and their members are added to P on each call.
void HtRegisterCollectionClass(THtScriptParser& P) {
  static const THtNativeClass* const native = HtRegisterNativeClass<TCollection>(u"TCollection", u"Classes");
  const THtNativeClass* itemNative = CollectionItemClass();
  using C = TCollection;
  using I = TCollectionItem;
  // Items are of one class: nil, or the item class itself.
  TScriptClass* c = P.RegisterClass(u"Create(ItemClass: TObject)", R([itemNative](TObject* ItemClass) -> TObject* {
                                      // A class named in a script arrives as its TScriptClass
                                      // object, so the parameter is a plain TObject that is cast
                                      // here. An ordinary instance makes the cast answer null.
                                      auto* given = dynamic_cast<TScriptClass*>(ItemClass);
                                      // nil is accepted. Otherwise the argument must be a script
                                      // class with a native class that is, or descends from,
                                      // TCollectionItem; anything else raises the error before a
                                      // collection is made.
                                      if (ItemClass && (!given || !given->ClassPtr ||
                                                        !given->ClassPtr->InheritsFrom(itemNative)))
                                        throw EHtScriptException(u"Collection item class expected");
                                      return new TCollection;
                                    }),
                                    native);
  // The same walker serves TObjectList with another accessor; here it reads through
  // CollectionItem.
  c->EnumeratorClass = TIndexEnumerator<C, CollectionItem>::Create;
  // No setter routine is given, so Count is read-only for scripts. The empty index type makes it a
  // plain property.
  c->RegisterProperty(u"Count", u"Integer", R([](C* L) { return L->Count(); }), nullptr, String(), false);
  // The index type and the final true make this the default indexed property, so a script can
  // write c[0] for c.Items[0].
  c->RegisterProperty(u"Items", u"TObject", R([](C* L, int32_t N) -> TObject* { return L->Item(N); }), nullptr,
                      u"Integer", true);
  // The last argument is AutoFreeResult. It is false because the new item belongs to the
  // collection and must not be freed as a temporary result.
  c->RegisterMethod(u"Add: TObject", R([](C* L) -> TObject* { return L->Add(); }), false);
  c->RegisterMethod(u"Insert(Index: Integer): TObject", R([](C* L, int32_t N) -> TObject* { return L->Insert(N); }),
                    false);
  c->RegisterMethod(u"Delete(Index: Integer)", R([](C* L, int32_t N) { L->Delete(N); }), false);
  c->RegisterMethod(u"Clear", R([](C* L) { L->Clear(); }), false);
  // Looks for the item's ID, which is a property of its own beside Index, so the two numbers must
  // not be mixed up.
  c->RegisterMethod(u"FindItemID(ID: Integer): TObject",
                    R([](C* L, int32_t N) -> TObject* { return L->FindItemID(N); }), false);
  // An item made alone joins the collection it names; without one it is the parser's.
  TScriptClass* item = P.RegisterClass(u"Create(Collection: TObject)", R([](TObject* Owner) -> TObject* {
                                         // The cast gives null both for nil and for an object of
                                         // another class; the next line tells them apart by
                                         // looking at Owner again, and only the second case is an
                                         // error.
                                         auto* owner = dynamic_cast<TCollection*>(Owner);
                                         if (Owner && !owner) throw EHtScriptException(u"Invalid class typecast");
                                         CallerOwning(owner);
                                         // Asks for room for one more: an owner with 4 items is
                                         // checked for 5. This check and the two before it come
                                         // ahead of the allocation, so a refusal leaves no item
                                         // behind.
                                         if (owner) HtCheckListGrowth(static_cast<size_t>(owner->Count()) + 1);
                                         auto* made = new TCollectionItem;
                                         // From here the collection owns the item. Without an
                                         // owner the object is just answered to the caller.
                                         if (owner) owner->Own(made);
                                         return made;
                                       }),
                                       itemNative);
  item->RegisterProperty(u"Collection", u"TObject", R([](I* It) -> TObject* { return It->Collection(); }), nullptr,
                         String(), false);
  item->RegisterProperty(u"ID", u"Integer", R([](I* It) { return It->ID(); }), nullptr, String(), false);
  // Index is one of the two item properties that can be written; Collection and ID are fixed from
  // the script's side, as they have no setter.
  item->RegisterProperty(u"Index", u"Integer", R([](I* It) { return It->Index(); }),
                         R([](I* It, int32_t N) { It->SetIndex(N); }), String(), false);
  item->RegisterProperty(u"DisplayName", u"string", R([](I* It) { return It->DisplayName(); }),
                         R([](I* It, const String& S) { It->SetDisplayName(S); }), String(), false);
}

// Follows the pattern of the collection item: the constructor takes an optional owner, and the
// members are added to the script class afterwards.
void HtRegisterComponentClass(THtScriptParser& P) {
  static const THtNativeClass* const native = HtRegisterNativeClass<TComponent>(u"TComponent", u"Classes");
  using C = TComponent;
  P.RegisterClass(u"Create(AOwner: TObject)", R([](TObject* Owner) -> TObject* {
                    auto* owner = dynamic_cast<TComponent*>(Owner);
                    if (Owner && !owner) throw EHtScriptException(u"Invalid class typecast");
                    // The same order as for collection items: type, ownership and growth are
                    // checked before the component is made, so an error needs no clean-up.
                    CallerOwning(owner);
                    if (owner) HtCheckListGrowth(static_cast<size_t>(owner->ComponentCount()) + 1);
                    auto* made = new TComponent;
                    if (owner) owner->Own(made);
                    return made;
                  }),
                  native);
  // Fetches the script class just registered, so this has to stay after RegisterClass; the result
  // is used without a null test.
  TScriptClass* c = P.FindClassbyNativeClass(native);
  c->RegisterProperty(u"Name", u"string", R([](C* O) { return O->Name(); }),
                      R([](C* O, const String& S) { O->SetName(S); }), String(), false);
  c->RegisterProperty(u"Tag", u"Integer", R([](C* O) { return O->Tag(); }), R([](C* O, int32_t N) { O->SetTag(N); }),
                      String(), false);
  c->RegisterProperty(u"Owner", u"TObject", R([](C* O) -> TObject* { return O->Owner(); }), nullptr, String(), false);
  c->RegisterProperty(u"ComponentCount", u"Integer", R([](C* O) { return O->ComponentCount(); }), nullptr, String(),
                      false);
  // Indexed but not the default property, so a script has to write O.Components[0] and cannot
  // shorten it to O[0].
  c->RegisterProperty(u"Components", u"TObject", R([](C* O, int32_t N) -> TObject* { return O->Component(N); }),
                      nullptr, u"Integer", false);
  c->RegisterMethod(u"FindComponent(const AName: string): TObject",
                    R([](C* O, const String& S) -> TObject* { return O->FindComponent(S); }), false);
  // The component that receives the new one is checked as an owner: it must be the script's own
  // object, just as in the constructor. The parser that the check answers is passed on to
  // InsertComponent.
  c->RegisterMethod(u"InsertComponent(AComponent: TObject)",
                    R([](C* O, C* A) { O->InsertComponent(CallerOwning(O), A); }), false);
  // Removal makes no one an owner, so it passes the calling parser without the owner check.
  c->RegisterMethod(u"RemoveComponent(AComponent: TObject)",
                    R([](C* O, C* A) { O->RemoveComponent(HtScriptCaller(), A); }), false);
}

// Registers the object list, then the stack and the queue, whose common members go on their base
// class. The native record of the base is made before those of the two classes that name it as
// parent.
void HtRegisterObjectListClasses(THtScriptParser& P) {
  static const THtNativeClass* const list = HtRegisterNativeClass<TObjectList>(u"TObjectList", u"Contnrs");
  static const THtNativeClass* const ordered = HtRegisterNativeClass<TOrderedList>(u"TOrderedList", u"Contnrs");
  static const THtNativeClass* const stack =
      HtRegisterNativeClass<TObjectStack, TOrderedList>(u"TObjectStack", u"Contnrs");
  static const THtNativeClass* const queue =
      HtRegisterNativeClass<TObjectQueue, TOrderedList>(u"TObjectQueue", u"Contnrs");
  using L = TObjectList;
  TScriptClass* c = P.RegisterClass(u"Create()", R([]() -> TObject* { return new TObjectList; }), list);
  c->EnumeratorClass = TIndexEnumerator<L, ObjectListItem>::Create;
  c->RegisterProperty(u"Count", u"Integer", R([](L* O) { return O->Count(); }), nullptr, String(), false);
  // A script can change OwnsObjects while the list holds items, so the members below cannot assume
  // one setting for the life of a list.
  c->RegisterProperty(u"OwnsObjects", u"Boolean", R([](L* O) { return O->OwnsObjects(); }),
                      R([](L* O, bool B) { O->SetOwnsObjects(B); }), String(), false);
  // Reading an item needs no check, but writing one goes through CallerOwning: a list that is not
  // the script's own refuses the assignment before Put runs. Add and Insert below are guarded in
  // the same way.
  c->RegisterProperty(u"Items", u"TObject", R([](L* O, int32_t N) { return O->Get(N); }),
                      R([](L* O, int32_t N, TObject* X) { O->Put(CallerOwning(O), N, X); }), u"Integer", true);
  c->RegisterMethod(u"Add(AObject: TObject): Integer",
                    R([](L* O, TObject* X) { return O->Add(CallerOwning(O), X); }), false);
  c->RegisterMethod(u"Insert(Index: Integer; AObject: TObject)",
                    R([](L* O, int32_t N, TObject* X) { O->Insert(CallerOwning(O), N, X); }), false);
  c->RegisterMethod(u"Delete(Index: Integer)", R([](L* O, int32_t N) { O->Delete(N); }), false);
  c->RegisterMethod(u"Remove(AObject: TObject): Integer", R([](L* O, TObject* X) { return O->Remove(X); }), false);
  // Extract answers the object to the script and is given the calling parser, unlike Remove, which
  // answers an Integer and takes no parser.
  c->RegisterMethod(u"Extract(Item: TObject): TObject",
                    R([](L* O, TObject* X) { return O->Extract(HtScriptCaller(), X); }), false);
  c->RegisterMethod(u"IndexOf(AObject: TObject): Integer", R([](L* O, TObject* X) { return O->IndexOf(X); }), false);
  c->RegisterMethod(u"Clear", R([](L* O) { O->Clear(); }), false);
  // The stack and the queue share their base's constructor and members.
  using Q = TOrderedList;
  // One loop registers both classes, since their constructors differ only in the object they make.
  // isStack is captured by value because the routine outlives the loop variable.
  for (const THtNativeClass* kind : {stack, queue}) {
    const bool isStack = kind == stack;
    P.RegisterClass(u"Create()", R([isStack]() -> TObject* {
                      // The cast gives the conditional a common type: TObjectStack* and
                      // TObjectQueue* do not convert to each other, so the expression would not
                      // compile without it.
                      return isStack ? static_cast<TObject*>(new TObjectStack) : new TObjectQueue;
                    }),
                    kind);
  }
  // The base has no constructor registered here and is only looked up. It is used without a null
  // test, so the registration of the stack and the queue has to come first.
  TScriptClass* base = P.FindClassbyNativeClass(ordered);
  base->RegisterProperty(u"Count", u"Integer", R([](Q* O) { return O->Count(); }), nullptr, String(), false);
  base->RegisterMethod(u"AtLeast(ACount: Integer): Boolean", R([](Q* O, int32_t N) { return O->AtLeast(N); }), false);
  // Registered once for both kinds. The routines work through a TOrderedList pointer, so which
  // object Pop or Peek answers is up to the native object and not to anything set here.
  base->RegisterMethod(u"Push(AObject: TObject): TObject", R([](Q* O, TObject* X) { return O->Push(X); }), false);
  base->RegisterMethod(u"Pop: TObject", R([](Q* O) { return O->Pop(); }), false);
  base->RegisterMethod(u"Peek: TObject", R([](Q* O) { return O->Peek(); }), false);
}

}  // namespace vyk
