// Which properties inherit, the initial value texts of properties, and the
// substitution of "initial" and "unset" in one declaration.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/forward.h"

namespace vyk {

using platform::String;

// Name (lower case) is in the inherited lists, or is "overflow-wrap".
bool IsInheritedProperty(std::u16string_view Name);
// The initial-value table holds Name ("overflow-wrap" has a text but no entry).
bool HasInitialValue(std::u16string_view Name);
// The initial value as text, empty when there is none.
String InitialValueText(std::u16string_view Name);
// The initial value's tokens without white space, empty when there is none.
TCSSTokens InitialValueTokens(std::u16string_view Name);
// A value of exactly one identifier "initial" or "unset" becomes the initial value's
// tokens ("unset" of an inherited property becomes "inherit"); others stay as they are.
void ResolveInitialUnset(TCSSValue& V);
// The names of the inherited-property lists, in list order.
std::vector<std::u16string_view> InheritedPropertyNames();
// The names of the first Count initial-value texts (of five), in text order.
std::vector<std::u16string_view> InitialValueNames(int32_t Count);
// "font-family", an inherited property, or one with an initial value.
bool HasKeywordDefault(std::u16string_view Name);

}  // namespace vyk
