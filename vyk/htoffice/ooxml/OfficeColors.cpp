/*
 * Changes colours by moving them into HLS or linear light, altering a value there and packing the
 * bytes again. The functions on colour text parse it with HtParseColor to a number with alpha in
 * the top byte and finish in WithAlpha. ColorTint, ColorLumMod and ColorSatMod go through RgbToHls
 * and HlsToRgb, so the rounding to whole HLS steps is part of their result. ColorLuminance and
 * ApplyTint work on the unrounded HlsFractions instead, and exchanging the two routes would shift
 * channel values. Nothing is kept between calls.
 */
#include "vyk/htoffice/ooxml/OfficeColors.h"

#include <algorithm>
#include <cmath>

#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

constexpr double kHueScale = 239;
constexpr double kSatScale = 240;
constexpr double kLumScale = 240;

// Rounded halves to even and limited to a byte (a value that is no number gives 0).
uint32_t Byte(double V) {
  // Must come before the clamp, which hands a NaN back unchanged, and converting that to an
  // integer is undefined. Infinity gives 0 too, not 255.
  if (!std::isfinite(V)) return 0;
  return static_cast<uint32_t>(std::clamp(HtRoundHalfEven(V), 0.0, 255.0));
}

// One channel from the hue X, in turns, between the low level M1 and the high level M2. X is
// wrapped only once, so it must lie within -1..2, which a hue on 0..1 shifted by a third does.
// Pure red has M1 0 and M2 1: X = 1/3 gives 1 for red, X = 0 gives 0 for green.
double Channel(double M1, double M2, double X) {
  if (X < 0) X += 1;
  if (X > 1) X -= 1;
  if (6 * X < 1) return M1 + (M2 - M1) * 6 * X;
  if (2 * X < 1) return M2;
  if (3 * X < 2) return M1 + (M2 - M1) * (2.0 / 3 - X) * 6;
  return M1;
}

String WithAlpha(uint32_t Rgb, uint32_t Alpha) { return HtColorToHTML((Alpha << 24) | (Rgb & 0xFFFFFF)); }

constexpr uint32_t kFixedColors[8] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
// Index 8 is the first entry here. An include with fewer than 56 values would still compile and
// leave zeros at the end.
constexpr uint32_t kDefaultPalette[56] = {
#include "vyk/htoffice/ooxml/OfficePalette.generated.inc"
};

// Truncated after adding a half, as the spreadsheet tint rounds, and limited to a byte.
uint32_t TintByte(double V) {
  if (!std::isfinite(V)) return 0;
  // An exact half goes up, where Byte takes the even neighbour: 126.5 becomes 127 here and 126
  // there.
  return static_cast<uint32_t>(std::clamp(std::trunc(V * 255 + 0.5), 0.0, 255.0));
}

// H, S and L of Color's red, green and blue bytes, each unrounded on 0..1.
THlsColor HlsFractions(uint32_t Color) {
  const double r = ((Color >> 16) & 0xFF) / 255.0, g = ((Color >> 8) & 0xFF) / 255.0, b = (Color & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    // Neither divisor can be 0, since the channels differ: mx is then above 0 and mn below 1.
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
    // Reds leaning to blue come out negative: FF0080 gives about -0.084, which wraps to 0.916.
    if (h < 0) h += 1;
  }
  return {h, s, l};
}

}  // namespace

THlsColor RgbToHls(uint32_t Color) {
  const THlsColor f = HlsFractions(Color);
  return {HtRoundHalfEven(f.H * kHueScale), HtRoundHalfEven(f.S * kSatScale), HtRoundHalfEven(f.L * kLumScale)};
}

// Expects fractions, so callers divide RgbToHls's numbers by the scales first. White as L = 1 and
// S = 0 comes back as F0F0F0.
uint32_t HlsToRgb(double H, double S, double L) {
  if (S == 0) {
    const uint32_t v = Byte(L * kLumScale);
    return v << 16 | v << 8 | v;
  }
  const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
  const double m1 = 2 * L - m2;
  const uint32_t r = Byte(255 * Channel(m1, m2, H + 1.0 / 3));
  const uint32_t g = Byte(255 * Channel(m1, m2, H));
  const uint32_t b = Byte(255 * Channel(m1, m2, H - 1.0 / 3));
  return r << 16 | g << 8 | b;
}

// 808080 has L 120, so X = 0.5 gives 60 + 127.5 = 187.5 and the grey BCBCBC. With X = 0 the
// luminance is 255 / 240, above 1, and Byte's limit in HlsToRgb keeps the channels in range.
String ColorTint(std::u16string_view ColorText, double X) {
  const uint32_t c = HtParseColor(ColorText);
  const THlsColor hls = RgbToHls(c);
  // Deliberately 255 while L counts to 240: the desktop's tint lightens that much.
  const double l = X < 0 ? hls.L * (X + 1) : hls.L * X + (255 - 255 * X);
  return WithAlpha(HlsToRgb(hls.H / kHueScale, hls.S / kSatScale, l / kLumScale), c >> 24);
}

String ColorLumMod(std::u16string_view ColorText, double X) {
  const uint32_t c = HtParseColor(ColorText);
  const THlsColor hls = RgbToHls(c);
  const double l = std::min(1.0, hls.L * X / kLumScale);
  return WithAlpha(HlsToRgb(hls.H / kHueScale, hls.S / kSatScale, l), Byte((c >> 24) * X));
}

namespace {

double ToLinear(uint32_t Byte8) {
  const double c = Byte8 / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint32_t FromLinear(double L) {
  L = std::clamp(L, 0.0, 1.0);
  return Byte(255 * (L <= 0.0031308 ? L * 12.92 : 1.055 * std::pow(L, 1 / 2.4) - 0.055));
}

// Each channel of the colour text as Mix(linear value) on linear light, alpha kept.
template <typename TMix>
String MixLinear(std::u16string_view ColorText, TMix Mix) {
  const uint32_t c = HtParseColor(ColorText);
  return WithAlpha(PackRgb(FromLinear(Mix(ToLinear(c >> 16 & 0xFF))), FromLinear(Mix(ToLinear(c >> 8 & 0xFF))),
                           FromLinear(Mix(ToLinear(c & 0xFF)))),
                   c >> 24);
}

}  // namespace

String ColorTintLinear(std::u16string_view ColorText, double X) {
  X = std::clamp(X, 0.0, 1.0);
  // Black at X = 0.75 mixes to 0.25 on linear light, which FromLinear encodes as 137, hex 89.
  return MixLinear(ColorText, [X](double L) { return L * X + (1 - X); });
}

String ColorShadeLinear(std::u16string_view ColorText, double X) {
  X = std::clamp(X, 0.0, 1.0);
  return MixLinear(ColorText, [X](double L) { return L * X; });
}

String ColorSatMod(std::u16string_view ColorText, double X) {
  const uint32_t c = HtParseColor(ColorText);
  const THlsColor hls = RgbToHls(c);
  const double s = std::min(1.0, hls.S * X / kSatScale);
  return WithAlpha(HlsToRgb(hls.H / kHueScale, s, hls.L / kLumScale), c >> 24);
}

String ColorLuminance(std::u16string_view ColorText, double Mod, double Off) {
  const uint32_t c = HtParseColor(ColorText);
  const THlsColor f = HlsFractions(c);
  double l = f.L * Mod + Off;
  // An overflowed or undefined product ends as black.
  l = std::isfinite(l) ? std::clamp(l, 0.0, 1.0) : 0;
  if (f.S == 0) {
    // Greys scale by 255 here, unlike in HlsToRgb: white with Mod 0.85 gives 216.75, so D9D9D9.
    const uint32_t v = Byte(l * 255);
    return WithAlpha(v << 16 | v << 8 | v, c >> 24);
  }
  const double m2 = l <= 0.5 ? l * (1 + f.S) : l + f.S - l * f.S;
  const double m1 = 2 * l - m2;
  return WithAlpha(PackRgb(Byte(255 * Channel(m1, m2, f.H + 1.0 / 3)), Byte(255 * Channel(m1, m2, f.H)),
                           Byte(255 * Channel(m1, m2, f.H - 1.0 / 3))),
                   c >> 24);
}

uint32_t IndexedColor(int64_t Index) {
  if (Index < 0 || Index > 63) return 0;
  const uint32_t rgb = Index < 8 ? kFixedColors[Index] : kDefaultPalette[Index - 8];
  // The opaque alpha keeps black, 0xFF000000, distinct from the 0 that IndexedColorHTML takes as
  // out of range.
  return 0xFF000000u | rgb;
}

String IndexedColorHTML(int64_t Index) {
  const uint32_t c = IndexedColor(Index);
  return c == 0 ? String() : HtColorToHTML(c);
}

uint32_t ApplyTint(uint32_t Color, double Tint) {
  if (!std::isfinite(Tint)) Tint = 0;
  Tint = std::clamp(Tint, -1.0, 1.0);
  // Returns the exact bytes without a trip through HLS; a NaN or infinite tint ends here as well.
  if (Tint == 0) return 0xFF000000u | (Color & 0xFFFFFF);
  const THlsColor f = HlsFractions(Color);
  const double h = f.H, s = f.S;
  // White at -0.25 has l = 0.75, and TintByte cuts 191.75 to 191, hex BF.
  const double l = Tint < 0 ? f.L * (1 + Tint) : f.L * (1 - Tint) + Tint;
  if (s == 0) {
    const uint32_t v = TintByte(l);
    return 0xFF000000u | v << 16 | v << 8 | v;
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  return 0xFF000000u | TintByte(Channel(m1, m2, h + 1.0 / 3)) << 16 | TintByte(Channel(m1, m2, h)) << 8 |
         TintByte(Channel(m1, m2, h - 1.0 / 3));
}

String XlsxTintColor(std::u16string_view ColorText, double Tint) {
  const uint32_t c = HtParseColor(ColorText);
  // ApplyTint answers an opaque colour, so the text's own alpha is put back over it.
  return WithAlpha(ApplyTint(c, Tint), c >> 24);
}

}  // namespace vyk
