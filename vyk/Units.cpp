#include "vyk/Units.h"

namespace vyk {

std::span<const platform::StartupUnit> StartupUnits() {
  return {};
}

}  // namespace vyk
