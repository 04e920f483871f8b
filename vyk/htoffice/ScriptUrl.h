// Link targets whose scheme could run script or carry a document of its own; the
// office readers write such targets as anchors without a link.
#pragma once

#include <string_view>

namespace vyk {

// The scheme is javascript, vbscript or data, letter case ignored, with tabs, line
// feeds and carriage returns anywhere and blanks before it passed over.
bool IsScriptUrl(std::u16string_view Url);

}  // namespace vyk
