// Routines of shared libraries that a script declares external: the module is loaded
// on the routine's first call (and again after a failed load), only when the host
// allowed it (THtScriptParser::AllowedLibraries) and never under the document profile;
// arguments are integers and UTF-16 texts, passed through libffi in the platform's C
// calling convention.
#pragma once

#include <cstdint>

#include "platform/rtl/Variant.h"
#include "vyk/htscriptparse/ExVariable.h"

namespace vyk {

class THtScriptParser;
class TScriptFunc;

// More parameters than this are refused rather than dropped.
constexpr int32_t kMaxExternalParams = 30;

void HtRunExternal(TScriptFunc* F, THtScriptParser* Sender, TScriptStack& Stack, int32_t StackTop,
                   int32_t AParamCount, platform::Variant& Res);
// Lets go of the module an external routine loaded.
void HtReleaseExternal(TScriptFunc* F);

}  // namespace vyk
