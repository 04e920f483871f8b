// Fonts a WordprocessingML package carries (ECMA-376 Part 1, 17.8.3.3 and 17.8.1,
// embedded font obfuscation): each w:font of the font table with an embedded face
// becomes one CSS @font-face rule whose source is the face as inline WOFF data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vyk/htutils/ByteConversions.h"

namespace vyk {

using TDocxFontKey = std::array<uint8_t, 16>;

// The 16 bytes a braced GUID text spells, in the order its digit pairs are written;
// EHtOfficeFileCorrupted for any other text.
TDocxFontKey ParseDocxFontKey(std::u16string_view Text);
// XORs byte i of the first 32 bytes (fewer in shorter data) with key byte 15 - i % 16.
void DeobfuscateDocxFont(THtBytes& Data, const TDocxFontKey& Key);

}  // namespace vyk
