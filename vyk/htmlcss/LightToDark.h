// A small single-precision HSL pair, and the colour rewrites that turn the colour
// declarations of a style sheet into ones for a dark background.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/forward.h"

namespace vyk {

// Hue, saturation and lightness 0..1 to 0x00RRGGBB (alpha 0).
uint32_t HSLToRGB(float H, float S, float L);
// The RGB bytes of Color to hue, saturation and lightness 0..1.
void RGBToHSL(uint32_t Color, float& H, float& S, float& L);

// Text colours become light: a hash token holding the lightened colour, its alpha kept.
void LightenForDark(TCSSToken& Token);
// Backgrounds become dark; a nearly white one becomes "transparent".
void DarkenForDark(TCSSToken& Token);
// Rewrites one prepared declaration of color, the border colours, background-color or
// background; others, and values without a colour of their own (CSS-wide keywords,
// var()), stay as they are.
void ConvertValueLighttoDark(TCSSValue& Value);

}  // namespace vyk
