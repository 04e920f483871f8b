// A method of a registered native class that scripts call by name without a script
// declaration: described by the reflection registry (ObjectToXML.h), classified once
// into a fast signature or the general invocation, and invoked with the script's
// arguments converted by the parameters' types.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"
#include "vyk/htutils/Object.h"
#include "vyk/htxml/ObjectToXML.h"

namespace vyk {

using platform::String;
using platform::Variant;

// The fast-path signature of an instance method.
enum THtSimpleParam : uint8_t {
  smNone,
  smProc,
  smInteger,
  smInt64,
  smBoolean,
  smString,
  smSingle,
  smDouble,
  smExtended,
  smObject,
  smIntObject,
  smStringString,
};

// The argument of a script value for a parameter of Type where every caller converts
// alike: numbers, Booleans, Currency, strings, Int64, Variant, sets, objects (without a
// class check); false for any other kind.
bool HtCommonArgument(const THtTypeInfo* Type, const Variant& V, THtValue& Out);

class THtRTTIMethod : public TObject {
 public:
  explicit THtRTTIMethod(const THtMethodInfo* AMethod);

  const THtMethodInfo* Method;
  bool IsStatic = false;
  bool IsConstructor = false;
  bool IsClassMethod = false;
  bool HasArrayParam = false;
  int32_t ParamCount = 0;
  // None for a method without a result.
  const THtTypeInfo* ReturnType = nullptr;
  THtSimpleParam SimpleCallerResult = smNone;

  // The fast path: its only argument is the variable at RunStack[StackTop].
  void DoSimpleCaller(TObject* Obj, TScriptStack& RunStack, int32_t StackTop, Variant& Res);
  // ArgCount script arguments, the last at RunStack[StackTop]; they must match the
  // parameters in number.
  void DoInvoke(TObject* Obj, int32_t ArgCount, TScriptStack& RunStack, int32_t StackTop, Variant& Res);
};

}  // namespace vyk
