/*
 * Returns an empty span, so this folder adds no start-up units.
 */
#include "frontend/Units.h"

namespace frontend {

std::span<const platform::StartupUnit> StartupUnits() {
  return {};
}

}  // namespace frontend
