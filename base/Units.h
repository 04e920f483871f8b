// Start-up units of the base services.
#pragma once

#include <span>

#include "platform/rtl/Startup.h"

namespace base {
std::span<const platform::StartupUnit> StartupUnits();
}
