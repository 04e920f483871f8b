#include "tarnel/Units.h"

namespace tarnel {

std::span<const platform::StartupUnit> StartupUnits() {
  return {};
}

}  // namespace tarnel
