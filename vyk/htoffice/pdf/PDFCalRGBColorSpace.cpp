#include "vyk/htoffice/pdf/PDFCalRGBColorSpace.h"

#include <cmath>

#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// The CIE standard illuminant D65 in XYZ.
constexpr double kD65[3] = {0.9505, 1.0, 1.089};

// NaN counts as 0, so that no hostile calibration reaches a byte conversion undefined.
double Clamp01(double V) { return V > 0 ? (V < 1 ? V : 1) : 0; }

template <size_t N>
void ReadNumbers(TPDFArray& Array, std::array<double, N>& Into) {
  const size_t count = std::min<size_t>(Array.Count(), 4);
  for (size_t i = 0; i < count; ++i) {
    TPDFObject* item = Array.Items(i);
    Into[i] = PdfCast<TPDFNumberObject>(item) ? item->AsNumber() : 0;
  }
}

// sRGB transfer (IEC 61966-2-1).
double SrgbToLinear(double V) { return V > 0.04045 ? std::pow((V + 0.055) / 1.055, 2.4) : V / 12.92; }
double LinearToSrgb(double V) { return V > 0.0031308 ? 1.055 * std::pow(V, 1 / 2.4) - 0.055 : 12.92 * V; }

uint32_t SrgbByte(double Linear) {
  return static_cast<uint32_t>(std::trunc(Clamp01(LinearToSrgb(Clamp01(Linear))) * 255 + 0.5));
}

}  // namespace

void TPDFCalRGBColorSpace::Create(TPDFObject* AObject, TPDFDocument* ADocument) {
  TPDFColorSpace::Create(AObject, ADocument);
  if (auto* dict = PdfCast<TPDFDictionary>(AObject)) {
    if (auto* white = PdfCast<TPDFArray>(dict->GetObject("WhitePoint"))) ReadNumbers(*white, WhitePoint);
    if (auto* black = PdfCast<TPDFArray>(dict->GetObject("BlackPoint"))) ReadNumbers(*black, BlackPoint);
    TPDFObject* gamma = dict->GetObject("Gamma");
    if (auto* gammas = PdfCast<TPDFArray>(gamma))
      ReadNumbers(*gammas, Gamma);
    else if (PdfCast<TPDFNumberObject>(gamma))
      Gamma[0] = gamma->AsNumber();
    // Deliberately a Matrix of fewer than nine items is left out (the identity
    // stays); nine items that are not all numbers are refused.
    if (auto* matrix = PdfCast<TPDFArray>(dict->GetObject("Matrix")); matrix && matrix->Count() >= 9) {
      for (size_t i = 0; i < 9; ++i) {
        TPDFObject* item = matrix->Items(i);
        if (!PdfCast<TPDFNumberObject>(item)) throw EInvalidCast();
        Matrix[i] = item->AsNumber();
      }
    }
  }
  // The format requires a white point with positive X and Z and Y 1; without one
  // (or with a zero component, which the conversion divides by) D65 stands in.
  if (WhitePoint[0] == 0 || WhitePoint[1] == 0 || WhitePoint[2] == 0)
    for (int i = 0; i < 3; ++i) WhitePoint[i] = kD65[i];
}

uint32_t TPDFCalRGBColorSpace::ConvertColor(uint32_t c) {
  double a = std::pow((c & 0xFF) / 255.0, Gamma[0]);
  double b = std::pow((c >> 8 & 0xFF) / 255.0, Gamma[1]);
  double k = std::pow((c >> 16 & 0xFF) / 255.0, Gamma[2]);
  static constexpr std::array<double, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  double x, y, z;
  if (Matrix == kIdentity) {
    // No matrix: the components are sRGB, normalised to the white and black points.
    a = SrgbToLinear(a);
    b = SrgbToLinear(b);
    k = SrgbToLinear(k);
    auto normalise = [](double V, double White, double Black) {
      const double range = White - Black;
      return Clamp01(range != 0 ? (V - Black) / range : V);
    };
    x = normalise(0.4124 * a + 0.3576 * b + 0.1805 * k, WhitePoint[0], BlackPoint[0]);
    y = normalise(0.2126 * a + 0.7152 * b + 0.0722 * k, WhitePoint[1], BlackPoint[1]);
    z = normalise(0.0193 * a + 0.1192 * b + 0.9505 * k, WhitePoint[2], BlackPoint[2]);
  } else {
    x = Matrix[0] * a + Matrix[3] * b + Matrix[6] * k;
    y = Matrix[1] * a + Matrix[4] * b + Matrix[7] * k;
    z = Matrix[2] * a + Matrix[5] * b + Matrix[8] * k;
  }
  double r, g, bl;
  if (WhitePoint[2] < 1) {
    // A D50-like white: the Bradford-adapted matrix.
    r = 3.1339 * x - 1.617 * y - 0.4906 * z;
    g = -0.9785 * x + 1.916 * y + 0.0333 * z;
    bl = 0.072 * x - 0.229 * y + 1.4057 * z;
  } else {
    r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    bl = 0.0557 * x - 0.204 * y + 1.057 * z;
  }
  return 0xFF000000u | SrgbByte(r) << 16 | SrgbByte(g) << 8 | SrgbByte(bl);
}

uint32_t TPDFCalGrayColorSpace::ConvertColor(uint32_t c) {
  const double yw = WhitePoint[1], yb = BlackPoint[1];
  const double y = yb + (yw - yb) * std::pow((c & 0xFF) / 255.0, Gamma[0]);
  const double l = 116 * std::cbrt(y) - 16;
  // Deliberately 2.55 per unit of lightness, so that white (L 100) is 255: a factor
  // of 2.5 would turn every white page a light grey.
  const double grey = HtRoundHalfEven(2.55 * l);
  const uint32_t v = grey > 0 ? (grey < 255 ? static_cast<uint32_t>(grey) : 255u) : 0u;
  return 0xFF000000u | v * 0x010101u;
}

}  // namespace vyk
