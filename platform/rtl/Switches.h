// Behaviour switches: ZV_NO_<name> set to exactly "1" turns a behaviour off.
#pragma once

#include <string_view>

namespace platform {

// Read afresh on every call; callers that read a switch once keep the answer in a
// function-local static.
bool SwitchIsSet(std::string_view name);

}  // namespace platform
