// Format of the built-in library: a format text with %d, %u, %x, %s, %f, %e, %g, %n and
// %% directives, each with optional index ("%1:s"), left alignment ("-"), width and
// precision ("*" takes them from the values).
#pragma once

#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

namespace vyk {

// EHtScriptException "Format '%s' invalid or incompatible with argument" for a directive
// it cannot fill.
platform::String HtFormatValues(const platform::String& Fmt, const std::vector<platform::Variant>& Values);

}  // namespace vyk
