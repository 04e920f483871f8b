// Colour values: the platform's 0x00BBGGRR colours (negative ones naming a system
// colour), the library's 0xAARRGGBB colours, lightening, darkening and HSV.
#pragma once

#include <cstdint>

namespace vyk {

// A pixel as four bytes in memory order b, g, r, a (a 0xAARRGGBB word on little-endian).
struct TRGBA {
  uint8_t b, g, r, a;
};
static_assert(sizeof(TRGBA) == 4);

// 0x00RRGGBB.
uint32_t HtRGB(uint8_t R, uint8_t G, uint8_t B);
// HtSwapRB (BGR <-> RGB) lives with the colour names, in vyk/htutils/Colors.h.
// A negative platform colour becomes the system colour of its low byte; others unchanged.
int32_t HtSysColorToRGB(int32_t C);
// Platform colour (system colours resolved) to an opaque 0xFFRRGGBB.
uint32_t HtColorToARGB(int32_t C);
// Alpha times Factor, rounded half to even and capped at 255; C itself for a factor of 1.
uint32_t HtApplyOpacity(uint32_t C, float Factor);
// Moves each colour channel Pct percent (0..100) towards white, respectively black.
uint32_t HtLightenColor(uint32_t C, int32_t Pct);
uint32_t HtDarkenColor(uint32_t C, int32_t Pct);
// C read as 0x..RRGGBB: hue in degrees, saturation and value in percent. A grey has hue 300.
void HtRGBToHSV(uint32_t C, double& H, double& S, double& V);
// The inverse, giving 0x00RRGGBB.
uint32_t HtHSVToRGB(double H, double S, double V);

}  // namespace vyk
