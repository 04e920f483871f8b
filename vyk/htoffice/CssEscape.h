// Font names from documents written into CSS: escaped so that no name can end its CSS
// value, its declaration or the style attribute it stands in.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The double quote, & ' ; < > \ { }, every character below 32 and DEL.
bool NeedsCssEscape(char16_t C);
// Name unchanged when no character needs an escape (NeedsCssEscape); otherwise each such
// character written as a backslash, its hexadecimal code and a space,
// and with Quote the whole wrapped in single quotes.
String CssEscapeFontFamily(std::u16string_view Name, bool Quote);
// A font-face name escaped for a font-family value without quotes of its own.
String CssEscapeFontFace(std::u16string_view Name);

}  // namespace vyk
