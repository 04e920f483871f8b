// The text of a style sheet that comes as a file of its own (a linked or imported
// sheet), decoded as CSS Syntax says rather than as the platform's 8-bit code page.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// Defined with the parser driver (htmlpars/HtmlParser.h).
enum THtmlEncoding : uint8_t;

// The sheet's bytes decoded (https://www.w3.org/TR/css-syntax-3/#input-byte-stream): a
// byte order mark decides, else an @charset rule at the very start, else the encoding
// of the document that links the sheet, else UTF-8. A document whose encoding nothing
// settled (heDefault) counts as UTF-8 when the sheet's bytes read as UTF-8, else as
// the ANSI code page.
String CSSDecodeSheetBytes(std::string_view Bytes, THtmlEncoding DocumentEncoding, uint32_t DocumentCodePage);

}  // namespace vyk
