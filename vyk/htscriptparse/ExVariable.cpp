#include "vyk/htscriptparse/ExVariable.h"

#include <typeinfo>

#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/RecordWrapper.h"
#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptMetaClass.h"
#include "vyk/htscriptparse/ScriptParser.h"
#include "vyk/htscriptparse/ScriptTypes.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/Errors.h"

namespace vyk {

using namespace platform;

uint32_t HtScriptNameHash(std::u16string_view Name) {
  const String lower = LowerCase(Name);
  return HtStrCRC32(lower.c_str());
}

namespace {

// An event counts as set when it holds a handler.
bool IsAssigned(const THtGetSetVarEvent* Event) { return Event && *Event; }

// The value a variable of declared type Code stores for V.
Variant ConvertForType(int32_t Code, const Variant& V) {
  switch (Code) {
    case varSmallint:
    case varInteger:
    case varDouble:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64:
      if (V.VType() == Code) return V;
      return VarAsType(V, static_cast<TVarType>(Code));
    case varSingle:
      // Single precision, kept in a Double.
      return Variant(static_cast<double>(static_cast<float>(VarToDouble(V))));
    case varDate:
      // Any number, not only the platform's range of dates.
      return Variant::FromDate(VarToDouble(V));
    case varOleStr:
    case varUString:
      // The text is shared, not copied.
      if (V.VType() == varUString) return V;
      if (V.IsEmpty() || V.IsNull()) return Variant(u"");
      return Variant(VarToString(V));
    case varString:
      if (V.IsEmpty() || V.IsNull()) return Variant(u"");
      return Variant::FromAnsi(VarToAnsiString(V));
    default:
      return V;
  }
}

}  // namespace

TExVariable::TExVariable(const String& AName, int32_t ADataType, bool AIsTemp)
    : NameHash(HtScriptNameHash(AName)), fIsTemp(AIsTemp), fDataType(ADataType), Name(AName) {}

TExVariable::~TExVariable() { ClearObject(); }

Variant TExVariable::Value() {
  CallGetHook();
  return FValue;
}

void TExVariable::SetValue(const Variant& AValue) {
  ClearObject();
  FValue = ConvertForType(fDataType, AValue);
  CallSetHook();
}

void TExVariable::StoreValue(Variant&& AValue) {
  ClearObject();
  // A value of the declared kind (or any, undeclared) is stored as it is.
  const TVarType code = AValue.VType();
  if (fDataType == 0 || (code == fDataType && code != varSingle && code != varDate && code != varOleStr &&
                         code != varString)) {
    FValue = std::move(AValue);
  } else {
    FValue = ConvertForType(fDataType, AValue);
  }
  CallSetHook();
}

void TExVariable::NotifySet() {
  if (IsAssigned(fOnSetVar)) (*fOnSetVar)(this);
}

TObject* TExVariable::AsObject() {
  CallGetHook();
  if (FValue.PayloadIsNil()) throw EHtScriptException(FormatString(u"Object %s is null", {Name}));
  if (FValue.VType() != kScriptObjectType) throw EHtScriptException(u"Object instance expected");
  TObject* obj = HtObjectOfHandle(FValue.Payload());
  // A handle whose object is gone names nothing, as nil does.
  if (!obj) throw EHtScriptException(FormatString(u"Object %s is null", {Name}));
  return obj;
}

void TExVariable::SetAsObject(TObject* Obj) {
  SetValue(HtVarFromObject(Obj));
  IsRecord = Obj && typeid(*Obj) == typeid(THtRecordWrapper);
}

bool TExVariable::IsObject() const { return FValue.VType() == kScriptObjectType; }

String TExVariable::DataTypeAsString() const {
  if (fDataType == kScriptObjectType && fDataClass) return fDataClass->Declaration;
  return DataTypeName(fDataType);
}

void TExVariable::ReleaseObject() {
  static_assert(kObjectCode == kScriptObjectType);
  FMetaObject.reset();
  if (IsRecord && FValue.VType() == kScriptObjectType && !FValue.PayloadIsNil()) {
    TObject* wrapper = HtObjectOfHandle(FValue.Payload());
    // Only a wrapper is ever owned: a value put back under the flag (a re-entrant
    // activation's locals) may name another object.
    if (wrapper && typeid(*wrapper) != typeid(THtRecordWrapper)) wrapper = nullptr;
    HtForgetObject(wrapper);
    delete wrapper;
    FValue.SetVType(varInteger);
    IsRecord = false;
  }
  if (FValue.VType() == kScriptObjectType) FValue.SetVType(varInteger);
}

TExVariables::TExVariables(THtScriptParser* AScript) : fScript(AScript) {}

TExVariables::~TExVariables() = default;

TExVariable* TExVariables::GetVar(int32_t Index) const {
  if (Index < 0 || Index >= fCount) throw ERangeError(std::string_view("Variable index out of bound"));
  return FList[static_cast<size_t>(Index)].get();
}

void TExVariables::HookToParser(TExVariable* Variable) const {
  if (!fScript) return;
  Variable->fOnGetVar = &fScript->fOnGetVar;
  Variable->fOnSetVar = &fScript->fOnSetVar;
}

TExVariable* TExVariables::Append(std::unique_ptr<TExVariable> Variable) {
  if (fCount == fSize) {
    // Half the capacity again, at least 4.
    fSize += std::max(fSize / 2, 4);
    FList.reserve(static_cast<size_t>(fSize));
  }
  FList.push_back(std::move(Variable));
  ++fCount;
  return FList.back().get();
}

TExVariable* TExVariables::GetVariable(const String& AName, bool Add) {
  const uint32_t hash = HtScriptNameHash(AName);
  for (int32_t i = 0; i < fCount; ++i) {
    TExVariable* v = FList[static_cast<size_t>(i)].get();
    if (v->NameHash == hash && SameText(v->Name, AName)) return v;
  }
  if (!Add) return nullptr;
  TExVariable* v = Append(std::make_unique<TExVariable>(AName, 0));
  HookToParser(v);
  return v;
}

TExVariable* TExVariables::AddVariable(const String& AName) {
  TExVariable* v = AddLocalVariable(AName, 0);
  HookToParser(v);
  return v;
}

TExVariable* TExVariables::AddLocalVariable(const String& AName, int32_t ADataType) {
  TExVariable* v = Append(std::make_unique<TExVariable>(AName, ADataType));
  if (ADataType == varUString)
    v->FValue = Variant(u"");
  else if (ADataType == varString)
    v->FValue = Variant::FromAnsi("");
  return v;
}

}  // namespace vyk
