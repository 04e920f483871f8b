#include <cstdlib>
#include <string_view>

#include "tests/support/TestSupport.h"
#include "vyk/Units.h"
#include "vyk/htmldraw/document/DocAnimation.h"
#include "vyk/htscriptparse/ScriptHostUnits.h"

namespace tests {
// TESSIVO_TEST_STARTUP=script-host starts only what a script host starts: the script
// tests are run that way too, so the host's shorter list is known to be enough.
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() {
  const char* startup = std::getenv("TESSIVO_TEST_STARTUP");
  if (startup && std::string_view(startup) == "script-host") return {vyk::ScriptHostStartupUnits()};
  return {vyk::StartupUnits()};
}

namespace {
// The tests step documents' animations themselves: no clock thread steps them meanwhile.
[[maybe_unused]] const bool kAnimationsStepped = (vyk::SetAnimationsDisabled(true), true);
}  // namespace
}  // namespace tests
