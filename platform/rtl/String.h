// UTF-16 text, the system's string type, and its conversions to and from UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

using String = std::u16string;

// Invalid UTF-8 sequences become U+FFFD, one per maximal bad subpart.
String Utf8ToString(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string StringToUtf8(std::u16string_view text);

// Plain ASCII text (literals, numbers) widened code unit by code unit.
String AsciiToString(std::string_view text);

// Case-insensitive comparison by Unicode simple case folding.
bool SameText(std::u16string_view a, std::u16string_view b);

// Lower case by the root locale's full mapping (no language's special rules).
String LowerCase(std::u16string_view text);

// "%s" placeholders filled in order; "%%" is a literal percent sign. Missing
// arguments leave the placeholder empty, extra ones are ignored.
String FormatString(std::u16string_view format, std::initializer_list<std::u16string_view> args);

}  // namespace platform
