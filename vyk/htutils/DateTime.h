// Dates and times read out of attributes, table cells and document properties by
// a picture ("yyyy-mm-dd", "d mmm yyyy", "hh:nn pm" ...), or by a picture guessed
// from the text.
#pragma once

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A date-time: days since 30 December 1899 plus the fraction of the day.
using TDateTime = double;

// Raises EConvertError "Invalid argument to date encode" for impossible dates
// (years outside 1..9999, 30 February ...).
TDateTime HtEncodeDate(int year, int month, int day);

// Empty Text gives 0; an empty Picture is chosen from the text; the picture
// "cisco" reads a time stamp with the time first and the date at its end.
// A text that does not fit raises EConvertError.
TDateTime HtStrToDateTime(std::u16string_view Text, std::u16string_view Picture);

}  // namespace vyk
