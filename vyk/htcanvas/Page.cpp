#include "vyk/htcanvas/Page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rtl/Exception.h"

namespace vyk {

namespace {

[[noreturn]] void RaiseNoMetafile(const THtPage& Page) {
  throw platform::Exception(std::string("Metafile is not implemented for class ") + Page.ClassType()->ClassName);
}

}  // namespace

constinit const THtPageClassOf<THtPage> THtPage::ClassInfo{"THtPage", nullptr};

int32_t HtPagePixels(float MM, int32_t DPI) {
  const float product = static_cast<float>(DPI) * MM;
  const double pixels = std::nearbyint(product / 25.4);
  // Sizes out of the integer range (hostile page set-ups) are clamped, not wrapped.
  if (std::isnan(pixels)) return 0;
  return static_cast<int32_t>(std::clamp(pixels, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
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
