// The start-up units a program that only runs scripts needs: the utilities, zip files,
// the markup module (HTML nodes and their lists), the HTTP client's session and the
// script engine's own classes. Their ranks and order are those of vyk::StartupUnits(),
// so a script sees the same setup as under the whole list; the layout, canvas, font,
// picture and reader modules (and the libraries they load) stay out of such a program.
#pragma once

#include <span>

#include "platform/rtl/Startup.h"

namespace vyk {
std::span<const platform::StartupUnit> ScriptHostStartupUnits();
}
