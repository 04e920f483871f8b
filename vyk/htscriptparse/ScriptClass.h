// A script class: how a native class (or a helper type such as string or Integer) is
// described to scripts: name, native class, parent, methods and properties (filled from
// the reflection registry or registered explicitly), the generic member handler, the
// compile-time meta class and the enumerator class of for-in loops, and the lookups the
// compiler, the member access and completion use over them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptEnumerator.h"
#include "vyk/htscriptparse/ScriptMetaClass.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class THtScriptParser;
struct THtMethodInfo;
struct THtNativeClass;
struct THtNativeRoutine;
struct THtTypeInfo;

// Handles a member access on an instance of the class; answers whether it did.
using THtGenericMethodHandler = bool (*)(THtScriptParser* Sender, TObject* Instance, const String& MethodName,
                                         TScriptStack& Params, int32_t StackTop, int32_t AParamCount, bool IsSetter,
                                         Variant& Res);

class TScriptClass : public TObject {
 public:
  TScriptClass(const String& AName, THtScriptParser* AParser);
  ~TScriptClass() override;

  CScriptMetaClass FMetaClass = nullptr;
  THtGenericMethodHandler FGenericHandler = nullptr;
  THtGenericMethodHandler FInheritedGenericHandler = nullptr;
  // The native class; for a helper, the record of the helper type.
  const THtNativeClass* ClassPtr = nullptr;
  THtProcList Methods;
  THtScriptParser* FParser;
  // Lower case: the key in the class list.
  String Name;
  // The name as registered (used in messages).
  String Declaration;
  CHtScriptEnumerator EnumeratorClass = nullptr;
  THtClassPropertyList Properties;
  TScriptClass* Parent = nullptr;
  bool IsOrdinalHelper = false;

  THtGenericMethodHandler GenericHandler() const { return FGenericHandler; }
  // A handler also becomes the one in force for the class.
  void SetGenericHandler(THtGenericMethodHandler Value);
  // The class's own meta class, else its parent's own (one level only).
  CScriptMetaClass GetMetaClass() const;
  void SetMetaClass(CScriptMetaClass Value) { FMetaClass = Value; }

  // Fills methods, properties and fields from the reflection registry.
  void GetClassMethods();
  // One reflected method; an existing one of the same name that takes the same
  // parameter types is answered instead (it takes over the declaration when it has none).
  TScriptFunc* AddRTTIMethod(const THtMethodInfo* M);
  // A method from its declaration text, called through Routine (its first parameter is
  // the instance).
  TScriptFunc* RegisterMethod(const String& Declaration, std::shared_ptr<THtNativeRoutine> Routine,
                              bool AutoFreeResult);
  // A field described by name and type only (nothing of the class's is changed when the
  // name is taken).
  void RegisterField(const String& AName, const String& FieldType, intptr_t FieldOffset);
  // A property read through Getter ("Name(index: T): P" or "Name: P") and written through
  // Setter ("Name__set(...)"); either routine may be none.
  void RegisterProperty(const String& AName, const String& PropType, std::shared_ptr<THtNativeRoutine> Getter,
                        std::shared_ptr<THtNativeRoutine> Setter, const String& IndexType, bool IsDefault);

  TScriptFunc* FindMethod(const String& AName, bool ClassOnly, bool AllowInherited) const;
  // By name and argument types: a name the class has hides the parent's of that name.
  TScriptFunc* FindMethod(const String& AName, const std::vector<int32_t>& AParamTypes, bool ClassOnly) const;
  THtClassProperty* FindProperty(const String& AName) const;
  // The default indexed property whose first index accepts DataType, here or above.
  THtClassProperty* FindDefaultProperty(int32_t DataType) const;
  bool HasMethod(const String& AName) const;
  // Completion entries: with ClassMethods the class-level methods of this class only;
  // otherwise methods, then properties and fields, of this class and its ancestors up to
  // the root class. Setters ("__set") are never listed.
  void GetDeclarations(std::vector<String>& L, bool ClassMethods, const String& Filter) const;

 private:
  void AddRTTIProperties(const THtTypeInfo* Type);
  // The script class of a native class a member's type names: this one, a registered
  // one, or one registered now.
  TScriptClass* ClassForType(const THtTypeInfo* Type, bool ByName);
};

// The engine type code of a reflected type.
int32_t NativeTypeCode(const THtTypeInfo* Type);
// Whether an index of type code IndexType accepts an argument of type code DataType.
bool IndexTypeMatches(int32_t IndexType, int32_t DataType);

}  // namespace vyk
