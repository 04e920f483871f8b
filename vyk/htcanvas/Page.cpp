#include "vyk/htcanvas/Page.h"

#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CanvasMath.h"

namespace vyk {

namespace {

[[noreturn]] void RaiseNoMetafile(const THtPage& Page) {
  throw platform::Exception(std::string("Metafile is not implemented for class ") + Page.ClassType()->ClassName);
}

}  // namespace

constinit const THtPageClassOf<THtPage> THtPage::ClassInfo{"THtPage", nullptr};

int32_t HtPagePixels(float MM, int32_t DPI) {
  const float product = static_cast<float>(DPI) * MM;
  return HtRoundToInt(product / 25.4);
}

THtPage::THtPage(float AWidthMM, float AHeightMM, int32_t ANumber, int32_t ADPI)
    : Number(ANumber),
      WidthMM(AWidthMM),
      HeightMM(AHeightMM),
      WidthPx(HtPagePixels(AWidthMM, ADPI)),
      HeightPx(HtPagePixels(AHeightMM, ADPI)),
      DPI(ADPI),
      Orientation(AWidthMM > AHeightMM ? coLandscape : coPortrait) {}

THtImage* THtPage::AsImage(int32_t, int32_t) { return nullptr; }

THtBytes THtPage::AsMetaFileBytes() { RaiseNoMetafile(*this); }

TObject* THtPage::AsMetaFile() { RaiseNoMetafile(*this); }

}  // namespace vyk
