// Writing HTML trees out: the text escaper with named entities that every producer of
// HTML text uses, and the tag sets of the markup and text writers. The writers
// themselves are THtmlNode's FastInnerHTML, FastFormattedHTML, GetInnerText and
// FastInnerText.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TFastString;

// s with &, <, >, U+00A0 and the controls U+0000 to U+0008 escaped, characters above
// the Latin, Greek, Cyrillic, Armenian to Syriac and punctuation ranges written as
// named entities where the entity table names them, and pairs of surrogates as
// '&#x' and six hexadecimal digits. A text needing nothing comes back unchanged.
String HtEncodeEntities(const String& s);
// The same escaping appended to FS; a text needing nothing is appended directly.
void HtAddEncodedEntities(TFastString& FS, std::u16string_view s);

// Written without an end tag: br, img, link, col, hr, frame, input, meta, wbr.
bool HtIsVoidElement(std::u16string_view Tag);
// The block elements of the indented writer.
bool HtIsFormattedBlock(std::u16string_view Tag);

}  // namespace vyk
