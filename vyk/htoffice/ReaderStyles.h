// Style rules the readers of flowing text share.
#pragma once

#include <string_view>

namespace vyk {

// On paper preformatted text wraps at the page's edge, where it was cut: a code block's
// long lines keep their words. On screen it keeps its lines, as written.
inline constexpr std::u16string_view kPaperWrapsPreformatted =
    u"@media print {pre {white-space: pre-wrap; overflow-wrap: break-word}}";

}  // namespace vyk
