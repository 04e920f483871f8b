// RTF fields: the instructions the reader evaluates (HYPERLINK, SYMBOL, PAGE and
// NUMPAGES) and the markup they give; every other field is left to its result. The
// handlers of \fldinst and \fldrslt are TRTFProcessor methods (RTFFields.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// One character in a symbol font for an instruction such as SYMBOL 183 \f "Symbol";
// empty when its number is not a character code.
String SymbolFieldHtml(std::u16string_view Instruction);
// The character of a SYMBOL instruction as plain text; empty as above.
String SymbolFieldText(std::u16string_view Instruction);
// The opening anchor of a HYPERLINK instruction with its target, \l bookmark and \o
// tooltip; "<a>" without a link for a script target.
String HyperlinkFieldHtml(std::u16string_view Instruction);

}  // namespace vyk
