#include "base/Units.h"
#include "frontend/Units.h"
#include "tests/support/TestSupport.h"
#include "vyk/Units.h"

namespace tests {
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() {
  // The library's units too: the dialog lends live controls to its documents.
  return {base::StartupUnits(), vyk::StartupUnits(), frontend::StartupUnits()};
}
}  // namespace tests
