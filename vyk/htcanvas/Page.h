// THtPage: one page of a paged canvas. Canvases create pages through their page
// class, so recording and device back ends can keep their own content per page.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htcanvas/ClassInfo.h"
#include "vyk/htcanvas/CssSeams.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Object.h"

namespace vyk {

// The page family's class reference: its virtual constructor.
class THtPageClassInfo : public THtClassInfo {
 public:
  using THtClassInfo::THtClassInfo;

  virtual THtPage* Create(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI) const = 0;
};

template <class T>
class THtPageClassOf final : public THtPageClassInfo {
 public:
  using THtPageClassInfo::THtPageClassInfo;

  THtPage* Create(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI) const override {
    return new T(AWidthMM, AHeightMM, ANumber, ADPI);
  }
};

// In a page class derived from THtPage (it must offer the constructor of THtPage):
#define HT_PAGE_CLASS(TName)                             \
 public:                                                 \
  static const ::vyk::THtPageClassOf<TName> ClassInfo;   \
  ::vyk::THtPageClass ClassType() const override { return &ClassInfo; }

#define HT_PAGE_CLASS_IMPL(TName, TParentName) \
  constinit const ::vyk::THtPageClassOf<TName> TName::ClassInfo{#TName, &TParentName::ClassInfo}

class THtPage : public TObject {
 public:
  static const THtPageClassOf<THtPage> ClassInfo;
  virtual THtPageClass ClassType() const { return &ClassInfo; }

  // Landscape when wider than high; pixel sizes at ADPI, rounded half to even.
  THtPage(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI);

  // --- virtual operations, in slot order (the constructor sits on the class reference) ---
  // A picture of the page, made by back ends that can; none here.
  virtual THtImage* AsImage(int32_t AWidth, int32_t DPI);
  // Raise platform::Exception "Metafile is not implemented for class <name>".
  virtual THtBytes AsMetaFileBytes();
  virtual TObject* AsMetaFile();

  // 1-based.
  int32_t Number;
  float WidthMM, HeightMM;
  int32_t WidthPx, HeightPx;
  int32_t DPI;
  TCSSOrientation Orientation;
  // Left out of export and printing.
  bool Disabled = false;
};

// An enhanced metafile made of a page: its size in pixels and the file's bytes.
class THtPageMetafile : public TObject {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Bytes;
};

// round(mm * dpi / 25.4), the product in single precision and the quotient in double,
// halves to even: the pixel size of a page.
int32_t HtPagePixels(float MM, int32_t DPI);

}  // namespace vyk
