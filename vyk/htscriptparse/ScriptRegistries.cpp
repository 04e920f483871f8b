/*
 * Keeps the tables behind a script's names (functions with their overloads, properties, classes
 * and constants) and decides whether an argument's type fits a parameter. Names are searched for
 * in lower case. Functions and properties of one name share a bucket, and a search in it answers
 * with the earliest added entry that fits. Both kinds of bucket sit in a THtListedBuckets, which
 * starts with a small table and moves to a full one as it grows; the Sequence given to each bucket
 * lets it replay the additions, so listings come out alike in either state.
 */
#include "vyk/htscriptparse/ScriptRegistries.h"

#include <algorithm>

#include "vyk/htscriptparse/ScriptClass.h"
#include "vyk/htscriptparse/ScriptException.h"
#include "vyk/htscriptparse/ScriptFunc.h"
#include "vyk/htscriptparse/ScriptTypes.h"

namespace vyk {

using platform::LowerCase;

namespace {

// The key is read from the object itself, so a bucket's Name must not change while a table holds
// it.
std::u16string_view BucketKey(const TObject* Obj) { return static_cast<const THtProcBucket*>(Obj)->Name; }

// Use's answer for the lower-case key of Name: Name itself when it has nothing to lower
// (ASCII without capitals, as registered and compiled names mostly are), so that a
// look-up makes no text.
template <class F>
auto WithLowerKey(std::u16string_view Name, F&& Use) {
  // Anything from 0x80 up goes through LowerCase even if it is lower case already: "print" is used
  // as it stands, while "Print" gets a lowered copy.
  for (char16_t c : Name)
    if ((c >= u'A' && c <= u'Z') || c >= 0x80) {
      const String key = LowerCase(Name);
      // The view points into the local key, so Use must neither keep it nor return it.
      return Use(std::u16string_view(key));
    }
  return Use(Name);
}
std::u16string_view ClassKey(const TObject* Obj) { return static_cast<const TScriptClass*>(Obj)->Name; }

}  // namespace

// The limit comes from the capacity a table made with ListCapacity would get, not from that of
// FSmall, which starts at 0.
THtListedBuckets::THtListedBuckets(int32_t ListCapacity)
    : FListCapacity(ListCapacity),
      FFullLimit(HtDictLoadLimit(HtDictCapacityFor(ListCapacity, 0), 0)),
      FSmall(0, true, BucketKey, HtRSHash) {}

THtProcBucket* THtListedBuckets::Find(std::u16string_view Key) const {
  TObject* found = nullptr;
  return Table().TryGetValue(Key, found) ? static_cast<THtProcBucket*>(found) : nullptr;
}

void THtListedBuckets::Add(THtProcBucket* Bucket) {
  Bucket->Sequence = ++FSequence;
  // Tested before the new bucket goes in, so the older ones move first and the newest, with the
  // highest Sequence, still comes last. Deletions never bring the small table back.
  if (!FFull && FSmall.Count() >= FFullLimit) MakeFull();
  (FFull ? *FFull : FSmall).AddObject(Bucket);
}

bool THtListedBuckets::Delete(std::u16string_view Key) {
  THtObjectDictionary& table = FFull ? *FFull : FSmall;
  TObject* found = nullptr;
  if (!table.TryGetValue(Key, found)) return false;
  table.Delete(Key);
  return true;
}

namespace {

// The buckets of Table in the order they were added.
std::vector<THtProcBucket*> InAddingOrder(const THtObjectDictionary& Table) {
  std::vector<THtProcBucket*> buckets;
  buckets.reserve(static_cast<size_t>(Table.Count()));
  int32_t cursor = 0;
  while (TObject* b = Table.Next(cursor)) buckets.push_back(static_cast<THtProcBucket*>(b));
  // Next walks in table order, which is not adding order. No two buckets of a list share a
  // Sequence, so an unstable sort gives one definite result.
  std::sort(buckets.begin(), buckets.end(),
            [](const THtProcBucket* A, const THtProcBucket* B) { return A->Sequence < B->Sequence; });
  return buckets;
}

}  // namespace

void THtListedBuckets::MakeFull() {
  auto full = std::make_unique<THtObjectDictionary>(FListCapacity, true, BucketKey, static_cast<THtHashFunction>(HtRSHash));
  for (THtProcBucket* b : InAddingOrder(FSmall)) {
    // Both tables own their buckets, so each is taken out of the small one without being freed
    // before the full one gets it. The loop runs over a separate vector, which the extraction does
    // not disturb.
    FSmall.Extract(b->Name);
    full->AddObject(b);
  }
  FFull = std::move(full);
}

void THtListedBuckets::List(std::vector<THtProcBucket*>& Buckets) const {
  int32_t cursor = 0;
  if (FFull) {
    while (TObject* b = FFull->Next(cursor)) Buckets.push_back(static_cast<THtProcBucket*>(b));
    return;
  }
  if (FSmall.Count() == 0) return;
  // Made without ownership, as FSmall still owns the buckets when this table goes out of scope.
  THtObjectDictionary listed(FListCapacity, false, BucketKey, HtRSHash);
  for (THtProcBucket* b : InAddingOrder(FSmall)) listed.AddObject(b);
  while (TObject* b = listed.Next(cursor)) Buckets.push_back(static_cast<THtProcBucket*>(b));
}

THtProcList::THtProcList() : FBuckets(255) {}

THtProcBucket* THtProcList::FindBucket(const String& AName) const {
  return WithLowerKey(AName, [&](std::u16string_view Key) { return FBuckets.Find(Key); });
}

void THtProcList::AddProc(TScriptFunc* Item) {
  THtProcBucket* bucket = FindBucket(Item->FunName);
  if (!bucket) {
    // The bucket is keyed by FunName as it stands while FindBucket searches in lower case, so this
    // relies on FunName being lower case already.
    bucket = new THtProcBucket(Item->FunName);
    FBuckets.Add(bucket);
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
    // A negative ParamCount means no upper limit. With MinParamCount 1 and ParamCount 3, one to
    // three arguments pass; with ParamCount -1, one or more do.
    if (n < f->MinParamCount || (f->ParamCount >= 0 && n > f->ParamCount)) continue;
    bool accepted = true;
    for (int32_t i = 0; i < n && i < kMaxScriptParams && accepted; ++i) {
      const int32_t code = AParamTypes[static_cast<size_t>(i)];
      // Code 0 has to be let through here, because HtTypesCompatible(2, 0) is false. Arguments
      // beyond kMaxScriptParams are not compared at all.
      accepted = code == 0 || HtTypesCompatible(f->Params[static_cast<size_t>(i)].ParamType, code);
    }
    // The first fit wins, not the closest: an argument of code 12 suits an integer and a float
    // parameter alike, so the overload added earlier is taken.
    if (accepted) return f;
  }
  return nullptr;
}

bool THtProcList::DeleteBucket(const String& AName) { return FBuckets.Delete(LowerCase(AName)); }

void THtProcList::ListProcs(THtObjectList& L) const {
  std::vector<THtProcBucket*> buckets;
  FBuckets.List(buckets);
  for (const THtProcBucket* b : buckets)
    for (TObject* item : b->Items.List()) L.Add(item);
}

namespace {

bool IsIntegerCode(int32_t C) { return C == 2 || C == 3 || (C >= 16 && C <= 21); }
bool IsFloatCode(int32_t C) { return C == 4 || C == 5 || C == 6 || C == 10; }
bool IsStringCode(int32_t C) { return C == 8 || C == 72 || C == 74 || C == 256 || C == 258; }
bool IsUnknownCode(int32_t C) { return C == 12 || C == 13; }

}  // namespace

// The test is not symmetric: Expected 22 accepts Actual 3, but Expected 3 refuses 22. Integers and
// floats do not mix either, so Expected 4 with Actual 2 is false.
bool HtTypesCompatible(int32_t Expected, int32_t Actual) {
  if (Expected == 12) return true;
  if (IsIntegerCode(Expected)) return IsIntegerCode(Actual) || IsUnknownCode(Actual);
  if (IsFloatCode(Expected)) return IsFloatCode(Actual) || IsUnknownCode(Actual);
  if (Expected == 7) return Actual == 7 || IsUnknownCode(Actual);
  if (IsStringCode(Expected)) return IsStringCode(Actual) || IsUnknownCode(Actual);
  if (Expected == 11) return Actual == 11 || IsUnknownCode(Actual);
  if (Expected == 22 || Expected == 73) return Actual == 0 || Actual == 3 || Actual == 22;
  if (Expected == 36) return Actual == 22;
  // For arrays only the flag is compared, so arrays with different element codes still match.
  return (Expected & kScriptArrayFlag) != 0 && (Actual & kScriptArrayFlag) != 0;
}

THtClassPropertyList::THtClassPropertyList() : FBuckets(127) {}

void THtClassPropertyList::AddProperty(THtClassProperty* Item) {
  // LName is used without lowering, so it must be filled in, in lower case, before the property is
  // added.
  THtProcBucket* bucket = FBuckets.Find(Item->LName);
  if (!bucket) {
    bucket = new THtProcBucket(Item->LName);
    FBuckets.Add(bucket);
  }
  if (bucket->Items.IndexOf(Item) < 0) bucket->Items.Add(Item);
}

THtClassProperty* THtClassPropertyList::FindByName(const String& AName) const {
  const THtProcBucket* bucket = WithLowerKey(AName, [&](std::u16string_view Key) { return FBuckets.Find(Key); });
  if (!bucket) return nullptr;
  return bucket->Items.Count() > 0 ? static_cast<THtClassProperty*>(bucket->Items.List()[0]) : nullptr;
}

void THtClassPropertyList::ListProperties(THtObjectList& L) const {
  std::vector<THtProcBucket*> buckets;
  FBuckets.List(buckets);
  for (const THtProcBucket* b : buckets)
    for (TObject* item : b->Items.List()) L.Add(item);
}

THtClassList::THtClassList() : FClasses(511, true, ClassKey, HtRSHash) {}

void THtClassList::AddScriptClass(const String& AName, TScriptClass* AClass) {
  // Rename later extracts the class by its own Name, so that should already equal the lower-cased
  // AName.
  FClasses.Add(LowerCase(AName), AClass);
  FByClass[AClass->ClassPtr] = AClass;
}

void THtClassList::Rename(TScriptClass* AClass, const String& ANewName) {
  // Extraction has to come before the name changes, since the table knows the class by the old
  // one. FByClass needs no update, as ClassPtr stays the same.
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
  // "Max" and "MAX" share one key, so adding the second succeeds only if VarSameValue finds the
  // values equal.
  if (!platform::VarSameValue(found->second, Value))
    throw EHtScriptException(platform::FormatString(u"Constant %s already registered", {Name}));
}

bool THtConstList::FindConst(const String& Name, Variant& Value) const {
  const auto found = FValues.find(LowerCase(Name));
  // On a miss Value keeps whatever the caller had in it.
  if (found == FValues.end()) return false;
  Value = found->second;
  return true;
}

}  // namespace vyk
