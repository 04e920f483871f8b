// The process-wide user-agent style sheet, which the rule lookup consults first for every
// element, and the default sheet that documents copy into their own sheet on request.
#pragma once

#include <string_view>

namespace vyk {

class TCSSStyleSheet;

// Built from UserAgentStyleText on the first call, safely when several threads ask at
// once; freed by the module's shut-down.
TCSSStyleSheet* UserAgentStyleSheet();
// Made by the module's start-up.
TCSSStyleSheet* DefaultStyleSheet();
void CreateDefaultStyleSheet();
void FreeUserAgentStyleSheets();

// The texts of both sheets, as parsed.
extern const std::u16string_view UserAgentStyleText;
extern const std::u16string_view DefaultStyleText;

}  // namespace vyk
