// Small pieces of CSS text the Word translators share.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace vyk {

struct TCSSStyleSet;

// A whole number of pixels: "12px".
String PxText(int32_t Px);
// Removes the entry, so that neither an old value nor an empty one stays.
void RemoveCssValue(TCSSStyleSet& Css, std::u16string_view Name);
// The operand's first word as a signed number (twips, positions).
inline int32_t SignedWord(const TWordProperty& P) { return static_cast<int16_t>(P.AsWord()); }

}  // namespace vyk
