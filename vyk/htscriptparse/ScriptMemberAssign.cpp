// Member assignment: obj.Caption := 'x', obj.Items[2] := v, a[3] := 7, s[1] := 'A',
// Button.OnClick := MyHandler. The target and its indexes stand on the run stack; the
// value is AssignVar. What the name means is cached in the item as for reading, except
// through an object-valued property, which may hold another object next time.
#include <string>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptEventProperty.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using namespace platform;

namespace {

String Decimal(int64_t N) { return AsciiToString(std::to_string(N)); }

// Walks the Parent chain upward from the run-time type of O. A null Class or the root type accepts
// any object, while an object whose own type has no type info matches no other class. O must not
// be null, since typeid is applied to what it points to.
bool IsOfClass(const TObject* O, const THtTypeInfo* Class) {
  if (!Class || Class == HtTypeObject()) return true;
  for (const THtTypeInfo* t = HtFindTypeInfo(typeid(*O)); t; t = t->Parent)
    if (t == Class) return true;
  return false;
}

// The value stored into a member of Type from V (the reflected write's box).
THtValue Boxed(const THtTypeInfo* Type, const Variant& V) {
  // Which box field gets filled depends on the kind of Type, and a null Type counts as Variant. An
  // object value skips the switch, so no conversion below ever sees one.
  THtValue box;
  // 2. An object goes as the object, whatever the member's kind.
  if (V.VType() == kScriptObjectType) {
    box.Object = HtVarToObjectOrNil(V);
    return box;
  }
  // 3.
  switch (Type ? Type->Kind : THtTypeKind::Variant) {
    case THtTypeKind::Integer:
    case THtTypeKind::Char:
    case THtTypeKind::WideChar: box.Int = VarToInteger(V); break;
    // Boolean is an enumeration here too, but it is converted by truth value and stored as exactly
    // 1 or 0; other enumerations store their ordinal.
    case THtTypeKind::Enumeration: box.Int = Type == HtTypeBoolean() ? (VarToBoolean(V) ? 1 : 0) : VarToInteger(V); break;
    case THtTypeKind::Float: box.Float = VarToDouble(V); break;
    case THtTypeKind::ShortString:
    case THtTypeKind::LString:
    case THtTypeKind::WString:
    case THtTypeKind::UString: box.Text = V.IsEmpty() || V.IsNull() ? String() : VarToString(V); break;
    // An array is folded into bits; any other value is taken as a ready-made mask.
    case THtTypeKind::Set: box.Int = V.IsArray() ? VarToSetBits(V) : VarToInteger(V); break;
    case THtTypeKind::Int64: box.Int = VarToInt64(V); break;
    // Deliberately refused: a number from a script is no address.
    case THtTypeKind::Pointer: throw EHtScriptException(u"A pointer cannot be written by a script");
    case THtTypeKind::Class: box.Object = HtVarToObjectOrNil(V); break;
    case THtTypeKind::Variant:
      // Both forms are filled, so the writer can take the variant itself or its text.
      box.Var = V;
      box.Text = HtVariantText(V);
      break;
    default: box.Text = V.IsEmpty() || V.IsNull() ? String() : VarToString(V); break;
  }
  return box;
}

// The last step for single members, published or reflected. A member without a writer raises here,
// after the value has already been converted, so a conversion error is reported before the
// read-only one.
void Write(const THtMemberInfo* M, TObject* Obj, const THtValue& V) {
  if (!M->Write) throw EHtScriptException(FormatScriptMessage(u"Property %s is read-only", {M->Name}));
  M->Write(Obj, V);
}

// Null, Empty, a nil object and anything that converts to 0 mean that the event is to be cleared.
// Text that is no number makes the conversion throw, which counts as "not empty" and leaves the
// caller to try it as an object.
bool IsNoHandler(const Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return true;
  if (V.VType() == kScriptObjectType) return V.PayloadIsNil();
  try {
    return VarToDouble(V) == 0;
  } catch (const platform::Exception&) {
    return false;
  }
}

}  // namespace

// Each element sets the bit of its own number, so [1, 3] gives 2 + 8 = 10 and duplicates change
// nothing. Numbers wrap at 32: 33 sets bit 1, and -1 becomes unsigned first and sets bit 31.
int64_t VarToSetBits(const Variant& Value) {
  if (!Value.IsArray()) throw EHtScriptException(u"\"Set of\" value expected");
  int64_t bits = 0;
  for (int32_t i = 0; i <= Value.ArrayHigh(); ++i)
    bits |= int64_t{1} << (static_cast<uint32_t>(VarToInteger(Value.GetElement(i))) % 32);
  return bits;
}

// Stack layout: the target lies below its p indexes, the last of which is on top. With
// RunStackCount 5 and p = 1, top is 4, the index is in slot 4 and the target in slot 3. Arrays and
// strings are handled first, as they need no member lookup; what remains must be an object.
void TScriptExpression::AssignMember(TExItem& Item) {
  const int32_t p = Item.ParamCount;
  const int32_t top = RunStackCount - 1;
  const int32_t targetSlot = top - p;
  if (!Item.MethodName || Item.ScriptClass || targetSlot < 0 || !RunStack[static_cast<size_t>(targetSlot)])
    Parser()->RaiseScriptError(u"Variable or property expected");
  const String& name = *Item.MethodName;
  TExVariable* target = RunStack[static_cast<size_t>(targetSlot)];
  auto readIndex = [&]() {
    TExVariable* at = RunStack[static_cast<size_t>(top)];
    // The hook has to run before FValue is read, as it may be what supplies the value.
    at->RunGetHook();
    return VarToInteger(at->FValue);
  };
  // 1. and 2.
  const int32_t code = target->FValue.VType();
  if (target->FValue.IsArray()) {
    if (p == 0) fParser->RaiseScriptError(u"Array index expected");
    target->FValue.PutElement(readIndex(), AssignVar);
    return;
  }
  // 3.
  if (code == varUString) {
    if (p == 0) fParser->RaiseScriptError(u"String index expected");
    return AssignStringChar(Item, target, top);
  }
  // 4.
  TObject* obj = target->AsObject();
  THtCallingParserScope calling(fParser);
  // 5.
  CheckMemberCache(Item, &typeid(*obj), HtNativeClassOf(obj));
  // A generic handler is asked before any member is looked up. If it returns true the assignment
  // is done; if it returns false the normal search goes on.
  if (!Item.GenericHandlerClass) Item.GenericHandlerClass = fParser->FindGenericHandlerClass(Item.LastClass);
  if (Item.GenericHandlerClass && Item.GenericHandlerClass->FGenericHandler &&
      Item.GenericHandlerClass->FGenericHandler(fParser, obj, name, RunStack, top, p, true, AssignVar))
    return;
  // 6.
  TObject* store = obj;
  bool keep = true;
  // ftMethod without a function marks an item not resolved yet. The search below runs only then
  // and tries, in order, a setter routine, a published property without index, indexed or default
  // properties (with an index) or a reflected property (without one), and last a field. The first
  // match decides.
  if (Item.FuncType == ftMethod && !Item.FFunc) {
    // 1.
    TFuncType kind = ftMethod;
    // The type of the first index helps to pick the setter; 0 stands for no index.
    const int32_t firstType = p > 0 ? ArgumentTypes(top - p + 1, 1)[0] : 0;
    // A setter is found by suffix: assigning to Caption looks for Caption__set.
    TObject* setter = fParser->FindNativeMethod(HtNativeClassOf(obj), name + u"__set", firstType, kind);
    // A match of this kind is not used as a setter. It is freed here because nothing else holds
    // it, and the null pointer lets the search go on to the properties.
    if (setter && kind == ftHtMethod) {
      delete setter;
      setter = nullptr;
    }
    if (setter) {
      Item.FuncType = ftFunction;
      Item.FFunc = setter;
    } else if (const THtMemberInfo* pp = p == 0 ? FindPublishedProperty(obj, name) : nullptr) {
      // 2.
      Item.FuncType = ftPropertyInfo;
      Item.RttiMember = pp;
    } else if (p > 0) {
      // 3.
      if (const THtIndexedPropertyInfo* ip = FindIndexedProperty(obj, name)) {
        Item.FuncType = ftRttiProperty;
        Item.RttiIndexed = ip;
      } else if (const THtMemberInfo* op = FindRttiProperty(obj, name);
                 op && op->GetType() && op->GetType()->Kind == THtTypeKind::Class && op->Read) {
        // obj.Prop[i] := v, where Prop itself takes no index: the object it holds is read now, and
        // the write goes to the default property of that object, which is registered under the
        // name "[".
        THtValue v;
        op->Read(obj, v);
        if (!v.Object) throw EHtScriptException(u"Cannot get property value of nil object");
        store = const_cast<TObject*>(v.Object);
        if (const THtIndexedPropertyInfo* d = FindIndexedProperty(store, u"[")) {
          Item.FuncType = ftRttiProperty;
          Item.RttiIndexed = d;
          // The item now describes a member of the inner object. If it were kept, a later run
          // would skip this search, leave store at obj and write to the outer object.
          keep = false;
        }
      }
    } else if (const THtMemberInfo* rp = FindRttiProperty(obj, name)) {
      Item.FuncType = ftRttiProperty;
      Item.RttiMember = rp;
    }
    // 4.
    if (Item.FuncType == ftMethod) {
      if (const THtMemberInfo* f = FindRttiField(obj, name)) {
        Item.FuncType = ftRTTIField;
        Item.RttiMember = f;
      }
    }
    // 5.
    if (Item.FuncType == ftMethod) fParser->RaiseScriptErrorFmt(u"Property '%s' not found or is read-only", {name});
  }
  // 7.
  struct TForget {
    // Clears the item on every way out of the switch, including an exception from the setter, and
    // only after the write has used the cached member.
    TExItem& I;
    bool Keep;
    ~TForget() {
      if (!Keep) I.ClearMemberCache();
    }
  } forget{Item, keep};
  switch (Item.FuncType) {
    case ftFunction: {
      auto* f = static_cast<TScriptFunc*>(Item.FFunc);
      // The target and indexes are popped, but their slots are still read: the value is placed
      // just above the last index and the setter gets p + 1 arguments ending there. For top = 4
      // and p = 1 these are the index in slot 4 and the value in slot 5.
      RunStackCount -= p + 1;
      TempVar(top + 1)->FValue = AssignVar;
      f->Run(fParser, obj, RunStack, top + 1, p + 1, AssignVar);
      return;
    }
    case ftPropertyInfo: return AssignPublished(Item, obj, Item.RttiMember);
    case ftRttiProperty:
      // ftRttiProperty covers two cases, and a filled RttiIndexed tells them apart. store differs
      // from obj only when the write goes through an object-valued property.
      if (Item.RttiIndexed) {
        if (p != 1) fParser->RaiseScriptErrorFmt(u"Indexed property %s takes one index", {Item.RttiIndexed->Name});
        return SetIndexedProperty(store, Item.RttiIndexed, RunStack[static_cast<size_t>(top)], AssignVar);
      }
      return AssignReflected(obj, Item.RttiMember, false);
    case ftRTTIField: {
      const THtMemberInfo* field = Item.RttiMember;
      const THtTypeInfo* t = field->GetType();
      // An index on an object field means the default property of the object in it. That object is
      // read and its property looked up on each run, so the item can stay cached even if the field
      // changes.
      if (p == 1 && t && t->Kind == THtTypeKind::Class) {
        THtValue v;
        field->Read(obj, v);
        auto* inner = const_cast<TObject*>(v.Object);
        if (!inner) fParser->RaiseScriptError(u"Object is nul");
        const THtIndexedPropertyInfo* d = FindIndexedProperty(inner, u"[");
        if (!d) {
          const THtTypeInfo* it = HtFindTypeInfo(typeid(*inner));
          fParser->RaiseScriptErrorFmt(u"Class %s has no default property", {it ? it->Name : String(u"TObject")});
        }
        return SetIndexedProperty(inner, d, RunStack[static_cast<size_t>(top)], AssignVar);
      }
      return AssignReflected(obj, field, true);
    }
    default: fParser->RaiseScriptErrorFmt(u"Property '%s' not found or is read-only", {name});
  }
}

// The text is copied, one character is replaced, and the whole string is stored back into the
// target.
void TScriptExpression::AssignStringChar(TExItem&, TExVariable* Target, int32_t Top) {
  // 1. A copy of its own: no other holder of the text sees the change.
  String s = Target->FValue.RawText();
  // 2.
  char16_t c = 0;
  // A word value is already one UTF-16 unit and is taken as it is; other values go through text.
  if (AssignVar.VType() == varWord) {
    c = static_cast<char16_t>(AssignVar.RawInt());
  } else {
    // The empty literal is Null.
    const String text = AssignVar.IsNull() || AssignVar.IsEmpty() ? String() : VarToString(AssignVar);
    // Deliberately an error: an empty text has no character to store.
    if (text.empty()) fParser->RaiseScriptError(u"Cannot assign an empty string to a string character");
    // Only the first unit of a longer text is used: 'xyz' stores 'x'.
    c = text[0];
  }
  // 3. Deliberately bounded, as reading is.
  TExVariable* at = RunStack[static_cast<size_t>(Top)];
  at->RunGetHook();
  const int32_t i = VarToInteger(at->FValue);
  // Script indexes start at 1. For 'cat', 1 to 3 are valid and 3 writes s[2], while 0 and 4 raise.
  // Testing i < 1 first keeps a negative number out of the unsigned cast.
  if (i < 1 || static_cast<size_t>(i) > s.size())
    fParser->RaiseScriptErrorFmt(u"String index %d out of range", {Decimal(i)});
  s[static_cast<size_t>(i - 1)] = c;
  // 4.
  Target->FValue = Variant(s);
}

// Index and value are both converted before the writer is called, so a failed conversion leaves
// the object untouched. A property with no type is boxed as a variant.
void TScriptExpression::SetIndexedProperty(TObject* Obj, const THtIndexedPropertyInfo* Prop, TExVariable* IndexVar,
                                           const Variant& Value) {
  // 1.
  IndexVar->RunGetHook();
  const int32_t index = VarToInteger(IndexVar->FValue);
  // 2.
  const THtTypeInfo* t = Prop->TypeOf ? Prop->TypeOf() : nullptr;
  THtValue box = Boxed(t, Value);
  if (t && t->Kind == THtTypeKind::Class) box.Object = HtVarToObjectOrNil(Value);
  // 3.
  if (!Prop->Write) throw EHtScriptException(FormatScriptMessage(u"Property %s is read-only", {Prop->Name}));
  Prop->Write(Obj, index, box);
}

// Events, objects and sets need their own handling here; other kinds use the common boxing.
void TScriptExpression::AssignPublished(TExItem&, TObject* Obj, const THtMemberInfo* Prop) {
  const THtTypeInfo* t = Prop->GetType();
  const THtTypeKind kind = t ? t->Kind : THtTypeKind::Variant;
  // 1.
  if (kind == THtTypeKind::Method) {
    THtValue box;
    // The box is still unfilled, which is how a handler is removed. This comes before the event
    // type test, so events of other types can be cleared too.
    if (IsNoHandler(AssignVar)) return Write(Prop, Obj, box);
    TObject* o = HtVarToObject(AssignVar);
    auto* f = dynamic_cast<TScriptFunc*>(o);
    // An object that is not a script function leaves the current handler in place, without an
    // error.
    if (!f) return;
    // Only these event types accept a script function; the named ones are matched by text,
    // TNotifyEvent by its type pointer.
    const bool served = t == HtNotifyEventType() || SameText(t->Name, u"TCloseQueryEvent") ||
                        SameText(t->Name, u"TMouseEvent") || SameText(t->Name, u"TMouseMoveEvent");
    if (!served) fParser->RaiseScriptErrorFmt(u"Event type %s is not supported", {t->Name});
    box.Object = f;
    return Write(Prop, Obj, box);
  }
  THtValue box;
  if (kind == THtTypeKind::Class) {
    // 2. With type validation.
    TObject* o = HtVarToObjectOrNil(AssignVar);
    // The writer receives a bare object pointer, so the class is checked before it is called. Nil
    // passes.
    if (o && !IsOfClass(o, t)) throw EHtScriptException(u"Invalid property value");
    box.Object = o;
  } else if (kind == THtTypeKind::Set) {
    // 3.
    box.Int = AssignVar.IsArray() ? VarToSetBits(AssignVar) : VarToInt64(AssignVar);
  } else {
    // 4.
    box = Boxed(t, AssignVar);
  }
  Write(Prop, Obj, box);
}

// Writes a reflected property or field. The notify event is the only event type treated specially,
// and only for properties.
void TScriptExpression::AssignReflected(TObject* Obj, const THtMemberInfo* Member, bool IsField) {
  const THtTypeInfo* t = Member->GetType();
  // 1. Fields have no event case.
  if (!IsField && t == HtNotifyEventType()) {
    THtValue box;
    if (!IsNoHandler(AssignVar)) {
      auto* f = dynamic_cast<TScriptFunc*>(HtVarToObject(AssignVar));
      if (!f) return;
      box.Object = f;
    }
    return Write(Member, Obj, box);
  }
  // A set field takes the bits of a set value only.
  if (IsField && t && t->Kind == THtTypeKind::Set && AssignVar.VType() != kScriptObjectType) {
    THtValue box;
    // Unlike the common boxing, this raises for a plain number, since VarToSetBits accepts arrays
    // only.
    box.Int = VarToSetBits(AssignVar);
    return Write(Member, Obj, box);
  }
  // 2. to 4.
  Write(Member, Obj, Boxed(t, AssignVar));
}

// One instance for the whole process: callers recognise the type by comparing pointers, so each
// call must return the same one.
const THtTypeInfo* HtNotifyEventType() {
  static const THtTypeInfo* type = HtNewTypeInfo(u"TNotifyEvent", THtTypeKind::Method);
  return type;
}

// Returns the same pointer for the same exact name, creating the type on first request. The lock
// covers both search and insertion, so two threads asking for a new name cannot each add one.
const THtTypeInfo* HtEventTypeNamed(const String& Name) {
  static std::mutex lock;
  static std::vector<const THtTypeInfo*> types;
  std::lock_guard guard(lock);
  for (const THtTypeInfo* t : types)
    if (t->Name == Name) return t;
  types.push_back(HtNewTypeInfo(Name, THtTypeKind::Method));
  return types.back();
}

}  // namespace vyk
