/*
 * Builds and searches the table of methods and properties that a script sees on one class. The
 * table fills from two sides: GetClassMethods turns the reflected members of ClassPtr into
 * TScriptFunc and THtClassProperty objects, and the Register methods add entries from names,
 * declaration texts and native routines. Both describe types by integer codes, which the overload
 * and default property searches compare. Lookups try the class's own tables first and then go on
 * to Parent, so the nearest declaration wins. Reflected methods go in before the properties, so
 * that an indexed property can reuse a method already there as its accessor.
 */
#include "vyk/htscriptparse/ScriptClass.h"

#include "vyk/htscriptparse/NativeCall.h"
#include "vyk/htscriptparse/NativeClass.h"
#include "vyk/htscriptparse/RTTIMethod.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptExpression.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/ObjectList.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using platform::LowerCase;

namespace {

bool IsVisible(THtVisibility V) { return V == THtVisibility::Public || V == THtVisibility::Published; }

// "__set" is the ending RegisterProperty gives the setter methods it makes; GetDeclarations uses
// it to leave them out.
bool EndsWithSetter(const String& S) { return S.size() >= 5 && S.compare(S.size() - 5, 5, u"__set") == 0; }

// A prefix test: Filter must already be in lower case, as LowerName is. An empty filter lets every
// name through.
bool PassesFilter(const String& LowerName, const String& Filter) {
  return Filter.empty() || LowerName.compare(0, Filter.size(), Filter) == 0;
}

// The three families group type codes that may stand for one another as an index. Codes 17 and 18,
// which NativeTypeCode gives to Char and WideChar, count as integers, and 7, its code for dates
// and times, counts as a float. Boolean (11) and Variant (12) belong to none.
bool IsIntegerFamily(int32_t C) { return C == 2 || C == 3 || (C >= 16 && C <= 21); }
bool IsFloatFamily(int32_t C) { return C == 4 || C == 5 || C == 6 || C == 7 || C == 10; }
bool IsStringFamily(int32_t C) { return C == 8 || C == 72 || C == 256 || C == 258; }

// The native class registered for a reflected class type; none when it has none.
const THtNativeClass* NativeClassOfType(const THtTypeInfo* Type) {
  if (!Type || Type->Kind != THtTypeKind::Class) return nullptr;
  return HtNativeClassOfType(Type);
}

}  // namespace

// Maps a reflected type to the code that parameters, results and properties carry. A missing type
// gives 257. Boolean, Single and the date types are told apart by the address of their type
// record, because their Kind alone is shared with other types.
int32_t NativeTypeCode(const THtTypeInfo* Type) {
  if (!Type) return 257;
  switch (Type->Kind) {
    case THtTypeKind::Integer: return 3;
    case THtTypeKind::Enumeration: return Type == HtTypeBoolean() ? 11 : 3;
    case THtTypeKind::Char: return 17;
    case THtTypeKind::WideChar: return 18;
    case THtTypeKind::Float:
      if (Type == HtTypeSingle()) return 4;
      if (Type == HtTypeDateTime() || Type == HtTypeDate() || Type == HtTypeTime()) return 7;
      return 5;
    case THtTypeKind::ShortString:
    case THtTypeKind::LString: return 256;
    case THtTypeKind::WString: return 8;
    case THtTypeKind::UString: return 258;
    case THtTypeKind::Class: return kScriptObjectType;
    case THtTypeKind::Variant: return 12;
    case THtTypeKind::Record:
    case THtTypeKind::ManagedRecord: return kScriptRecordType;
    case THtTypeKind::Interface: return 9;
    case THtTypeKind::StaticArray: return kScriptArrayFlag;
    case THtTypeKind::DynArray: {
      // A dynamic array is the array flag combined with its element's code, for three element
      // kinds: an array of Integer is kScriptArrayFlag | 3. With other or unknown elements the
      // flag stands alone.
      const THtTypeInfo* e = Type->ElementTypeOf ? Type->ElementTypeOf() : nullptr;
      if (!e) return kScriptArrayFlag;
      if (e->Kind == THtTypeKind::UString) return kScriptArrayFlag | 258;
      if (e->Kind == THtTypeKind::ShortString) return kScriptArrayFlag | 256;
      if (e->Kind == THtTypeKind::Integer) return kScriptArrayFlag | 3;
      return kScriptArrayFlag;
    }
    default: return 20;
  }
}

bool IndexTypeMatches(int32_t IndexType, int32_t DataType) {
  if (IsIntegerFamily(IndexType)) return IsIntegerFamily(DataType);
  if (IsFloatFamily(IndexType)) return IsFloatFamily(DataType);
  if (IsStringFamily(IndexType)) return IsStringFamily(DataType);
  // An index type outside the families accepts any data type. The test is not symmetric: a Variant
  // index (12) takes an Integer, but an Integer index does not take data of type 12.
  return true;
}

TScriptClass::TScriptClass(const String& AName, THtScriptParser* AParser)
    : FParser(AParser), Name(LowerCase(AName)), Declaration(AName) {}

TScriptClass::~TScriptClass() = default;

// Setting null clears the class's own handler but leaves FInheritedGenericHandler at its earlier
// value.
void TScriptClass::SetGenericHandler(THtGenericMethodHandler Value) {
  FGenericHandler = Value;
  if (Value) FInheritedGenericHandler = Value;
}

CScriptMetaClass TScriptClass::GetMetaClass() const {
  if (FMetaClass) return FMetaClass;
  return Parent ? Parent->FMetaClass : nullptr;
}

// Finds the script class for a reflected class type and registers one when there is none yet, so
// reading the members of one class can add further classes to the parser. Answers null for a type
// that is not a class or has no native class.
TScriptClass* TScriptClass::ClassForType(const THtTypeInfo* Type, bool ByName) {
  const THtNativeClass* native = NativeClassOfType(Type);
  if (!native) return nullptr;
  // A method or property of the class's own type is answered here, without a search in the parser.
  if (native == ClassPtr) return this;
  TScriptClass* c = ByName ? FParser->FindClassbyName(native->ClassName) : FParser->FindClassbyNativeClass(native);
  return c ? c : FParser->RegisterClass(String(), nullptr, native);
}

void TScriptClass::GetClassMethods() {
  const THtTypeInfo* type = HtReflectedType(ClassPtr);
  // 1.
  if (ClassPtr == HtRootNativeClass()) {
    // The root class offers its create methods and nothing else; the return below keeps its other
    // methods and its properties out.
    if (type)
      for (const THtMethodInfo& m : type->Methods)
        if (platform::SameText(m.Name, u"create")) AddRTTIMethod(&m);
    return;
  }
  // 2.
  if (!type) return;
  // 3. Every method we reflect carries its parameter types.
  for (const THtMethodInfo& m : type->Methods) AddRTTIMethod(&m);
  // 4.
  AddRTTIProperties(type);
}

// Makes a script function from a reflected method and adds it to Methods. If the class already has
// an overload with the same name and parameter codes, that one is returned and the new function is
// discarded.
TScriptFunc* TScriptClass::AddRTTIMethod(const THtMethodInfo* M) {
  // 1.
  auto f = std::make_unique<TScriptFunc>(true);
  f->Owner = FParser;
  const bool classLevel = M->IsClassMethod() || M->IsConstructor();
  // Instance methods are marked IsMethod, and constructors and class methods carry ClassPtr. A
  // static class-level method gets neither, as it needs no object and no class.
  if (!classLevel) {
    f->IsMethod = true;
  } else if (!M->IsStatic) {
    f->ClassPtr = ClassPtr;
  }
  // 2. The reflected method is the function's code.
  auto method = std::make_shared<THtRTTIMethod>(M);
  // The lambda's copy of the shared pointer keeps the THtRTTIMethod alive for as long as the
  // caller is stored. DoInvoke takes the parameter count before the stack, the reverse of the
  // lambda's own order.
  f->NativeCaller = [method](TObject* AObject, TScriptStack& Params, int32_t StackTop, int32_t AParamCount,
                             Variant& Res) { method->DoInvoke(AObject, AParamCount, Params, StackTop, Res); };
  f->CallerKind = THtNativeCallerKind::Invoke;
  // 3.
  f->SetName(M->Name);
  f->IsConstructor = M->IsConstructor();
  if (f->IsConstructor) f->AutoFreeResult = true;
  f->IsDestructor = M->Kind == THtMethodKind::Destructor || M->Kind == THtMethodKind::ClassDestructor;
  // 4.
  if (M->Params.size() > static_cast<size_t>(kMaxScriptParams))
    throw EHtScriptException(FormatScriptMessage(u"Too many parameters in method %s", {M->Name}));
  // The check above keeps f->Params[i] within kMaxScriptParams in the loop below. The minimum
  // equals the count, so each parameter is required.
  f->ParamCount = f->MinParamCount = static_cast<int32_t>(M->Params.size());
  std::vector<int32_t> codes;
  for (size_t i = 0; i < M->Params.size(); ++i) {
    const THtParamInfo& p = M->Params[i];
    const THtTypeInfo* t = p.GetType();
    TFuncParam& fp = f->Params[i];
    fp.Name = p.Name;
    // An array parameter keeps its element's code beside the flag: an open array of Integer is
    // kScriptArrayFlag | 3.
    fp.ParamType = NativeTypeCode(t) | ((p.Flags & pfArray) != 0 ? kScriptArrayFlag : 0);
    if (t && t->Kind == THtTypeKind::Class) fp.ParamClass = ClassForType(t, false);
    fp.VarFlag = (p.Flags & (pfVar | pfOut)) != 0;
    // Collected for the overload search at the end, which needs the codes of all parameters.
    codes.push_back(fp.ParamType);
  }
  // 5.
  const THtTypeInfo* result = M->ResultType();
  if (f->IsConstructor) {
    f->ResultType = kScriptObjectType;
    // A constructor's result is the class being filled, whatever type the reflection gives for it.
    f->ResultClass = this;
  } else if (!result || M->Kind == THtMethodKind::Procedure || M->Kind == THtMethodKind::Destructor ||
             M->Kind == THtMethodKind::ClassProcedure || M->Kind == THtMethodKind::ClassDestructor ||
             M->Kind == THtMethodKind::SafeProcedure) {
    // 0 stands for no result.
    f->ResultType = 0;
  } else {
    f->ResultType = NativeTypeCode(result);
    if (f->ResultType == kScriptObjectType) f->ResultClass = ClassForType(result, false);
  }
  // 6.
  f->Declaration = M->Declaration;
  // 7.
  if (TScriptFunc* existing = Methods.FindOverload(M->Name, codes, false)) {
    // The function that was there first stays, so a method registered by hand before the
    // reflection is read is not replaced; it gains at most a declaration it lacked. The unique_ptr
    // frees f on this return.
    if (existing->Declaration.empty()) existing->Declaration = f->Declaration;
    return existing;
  }
  // Ownership passes to Methods here; until now an exception or the return above would have freed
  // the function.
  TScriptFunc* added = f.release();
  Methods.AddProc(added);
  return added;
}

void TScriptClass::AddRTTIProperties(const THtTypeInfo* Type) {
  auto add = [this](const String& AName) {
    auto* p = new THtClassProperty;
    p->Name = AName;
    p->LName = LowerCase(AName);
    Properties.AddProperty(p);
    return p;
  };
  auto typed = [this](THtClassProperty* P, const THtTypeInfo* T) {
    P->ResultType = NativeTypeCode(T);
    // Searches by class name, whereas AddRTTIMethod searches by native class.
    if (P->ResultType == kScriptObjectType) P->ResultClass = ClassForType(T, true);
  };
  // 1.
  for (const THtMemberInfo& m : Type->Properties) {
    if (!IsVisible(m.Visibility)) continue;
    const THtTypeInfo* t = m.GetType();
    THtClassProperty* p = add(m.Name);
    p->Declaration = u"property " + m.Name + (t ? u": " + t->Name : String());
    typed(p, t);
  }
  // 2. Inherited indexed properties too; their access methods where they are methods.
  for (const THtTypeInfo* owner = Type; owner; owner = owner->Parent) {
    // Starts at Type and climbs to its ancestors, so the indexed properties of the nearest class
    // are added first.
    for (const THtIndexedPropertyInfo& ip : owner->IndexedProperties) {
      const THtTypeInfo* t = ip.TypeOf ? ip.TypeOf() : nullptr;
      THtClassProperty* p = add(ip.Name);
      p->Declaration = u"property " + ip.Name + u"[Index: Integer]" + (t ? u": " + t->Name : String());
      typed(p, t);
      // 3 is the code NativeTypeCode gives for Integer, in line with the "Index: Integer" in the
      // declaration.
      p->IndexTypes = {3};
      // Answers the script function behind an access method. An empty name or one that is no
      // method of owner gives null, so a read-only property ends up with a null Setter.
      auto accessor = [&](const String& MethodName) -> TScriptFunc* {
        if (MethodName.empty()) return nullptr;
        const THtMethodInfo* m = owner->FindMethod(MethodName);
        if (!m) return nullptr;
        // IsStatic is passed as AllowInherited: a static accessor may come from a parent class,
        // while an instance accessor found just in a parent is added to this class as well.
        if (TScriptFunc* f = FindMethod(MethodName, false, m->IsStatic)) return f;
        return AddRTTIMethod(m);
      };
      p->Getter = accessor(ip.ReadMethod);
      p->Setter = accessor(ip.WriteMethod);
      p->IsDefault = ip.IsDefault;
    }
  }
  // 3.
  for (const THtMemberInfo& m : Type->Fields) {
    if (!IsVisible(m.Visibility)) continue;
    const THtTypeInfo* t = m.GetType();
    THtClassProperty* p = add(m.Name);
    p->Declaration = u"field " + m.Name + (t ? u": " + t->Name : String());
    p->IsField = true;
    typed(p, t);
  }
}

// Parses ADeclaration into a function and adds it to Methods. Without a Routine the function is
// added with no native code attached by this method.
TScriptFunc* TScriptClass::RegisterMethod(const String& ADeclaration, std::shared_ptr<THtNativeRoutine> Routine,
                                          bool AutoFreeResult) {
  TScriptFunc* f = FParser->RegisterFunc(ADeclaration, nullptr, nullptr, nullptr, false, AutoFreeResult, true);
  // Holds the function while the routine is attached, so an exception there does not leak it; f
  // stays valid for the return after Methods takes over.
  std::unique_ptr<TScriptFunc> owned(f);
  if (Routine) HtAttachNativeRoutine(f, std::move(Routine), ADeclaration);
  Methods.AddProc(owned.release());
  return f;
}

void TScriptClass::RegisterField(const String& AName, const String& FieldType, intptr_t FieldOffset) {
  // The first registration of a name wins and a later one is ignored without an error.
  if (Properties.FindByName(AName)) return;
  auto* p = new THtClassProperty;
  p->Name = AName;
  p->LName = LowerCase(AName);
  p->ResultType = THtScriptParser::TypeCodeOfName(LowerCase(FieldType));
  p->FieldOffset = FieldOffset;
  Properties.AddProperty(p);
}

// Registers a property as accessor methods made from declaration texts. An Items property of type
// String with an Integer index gives "Items(index: Integer): String" and, when there is a Setter,
// "Items__set(index: Integer; v: String)".
void TScriptClass::RegisterProperty(const String& AName, const String& PropType,
                                    std::shared_ptr<THtNativeRoutine> Getter, std::shared_ptr<THtNativeRoutine> Setter,
                                    const String& IndexType, bool IsDefault) {
  // 1.
  THtClassProperty* p = Properties.FindByName(AName);
  // A property that already exists keeps its type and its IsDefault, and just its accessors and
  // index type are replaced below.
  if (!p) {
    p = new THtClassProperty;
    p->Name = AName;
    p->LName = LowerCase(AName);
    p->ResultType = THtScriptParser::TypeCodeOfName(LowerCase(PropType));
    p->IsDefault = IsDefault;
    Properties.AddProperty(p);
  }
  // 2. and 3.
  if (!IndexType.empty()) {
    p->Getter = RegisterMethod(AName + u"(index: " + IndexType + u"): " + PropType, std::move(Getter), false);
    p->IndexTypes = {THtScriptParser::TypeCodeOfName(LowerCase(IndexType))};
    if (Setter)
      p->Setter =
          RegisterMethod(AName + u"__set(index: " + IndexType + u"; v: " + PropType + u")", std::move(Setter), false);
  } else {
    p->Getter = RegisterMethod(AName + u": " + PropType, std::move(Getter), false);
    if (Setter) p->Setter = RegisterMethod(AName + u"__set(v: " + PropType + u")", std::move(Setter), false);
  }
}

// AllowInherited applies to this class's step to its parent; from there on the search climbs
// freely.
TScriptFunc* TScriptClass::FindMethod(const String& AName, bool ClassOnly, bool AllowInherited) const {
  if (TScriptFunc* f = Methods.FindProc(AName, ClassOnly)) return f;
  return Parent && AllowInherited ? Parent->FindMethod(AName, ClassOnly, true) : nullptr;
}

TScriptFunc* TScriptClass::FindMethod(const String& AName, const std::vector<int32_t>& AParamTypes,
                                      bool ClassOnly) const {
  if (TScriptFunc* f = Methods.FindOverload(AName, AParamTypes, ClassOnly)) return f;
  // A name the class has hides the parent's methods of that name.
  if (Parent && !Methods.FindBucket(AName)) return Parent->FindMethod(AName, AParamTypes, false);
  return nullptr;
}

THtClassProperty* TScriptClass::FindProperty(const String& AName) const {
  if (THtClassProperty* p = Properties.FindByName(AName)) return p;
  return Parent ? Parent->FindProperty(AName) : nullptr;
}

// A class may have several default properties, told apart by index type: with one indexed by
// Integer and one by String, data type 3 picks the first and 258 the second. The parent is asked
// when none here fits.
THtClassProperty* TScriptClass::FindDefaultProperty(int32_t DataType) const {
  // A list that does not own its items: the properties still belong to Properties when it goes out
  // of scope.
  THtObjectList all(false);
  Properties.ListProperties(all);
  for (TObject* o : all.List()) {
    auto* p = static_cast<THtClassProperty*>(o);
    if (p->IsDefault && p->Indexed() && IndexTypeMatches(p->IndexTypes[0], DataType)) return p;
  }
  return Parent ? Parent->FindDefaultProperty(DataType) : nullptr;
}

bool TScriptClass::HasMethod(const String& AName) const {
  TFuncType kind = ftFunction;
  if (TObject* found = FParser->FindNativeMethod(ClassPtr, AName, 0, kind)) {
    // A result of kind ftHtMethod is an object handed to the caller, so it must be freed here;
    // results of other kinds are left alone.
    if (kind == ftHtMethod) delete found;
    return true;
  }
  // Methods the native search does not know can still be found by reflection, in the class or an
  // ancestor.
  for (const THtTypeInfo* t = HtReflectedType(ClassPtr); t; t = t->Parent)
    if (t->FindMethod(AName)) return true;
  return false;
}

// Collects declarations whose names begin with Filter, in any letter case: methods first, then
// properties, then those of the parents. Nothing removes duplicates, so a name declared in both a
// class and its parent can appear twice.
void TScriptClass::GetDeclarations(std::vector<String>& L, bool ClassMethods, const String& Filter) const {
  const String filter = LowerCase(Filter);
  THtObjectList methods(false);
  Methods.ListProcs(methods);
  for (TObject* o : methods.List()) {
    auto* f = static_cast<TScriptFunc*>(o);
    if (EndsWithSetter(f->FunName) || !PassesFilter(f->FunName, filter)) continue;
    // For class methods, a function stays if it has a ClassPtr or lacks an ObjectPtr; one with
    // just an ObjectPtr needs an instance.
    if (ClassMethods && !(f->ClassPtr || !f->ObjectPtr)) continue;
    L.push_back(f->Declaration);
  }
  // The class-level list ends here, without properties and without the parents' methods.
  if (ClassMethods) return;
  THtObjectList properties(false);
  Properties.ListProperties(properties);
  for (TObject* o : properties.List()) {
    auto* p = static_cast<THtClassProperty*>(o);
    if (PassesFilter(p->LName, filter)) L.push_back(p->Declaration);
  }
  // Stops below the root class, whose members would otherwise close every list.
  if (Parent && Parent->ClassPtr != HtRootNativeClass()) Parent->GetDeclarations(L, false, Filter);
}

// --- the meta class's base behaviour ---

bool TScriptMetaClass::CheckMethod(TScriptExpression*, TScriptFunc*, const std::vector<THtTypeStackItem>&, int32_t,
                                   TExItem*, THtTypeStackItem& ResType) {
  // The base accepts any call and resets ResType to its default; a derived meta class can override
  // this to check arguments and name a result type.
  ResType = THtTypeStackItem();
  return true;
}

// False tells the caller that the list was left untouched.
bool TScriptMetaClass::GetCompletionList(THtScriptParser*, std::vector<String>&, const String&) { return false; }

}  // namespace vyk
