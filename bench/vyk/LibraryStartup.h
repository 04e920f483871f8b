// The document library's start-up, run once per benchmark program before the first case.
#pragma once

#include "platform/rtl/Startup.h"
#include "vyk/Units.h"

namespace bench {

inline void StartLibrary() {
  static const bool started = [] {
    // Never finalised: the program ends right after the benchmarks.
    auto* list = new platform::StartupList();
    list->Add(vyk::StartupUnits());
    list->Initialize();
    return true;
  }();
  (void)started;
}

}  // namespace bench
