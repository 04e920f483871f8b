// Strings compared by the English collation of ICU's i18n library, opened the first
// time a comparison needs it: a conversion that sorts nothing by locale, or only names
// of plain ASCII (ordered here as the collator would), does not load it.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// -1, 0 or 1 as A sorts before, with or after B; letter case counts only when
// CaseSensitive (secondary strength: accents always count). None when no collation
// can be had.
std::optional<int> CollateEnglish(std::u16string_view A, std::u16string_view B, bool CaseSensitive);

}  // namespace platform
