// What the JavaScript writer's parts share: names and literals as JavaScript spells them.
#pragma once

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A script name (letter case does not count in scripts) as a JavaScript name: lower case,
// and "new", a reserved word there, as "xnew".
String HtJSName(const String& Name);
// Text inside apostrophes, escaped so that the literal stays one valid JavaScript string:
// backslash, quotation mark, tab and backspace as the writer always escaped them, then
// the apostrophe and the line terminators (CR, LF, U+2028, U+2029).
String HtJSStringLiteral(const String& Text);

}  // namespace vyk
