// Field instructions the Word reader recognises without a document.
#pragma once

#include <string_view>

namespace vyk {

// An HTML form control of the hidden type (HTMLCONTROL ... Forms.HTML:Hidden), letter
// case and surrounding blanks ignored.
bool IsHiddenHtmlControl(std::u16string_view Code);

}  // namespace vyk
