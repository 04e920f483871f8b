/*
 * Converts CSS colour values between RGB, XYZ, Lab, Oklab and their polar forms, with linear-light
 * sRGB as the common meeting point. A conversion decodes the source space into linear sRGB, then
 * encodes that into the target, so a new space needs one route in and one route out. The RGB and
 * XYZ routes, and Lab through XYZ, share one set of 3x3 matrices, built on first use and constant
 * afterwards. Intermediate results are not clipped to the gamut; only packing into a 32-bit colour
 * does that. A NaN hue stands for a missing hue throughout, and mixing replaces it before it
 * interpolates.
 */
#include "vyk/htmlcss/ColorSpace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "vyk/htmlcss/CSSChars.h"

namespace vyk {

namespace {

using TVector3 = std::array<double, 3>;
using TMatrix3 = std::array<TVector3, 3>;

// V is a column vector, so in a product of matrices the rightmost one acts first. The chains in
// BuildMatrices are written in that order.
TVector3 Apply(const TMatrix3& A, const TVector3& V) {
  TVector3 r{};
  for (size_t i = 0; i < 3; ++i) r[i] = A[i][0] * V[0] + A[i][1] * V[1] + A[i][2] * V[2];
  return r;
}

TMatrix3 Multiply(const TMatrix3& A, const TMatrix3& B) {
  TMatrix3 r{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) r[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
  return r;
}

// Adjugate divided by the determinant; the first-row cofactors serve both for the determinant and
// as the first column of the result. The matrix must be invertible, as a zero determinant is not
// caught.
TMatrix3 Inverse(const TMatrix3& A) {
  const double c00 = A[1][1] * A[2][2] - A[1][2] * A[2][1];
  const double c01 = A[1][2] * A[2][0] - A[1][0] * A[2][2];
  const double c02 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
  const double det = A[0][0] * c00 + A[0][1] * c01 + A[0][2] * c02;
  TMatrix3 r{};
  r[0] = {c00 / det, (A[0][2] * A[2][1] - A[0][1] * A[2][2]) / det, (A[0][1] * A[1][2] - A[0][2] * A[1][1]) / det};
  r[1] = {c01 / det, (A[0][0] * A[2][2] - A[0][2] * A[2][0]) / det, (A[0][2] * A[1][0] - A[0][0] * A[1][2]) / det};
  r[2] = {c02 / det, (A[0][1] * A[2][0] - A[0][0] * A[2][1]) / det, (A[0][0] * A[1][1] - A[0][1] * A[1][0]) / det};
  return r;
}

TMatrix3 Diagonal(const TVector3& D) { return TMatrix3{{{D[0], 0, 0}, {0, D[1], 0}, {0, 0, D[2]}}}; }

struct TChromaticity {
  double x, y;
};

// XYZ of a chromaticity with Y = 1.
TVector3 WhiteXYZ(TChromaticity W) { return {W.x / W.y, 1, (1 - W.x - W.y) / W.y}; }

// An RGB space's RGB-to-XYZ matrix from its primaries and white: the primaries' XYZ
// (Y = 1) as columns, each scaled so that RGB 1, 1, 1 gives the white.
TMatrix3 RGBToXYZ(TChromaticity R, TChromaticity G, TChromaticity B, const TVector3& White) {
  const TChromaticity primaries[3] = {R, G, B};
  TMatrix3 p{};
  for (size_t j = 0; j < 3; ++j) {
    const TVector3 xyz = WhiteXYZ(primaries[j]);
    for (size_t i = 0; i < 3; ++i) p[i][j] = xyz[i];
  }
  // Inverse(p) applied to the white gives how much of each primary adds up to it. The diagonal has
  // to stand on the right to scale columns; on the left it would scale the X, Y and Z rows.
  return Multiply(p, Diagonal(Apply(Inverse(p), White)));
}

// Bradford chromatic adaptation from one white to another: the ratio of the two whites'
// cone responses, conjugated by the Bradford cone matrix.
TMatrix3 Bradford(const TVector3& From, const TVector3& To) {
  const TMatrix3 cone{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
  const TVector3 src = Apply(cone, From);
  const TVector3 dst = Apply(cone, To);
  // Read from the right: into cone responses, scale each one, back to XYZ. From itself maps
  // exactly onto To, apart from rounding.
  return Multiply(Inverse(cone), Multiply(Diagonal({dst[0] / src[0], dst[1] / src[1], dst[2] / src[2]}), cone));
}

// ToLinear takes a space's linear components to linear sRGB, and FromLinear is its inverse. Only
// spaces up to csXYZD65 may be used as an index.
struct TColorMatrices {
  TVector3 D50{}, D65{};
  // By space, for display-p3 .. xyz-d65 (indexes of TCSSColorSpace); identity elsewhere.
  TMatrix3 ToLinear[csXYZD65 + 1]{};
  TMatrix3 FromLinear[csXYZD65 + 1]{};
};

TColorMatrices BuildMatrices() {
  TColorMatrices m;
  // The whites come first because the RGB matrices below are scaled to them.
  m.D65 = WhiteXYZ({0.3127, 0.3290});
  m.D50 = WhiteXYZ({0.3457, 0.3585});
  const TMatrix3 srgbToXYZ = RGBToXYZ({0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, m.D65);
  const TMatrix3 xyz65ToLinear = Inverse(srgbToXYZ);
  // D50 values are adapted to D65 before they enter sRGB. Without this step the D50 white would
  // come out tinted instead of as 1, 1, 1.
  const TMatrix3 xyz50ToLinear = Multiply(xyz65ToLinear, Bradford(m.D50, m.D65));
  const TMatrix3 identity = Diagonal({1, 1, 1});
  // The slots not assigned below must hold an invertible matrix, because the last loop inverts
  // every entry and an all-zero one would turn into NaN.
  for (TMatrix3& t : m.ToLinear) t = identity;
  m.ToLinear[csDisplayP3] = Multiply(xyz65ToLinear, RGBToXYZ({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, m.D65));
  m.ToLinear[csA98RGB] = Multiply(xyz65ToLinear, RGBToXYZ({0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, m.D65));
  m.ToLinear[csRec2020] = Multiply(xyz65ToLinear, RGBToXYZ({0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}, m.D65));
  // This space is defined on the D50 white, so both its own matrix and the way to sRGB use D50.
  m.ToLinear[csProPhotoRGB] =
      Multiply(xyz50ToLinear, RGBToXYZ({0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}, m.D50));
  m.ToLinear[csXYZD50] = xyz50ToLinear;
  m.ToLinear[csXYZD65] = xyz65ToLinear;
  for (size_t i = 0; i <= csXYZD65; ++i) m.FromLinear[i] = Inverse(m.ToLinear[i]);
  return m;
}

// The local static is built once, on the first call, and C++ guarantees that concurrent first
// calls wait for it.
const TColorMatrices& Matrices() {
  static const TColorMatrices matrices = BuildMatrices();
  return matrices;
}

// ---- transfer functions, applied to |x| with the sign kept

double WithSign(double X, double Magnitude) { return X < 0 ? -Magnitude : Magnitude; }

// From encoded to linear light. Negative input, which out-of-gamut colours produce, is mirrored:
// sRGB 0.5 gives about 0.214 and -0.5 gives about -0.214, where pow on the negative base would
// give NaN.
double DecodeChannel(TCSSColorSpace Space, double X) {
  const double a = std::fabs(X);
  switch (Space) {
    case csSRGB:
    case csDisplayP3:
      return a <= 0.04045 ? X / 12.92 : WithSign(X, std::pow((a + 0.055) / 1.055, 2.4));
    case csA98RGB:
      return WithSign(X, std::pow(a, 563.0 / 256.0));
    case csProPhotoRGB:
      // The two pieces meet at the limit: 0.03125 / 16 and 0.03125 to the power 1.8 are both
      // 1/512, the limit EncodeChannel tests.
      return a <= 16.0 / 512.0 ? X / 16 : WithSign(X, std::pow(a, 1.8));
    case csRec2020: {
      constexpr double alpha = 1.09929682680944, beta = 0.018053968510807;
      return a < 4.5 * beta ? X / 4.5 : WithSign(X, std::pow((a + alpha - 1) / alpha, 1 / 0.45));
    }
    default:
      return X;
  }
}

// Inverse of DecodeChannel. Its limits are the linear counterparts of those above, for example
// 0.04045 / 12.92 = 0.0031308, so a change to one function needs the matching change in the other.
double EncodeChannel(TCSSColorSpace Space, double X) {
  const double a = std::fabs(X);
  switch (Space) {
    case csSRGB:
    case csDisplayP3:
      return a <= 0.0031308 ? 12.92 * X : WithSign(X, 1.055 * std::pow(a, 1 / 2.4) - 0.055);
    case csA98RGB:
      return WithSign(X, std::pow(a, 256.0 / 563.0));
    case csProPhotoRGB:
      return a < 1.0 / 512.0 ? 16 * X : WithSign(X, std::pow(a, 1 / 1.8));
    case csRec2020: {
      constexpr double alpha = 1.09929682680944, beta = 0.018053968510807;
      return a < beta ? 4.5 * X : WithSign(X, alpha * std::pow(a, 0.45) - (alpha - 1));
    }
    default:
      return X;
  }
}

TVector3 DecodeAll(TCSSColorSpace Space, const TVector3& V) {
  return {DecodeChannel(Space, V[0]), DecodeChannel(Space, V[1]), DecodeChannel(Space, V[2])};
}
TVector3 EncodeAll(TCSSColorSpace Space, const TVector3& V) {
  return {EncodeChannel(Space, V[0]), EncodeChannel(Space, V[1]), EncodeChannel(Space, V[2])};
}

// fmod keeps the sign of its input, hence the correction: 750 gives 30, and -30 stays -30 and then
// becomes 330.
double ReduceHue(double H) {
  const double r = std::fmod(H, 360.0);
  return r < 0 ? r + 360 : r;
}

// ---- hsl and hwb

// CSS Color 4, 7.1 "Converting HSL Colors to sRGB"
// (https://www.w3.org/TR/css-color-4/#hsl-to-rgb). A missing hue counts as 0, as in lch,
// so that a grey without hue stays grey instead of turning into NaN.
TVector3 HSLToSRGB(double Hue, double Sat, double Light) {
  const double h = std::isnan(Hue) ? 0 : Hue;
  const double s = Sat / 100, l = Light / 100;
  // One formula serves all channels, with n shifting the hue in steps of 30 degrees. For hue 120,
  // saturation 100, lightness 50, a is 0.5 and k is 4, 0 and 8 for red, green and blue, which
  // gives 0, 1, 0.
  auto f = [&](double n) {
    double k = std::fmod(n + h / 30, 12.0);
    if (k < 0) k += 12;
    const double a = s * std::min(l, 1 - l);
    return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  return {f(0), f(8), f(4)};
}

// CSS Color 4, 8.1 "Converting HWB Colors to sRGB" (https://www.w3.org/TR/css-color-4/#hwb-to-rgb).
TVector3 HWBToSRGB(double Hue, double White, double Black) {
  const double w = White / 100, b = Black / 100;
  // Too much white and black leaves no room for the hue, so their ratio sets a grey: white 60 and
  // black 90 give 0.6 / 1.5 = 0.4.
  if (w + b >= 1) {
    const double grey = w / (w + b);
    return {grey, grey, grey};
  }
  TVector3 rgb = HSLToSRGB(Hue, 100, 50);
  // Squeezes the pure hue into the range from w to 1 - b: with white 20 and black 30, a channel of
  // 0 becomes 0.2 and one of 1 becomes 0.7.
  for (double& c : rgb) c = c * (1 - w - b) + w;
  return rgb;
}

// CSS Color 4, 7.2 "Converting sRGB Colors to HSL" (https://www.w3.org/TR/css-color-4/#rgb-to-hsl):
// hue in degrees (NaN for none), saturation and lightness 0..100.
TVector3 SRGBToHSL(const TVector3& RGB) {
  const double red = RGB[0], green = RGB[1], blue = RGB[2];
  const double max = std::max({red, green, blue});
  const double min = std::min({red, green, blue});
  double hue = std::numeric_limits<double>::quiet_NaN(), sat = 0;
  const double light = (min + max) / 2;
  const double d = max - min;
  if (d != 0) {
    // With max and min different, a lightness of exactly 0 or 1 needs components outside 0..1; the
    // test avoids a division by zero there.
    sat = (light == 0 || light == 1) ? 0 : (max - light) / std::min(light, 1 - light);
    // The hue is counted in sixths of the circle from the largest channel. Adding 6 keeps it from
    // going negative: 1, 0, 0.5 gives -0.5 + 6 = 5.5, or 330 degrees.
    if (max == red) hue = (green - blue) / d + (green < blue ? 6 : 0);
    else if (max == green) hue = (blue - red) / d + 2;
    else hue = (red - green) / d + 4;
    hue *= 60;
  }
  // Colours far out of gamut can give a negative saturation.
  if (sat < 0) {
    // Half a turn with the sign of the saturation flipped describes the same colour in HSLToSRGB.
    // A hue of 200 becomes 380 here and 20 below.
    hue += 180;
    sat = std::fabs(sat);
  }
  if (hue >= 360) hue -= 360;
  // At such a low saturation the hue would be little more than rounding noise, so it counts as
  // missing.
  if (sat * 100 <= 1e-5) hue = std::numeric_limits<double>::quiet_NaN();
  return {hue, sat * 100, light * 100};
}

// CSS Color 4, 8.2 "Converting sRGB Colors to HWB" (https://www.w3.org/TR/css-color-4/#rgb-to-hwb).
TVector3 SRGBToHWB(const TVector3& RGB) {
  const double white = std::min({RGB[0], RGB[1], RGB[2]});
  const double black = 1 - std::max({RGB[0], RGB[1], RGB[2]});
  double hue = SRGBToHSL(RGB)[0];
  // The limit sits just under 100 so that a grey with a small rounding error still loses its hue.
  if ((white + black) * 100 >= 99.99999) hue = std::numeric_limits<double>::quiet_NaN();
  return {hue, white * 100, black * 100};
}

// ---- Lab (CIE, D50) and Oklab

constexpr double kLabEpsilon = 216.0 / 24389.0;
// Epsilon times kappa is 8, the lightness at which the cube gives way to the straight segment;
// both pieces have the value 6/29 there.
constexpr double kLabKappa = 24389.0 / 27.0;

// CSS Color 4, 18 "Sample code for color conversions", Lab_to_XYZ
// (https://www.w3.org/TR/css-color-4/#color-conversion-code).
TVector3 LabToXYZD50(const TVector3& Lab) {
  // Lightness 100 with a and b at 0 makes fx, fy and fz all 1, so the result is the D50 white
  // itself.
  const double fy = (Lab[0] + 16) / 116;
  const double fx = Lab[1] / 500 + fy;
  const double fz = fy - Lab[2] / 200;
  const double x = fx * fx * fx > kLabEpsilon ? fx * fx * fx : (116 * fx - 16) / kLabKappa;
  const double y = Lab[0] > kLabKappa * kLabEpsilon ? fy * fy * fy : Lab[0] / kLabKappa;
  const double z = fz * fz * fz > kLabEpsilon ? fz * fz * fz : (116 * fz - 16) / kLabKappa;
  const TVector3& w = Matrices().D50;
  return {x * w[0], y * w[1], z * w[2]};
}

// The same section, XYZ_to_Lab.
TVector3 XYZD50ToLab(const TVector3& XYZ) {
  const TVector3& w = Matrices().D50;
  TVector3 f{};
  for (size_t i = 0; i < 3; ++i) {
    const double v = XYZ[i] / w[i];
    // Negative ratios fall into the straight segment, which LabToXYZD50 undoes with the same limit
    // and the same white.
    f[i] = v > kLabEpsilon ? std::cbrt(v) : (kLabKappa * v + 16) / 116;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

// Oklab's reference conversion, defined on linear sRGB
// (https://bottosson.github.io/posts/oklab/, "Converting from linear sRGB to Oklab").
TVector3 OklabToLinear(const TVector3& Lab) {
  const double l_ = Lab[0] + 0.3963377774 * Lab[1] + 0.2158037573 * Lab[2];
  const double m_ = Lab[0] - 0.1055613458 * Lab[1] - 0.0638541728 * Lab[2];
  const double s_ = Lab[0] - 0.0894841775 * Lab[1] - 1.2914855480 * Lab[2];
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
          -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
          -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// cbrt accepts the negative sums that out-of-gamut colours can produce; pow with an exponent of
// 1/3 would return NaN for them.
TVector3 LinearToOklab(const TVector3& RGB) {
  const double l = std::cbrt(0.4122214708 * RGB[0] + 0.5363325363 * RGB[1] + 0.0514459929 * RGB[2]);
  const double m = std::cbrt(0.2119034982 * RGB[0] + 0.6806995451 * RGB[1] + 0.1073969566 * RGB[2]);
  const double s = std::cbrt(0.0883024619 * RGB[0] + 0.2817188376 * RGB[1] + 0.6299787005 * RGB[2]);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Rectangular a, b from chroma and hue (CSS Color 4, "Converting LCH colors to Lab"); a
// missing hue counts as 0.
TVector3 PolarToRect(const TVector3& LCH) {
  const double h = std::isnan(LCH[2]) ? 0 : LCH[2] * std::numbers::pi / 180;
  return {LCH[0], LCH[1] * std::cos(h), LCH[1] * std::sin(h)};
}

// Chroma and hue (0..360) from a and b; no hue at a chroma of 0.02 or less.
TVector3 RectToPolar(const TVector3& Lab) {
  const double c = std::sqrt(Lab[1] * Lab[1] + Lab[2] * Lab[2]);
  double h = std::atan2(Lab[2], Lab[1]) * 180 / std::numbers::pi;
  // atan2 returns -180..180, so a = 0 with b = -0.1 gives -90 and then 270.
  if (h < 0) h += 360;
  if (c <= 0.02) h = std::numeric_limits<double>::quiet_NaN();
  return {Lab[0], c, h};
}

// NaN has to be caught by name, since both comparisons are false for it and it would reach the
// integer cast in ByteOf.
double ClipUnit(double X) { return std::isnan(X) || X < 0 ? 0 : X > 1 ? 1 : X; }

// Halves go up: 0.5 * 255 = 127.5 gives 128. Clipping first keeps the result within 0..255, so
// ColorToARGB can shift it without a mask.
uint32_t ByteOf(double X) { return static_cast<uint32_t>(std::floor(ClipUnit(X) * 255 + 0.5)); }

// The hue comes first in hsl and hwb and last in lch and oklch. Rectangular spaces also get 2, so
// the caller must check IsPolarSpace before using the index.
size_t HueIndex(TCSSColorSpace Space) { return Space == csHSL || Space == csHWB ? 0 : 2; }

}  // namespace

// Calling this early moves the one-time construction out of the first conversion; further calls
// change nothing.
void InitColorMatrices() { Matrices(); }

// Alpha is not part of the result, so a caller that needs it has to carry it over itself.
TLinearRGB ColorToLinearSRGB(const TCSSColorValue& Value) {
  const TColorMatrices& m = Matrices();
  const TVector3& c = Value.C;
  switch (Value.Space) {
    case csSRGB:
      return DecodeAll(csSRGB, c);
    case csSRGBLinear:
      return c;
    case csDisplayP3:
    case csA98RGB:
    case csProPhotoRGB:
    case csRec2020:
      // Decoding comes before the matrix, because the matrices hold only for linear light.
      // ColorFromLinearSRGB runs the same steps in reverse.
      return Apply(m.ToLinear[Value.Space], DecodeAll(Value.Space, c));
    case csXYZD50:
    case csXYZD65:
      return Apply(m.ToLinear[Value.Space], c);
    case csHSL:
      return DecodeAll(csSRGB, HSLToSRGB(c[0], c[1], c[2]));
    case csHWB:
      return DecodeAll(csSRGB, HWBToSRGB(c[0], c[1], c[2]));
    case csLab:
      // Lab is relative to D50, and the xyz-d50 matrix already contains the adaptation to D65.
      return Apply(m.ToLinear[csXYZD50], LabToXYZD50(c));
    case csLCH:
      return Apply(m.ToLinear[csXYZD50], LabToXYZD50(PolarToRect(c)));
    case csOklab:
      return OklabToLinear(c);
    case csOklch:
      return OklabToLinear(PolarToRect(c));
  }
  return c;
}

TCSSColorValue ColorFromLinearSRGB(const TLinearRGB& RGB, TCSSColorSpace Target) {
  const TColorMatrices& m = Matrices();
  TCSSColorValue v;
  v.Space = Target;
  v.Alpha = 1;
  switch (Target) {
    case csSRGB:
      v.C = EncodeAll(csSRGB, RGB);
      break;
    case csSRGBLinear:
      v.C = RGB;
      break;
    case csDisplayP3:
    case csA98RGB:
    case csProPhotoRGB:
    case csRec2020:
      v.C = EncodeAll(Target, Apply(m.FromLinear[Target], RGB));
      break;
    case csXYZD50:
    case csXYZD65:
      v.C = Apply(m.FromLinear[Target], RGB);
      break;
    case csHSL:
      v.C = SRGBToHSL(EncodeAll(csSRGB, RGB));
      break;
    case csHWB:
      v.C = SRGBToHWB(EncodeAll(csSRGB, RGB));
      break;
    case csLab:
      v.C = XYZD50ToLab(Apply(m.FromLinear[csXYZD50], RGB));
      break;
    case csLCH:
      v.C = RectToPolar(XYZD50ToLab(Apply(m.FromLinear[csXYZD50], RGB)));
      break;
    case csOklab:
      v.C = LinearToOklab(RGB);
      break;
    case csOklch:
      v.C = RectToPolar(LinearToOklab(RGB));
      break;
  }
  return v;
}

TCSSColorValue ConvertColor(const TCSSColorValue& Value, TCSSColorSpace Target) {
  // Returning the value untouched keeps a missing hue and spares the components the rounding of a
  // round trip.
  if (Value.Space == Target) return Value;
  TCSSColorValue r;
  if (Value.Space == csOklab && Target == csOklch) {
    // Directly, keeping atan2's range.
    const double a = Value.C[1], b = Value.C[2];
    // This hue stays within -180..180, so a = 0 with b = -0.1 gives -90 where RectToPolar gives
    // 270. Code that uses an oklch hue must accept both ranges.
    const double chroma = std::sqrt(a * a + b * b);
    r.Space = csOklch;
    r.C = {Value.C[0], chroma,
           chroma <= 0.02 ? std::numeric_limits<double>::quiet_NaN() : std::atan2(b, a) * 180 / std::numbers::pi};
  } else {
    r = ColorFromLinearSRGB(ColorToLinearSRGB(Value), Target);
  }
  // ColorFromLinearSRGB sets alpha to 1, so the source's alpha has to be put back after the
  // conversion.
  r.Alpha = Value.Alpha;
  return r;
}

// sRGB, hsl and hwb skip the trip through linear light, which would only add rounding.
// Out-of-gamut channels are clipped one by one in ByteOf. Opaque red packs as 0xFFFF0000.
uint32_t ColorToARGB(const TCSSColorValue& Value) {
  TVector3 rgb;
  switch (Value.Space) {
    case csSRGB:
      rgb = Value.C;
      break;
    case csHSL:
      rgb = HSLToSRGB(Value.C[0], Value.C[1], Value.C[2]);
      break;
    case csHWB:
      rgb = HWBToSRGB(Value.C[0], Value.C[1], Value.C[2]);
      break;
    default:
      rgb = EncodeAll(csSRGB, ColorToLinearSRGB(Value));
      break;
  }
  return ByteOf(Value.Alpha) << 24 | ByteOf(rgb[0]) << 16 | ByteOf(rgb[1]) << 8 | ByteOf(rgb[2]);
}

TCSSColorValue ColorFromARGB(uint32_t Color) {
  TCSSColorValue v;
  v.Space = csSRGB;
  v.C = {((Color >> 16) & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, (Color & 0xFF) / 255.0};
  v.Alpha = (Color >> 24) / 255.0;
  return v;
}

// CSS Color 5, "color-mix()" with CSS Color 4, 12 "Color Interpolation": premultiplied
// components, hues fixed up by the interpolation method
// (https://www.w3.org/TR/css-color-4/#hue-interpolation).
TCSSColorValue MixColors(const TCSSColorValue& C1, const TCSSColorValue& C2, TCSSColorSpace Space,
                         TCSSHueMethod Method, double T, double AlphaFactor) {
  // T is the share of C2, and 1 - T that of C1. Both must be in the target space before their
  // components can be combined.
  TCSSColorValue a = ConvertColor(C1, Space);
  TCSSColorValue b = ConvertColor(C2, Space);
  const bool polar = IsPolarSpace(Space);
  const size_t hue = HueIndex(Space);
  if (polar) {
    // A missing hue takes over the other colour's, so a grey does not pull the mix towards hue 0.
    // If both are missing they become 0, since NaN would spread into the result.
    const bool nan1 = std::isnan(a.C[hue]), nan2 = std::isnan(b.C[hue]);
    if (nan1 && nan2) {
      a.C[hue] = 0;
      b.C[hue] = 0;
    } else if (nan1) {
      a.C[hue] = b.C[hue];
    } else if (nan2) {
      b.C[hue] = a.C[hue];
    }
  }
  TCSSColorValue r;
  r.Space = Space;
  const double alpha = (1 - T) * a.Alpha + T * b.Alpha;
  for (size_t i = 0; i < 3; ++i) {
    // The hue is an angle, so it is not weighted by alpha; it is handled below.
    if (polar && i == hue) continue;
    // Weighting by alpha keeps a transparent colour from tinting the mix: 1 at alpha 1 and 0 at
    // alpha 0, mixed half and half, give 0.5 / 0.5 = 1.
    const double m = (1 - T) * a.C[i] * a.Alpha + T * b.C[i] * b.Alpha;
    r.C[i] = alpha == 0 ? 0 : m / alpha;
  }
  if (polar) {
    double h1 = a.C[hue], h2 = b.C[hue];
    // Adding a turn to one end picks the arc. From 350 to 10, shorter raises the second hue to 370
    // and the middle is 360, so 0. From 10 to 50, longer raises the first to 370 and the middle is
    // 210. Equal hues under longer make a full turn.
    const double d = h2 - h1;
    switch (Method) {
      case hmShorter:
        if (d > 180) h1 += 360;
        else if (d < -180) h2 += 360;
        break;
      case hmLonger:
        if (d > 0 && d < 180) h1 += 360;
        else if (d > -180 && d <= 0) h2 += 360;
        break;
      case hmIncreasing:
        if (h2 < h1) h2 += 360;
        break;
      case hmDecreasing:
        if (h1 < h2) h1 += 360;
        break;
    }
    r.C[hue] = ReduceHue((1 - T) * h1 + T * h2);
  }
  // AlphaFactor scales only the final alpha; the components have already been divided by the
  // unscaled one.
  r.Alpha = alpha * AlphaFactor;
  return r;
}

// The plain name xyz is another name for xyz-d65. Space keeps its old value when the name is not
// found.
bool ColorSpaceFromName(std::u16string_view Name, TCSSColorSpace& Space) {
  static constexpr std::pair<std::u16string_view, TCSSColorSpace> kNames[] = {
      {u"srgb", csSRGB},           {u"srgb-linear", csSRGBLinear}, {u"display-p3", csDisplayP3},
      {u"a98-rgb", csA98RGB},      {u"prophoto-rgb", csProPhotoRGB}, {u"rec2020", csRec2020},
      {u"xyz-d50", csXYZD50},      {u"xyz-d65", csXYZD65},         {u"xyz", csXYZD65},
      {u"hsl", csHSL},             {u"hwb", csHWB},                {u"lab", csLab},
      {u"lch", csLCH},             {u"oklab", csOklab},            {u"oklch", csOklch}};
  for (const auto& [name, space] : kNames)
    if (CSSKeywordIs(Name, name)) {
      Space = space;
      return true;
    }
  return false;
}

// HueIndex relies on the same four spaces, so a new polar space must be added in both places.
bool IsPolarSpace(TCSSColorSpace Space) {
  return Space == csHSL || Space == csHWB || Space == csLCH || Space == csOklch;
}

// The result is not reduced to one turn: 2turn gives 720, and 100grad gives 90. An unknown unit
// leaves Degrees unchanged.
bool AngleToDegrees(std::u16string_view Unit, double Number, double& Degrees) {
  if (CSSKeywordIs(Unit, u"deg")) Degrees = Number;
  else if (CSSKeywordIs(Unit, u"grad")) Degrees = Number * 0.9;
  else if (CSSKeywordIs(Unit, u"rad")) Degrees = Number * 180 / std::numbers::pi;
  else if (CSSKeywordIs(Unit, u"turn")) Degrees = Number * 360;
  else return false;
  return true;
}

}  // namespace vyk
