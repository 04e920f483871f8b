#include "base/Units.h"
#include "frontend/Units.h"
#include "tests/support/TestSupport.h"

namespace tests {
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() {
  return {base::StartupUnits(), frontend::StartupUnits()};
}
}  // namespace tests
