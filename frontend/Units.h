// Start-up units of this folder's modules.
#pragma once

#include <span>

#include "platform/rtl/Startup.h"

namespace frontend {
std::span<const platform::StartupUnit> StartupUnits();
}
