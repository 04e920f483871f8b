// The result of a DATE or TIME field: the current date and time in the field's
// date-time picture (its \@ switch), written by the date formatter.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

// The picture of the instruction as a format of HtFormatDateTime: Word's M is the
// month and m the minutes, AM/PM (any case) the formatter's marker in lower case when
// its first letter is, other text is quoted.
platform::String TranslateDatePicture(std::u16string_view Picture);

// The current date-time (HtNow) in the instruction's picture; without one in the short
// time format when the instruction starts with TIME, else in the short date format.
platform::String FormatDateField(std::u16string_view Instruction);

}  // namespace vyk
