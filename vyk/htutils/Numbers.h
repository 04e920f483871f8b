// Number parsing and formatting with a point as decimal separator, whatever the locale.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Lenient: accepts a point or a comma; 0 for anything it does not accept.
double HtStrToFloat(std::u16string_view S);
// Strict: raises platform::Exception "Invalid number <S>" on bad input.
double HtStrToFloatStrict(std::u16string_view S, char16_t DecimalSep, char16_t ThousandSep);
// Hexadecimal text ("0x" prefix and "h" suffix allowed) to a 32-bit value, unchecked.
int32_t HtHexToInt(std::u16string_view S);
// Half away from zero.
int64_t HtRound(double X);
// At most Digits decimals, point separator, no trailing zeros, no 0 before the point.
String HtFloatToStr(double X, int32_t Digits);
// Picture formatting ("0", "#", ".", ",", quoted literals, up to three ';' sections)
// with "." as decimal and ThousandSep (an ASCII character) as thousands separator.
String HtFormatFloat(std::u16string_view Format, double X, char ThousandSep = ' ');
// Looks Prefix + Keyword (every '-' removed) up among Names, ignoring ASCII case;
// Value is the index, -1 when absent.
bool HtStrToEnum(std::u16string_view Prefix, std::u16string_view Keyword, std::span<const std::u16string_view> Names,
                 int32_t& Value);
void HtFillDWord(uint32_t Value, uint32_t* P, int32_t Count);

// Round to nearest, halves to even.
double HtRoundHalfEven(double X);

// The builders' fixed-point writer: Value with at most Digits decimals (scale 10^Digits,
// 10^8 beyond 7), no exponent, trailing zeros cut, "0" before the point only with Zero.
// Out needs room for HtFormatFixedRoom units (every digit of the largest double);
// answers the length written.
constexpr int HtFormatFixedRoom = 340;
int HtFormatFixed(char16_t* Out, double Value, int64_t Digits, bool Zero);
int HtFormatFixed(char* Out, double Value, int64_t Digits, bool Zero);

}  // namespace vyk
