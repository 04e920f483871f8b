#include "tests/support/TestSupport.h"
#include "vyk/Units.h"
#include "vyk/htmldraw/document/DocAnimation.h"

namespace tests {
std::vector<std::span<const platform::StartupUnit>> TestStartupUnits() { return {vyk::StartupUnits()}; }

namespace {
// The tests step documents' animations themselves: no clock thread steps them meanwhile.
[[maybe_unused]] const bool kAnimationsStepped = (vyk::SetAnimationsDisabled(true), true);
}  // namespace
}  // namespace tests
