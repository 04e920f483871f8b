#include "vyk/htscriptparse/ScriptRegistries.h"

#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"

namespace vyk {

using platform::LowerCase;

namespace {

std::u16string_view BucketKey(const TObject* Obj) { return static_cast<const THtProcBucket*>(Obj)->Name; }
std::u16string_view ClassKey(const TObject* Obj) { return static_cast<const TScriptClass*>(Obj)->Name; }

}  // namespace

THtProcList::THtProcList() : FBuckets(255, true, BucketKey, HtRSHash) {}

THtProcBucket* THtProcList::FindBucket(const String& AName) const {
  const String key = LowerCase(AName);
  TObject* found = nullptr;
  return FBuckets.TryGetValue(key, found) ? static_cast<THtProcBucket*>(found) : nullptr;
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
  return FClasses.TryGetValue(LowerCase(AName), found) ? static_cast<TScriptClass*>(found) : nullptr;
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
