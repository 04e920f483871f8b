// The type codes of the script engine: the platform Variant's codes with a few of the
// engine's own beside them, and the names scripts and messages give them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// An object reference held in a Variant; the payload is a handle, never an address
// (ObjectHandles.h).
constexpr int32_t kScriptObjectType = 22;
// A range a..b: the lower bound in the upper, the upper bound in the lower 32 bits.
constexpr int32_t kScriptRangeType = 23;
constexpr int32_t kScriptRecordType = 36;
// "array of" the code in the low bits.
constexpr int32_t kScriptArrayFlag = 0x2000;
// A class reference, seen only by the compile-time type check.
constexpr int32_t kScriptClassRefFlag = 0x4000;

// "Integer", "ShotInt" (spelled so), "array of String" ...; empty for a code without a
// name (only "array of " for such a code under the array flag).
String DataTypeName(int32_t Code);

// The type code of a type name, compared exactly (callers pass the lower-case name):
// integer 3, int64 20, string 258 ..., array 8192 (the element's code is or-ed in where
// "of" follows), any other name 22 (a class), the empty name 13.
int32_t TypeCodeOfName(std::u16string_view Name);

// The groups the type rules of expressions use.
bool IsNumericTypeCode(int32_t Code);
bool IsStringTypeCode(int32_t Code);

}  // namespace vyk
