// Numbers as spreadsheet files write them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The whole text is one decimal number: leading blanks, a sign, digits with at most one
// "." or "," as decimal point (at least one digit in all), an exponent; with an
// exponent its magnitude stays below 1e17. Value is 0 when it is not.
bool StrictStrToFloat(std::u16string_view Text, double& Value);

}  // namespace vyk

namespace vyk {

// The kinds of number format a cell records (TExcelCell::Kind).
inline constexpr uint8_t kFormatGeneral = 0;
inline constexpr uint8_t kFormatNumber = 1;
inline constexpr uint8_t kFormatDate = 4;
inline constexpr uint8_t kFormatTime = 5;
inline constexpr uint8_t kFormatDateTime = 6;

// The format text of a built-in number format (ids 0 .. 70); id 14 is the fixed
// settings' short date. Empty for ids without one and above 70.
String BuiltinNumberFormat(int32_t Id);
// Its kind; kFormatGeneral above 70.
uint8_t BuiltinNumberFormatKind(int32_t Id);

// The picture of a number in the General format: as many decimals as eleven characters
// hold beside the whole part (the sign not counted); below 1e-9 in scientific form.
String SheetGeneralPicture(double Value);
// Value in the General format, as a cell of standard width shows it.
String SheetGeneralText(double Value);
// Value in the scientific form General takes where its digits do not fit, with at most
// Decimals decimals: "1.23457E+11" (5), "1.2E+11" (1).
inline constexpr int32_t kGeneralScientificDecimals = 5;
String SheetGeneralScientificText(double Value, int32_t Decimals = kGeneralScientificDecimals);

// Value as a cell shows it under Format: without one, in the General format; a "%" in the
// format scales Value by 100 first (Value gives back the scaled number); a format
// holding "y", "d" or "m" writes Value as a date-time (days since 1899-12-30), any
// other by its digit picture.
String SheetNumberText(std::u16string_view Format, double& Value);

}  // namespace vyk
