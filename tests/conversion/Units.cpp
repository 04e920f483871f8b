#include "base/Units.h"
#include "conversion/Units.h"
#include "tests/support/TestSupport.h"

namespace tests {
// The program's shut-down list for what these tests reach: the conversion services
// stand on the base services.
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() {
  return {conversion::StartupUnits(), base::StartupUnits()};
}
}  // namespace tests
