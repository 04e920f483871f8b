// Dates and times written by a picture ("m/d/yyyy", "dddd d mmmm yyyy", "h:mm AM/PM")
// under fixed English settings, so that a document converts to the same text on every
// machine whatever its locale or time zone; and the current date-time through a clock
// that tests can set.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htutils/DateTime.h"

namespace vyk {

using platform::String;

// The English day names from Sunday and month names from January that pictures write
// (their first three letters for the short forms).
extern const char16_t* const kHtEnglishDayNames[7];
extern const char16_t* const kHtEnglishMonthNames[12];

// The settings every picture is written under.
inline constexpr char16_t kHtShortDateFormat[] = u"M/d/yyyy";
inline constexpr char16_t kHtShortTimeFormat[] = u"h:mm AM/PM";

// Value (days since 1899-12-30, the fraction the time of day) written by Picture.
// Tokens, letters in either case: d, dd (day), ddd, dddd (day name), m, mm (month, or
// minutes right after an hour or right before a second), mmm, mmmm (month name), yy,
// yyyy, e (year), h, hh (hour, 12-hour when an AM/PM, am/pm or a/p follows), n, nn
// (minutes), s, ss (seconds, then ".0" .. ".000" for their fraction), [h] (hours elapsed),
// AM/PM, am/pm, a/p (written in the case given). Text in double or single quotes and
// a character after a backslash stand as they are; "[$-...]" locale tags are dropped;
// every other character stands as it is. An empty Picture writes the short date, and
// the short time when the value has one.
String HtFormatDateTime(std::u16string_view Picture, TDateTime Value);

// The current date-time in UTC from the clock set, the system's when none is.
TDateTime HtNow();
using THtClock = TDateTime (*)();
// Sets the clock HtNow asks (null: the system's); answers the clock it replaces.
THtClock HtSetClock(THtClock Clock);

}  // namespace vyk
