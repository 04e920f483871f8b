#include "base/Units.h"

#include <array>

namespace base {

std::span<const platform::StartupUnit> StartupUnits() {
  return {};
}

}  // namespace base
