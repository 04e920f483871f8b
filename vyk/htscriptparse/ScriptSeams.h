// Where the engine's later stages plug in. Each call of HtScriptStageMissing marks a
// step whose stage (the tokenizer, the declaration parser, the statements, the native
// callers ...) is not part of the engine yet; it fails with EHtScriptException naming
// the step, so that nothing half-done passes for a result.
#pragma once

#include <string_view>

namespace vyk {

[[noreturn]] void HtScriptStageMissing(std::u16string_view Step);

}  // namespace vyk
