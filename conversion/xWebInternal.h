// Helpers shared by the xWeb source files.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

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

// The text without the characters at or below U+0020 at both ends: what a
// "trimmed" line means to the converter and the placeholder writers.
template <typename Char>
std::basic_string_view<Char> TrimBlanks(std::basic_string_view<Char> text) {
  auto blank = [](Char c) { return static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(c)) <= 0x20; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace conversion::detail
