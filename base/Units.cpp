/*
 * Lists the start-up units of the base services, each with its rank, name and paired start and
 * stop routines.
 */
#include "base/Units.h"

#include <array>

#include "base/InvariantFormat.h"
#include "base/xFileUtil.h"

namespace base {

std::span<const platform::StartupUnit> StartupUnits() {
  // Static because the returned span only points at the array; a plain local would leave it
  // dangling.
  static const std::array units = {
      platform::StartupUnit{platform::StartupRank::StringAndFileRoutines, "InvariantFormat",
                            InitializeInvariantFormat, FinalizeInvariantFormat},
      platform::StartupUnit{platform::StartupRank::FileUtilities, "xFileUtil", InitializeFileUtil, FinalizeFileUtil},
  };
  return units;
}

}  // namespace base
