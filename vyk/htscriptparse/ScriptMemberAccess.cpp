// Member access: obj.Name, obj.Method(a, b), obj[i], s[i], TFoo.Create(x), n.ToString.
// What a name means for the value at hand is found once and cached in the item, keyed by
// the object's own C++ class (or the helper type of a plain value), so that a member is
// looked up again only when a value of another class comes by.
#include <string>
#include <typeinfo>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RTTIMethod.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Errors.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using namespace platform;

namespace {

String Decimal(int64_t N) { return AsciiToString(std::to_string(N)); }

bool IsVisible(THtVisibility V) { return V == THtVisibility::Public || V == THtVisibility::Published; }

// The lookup goes by the object's actual class, not the static type of the pointer. Nil or a class
// without type information gives nullptr, which ends the parent walks of the Find methods at once.
const THtTypeInfo* TypeOfObject(const TObject* Obj) { return Obj ? HtFindTypeInfo(typeid(*Obj)) : nullptr; }

// The name of Obj's class as scripts know it.
String ClassNameOf(const TObject* Obj) {
  // Used for error messages, so it always finds something to say: the reflected name, else that of
  // the native class, else TObject.
  if (const THtTypeInfo* t = TypeOfObject(Obj)) return t->Name;
  const THtNativeClass* c = HtNativeClassOf(Obj);
  return c ? c->ClassName : String(u"TObject");
}

bool SameName(const String& A, const String& B) { return SameText(A, B); }

// ParamAccepts: the kinds of parameter that refuse some argument type codes.
bool ParamAccepts(const THtTypeInfo* Type, int32_t Code) {
  // A parameter without type information takes anything. Integer parameters refuse floating point
  // (4, 5), text (8, 256, 258) and code 22, while a class parameter takes 22 alone. Code 0, which
  // FindRttiMethod uses for an absent argument, passes for an integer but not for a character or a
  // class.
  if (!Type) return true;
  switch (Type->Kind) {
    case THtTypeKind::Integer:
    case THtTypeKind::Int64:
      return Code != 4 && Code != 5 && Code != 8 && Code != 22 && Code != 256 && Code != 258;
    case THtTypeKind::Char:
    case THtTypeKind::WideChar: return Code == 8 || Code == 17 || Code == 18 || Code == 256 || Code == 258;
    case THtTypeKind::ShortString: return Code != 4 && Code != 5 && Code != 7 && Code != 22;
    case THtTypeKind::Class: return Code == 22;
    default: return true;
  }
}

}  // namespace

// --- reflection lookups ---

const THtIndexedPropertyInfo* TScriptExpression::FindIndexedProperty(const TObject* Obj, const String& Name) {
  // The walk goes from the object's own class up through its parents, so a redeclared property
  // hides the inherited one. The name "[" is what obj[i] asks for, and it matches the default
  // property whatever that is called.
  for (const THtTypeInfo* t = TypeOfObject(Obj); t; t = t->Parent)
    for (const THtIndexedPropertyInfo& p : t->IndexedProperties)
      if (Name == u"[" ? p.IsDefault : SameName(p.Name, Name)) return &p;
  return nullptr;
}

// Finds public and published properties alike, where FindPublishedProperty takes the published
// ones alone. ResolveMember asks for the published ones first.
const THtMemberInfo* TScriptExpression::FindRttiProperty(const TObject* Obj, const String& Name) {
  for (const THtTypeInfo* t = TypeOfObject(Obj); t; t = t->Parent)
    for (const THtMemberInfo& p : t->Properties)
      if (IsVisible(p.Visibility) && SameName(p.Name, Name)) return &p;
  return nullptr;
}

const THtMemberInfo* TScriptExpression::FindPublishedProperty(const TObject* Obj, const String& Name) {
  for (const THtTypeInfo* t = TypeOfObject(Obj); t; t = t->Parent)
    for (const THtMemberInfo& p : t->Properties)
      if (p.Visibility == THtVisibility::Published && SameName(p.Name, Name)) return &p;
  return nullptr;
}

const THtMemberInfo* TScriptExpression::FindRttiField(const TObject* Obj, const String& Name) {
  for (const THtTypeInfo* t = TypeOfObject(Obj); t; t = t->Parent)
    if (const THtMemberInfo* f = t->FindField(Name)) return f;
  return nullptr;
}

const THtMethodInfo* TScriptExpression::FindRttiMethod(const TObject* Obj, const TExItem& Item, int32_t Top) {
  const String& name = *Item.MethodName;
  // Remembers the latest method with the right name, in case none accepts the arguments. The
  // caller then gets that one instead of "not found". As the walk moves upward, it is the one from
  // the most distant ancestor.
  const THtMethodInfo* last = nullptr;
  for (const THtTypeInfo* t = TypeOfObject(Obj); t; t = t->Parent) {
    for (const THtMethodInfo& m : t->Methods) {
      if (!SameName(m.Name, name)) continue;
      last = &m;
      // ParamsAccept: exactly the arguments given, each of a type its parameter takes.
      if (static_cast<int32_t>(m.Params.size()) != Item.ParamCount) continue;
      bool accepted = true;
      for (int32_t i = 0; i < Item.ParamCount && accepted; ++i) {
        // The arguments end at Top: with Top 9 and two parameters, they are slots 8 and 9.
        TExVariable* arg = RunStack[static_cast<size_t>(Top - Item.ParamCount + 1 + i)];
        accepted = ParamAccepts(m.Params[static_cast<size_t>(i)].GetType(), arg ? arg->FValue.VType() : 0);
      }
      // The first overload that fits wins, and those of the object's own class are tried before
      // inherited ones. Given a Unicode text (258), an overload taking an integer is passed over
      // and one taking a string is chosen.
      if (accepted) return &m;
    }
  }
  return last;
}

// --- helpers of the evaluator ---

std::vector<int32_t> TScriptExpression::ArgumentTypes(int32_t Top, int32_t Count) {
  // Codes come out in argument order, the first argument first. The get hook runs before the type
  // is read, since it may change the value; an absent slot reports 0.
  std::vector<int32_t> codes;
  for (int32_t i = 0; i < Count; ++i) {
    TExVariable* v = RunStack[static_cast<size_t>(Top - Count + 1 + i)];
    if (!v) {
      codes.push_back(0);
      continue;
    }
    v->RunGetHook();
    codes.push_back(v->FValue.VType());
  }
  return codes;
}

// Use this only for results the slot may own. A wrapper stored here marks the temporary as a
// record holder, so callers whose record belongs to someone else set TempVar's FValue themselves.
void TScriptExpression::StoreResult(int32_t Index, const Variant& Value) {
  TExVariable* temp = TempVar(Index);
  temp->FValue = Value;
  // A record wrapper made for this result belongs to its slot.
  if (Value.VType() == kScriptObjectType)
    if (TObject* o = HtObjectOfHandle(Value.Payload()); o && typeid(*o) == typeid(THtRecordWrapper))
      temp->IsRecord = true;
}

void TScriptExpression::CheckMemberCache(TExItem& Item, const void* Key, const THtNativeClass* Class) {
  // A cached member is valid for one key only, the object's class or the helper type. The first
  // call has no key and nothing to clear. The new key is stored after the clearing, so that it
  // describes what gets resolved next.
  if (Item.LastKey && Item.LastKey != Key) Item.ClearMemberCache();
  Item.LastKey = Key;
  Item.LastClass = Class;
}

// --- CallMember ---

void TScriptExpression::CallMember(TExItem& Item, int32_t Index) {
  if (!Item.MethodName) throw EHtScriptException(u"Error in expression");
  // Guards the slot arithmetic below: the arguments must all be on the stack. A call on a class
  // has no object beneath them, so equality is allowed here, and CallValueMember checks for its
  // object slot itself.
  if (Item.ParamCount > RunStackCount) throw EHtScriptException(u"Error in expression");
  const int32_t top = RunStackCount - 1;
  if (Item.ScriptClass) return CallClassMember(Item, top);
  CallValueMember(Item, Index, top);
}

void TScriptExpression::CallClassMember(TExItem& Item, int32_t Top) {
  TScriptClass* c = Item.ScriptClass;
  // 1.
  if (c->FInheritedGenericHandler) {
    Variant res;
    if (c->FInheritedGenericHandler(fParser, nullptr, *Item.MethodName, RunStack, Top, Item.ParamCount, false,
                                    res)) {
      // A call on a class has no object slot, so the result takes the place of the first argument.
      // Three arguments drop two slots, one drops none, and without arguments a temporary is
      // pushed to hold the result.
      if (Item.ParamCount > 1) {
        RunStackCount -= Item.ParamCount - 1;
      } else if (Item.ParamCount == 0) {
        PushTemp();
      }
      StoreResult(RunStackCount - 1, res);
      return;
    }
  }
  // 2.
  TScriptFunc* f = c->FindMethod(*Item.MethodName, ArgumentTypes(Top, Item.ParamCount), true);
  if (!f) fParser->RaiseScriptErrorFmt(u"Method %s not found in class %s", {*Item.MethodName, c->Declaration});
  // 3. The instance made is of the class the call names.
  if (f->IsConstructor) f->ClassPtr = c->ClassPtr;
  // 4.
  CallScriptFunc(f, Item.ParamCount);
}

void TScriptExpression::CallValueMember(TExItem& Item, int32_t Index, int32_t Top) {
  // 1.
  const int32_t objectSlot = Top - Item.ParamCount;
  if (objectSlot < 0 || !RunStack[static_cast<size_t>(objectSlot)]) throw EHtScriptException(u"Object expected");
  TExVariable* holder = RunStack[static_cast<size_t>(objectSlot)];
  // 2.
  Variant value;
  // With a variable hook installed the value must be fetched through ReadValue; otherwise the
  // stored one is copied directly.
  if (fParser->fOnGetVar) {
    holder->ReadValue(value);
  } else {
    value = holder->FValue;
  }
  const String& name = *Item.MethodName;
  THtScriptGlobal* global = fParser->ScriptGlobal();
  const int32_t code = value.VType();
  // 3.
  auto readIndex = [&]() {
    TExVariable* at = RunStack[static_cast<size_t>(Top)];
    at->RunGetHook();
    return VarToInteger(at->FValue);
  };
  // The arguments are dropped from the count before the helper runs, but Top keeps its old value
  // and the slots keep their contents, so the helper still finds them. The result goes into the
  // slot of the helped value.
  auto helped = [&](const THtTypeInfo* Helper, Variant& Value, bool Writable) {
    RunStackCount -= Item.ParamCount;
    Variant res;
    CallHelper(Item, Helper, Value, Writable, Top, res);
    StoreResult(objectSlot, res);
  };
  if (value.IsArray() && Item.ParamCount >= 1) {
    const int32_t i = readIndex();
    RunStackCount -= Item.ParamCount;
    Variant element = value.GetElement(i);
    // Wide text is converted to the Unicode kind, which the string branches below work with.
    if (element.VType() == varOleStr) element = Variant(VarToString(element));
    StoreResult(objectSlot, element);
    return;
  }
  if ((code == varUString || code == varOleStr) && name == u"[" && Item.ParamCount >= 1) {
    const int32_t i = readIndex();
    RunStackCount -= Item.ParamCount;
    // Positions count from 1: for "abc" and i = 2, the result is the one-character text "b", from
    // s[1].
    const String s = VarToString(value);
    // Deliberately bounded: a position outside the text is an error, never a read past it.
    if (i < 1 || static_cast<size_t>(i) > s.size())
      fParser->RaiseScriptErrorFmt(u"String index %d out of range", {Decimal(i)});
    StoreResult(objectSlot, Variant(String(1, s[static_cast<size_t>(i - 1)])));
    return;
  }
  if (global) {
    if (code == varUString && global->StringHelper) {
      // The variable's own text: a helper that changes its instance changes the variable.
      holder->FValue = value;
      return helped(global->StringHelper, holder->FValue, true);
    }
    if (code == varOleStr && global->StringHelper) {
      // The helper gets a converted copy, marked as not writable, so whatever it does to its
      // instance does not reach the variable.
      Variant copy(VarToString(value));
      return helped(global->StringHelper, copy, false);
    }
    if (code == varInteger) {
      // Integer 0 stands for nil here, and free on nil does nothing. This must come before the
      // integer helper, which would otherwise be searched for a method of that name. The mask
      // looks at the low 32 bits, where the integer is kept.
      if ((value.Payload() & 0xFFFFFFFFu) == 0 && SameText(name, u"free")) {
        RunStackCount -= Item.ParamCount;
        return;
      }
      if (global->IntegerHelper) return helped(global->IntegerHelper, value, false);
    }
    if (code == varSingle && global->SingleHelper) return helped(global->SingleHelper, value, false);
    if (code == varDouble && global->DoubleHelper) return helped(global->DoubleHelper, value, false);
  }
  // 4.
  if ((value.IsNull() || (code == varInteger && (value.Payload() & 0xFFFFFFFFu) == 0)) && SameText(name, u"free")) {
    RunStackCount -= Item.ParamCount;
    return;
  }
  // Interfaces never reach scripts here: objects are held by handle only.
  if (code != kScriptObjectType)
    fParser->RaiseScriptErrorFmt(u"Object instance expected. Method: %s", {name});
  // The handle is looked up at each call, so an object freed since the value was stored gives
  // nullptr and a script error.
  TObject* obj = HtObjectOfHandle(value.Payload());
  if (!obj) fParser->RaiseScriptError(u"Object is nul");
  // 5.
  if (auto* record = dynamic_cast<THtRecordWrapper*>(obj)) {
    Variant res = value;
    const bool read = GetRecordField(record, name, res);
    RunStackCount -= Item.ParamCount;
    if (read) {
      StoreResult(objectSlot, res);
    } else if (TExVariable* slot = RunStack[static_cast<size_t>(objectSlot)]; !slot->IsTemp() || !slot->IsRecord) {
      // The record itself: whoever owns it keeps it, the slot only refers to it (a
      // temporary owning it already holds it).
      TempVar(objectSlot)->FValue = res;
    }
    return;
  }
  CallObjectMember(Item, Index, Top, obj);
}

void TScriptExpression::CallObjectMember(TExItem& Item, int32_t Index, int32_t Top, TObject* Obj) {
  // Reflected members find the script that calls them, as native routines do (the lists
  // read their bound there).
  THtCallingParserScope calling(fParser);
  const int32_t objectSlot = Top - Item.ParamCount;
  const String& name = *Item.MethodName;
  // 6.
  CheckMemberCache(Item, &typeid(*Obj), HtNativeClassOf(Obj));
  // From here the arguments lie above the stack count but are still in their slots. The handler,
  // the resolver and the calls below all address them through the old Top.
  RunStackCount -= Item.ParamCount;
  // The class whose handler applies is found once and kept in the item. That handler is asked
  // before members are resolved, and only when it answers false does the normal lookup go on.
  if (!Item.GenericHandlerClass) Item.GenericHandlerClass = fParser->FindGenericHandlerClass(Item.LastClass);
  if (Item.GenericHandlerClass && Item.GenericHandlerClass->FGenericHandler) {
    Variant res;
    if (Item.GenericHandlerClass->FGenericHandler(fParser, Obj, name, RunStack, Top, Item.ParamCount, false, res)) {
      StoreResult(objectSlot, res);
      return;
    }
  }
  // 7.
  TObject* target = Obj;
  // ftMethod without a function is the state of an item not resolved yet. ResolveMember leaves it
  // so when it finds nothing, which is why the same test after it means "not found".
  const bool resolved = Item.FuncType != ftMethod || Item.FFunc;
  if (!resolved) ResolveMember(Item, target, Top);
  if (Item.FuncType == ftMethod && !Item.FFunc)
    fParser->RaiseScriptErrorFmt(u"Method %s not found in class %s", {name, ClassNameOf(Obj)});
  // 8.
  Variant res;
  switch (Item.FuncType) {
    case ftMethod: {
      auto* f = static_cast<TScriptFunc*>(Item.FFunc);
      THtScriptGlobal* global = fParser->ScriptGlobal();
      // Fetched before the call, because storing a result can put a temporary into this slot, and
      // the destructor check below needs the variable that was there.
      TExVariable* holder = RunStack[static_cast<size_t>(objectSlot)];
      f->Run(fParser, target, RunStack, Top, Item.ParamCount, res);
      // After x.Free the variable itself is set to Null, so the script is not left with a handle
      // to an object that is gone. Temporaries are skipped, having no variable behind them.
      if (global && f == global->fFreeMethod) {
        TExVariable* atTop = RunStack[static_cast<size_t>(Top)];
        if (atTop && !atTop->IsTemp() && atTop->IsObject()) atTop->SetValue(Variant::Null());
      }
      if (f->ResultType != 0) {
        // A record the method's result owned is the slot's; one it only refers to is not.
        if (f->ResultRecordHandedOver || res.VType() != kScriptObjectType) {
          StoreResult(objectSlot, res);
        } else {
          TempVar(objectSlot)->FValue = res;
        }
      }
      // The function object is reused by later calls, so the mark must not outlive this one.
      f->ResultRecordHandedOver = false;
      // A destructor called by another name clears its variable too, but only if the item just
      // before the call is that same variable. In a longer expression the object came from
      // elsewhere, and there is nothing to clear.
      if (f->IsDestructor && Index > 0) {
        const TExItem& before = FItems[static_cast<size_t>(Index - 1)];
        if (before.ItemType == xtVar && before.Variable && before.Variable == holder && !holder->IsTemp())
          holder->SetValue(Variant::Null());
      }
      return;
    }
    case ftPropertyInfo:
    case ftRttiProperty:
    case ftRTTIField: {
      THtValue v;
      if (Item.RttiIndexed) {
        // An indexed property read through its accessor, with one index.
        TExVariable* at = RunStack[static_cast<size_t>(Top)];
        at->RunGetHook();
        Item.RttiIndexed->Read(target, VarToInteger(at->FValue), v);
        res = HtValueToVariant(Item.RttiIndexed->TypeOf ? Item.RttiIndexed->TypeOf() : nullptr, v);
      } else {
        const THtMemberInfo* m = Item.RttiMember;
        if (!m->Read) fParser->RaiseScriptErrorFmt(u"Property %s cannot be read", {m->Name});
        m->Read(target, v);
        const THtTypeInfo* t = m->GetType();
        // A set reaches the script as an integer made of its bits.
        if (t && t->Kind == THtTypeKind::Set) {
          res = Variant(static_cast<int32_t>(v.Int));
        } else if (t && t->Kind == THtTypeKind::Interface) {
          res = HtVarFromObject(const_cast<TObject*>(v.Object));
        } else {
          res = HtValueToVariant(t, v);
        }
      }
      // The object a property of class type yields is not this slot's to free.
      StoreResult(objectSlot, res);
      // An object-valued property read through its default property is resolved anew.
      if (target != Obj) Item.ClearMemberCache();
      return;
    }
    case ftHtMethod: {
      auto* m = static_cast<THtRTTIMethod*>(Item.FFunc);
      m->DoInvoke(target, Item.ParamCount, RunStack, Top, res);
      StoreResult(objectSlot, res);
      // The cached method belongs to the inner object found through a property. If inner and outer
      // object share a class, the key check alone would keep the entry, and the next call would
      // run on the outer object.
      if (target != Obj) Item.ClearMemberCache();
      return;
    }
    default:
      fParser->RaiseScriptErrorFmt(u"Method %s not found in class %s", {name, ClassNameOf(Obj)});
  }
}

// Tries, in order: free, declared native methods, published properties, visible or indexed
// properties, reflected methods, and fields. The first match is cached in Item. Obj is a reference
// because a class-valued property can redirect the call to the object it holds.
void TScriptExpression::ResolveMember(TExItem& Item, TObject*& Obj, int32_t Top) {
  const String& name = *Item.MethodName;
  // Free of every object is the root class's, as the compiler binds it.
  THtScriptGlobal* global = fParser->ScriptGlobal();
  if (global && global->fFreeMethod && SameText(name, u"free")) {
    Item.SetFunc(global->fFreeMethod);
    Item.FuncType = ftMethod;
    return;
  }
  // 1.
  const int32_t firstType = Item.ParamCount > 0 ? ArgumentTypes(Top - Item.ParamCount + 1, 1)[0] : 0;
  TFuncType kind = ftMethod;
  if (TObject* found = fParser->FindNativeMethod(HtNativeClassOf(Obj), name, firstType, kind)) {
    Item.SetFunc(nullptr);
    Item.FuncType = kind;
    Item.FFunc = found;
    return;
  }
  // 2.
  if (const THtMemberInfo* p = FindPublishedProperty(Obj, name); p && Item.ParamCount == 0) {
    Item.FuncType = ftPropertyInfo;
    Item.RttiMember = p;
    return;
  }
  // 3. Our reflection describes no published methods apart from the declared ones above.
  // 4.
  if (Item.ParamCount == 0) {
    if (const THtMemberInfo* p = FindRttiProperty(Obj, name)) {
      Item.FuncType = ftRttiProperty;
      Item.RttiMember = p;
      return;
    }
  } else {
    auto indexed = [&](TObject* Holder, const THtIndexedPropertyInfo* P) {
      if (Item.ParamCount > 1)
        fParser->RaiseScriptErrorFmt(u"Indexed property %s takes one index", {P->Name});
      // A named accessor method is preferred and is looked for from the holder's class upward.
      // Only when none is found does the property's own Read function serve, and without that the
      // property counts as unreadable.
      if (!P->ReadMethod.empty())
        if (const THtTypeInfo* t = TypeOfObject(Holder))
          for (const THtTypeInfo* c = t; c; c = c->Parent)
            if (const THtMethodInfo* m = c->FindMethod(P->ReadMethod)) {
              Item.FuncType = ftHtMethod;
              Item.FFunc = new THtRTTIMethod(m);
              return;
            }
      if (!P->Read) fParser->RaiseScriptErrorFmt(u"Property %s cannot be read", {P->Name});
      Item.FuncType = ftRttiProperty;
      Item.RttiIndexed = P;
    };
    if (const THtIndexedPropertyInfo* p = FindIndexedProperty(Obj, name)) return indexed(Obj, p);
    if (const THtMemberInfo* p = FindRttiProperty(Obj, name)) {
      const THtTypeInfo* t = p->GetType();
      // Handles obj.Lines[2] where Lines is an ordinary property holding a list. The property is
      // read once to get that list, and the index then goes to the list's default property. The
      // key and class move to the inner object along with Obj, since the cached member is of its
      // class.
      if (t && t->Kind == THtTypeKind::Class && p->Read) {
        THtValue v;
        p->Read(Obj, v);
        if (!v.Object) throw EHtScriptException(u"Cannot get property value of nil object");
        TObject* inner = const_cast<TObject*>(v.Object);
        if (const THtIndexedPropertyInfo* d = FindIndexedProperty(inner, u"[")) {
          Obj = inner;
          Item.LastKey = &typeid(*inner);
          Item.LastClass = HtNativeClassOf(inner);
          return indexed(inner, d);
        }
        Obj = inner;
      }
    }
  }
  // 5.
  if (const THtMethodInfo* m = FindRttiMethod(Obj, Item, Top)) {
    Item.FuncType = ftHtMethod;
    Item.FFunc = new THtRTTIMethod(m);
    return;
  }
  // 6.
  if (const THtMemberInfo* f = FindRttiField(Obj, name)) {
    Item.FuncType = ftRTTIField;
    Item.RttiMember = f;
  }
}

// --- helpers of plain values ---

void TScriptExpression::CallHelper(TExItem& Item, const THtTypeInfo* Helper, Variant& Helped, bool Writable,
                                   int32_t Top, Variant& Res) {
  // The helper type is the key here, so an item that sees a text and then an integer drops the
  // text helper's method and looks again.
  CheckMemberCache(Item, Helper, nullptr);
  const String& name = *Item.MethodName;
  // 1.
  if (Item.FuncType != ftHtMethod) {
    if (!Helper) fParser->RaiseScriptError(u"No type info for helper");
    for (const THtMethodInfo& m : Helper->Methods) {
      // An instance method's first parameter is the helped value.
      const int32_t given = static_cast<int32_t>(m.Params.size()) - (m.IsClassMethod() ? 0 : 1);
      if (SameName(m.Name, name) && given == Item.ParamCount) {
        Item.SetFunc(nullptr);
        Item.FuncType = ftHtMethod;
        Item.FFunc = new THtRTTIMethod(&m);
        break;
      }
    }
    if (Item.FuncType != ftHtMethod) {
      // No method fits, so a readable property may answer. It is read on the spot and not cached,
      // so the search repeats at each call.
      for (const THtMemberInfo& p : Helper->Properties) {
        if (!SameName(p.Name, name) || !p.Read) continue;
        THtValue v;
        String text;
        int32_t integer = 0;
        float single = 0;
        double real = 0;
        const void* instance = nullptr;
        // Read expects the address of a value of the helped type, so the variant is unpacked into
        // the matching local. The locals are declared outside the switch so that the address is
        // still good when Read runs.
        switch (Helped.VType()) {
          case varInteger: integer = static_cast<int32_t>(Helped.RawInt()); instance = &integer; break;
          case varSingle: single = Helped.RawSingle(); instance = &single; break;
          case varDouble: real = Helped.RawDouble(); instance = &real; break;
          default: text = VarToString(Helped); instance = &text; break;
        }
        p.Read(instance, v);
        Res = HtValueToVariant(p.GetType(), v);
        return;
      }
      fParser->RaiseScriptErrorFmt(u"Method %s not found in class %s", {name, u"helper"});
    }
  }
  // 2. Our helpers take the helped value as a parameter: the general invocation serves.
  InvokeHelper(Item, static_cast<THtRTTIMethod*>(Item.FFunc)->Method, Helped, Writable, Top, Res);
}

void TScriptExpression::InvokeHelper(TExItem& Item, const THtMethodInfo* Method, Variant& Helped, bool Writable,
                                     int32_t Top, Variant& Res) {
  std::vector<THtValue> args;
  // 1.
  const bool instance = !Method->IsClassMethod();
  // The helped value travels as args[0], in the field that matches its kind: integers in Int,
  // floating point in Float, everything else as text.
  if (instance) {
    THtValue self;
    switch (Helped.VType()) {
      case varInteger: self.Int = Helped.RawInt(); break;
      case varSingle: self.Float = Helped.RawSingle(); break;
      case varDouble: self.Float = Helped.RawDouble(); break;
      default: self.Text = VarToString(Helped); break;
    }
    args.push_back(self);
  }
  // 2.
  const size_t first = instance ? 1 : 0;
  for (int32_t i = 0; i < Item.ParamCount; ++i) {
    // For an instance method the declared parameters are shifted by one against the script's
    // arguments, so script argument 0 is described by Params[1].
    const THtParamInfo& p = Method->Params[first + static_cast<size_t>(i)];
    TExVariable* var = RunStack[static_cast<size_t>(Top - Item.ParamCount + 1 + i)];
    var->RunGetHook();
    const Variant& v = var->FValue;
    const THtTypeInfo* t = p.GetType();
    THtValue a;
    if (t && (t->Kind == THtTypeKind::Char || t->Kind == THtTypeKind::WideChar)) {
      a.Int = static_cast<uint16_t>(VarToInteger(v));
    } else if (!HtCommonArgument(t, v, a)) {
      fParser->RaiseScriptError(u"Helper parameter type is not supported");
    }
    args.push_back(std::move(a));
  }
  // 3.
  THtValue r;
  // Copied before the call, because Helped may be the variable's own value and change below. A
  // helper without a result type answers this earlier value.
  const Variant before = Helped;
  Method->Invoke(nullptr, args, r);
  // Only a var instance parameter is copied back, and only when the caller passed the variable's
  // own storage. CallValueMember does that for Unicode text alone, so the Text field is the right
  // one to take.
  if (instance && Writable && (Method->Params[0].Flags & pfVar) != 0) Helped = Variant(args[0].Text);
  const THtTypeInfo* rt = Method->ResultType();
  Res = rt ? HtValueToVariant(rt, r) : before;
}

}  // namespace vyk
