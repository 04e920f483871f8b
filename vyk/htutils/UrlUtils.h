// Resolving relative links and percent-coding URLs.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A Latin letter, then letters, digits, '+', '-' or '.', then ':' ("c:" counts).
bool HtIsAbsoluteURL(std::u16string_view S);
// Rel resolved against Base: same folder, host root or protocol-relative.
String HtCombineURL(std::u16string_view Base, std::u16string_view Rel);
// False for text that opens like an HTML or XML page ("<!doctype", "<html", "<head",
// "<body", "<?xml" after blanks and a byte-order mark); true otherwise.
bool HtIsNotHtmlText(std::u16string_view Text);
// Letters, digits and ! ( ) * - . \ _ ~ kept, space as '+', everything else as lower-case
// %xx escapes of its UTF-8 bytes (each surrogate on its own).
String HtUrlEncode(std::u16string_view S);
// %xx escapes (either case) and "%%" decoded over the UTF-8 bytes of S; the form variant
// also reads '+' as a space.
String HtUrlDecode(std::u16string_view S);
String HtUrlDecodeForm(std::u16string_view S);

}  // namespace vyk
