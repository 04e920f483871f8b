// Helpers shared by the xWeb source files.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"

namespace conversion::detail {

// A regular file we may run.
bool IsExecutableFile(std::u16string_view path);
// Size of a regular file (links followed), -1 when there is none. Unlike
// FileSizeByName no wildcards: "*" and "?" are plain characters of a name.
int64_t FileBytes(std::u16string_view path);
// A line for the console log.
void WebLog(std::u16string_view text);
// A note for "!Info.txt".
void WebNote(std::u16string_view text);

}  // namespace conversion::detail
