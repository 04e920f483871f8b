// Exact colours in the colour spaces of CSS Color 4 and 5, conversion between them through
// linear-light sRGB in double precision, color-mix() interpolation and packing into the
// library's 32-bit ARGB colours. The only state is the conversion matrices, computed once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vyk {

// In this order; the comment says how the three components are held.
enum TCSSColorSpace : uint8_t {
  csSRGB,         // gamma-encoded r, g, b (0..1)
  csSRGBLinear,   // linear r, g, b
  csDisplayP3,    // gamma-encoded r, g, b
  csA98RGB,       // gamma-encoded r, g, b
  csProPhotoRGB,  // gamma-encoded r, g, b
  csRec2020,      // gamma-encoded r, g, b
  csXYZD50,       // X, Y, Z relative to D50
  csXYZD65,       // X, Y, Z relative to D65
  csHSL,          // hue in degrees, saturation 0..100, lightness 0..100
  csHWB,          // hue in degrees, whiteness 0..100, blackness 0..100
  csLab,          // L 0..100, a, b
  csLCH,          // L, chroma, hue in degrees
  csOklab,        // L 0..1, a, b
  csOklch,        // L, chroma, hue in degrees
};

// The hue interpolation methods of color-mix().
enum TCSSHueMethod : uint8_t { hmShorter, hmLonger, hmIncreasing, hmDecreasing };

struct TCSSColorValue {
  TCSSColorSpace Space = csSRGB;
  // The three components in the space's order; a hue may be NaN (the colour has none).
  std::array<double, 3> C{0, 0, 0};
  // 0..1.
  double Alpha = 1;
};

using TLinearRGB = std::array<double, 3>;

// Computes the conversion matrices; later calls do nothing. Conversions compute them on
// first use too, so that nothing reads them unset.
void InitColorMatrices();

// Conversion into Target; alpha is carried over.
TCSSColorValue ConvertColor(const TCSSColorValue& Value, TCSSColorSpace Target);
// Linear-light sRGB components (not clipped).
TLinearRGB ColorToLinearSRGB(const TCSSColorValue& Value);
// The value in Target, alpha 1.
TCSSColorValue ColorFromLinearSRGB(const TLinearRGB& RGB, TCSSColorSpace Target);
// Packed into sRGB as 0xAARRGGBB; out-of-gamut channels are clipped one by one.
uint32_t ColorToARGB(const TCSSColorValue& Value);
// An srgb value: each byte / 255.
TCSSColorValue ColorFromARGB(uint32_t Color);
// color-mix(): T is the share of the second colour, AlphaFactor scales the result's alpha.
TCSSColorValue MixColors(const TCSSColorValue& C1, const TCSSColorValue& C2, TCSSColorSpace Space,
                         TCSSHueMethod Method, double T, double AlphaFactor);

// A space keyword in any case ("xyz" is "xyz-d65").
bool ColorSpaceFromName(std::u16string_view Name, TCSSColorSpace& Space);
// hsl, hwb, lch and oklch.
bool IsPolarSpace(TCSSColorSpace Space);
// deg, grad, rad or turn (any case) to degrees; other units are refused.
bool AngleToDegrees(std::u16string_view Unit, double Number, double& Degrees);

}  // namespace vyk
