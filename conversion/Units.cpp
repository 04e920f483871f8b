#include "conversion/Units.h"

namespace conversion {

std::span<const platform::StartupUnit> StartupUnits() {
  return {};
}

}  // namespace conversion
