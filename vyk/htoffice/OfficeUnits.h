// Units the office readers share: a twip is 1/20 point, so 15 twips make one CSS pixel
// at 96 pixels per inch.
#pragma once

#include <cstdint>

namespace vyk {

// Whole pixels of a length in twips, halves to even (whole twips never fall on a half).
int32_t TwipsToPx(int32_t Twips);

}  // namespace vyk
