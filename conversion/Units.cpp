#include "conversion/Units.h"

#include <array>

#include "conversion/xWebNotices.h"

namespace conversion {

std::span<const platform::StartupUnit> StartupUnits() {
  static const std::array units = {
      platform::StartupUnit{platform::StartupRank::ConversionFallbacks, "xWebNotices", nullptr,
                            FinalizeWebNotices},
  };
  return units;
}

}  // namespace conversion
