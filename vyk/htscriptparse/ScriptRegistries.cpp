#include "vyk/htscriptparse/ScriptRegistries.h"

#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

using platform::LowerCase;

namespace {

std::u16string_view BucketKey(const TObject* Obj) { return static_cast<const THtProcBucket*>(Obj)->Name; }

// Use's answer for the lower-case key of Name: Name itself when it has nothing to lower
// (ASCII without capitals, as registered and compiled names mostly are), so that a
// look-up makes no text.
template <class F>
auto WithLowerKey(std::u16string_view Name, F&& Use) {
  for (char16_t c : Name)
    if ((c >= u'A' && c <= u'Z') || c >= 0x80) {
      const String key = LowerCase(Name);
      return Use(std::u16string_view(key));
    }
  return Use(Name);
}
std::u16string_view ClassKey(const TObject* Obj) { return static_cast<const TScriptClass*>(Obj)->Name; }

}  // namespace

THtProcList::THtProcList() : FBuckets(255, true, BucketKey, HtRSHash) {}

THtProcBucket* THtProcList::FindBucket(const String& AName) const {
  TObject* found = nullptr;
  return WithLowerKey(AName, [&](std::u16string_view Key) { return FBuckets.TryGetValue(Key, found); })
             ? static_cast<THtProcBucket*>(found)
             : nullptr;
}

void THtProcList::AddProc(TScriptFunc* Item) {
  THtProcBucket* bucket = FindBucket(Item->FunName);
  if (!bucket) {
    bucket = new THtProcBucket(Item->FunName);
    FBuckets.AddObject(bucket);
  }
  if (bucket->Items.IndexOf(Item) < 0) bucket->Items.Add(Item);
}

TScriptFunc* THtProcList::FindProc(const String& AName, bool ClassOnly) const {
  const THtProcBucket* bucket = FindBucket(AName);
  if (!bucket) return nullptr;
  for (TObject* item : bucket->Items.List()) {
    auto* f = static_cast<TScriptFunc*>(item);
    if (!ClassOnly || f->IsClassLevel()) return f;
  }
  return nullptr;
}

TScriptFunc* THtProcList::FindOverload(const String& AName, const std::vector<int32_t>& AParamTypes,
                                       bool ClassOnly) const {
  const THtProcBucket* bucket = FindBucket(AName);
  if (!bucket) return nullptr;
  const int32_t n = static_cast<int32_t>(AParamTypes.size());
  for (TObject* item : bucket->Items.List()) {
    auto* f = static_cast<TScriptFunc*>(item);
    if (ClassOnly && !f->IsClassLevel()) continue;
    if (n < f->MinParamCount || (f->ParamCount >= 0 && n > f->ParamCount)) continue;
    bool accepted = true;
    for (int32_t i = 0; i < n && i < kMaxScriptParams && accepted; ++i) {
      const int32_t code = AParamTypes[static_cast<size_t>(i)];
      accepted = code == 0 || HtTypesCompatible(f->Params[static_cast<size_t>(i)].ParamType, code);
    }
    if (accepted) return f;
  }
  return nullptr;
}

bool THtProcList::DeleteBucket(const String& AName) {
  const String key = LowerCase(AName);
  TObject* found = nullptr;
  if (!FBuckets.TryGetValue(key, found)) return false;
  FBuckets.Delete(key);
  return true;
}

void THtProcList::ListProcs(THtObjectList& L) const {
  int32_t cursor = 0;
  while (TObject* b = FBuckets.Next(cursor))
    for (TObject* item : static_cast<THtProcBucket*>(b)->Items.List()) L.Add(item);
}

namespace {

std::u16string_view PropertyBucketKey(const TObject* Obj) { return static_cast<const THtProcBucket*>(Obj)->Name; }

bool IsIntegerCode(int32_t C) { return C == 2 || C == 3 || (C >= 16 && C <= 21); }
bool IsFloatCode(int32_t C) { return C == 4 || C == 5 || C == 6 || C == 10; }
bool IsStringCode(int32_t C) { return C == 8 || C == 72 || C == 74 || C == 256 || C == 258; }
bool IsUnknownCode(int32_t C) { return C == 12 || C == 13; }

}  // namespace

bool HtTypesCompatible(int32_t Expected, int32_t Actual) {
  if (Expected == 12) return true;
  if (IsIntegerCode(Expected)) return IsIntegerCode(Actual) || IsUnknownCode(Actual);
  if (IsFloatCode(Expected)) return IsFloatCode(Actual) || IsUnknownCode(Actual);
  if (Expected == 7) return Actual == 7 || IsUnknownCode(Actual);
  if (IsStringCode(Expected)) return IsStringCode(Actual) || IsUnknownCode(Actual);
  if (Expected == 11) return Actual == 11 || IsUnknownCode(Actual);
  if (Expected == 22 || Expected == 73) return Actual == 0 || Actual == 3 || Actual == 22;
  if (Expected == 36) return Actual == 22;
  return (Expected & kScriptArrayFlag) != 0 && (Actual & kScriptArrayFlag) != 0;
}

THtClassPropertyList::THtClassPropertyList() : FBuckets(127, true, PropertyBucketKey, HtRSHash) {}

void THtClassPropertyList::AddProperty(THtClassProperty* Item) {
  TObject* found = nullptr;
  THtProcBucket* bucket = nullptr;
  if (FBuckets.TryGetValue(Item->LName, found)) {
    bucket = static_cast<THtProcBucket*>(found);
  } else {
    bucket = new THtProcBucket(Item->LName);
    FBuckets.AddObject(bucket);
  }
  if (bucket->Items.IndexOf(Item) < 0) bucket->Items.Add(Item);
}

THtClassProperty* THtClassPropertyList::FindByName(const String& AName) const {
  TObject* found = nullptr;
  if (!WithLowerKey(AName, [&](std::u16string_view Key) { return FBuckets.TryGetValue(Key, found); })) return nullptr;
  const THtProcBucket* bucket = static_cast<THtProcBucket*>(found);
  return bucket->Items.Count() > 0 ? static_cast<THtClassProperty*>(bucket->Items.List()[0]) : nullptr;
}

void THtClassPropertyList::ListProperties(THtObjectList& L) const {
  int32_t cursor = 0;
  while (TObject* b = FBuckets.Next(cursor))
    for (TObject* item : static_cast<THtProcBucket*>(b)->Items.List()) L.Add(item);
}

THtClassList::THtClassList() : FClasses(511, true, ClassKey, HtRSHash) {}

void THtClassList::AddScriptClass(const String& AName, TScriptClass* AClass) {
  FClasses.Add(LowerCase(AName), AClass);
  FByClass[AClass->ClassPtr] = AClass;
}

void THtClassList::Rename(TScriptClass* AClass, const String& ANewName) {
  FClasses.Extract(AClass->Name);
  AClass->Name = LowerCase(ANewName);
  FClasses.Add(AClass->Name, AClass);
}

TScriptClass* THtClassList::FindByName(const String& AName) const {
  TObject* found = nullptr;
  return WithLowerKey(AName, [&](std::u16string_view Key) { return FClasses.TryGetValue(Key, found); })
             ? static_cast<TScriptClass*>(found)
             : nullptr;
}

TScriptClass* THtClassList::FindByClass(const THtNativeClass* AClass) const {
  const auto found = FByClass.find(AClass);
  return found == FByClass.end() ? nullptr : found->second;
}

void THtClassList::ListClasses(THtObjectList& L) const {
  int32_t cursor = 0;
  while (TObject* c = FClasses.Next(cursor)) L.Add(c);
}

void THtConstList::AddConst(const String& Name, const Variant& Value) {
  const String key = LowerCase(Name);
  const auto found = FValues.find(key);
  if (found == FValues.end()) {
    FValues.emplace(key, Value);
    return;
  }
  if (!platform::VarSameValue(found->second, Value))
    throw EHtScriptException(platform::FormatString(u"Constant %s already registered", {Name}));
}

bool THtConstList::FindConst(const String& Name, Variant& Value) const {
  const auto found = FValues.find(LowerCase(Name));
  if (found == FValues.end()) return false;
  Value = found->second;
  return true;
}

}  // namespace vyk
