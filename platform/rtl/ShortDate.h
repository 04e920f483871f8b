// Dates as text in the short date pattern of the process's locale, through ICU's date
// formatter (its i18n library, opened the first time a date is written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The calendar date of UnixMillis (milliseconds since 1970 UTC) in the process's time
// zone, in the short date pattern of the process's default locale (12/20/26 for
// en_US). None when the library or its formatter cannot be had.
std::optional<std::u16string> ShortDateText(int64_t UnixMillis);

}  // namespace platform
