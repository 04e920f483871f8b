#include "vyk/Units.h"

#include <array>

#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htmlpars/MarkupModule.h"
#include "vyk/htutils/HtUtilsModule.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

constexpr std::array kUnits = {
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils", InitializeHtUtils, FinalizeHtUtils},
    platform::StartupUnit{platform::StartupRank::LibraryUtilities, "htutils.zip", InitializeHtZip, FinalizeHtZip},
    platform::StartupUnit{platform::StartupRank::Markup, "htmlpars", InitializeMarkup, FinalizeMarkup},
    platform::StartupUnit{platform::StartupRank::Canvas, "htcanvas", InitializeCanvas, FinalizeCanvas},
};

}  // namespace

std::span<const platform::StartupUnit> StartupUnits() {
  return kUnits;
}

}  // namespace vyk
