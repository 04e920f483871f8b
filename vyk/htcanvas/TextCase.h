// Letter case of family names, dictionary words and keys: the fixed English
// locale's simple case mapping, one code point for one, so that positions in a
// word stay where they were.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

platform::String AnsiLowerCase(std::u16string_view S);
platform::String AnsiUpperCase(std::u16string_view S);

}  // namespace vyk
