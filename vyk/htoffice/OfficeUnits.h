// Units the office readers share: a twip is 1/20 point, so 15 twips make one CSS pixel
// at 96 pixels per inch; an English Metric Unit is 1/914400 inch, 9525 to the pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

// Whole pixels of a length in twips, halves to even (whole twips never fall on a half).
int32_t TwipsToPx(int32_t Twips);
// Fractional pixels of a length in twips.
double TwipsToPxF(int32_t Twips);
// A trimmed text of a decimal integer followed by "px" (" 12px " gives 12); false for
// anything else (12.5px, px, 12pt).
bool ParsePxInt(std::u16string_view Text, int32_t& Value);
// The text holds one of the digits 1 to 9 (a text of zeros does not).
bool HasNonZeroDigit(std::u16string_view Text);
// Whole pixels of a length in EMU, halves to even.
int32_t EmuToPx(int64_t Emu);
// Fractional pixels of a length in EMU.
float EmuToPxF(double Emu);
// The text after the last "/" of a package path, the whole path without one.
platform::String ZipPathFileName(std::u16string_view Path);

}  // namespace vyk
