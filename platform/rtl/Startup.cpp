#include "platform/rtl/Startup.h"

#include <algorithm>

namespace platform {

void StartupList::Add(std::span<const StartupUnit> units) {
  FUnits.insert(FUnits.end(), units.begin(), units.end());
}

void StartupList::Initialize() {
  if (FDone) return;
  std::stable_sort(FUnits.begin(), FUnits.end(),
                   [](const StartupUnit& a, const StartupUnit& b) { return a.rank < b.rank; });
  FDone = true;
  for (const StartupUnit& unit : FUnits) {
    try {
      if (unit.initialize) unit.initialize();
    } catch (...) {
      Finalize();
      throw;
    }
    FStarted.push_back(unit);
  }
}

void StartupList::Finalize() {
  while (!FStarted.empty()) {
    StartupUnit unit = FStarted.back();
    FStarted.pop_back();
    if (unit.finalize) unit.finalize();
  }
}

}  // namespace platform
