// Locale-free number text: a point as decimal separator, never the machine's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The shortest text that reads back to the same double when maxDecimals < 0;
// otherwise rounded (exactly, halves of the decimal value to even) to at most
// maxDecimals places. No exponent and no trailing zeros either way; "-0" is "0".
// With LeadingZero::Omit, values between -1 and 1 drop the 0 before the point (".5").
enum class LeadingZero { Keep, Omit };
std::string FormatFloatInvariant(double value, int maxDecimals = -1, LeadingZero leadingZero = LeadingZero::Keep);

std::string FormatIntInvariant(int64_t value);

// Whole text must be a number with an optional sign, a point and an exponent.
bool ParseFloatInvariant(std::string_view text, double& value);

}  // namespace platform
