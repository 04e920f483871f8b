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
  if (!std::isfinite(V)) return 0;
  return static_cast<uint32_t>(std::clamp(HtRoundHalfEven(V), 0.0, 255.0));
}

double Channel(double M1, double M2, double X) {
  if (X < 0) X += 1;
  if (X > 1) X -= 1;
  if (6 * X < 1) return M1 + (M2 - M1) * 6 * X;
  if (2 * X < 1) return M2;
  if (3 * X < 2) return M1 + (M2 - M1) * (2.0 / 3 - X) * 6;
  return M1;
}

String WithAlpha(uint32_t Rgb, uint32_t Alpha) { return HtColorToHTML((Alpha << 24) | (Rgb & 0xFFFFFF)); }

}  // namespace

THlsColor RgbToHls(uint32_t Color) {
  const double r = ((Color >> 16) & 0xFF) / 255.0, g = ((Color >> 8) & 0xFF) / 255.0, b = (Color & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
    if (h < 0) h += 1;
  }
  return {HtRoundHalfEven(h * kHueScale), HtRoundHalfEven(s * kSatScale), HtRoundHalfEven(l * kLumScale)};
}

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

String ColorSatMod(std::u16string_view ColorText, double X) {
  const uint32_t c = HtParseColor(ColorText);
  const THlsColor hls = RgbToHls(c);
  const double s = std::min(1.0, hls.S * X / kSatScale);
  return WithAlpha(HlsToRgb(hls.H / kHueScale, s, hls.L / kLumScale), c >> 24);
}

}  // namespace vyk
