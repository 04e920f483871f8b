// The registries every parser keeps: functions (and a class's methods) by lower-case
// name with their overloads together, script classes by name and by native class, and
// named constants.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htdictionary.h"
#include "vyk/htutils/ObjectList.h"

namespace vyk {

using platform::String;
using platform::Variant;

class TScriptFunc;
class TScriptClass;
struct THtMemberInfo;
struct THtNativeClass;

// Whether a value of type code Actual may be passed where Expected is declared (0, 12
// and 13 stand for what is not known).
bool HtTypesCompatible(int32_t Expected, int32_t Actual);

// One property or field of a script class.
class THtClassProperty : public TObject {
 public:
  // Lower case: the key.
  String LName;
  String Name;
  // What completion shows.
  String Declaration;
  // The type codes of the index parameters; empty for a plain property.
  std::vector<int32_t> IndexTypes;
  int32_t ResultType = 0;
  TScriptClass* ResultClass = nullptr;
  // The access methods of an indexed or registered property (owned by a class's methods).
  TScriptFunc* Getter = nullptr;
  TScriptFunc* Setter = nullptr;
  intptr_t FieldOffset = 0;
  const THtMemberInfo* SetterField = nullptr;
  bool IsDefault = false;
  bool IsField = false;

  bool Indexed() const { return !IndexTypes.empty(); }
};

// The overloads of one name in the order they were added, owned, each object once.
class THtProcBucket : public TObject {
 public:
  explicit THtProcBucket(const String& AName) : Name(AName), Items(true) {}
  String Name;
  THtObjectList Items;
  // When it joined its list, for the list's order.
  uint64_t Sequence = 0;
};

// Buckets by name (owned), listed in the order a table made with ListCapacity and fed
// the same additions and deletions holds them: completion lists and the JavaScript
// output follow that order. Such a table takes kilobytes however few names it holds, so
// until it would first grow the buckets are kept in a table sized for their count, and a
// listing builds the full one for the moment, adding them as they came (a table of this
// kind places its entries by hash alone, those of one place in the order they came,
// whatever was deleted in between). From the first growth on the full table is kept.
class THtListedBuckets {
 public:
  explicit THtListedBuckets(int32_t ListCapacity);
  THtListedBuckets(const THtListedBuckets&) = delete;
  THtListedBuckets& operator=(const THtListedBuckets&) = delete;

  THtProcBucket* Find(std::u16string_view Key) const;
  // A bucket whose name is not in the list yet.
  void Add(THtProcBucket* Bucket);
  // Frees the bucket of the name; false when there is none.
  bool Delete(std::u16string_view Key);
  int32_t Count() const { return Table().Count(); }
  // Every bucket, in the full table's order.
  void List(std::vector<THtProcBucket*>& Buckets) const;
  // Whether the full table is kept (for the tests).
  bool Full() const { return FFull != nullptr; }

 private:
  const THtObjectDictionary& Table() const { return FFull ? *FFull : FSmall; }
  void MakeFull();
  int32_t FListCapacity;
  // The count at which the full table would first grow.
  int32_t FFullLimit;
  uint64_t FSequence = 0;
  THtObjectDictionary FSmall;
  std::unique_ptr<THtObjectDictionary> FFull;
};

class THtProcList {
 public:
  THtProcList();
  THtProcList(const THtProcList&) = delete;
  THtProcList& operator=(const THtProcList&) = delete;

  // Appended to the bucket of its lower-case name, unless that bucket holds it already.
  void AddProc(TScriptFunc* Item);
  // The first function of the name; with ClassOnly the first class-level one.
  TScriptFunc* FindProc(const String& AName, bool ClassOnly) const;
  // The first function of the name that takes these argument types (0: not known).
  TScriptFunc* FindOverload(const String& AName, const std::vector<int32_t>& AParamTypes, bool ClassOnly) const;
  THtProcBucket* FindBucket(const String& AName) const;
  // The bucket of a name already in lower case.
  THtProcBucket* FindLowerBucket(std::u16string_view LowerName) const { return FBuckets.Find(LowerName); }
  // Deletes the bucket of the name with its functions; false when there is none.
  bool DeleteBucket(const String& AName);
  // Appends every function of every bucket.
  void ListProcs(THtObjectList& L) const;
  int32_t BucketCount() const { return FBuckets.Count(); }

 private:
  THtListedBuckets FBuckets;
};

// Properties and fields by lower-case name, several of one name in adding order.
class THtClassPropertyList {
 public:
  THtClassPropertyList();
  THtClassPropertyList(const THtClassPropertyList&) = delete;
  THtClassPropertyList& operator=(const THtClassPropertyList&) = delete;

  void AddProperty(THtClassProperty* Item);
  THtClassProperty* FindByName(const String& AName) const;
  void ListProperties(THtObjectList& L) const;

 private:
  THtListedBuckets FBuckets;
};

class THtClassList {
 public:
  THtClassList();
  THtClassList(const THtClassList&) = delete;
  THtClassList& operator=(const THtClassList&) = delete;

  // Under the lower-cased name, and for the class's native class (the last class added
  // for a native class wins).
  void AddScriptClass(const String& AName, TScriptClass* AClass);
  // Gives a listed class another name, under which it is then found.
  void Rename(TScriptClass* AClass, const String& ANewName);
  TScriptClass* FindByName(const String& AName) const;
  TScriptClass* FindByClass(const THtNativeClass* AClass) const;
  void ListClasses(THtObjectList& L) const;
  int32_t Count() const { return FClasses.Count(); }

 private:
  THtObjectDictionary FClasses;
  std::unordered_map<const THtNativeClass*, TScriptClass*> FByClass;
};

class THtConstList {
 public:
  // Stores the value under the lower-cased name. The same name again with an equal
  // value is accepted; with another value EHtScriptException "Constant %s already
  // registered" (the name as given), the stored value staying.
  void AddConst(const String& Name, const Variant& Value);
  bool FindConst(const String& Name, Variant& Value) const;
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }

 private:
  std::unordered_map<String, Variant> FValues;
};

}  // namespace vyk
