// The Office colour transforms in HLS space that the OOXML readers apply for DrawingML's
// a:tint, a:satMod and a:shade: hue on 0..239, saturation and luminance on 0..240, as
// the desktop's colour dialog counts them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct THlsColor {
  double H = 0;  // 0..239
  double S = 0;  // 0..240
  double L = 0;  // 0..240
};

// The red, green and blue bytes of Color (0x..RRGGBB) in HLS, each rounded halves to even.
THlsColor RgbToHls(uint32_t Color);
// H, S and L each on 0..1 back to 0x00RRGGBB. Deliberately as the desktop's routine
// does it: a grey takes its channels from L x 240, not L x 255.
uint32_t HlsToRgb(double H, double S, double L);

// Colour text with a tint X (Office percentages as fractions): negative X darkens by
// 1 + X, other X lightens as L x X + (255 - 255 X). The result keeps the colour's alpha
// and is written as HtColorToHTML writes it.
String ColorTint(std::u16string_view ColorText, double X);
// Luminance times X (at most 240); the alpha byte is scaled by X too.
String ColorLumMod(std::u16string_view ColorText, double X);
// DrawingML's a:tint and a:shade: each channel on linear light (the sRGB curve undone),
// a tint X of the colour with 1 - X of white, a shade X of the colour with 1 - X of
// black; X is held to 0..1 and the alpha kept. So accent 1 4F81BD at half shade is the
// outline 385D8A and black at a 75% tint the grey 898989, as the slide show draws them.
String ColorTintLinear(std::u16string_view ColorText, double X);
String ColorShadeLinear(std::u16string_view ColorText, double X);
// Saturation times X (at most 240); luminance and alpha kept.
String ColorSatMod(std::u16string_view ColorText, double X);
// DrawingML's a:lumMod and a:lumOff (ECMA-376 Part 1, 20.1.2.3.20 and .21): the HSL
// luminance (0..1, unrounded) times Mod plus Off, limited to 0..1; hue, saturation and
// alpha kept, each channel rounded halves to even.
String ColorLuminance(std::u16string_view ColorText, double Mod, double Off);

// 0xRRGGBB of the low bytes of R, G and B.
constexpr uint32_t PackRgb(uint32_t R, uint32_t G, uint32_t B) {
  return (R & 0xFF) << 16 | (G & 0xFF) << 8 | (B & 0xFF);
}
// The default BIFF palette: indexes 0..7 are black, white, red, green, blue, yellow,
// magenta and cyan, 8..63 the workbook default palette; opaque ARGB, 0 for any other index.
uint32_t IndexedColor(int64_t Index);
// IndexedColor as "#rrggbb"; empty outside the palette.
String IndexedColorHTML(int64_t Index);
// A spreadsheet tint (-1..1, limited) on the unrounded HLS of Color: negative darkens
// by 1 + Tint, positive lightens towards white. Opaque 0xFFRRGGBB; 0 leaves the colour.
uint32_t ApplyTint(uint32_t Color, double Tint);
// ApplyTint of a colour text, keeping its alpha; written as HtColorToHTML writes it.
String XlsxTintColor(std::u16string_view ColorText, double Tint);

}  // namespace vyk
