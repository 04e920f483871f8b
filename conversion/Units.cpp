#include "conversion/Units.h"

#include <array>

#include "conversion/xPDF7.h"
#include "conversion/TempStageSweep.h"
#include "conversion/xWeb.h"
#include "conversion/xWebNotices.h"

namespace conversion {

std::span<const platform::StartupUnit> StartupUnits() {
  static const std::array units = {
      platform::StartupUnit{platform::StartupRank::TempStaging, "TempStageSweep", InitializeTempStageSweep,
                            FinalizeTempStageSweep},
      platform::StartupUnit{platform::StartupRank::ConversionFallbacks, "xWeb", InitializeWeb, FinalizeWeb},
      platform::StartupUnit{platform::StartupRank::PdfEngineBridge, "xPDF7", InitializePdf7, FinalizePdf7},
      platform::StartupUnit{platform::StartupRank::ConversionFallbacks, "xWebNotices", nullptr,
                            FinalizeWebNotices},
  };
  return units;
}

}  // namespace conversion
