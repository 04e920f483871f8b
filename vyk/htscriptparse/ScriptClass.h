// A script class: how a native class (or a helper type such as string or Integer) is
// described to scripts. This is its ground floor: name, native class, parent, methods,
// the generic member handler and the enumerator class of for-in loops. Filling it from
// the reflection service, properties and the lookups over them come with the script
// classes proper.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ScriptEnumerator.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htscriptparse/ScriptRegistries.h"
#include "vyk/htutils/Object.h"

namespace vyk {

using platform::String;
using platform::Variant;

class THtScriptParser;
struct THtNativeClass;

// Handles a member access on an instance of the class; answers whether it did.
using THtGenericMethodHandler = bool (*)(THtScriptParser* Sender, TObject* Instance, const String& MethodName,
                                         TScriptStack& Params, int32_t StackTop, int32_t AParamCount, bool IsSetter,
                                         Variant& Res);

class TScriptClass : public TObject {
 public:
  TScriptClass(const String& AName, THtScriptParser* AParser);
  ~TScriptClass() override;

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
  TScriptClass* Parent = nullptr;
  bool IsOrdinalHelper = false;

  THtGenericMethodHandler GenericHandler() const { return FGenericHandler; }
  // A handler also becomes the one in force for the class.
  void SetGenericHandler(THtGenericMethodHandler Value);
  // Fills methods, properties and fields from the reflection service; without one there
  // is nothing to add.
  void GetClassMethods();
};

}  // namespace vyk
