// The array constructor of the built-in library, which array and set literals compile
// to ("_createarray") and scripts call as MakeArray.
#pragma once

#include <cstdint>

#include "vyk/htscriptparse/ScriptFunc.h"

namespace vyk {

// A Variant array of the arguments in order: an object as its handle (Int64), a range
// as the pair [start, end] of Int64 values, anything else as it is.
void HtMakeArray(THtScriptParser* Sender, TScriptStack& Params, int32_t StackTop, int32_t ParamCount, Variant& Res);

}  // namespace vyk
