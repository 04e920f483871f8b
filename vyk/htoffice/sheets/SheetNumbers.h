// Numbers as spreadsheet files write them.
#pragma once

#include <string_view>

namespace vyk {

// The whole text is one decimal number: leading blanks, a sign, digits with at most one
// "." or "," as decimal point (at least one digit in all), an exponent; with an
// exponent its magnitude stays below 1e17. Value is 0 when it is not.
bool StrictStrToFloat(std::u16string_view Text, double& Value);

}  // namespace vyk
