// The quirks-mode decision from a document's DOCTYPE, made on the text before it is
// parsed. The rules are the HTML Standard's choice of quirks mode in the "initial"
// insertion mode (https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode),
// except that there is no limited-quirks mode (what would be limited quirks is quirks)
// and a malformed identifier makes quirks by the same steps, not through a tokenizer flag.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

// The text of a leading DOCTYPE declaration (between "<!" and ">"), found after a
// byte-order mark, white space, comments, processing instructions and other "<!"
// declarations; false when the text has none before anything else.
bool ExtractDoctype(std::u16string_view HTML, platform::String& Declaration);
// Whether the declaration text selects quirks mode.
bool SniffDoctype(std::u16string_view Declaration);
// No leading DOCTYPE, or one that selects quirks mode.
bool IsQuirksDocument(std::u16string_view HTML);

}  // namespace vyk
