// Writing names and strings into CSS text so that the tokenizer reads them back as they
// were: the value text of declarations and the text form of selectors use these.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

enum class TCSSNameStart { Word, AfterMark };

// Name written so that it reads back as the same name: characters that cannot stand in a
// name, and a digit that would start a number, are escaped. After "#" and "@"
// (AfterMark) a name may begin with anything a name holds.
void CSSAppendName(String& Out, std::u16string_view Name, TCSSNameStart Start = TCSSNameStart::Word);
// Text in double quotes; the quote, the backslash and control characters are escaped.
void CSSAppendQuoted(String& Out, std::u16string_view Text);
// url() with Address quoted and escaped, so that it reads back as written.
void CSSAppendURL(String& Out, std::u16string_view Address);
// A CSS escape of one code unit: backslash, hexadecimal digits, a space.
void CSSAppendHexEscape(String& Out, char16_t c);

}  // namespace vyk
