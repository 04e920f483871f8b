// The fixed values of the desktop's system colour names that DrawingML's a:sysClr
// refers to (ECMA-376 Part 1, 20.1.10.58 ST_SystemColorVal).
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// "#" and the value of a system colour name (letter case ignored) from the 30-entry
// table; else "#" + LastColor when that is not empty; else the name itself.
String SystemColorToHex(std::u16string_view Name, std::u16string_view LastColor);

}  // namespace vyk
