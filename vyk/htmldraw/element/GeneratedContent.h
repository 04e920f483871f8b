// Generated content: the text a content value stands for (strings, attr(), counters,
// page numbers and quotes), and the counter lookups it uses.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

using platform::String;

// Where the text goes: a generated box (which keeps its quote data), or a list item's
// marker (whose quote data is only lent for the evaluation).
enum class TGeneratedContentKind : uint8_t { Box, Marker };

// The text of the content tokens Tokens for Box (a ::before or ::after box, or for a
// marker the list item itself); Owner is the element whose attributes and counters are
// read. Quotes render at the depth the box's quote data holds.
String HtGeneratedContent(TElement* Box, TElement* Owner, const TCSSTokens& Tokens, TGeneratedContentKind Kind);

// A picture in a generated box's text: each url() stands between two of these marks, and
// the box's children split the text at them (text, picture, text ...). The mark in a
// string or attribute of the content becomes U+FFFD.
inline constexpr char16_t HtContentImageMark = u'\uFFFC';

// The page marker generated content puts where the page count goes; paging replaces it.
inline constexpr std::u16string_view HtPageCountMarker = u"$$|$#";

// The number counter(page) gives on the document's current page.
int32_t HtCurrentPageNumber(const THtDocument* Document);
// A page number N as counter(page, Style) writes it: the list styles, "arabic-indic"
// digits and letters in "arabic-abjad" or "arabic-alpha" order; decimal for any other
// style. An empty Style is the current section's ("page-number-style"), else decimal.
String HtPageNumberText(const THtDocument* Document, int32_t N, std::u16string_view Style = {});

// The counter Name of From, of its preceding siblings, then of each ancestor with its
// preceding siblings in turn; false when there is none.
bool HtFindCounter(TElement* From, std::u16string_view Name, int32_t& Value);
// The values of counters(Name, ...) from From outwards in Style, joined outermost first
// by Separator. When no node holds the counter, From starts it at 0 and the text is "0".
String HtNestedCounters(TElement* From, std::u16string_view Name, std::u16string_view Separator,
                        TListStyleType Style = lstDecimal);

}  // namespace vyk
