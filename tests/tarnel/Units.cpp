#include "tarnel/Units.h"

#include "tests/support/TestSupport.h"
#include "vyk/Units.h"

namespace tests {
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() {
  return {vyk::StartupUnits(), tarnel::StartupUnits()};
}
}  // namespace tests
