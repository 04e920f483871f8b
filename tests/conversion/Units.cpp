#include "conversion/Units.h"
#include "tests/support/TestSupport.h"

namespace tests {
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() { return {conversion::StartupUnits()}; }
}  // namespace tests
