// Native classes as the script engine sees them: a name, the unit (module) that declares
// it and its parent. C++ keeps no such record at run time, so a class that scripts are to
// reach registers one here; an object's class is found from its dynamic type.
//
//   HtRegisterNativeClass<TFoo>(u"TFoo", u"FooUnit");            // parent TObject
//   HtRegisterNativeClass<TBar, TFoo>(u"TBar", u"FooUnit");
//
// What a class offers scripts (methods, properties, fields) is described by the
// reflection registry (ObjectToXML.h) under the same C++ type.
#pragma once

#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "platform/rtl/String.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;

struct THtTypeInfo;

struct THtNativeClass {
  String ClassName;
  String UnitName;
  // None for the root class.
  const THtNativeClass* Parent = nullptr;
  // The C++ type registered; none for the root class and for a helper type's record.
  const std::type_info* CppType = nullptr;
  // A helper type's reflected record (set for helper records only).
  const THtTypeInfo* HelperType = nullptr;

  bool InheritsFrom(const THtNativeClass* Other) const {
    for (const THtNativeClass* c = this; c; c = c->Parent)
      if (c == Other) return true;
    return false;
  }
};

// The root class TObject (unit "System").
const THtNativeClass* HtRootNativeClass();
// The record of a C++ type; none when it was not registered.
const THtNativeClass* HtFindNativeClass(std::type_index Type);
// The class of Obj's dynamic type; for an unregistered type the first fallback whose
// test Obj passes, else the root class; none for none.
const THtNativeClass* HtNativeClassOf(const TObject* Obj);
// AClass answers for objects of unregistered types that pass Is (the node classes of
// the layout engine derive from the library's nodes). Register the most derived first.
void HtRegisterNativeFallback(const THtNativeClass* AClass, bool (*Is)(const TObject*));
// The reflected type of a class (the root class's for the root); none when the class
// has no reflection data.
const THtTypeInfo* HtReflectedType(const THtNativeClass* AClass);
// The native class whose C++ type has the reflected type Type; none when none has.
const THtNativeClass* HtNativeClassOfType(const THtTypeInfo* Type);
// Registers (or renames) the record of Type below Parent (the root class when none).
const THtNativeClass* HtRegisterNativeClass(const std::type_info& Type, const String& ClassName, const String& UnitName,
                                            const THtNativeClass* Parent);

template <class T, class TBase = TObject>
const THtNativeClass* HtRegisterNativeClass(const String& ClassName, const String& UnitName) {
  static_assert(std::is_base_of_v<TObject, T> && std::is_base_of_v<TBase, T>);
  const THtNativeClass* parent =
      std::is_same_v<TBase, TObject> ? HtRootNativeClass() : HtFindNativeClass(typeid(TBase));
  return HtRegisterNativeClass(typeid(T), ClassName, UnitName, parent ? parent : HtRootNativeClass());
}

}  // namespace vyk
