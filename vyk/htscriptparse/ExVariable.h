// Named values of scripts: a global of a parser, a local or parameter of a script
// function, a temporary of an expression's run stack. Each has a name, a declared type
// code and a Variant value, and globals call the parser's read and write hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class TExVariable;
class THtScriptParser;
class TScriptClass;
class IScriptMetaClass;

// The variables of a run: arguments, temporaries and borrowed named variables.
using TScriptStack = std::vector<TExVariable*>;

// Called with the variable before it is read, or after it was written.
using THtGetSetVarEvent = std::function<void(TExVariable* Variable)>;

class TExVariable : public TObject {
 public:
  // A variable without hooks (a local, a parameter or, with AIsTemp, a temporary).
  TExVariable(const String& AName, int32_t ADataType, bool AIsTemp = false);
  ~TExVariable() override;

  uint32_t NameHash = 0;
  // The parser's event fields for globals, so that a later change of the parser's hook
  // reaches every variable; none for locals and temporaries.
  const THtGetSetVarEvent* fOnGetVar = nullptr;
  const THtGetSetVarEvent* fOnSetVar = nullptr;
  bool fIsTemp = false;
  // The value holds a record wrapper this variable owns.
  bool IsRecord = false;
  // 0: no declared type, any value is stored unchanged.
  int32_t fDataType = 0;
  TScriptClass* fDataClass = nullptr;
  std::shared_ptr<IScriptMetaClass> FMetaObject;
  String Name;
  Variant FValue;

  // Runs the get hook, then answers a copy of the value.
  Variant Value();
  void ReadValue(Variant& Dest) {
    CallGetHook();
    Dest = FValue;
  }
  // Converts Value to the declared type, stores it, then runs the set hook. A value that
  // does not convert raises the platform's conversion error and leaves the old value.
  void SetValue(const Variant& AValue);
  // The same, taking over AValue's storage where it needs no conversion. Inline for a
  // value of the declared kind into a variable that holds no object and has no hook.
  void SetValue(Variant&& AValue) {
    const platform::TVarType code = AValue.VType();
    if (code == fDataType && (code == platform::varInteger || code == platform::varDouble ||
                              code == platform::varBoolean || code == platform::varUString) &&
        !FMetaObject && !IsRecord && FValue.VType() != kObjectCode && !HasSetHook()) {
      FValue = std::move(AValue);
      return;
    }
    StoreValue(std::move(AValue));
  }
  // The set hook alone.
  void NotifySet();
  // The get hook alone (never for temporaries).
  void RunGetHook() { CallGetHook(); }
  // Whether reading runs a get hook: a value read without one may be read in place.
  bool HasGetHook() const { return !fIsTemp && fOnGetVar && *fOnGetVar; }
  bool HasSetHook() const { return !fIsTemp && fOnSetVar && *fOnSetVar; }
  // Runs the get hook; "Object %s is null" for no object (before the type test, so an
  // unassigned or Null value gives it too), "Object instance expected" for a value that
  // is no object.
  TObject* AsObject();
  // Stores Obj as an object value through SetValue; a record wrapper (of exactly that
  // class) is then owned by the variable until its next value.
  void SetAsObject(TObject* Obj);
  // The value's type code is 22.
  bool IsObject() const;
  // Null, with no conversion, no release and no hook.
  void SetNull() { FValue = Variant::Null(); }
  String DataTypeAsString() const;
  // Lets go of what the value holds as an object: the meta object, an owned record
  // wrapper; an object value becomes an Integer of the same payload bits. Inline for the
  // common plain value, which holds nothing to let go of.
  void ClearObject() {
    if (FMetaObject || IsRecord || FValue.VType() == kObjectCode) ReleaseObject();
  }

  bool IsTemp() const { return fIsTemp; }
  int32_t DataType() const { return fDataType; }

 private:
  // The object type code of ScriptTypes.h, spelled here to keep this header light.
  static constexpr platform::TVarType kObjectCode = 22;
  void ReleaseObject();
  // SetValue(Variant&&) beyond its inline case.
  void StoreValue(Variant&& AValue);
  void CallGetHook() {
    if (!fIsTemp && fOnGetVar && *fOnGetVar) (*fOnGetVar)(this);
  }
  void CallSetHook() {
    if (!fIsTemp && fOnSetVar && *fOnSetVar) (*fOnSetVar)(this);
  }
};

// The ordered, owning list of one scope's variables.
class TExVariables {
 public:
  explicit TExVariables(THtScriptParser* AScript);
  ~TExVariables();
  TExVariables(const TExVariables&) = delete;
  TExVariables& operator=(const TExVariables&) = delete;

  int32_t Count() const { return fCount; }
  int32_t Capacity() const { return fSize; }
  // ERangeError (vyk/htutils/Errors.h) "Variable index out of bound" outside 0 .. Count - 1.
  TExVariable* GetVar(int32_t Index) const;
  // Without the test, for an index known to be inside.
  TExVariable* At(int32_t Index) const { return FList[static_cast<size_t>(Index)].get(); }
  // The first variable of that name (letter case aside); with Add a missing one is made
  // a global with the parser's hooks.
  TExVariable* GetVariable(const String& AName, bool Add);
  TExVariable* AddVariable(const String& AName);
  // Appended without hooks and without a test for the name.
  TExVariable* AddLocalVariable(const String& AName, int32_t ADataType);

 private:
  TExVariable* Append(std::unique_ptr<TExVariable> Variable);
  void HookToParser(TExVariable* Variable) const;

  std::vector<std::unique_ptr<TExVariable>> FList;
  int32_t fSize = 0;
  int32_t fCount = 0;
  THtScriptParser* fScript;
};

// The hash every variable and registry keys a name by: the CRC-32 name hash of the
// lower-cased name.
uint32_t HtScriptNameHash(std::u16string_view Name);

}  // namespace vyk
