// Date-times (days since 30 December 1899 with the time as the fraction) taken apart
// into their fields and written in the two text forms PDF files use: the PDF date
// (ISO 32000-1, 7.9.4) and ISO 8601 for XMP.
#pragma once

#include <string>
#include <string_view>

#include "vyk/htutils/DateTime.h"

namespace tarnel {

using vyk::TDateTime;

struct TDateTimeParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// Milliseconds are dropped. False for a value that is not a number or lies outside the
// years 1 to 9999; the parts are then left alone. A negative value counts its days
// towards the past and its fraction as the time of that day.
bool DecodeDateTime(TDateTime Value, TDateTimeParts& Parts);

// "D:" and the fields in 4, 2, 2, 2, 2 and 2 digits, then "Z"; the value is written as
// given, so callers pass universal time. Raises EPdfInvalidValue for a value
// DecodeDateTime refuses.
std::string PdfDateText(TDateTime Value);
// At least 16 characters, "D:" first: year, month, day, hour, minute and second as
// written; anything after is ignored. Raises EConvertError ("Invalid argument to date
// encode" for fields out of range).
TDateTime PdfDateFromText(std::string_view Text);

// "YYYY-MM-DDThh:mm:ss", no fraction, no zone.
std::string Iso8601Text(TDateTime Value);

// The current time, universal.
TDateTime NowUniversal();
// The clock NowUniversal reads when set (the system's when null): a test that asks for
// the same bytes twice puts a fixed one in its place.
using TPdfNowSource = TDateTime (*)();
extern TPdfNowSource PdfNowSource;

}  // namespace tarnel
