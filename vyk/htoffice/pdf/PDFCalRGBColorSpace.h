// The CIE-based spaces with calibration dictionaries (ISO 32000-1, 8.6.5.2 and
// 8.6.5.3): CalRGB through XYZ to sRGB, CalGray through its lightness to a grey.
#pragma once

#include <array>

#include "vyk/htoffice/pdf/PDFColorSpace.h"

namespace vyk {

class TPDFDictionary;

class TPDFCalRGBColorSpace : public TPDFColorSpace {
 public:
  // AObject is the calibration dictionary (anything else keeps the defaults). A
  // /Matrix item that is no number raises EInvalidCast.
  void Create(TPDFObject* AObject, TPDFDocument* ADocument) override;
  uint32_t ConvertColor(uint32_t c) override;
  bool IsIdentity() override { return false; }

  // Xw Yw Zw (and a fourth value the format never fills).
  std::array<double, 4> WhitePoint{0, 0, 0, 0};
  std::array<double, 4> BlackPoint{0, 0, 0, 0};
  std::array<double, 4> Gamma{1, 1, 1, 0};
  // XA YA ZA XB YB ZB XC YC ZC.
  std::array<double, 9> Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class TPDFCalGrayColorSpace : public TPDFCalRGBColorSpace {
 public:
  uint32_t ConvertColor(uint32_t c) override;
  int32_t InComponentCount() override { return 1; }
};

}  // namespace vyk
