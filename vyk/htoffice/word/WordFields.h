// Field instructions the Word reader recognises without a document.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

// Whether the check box form field whose data lies at Offset of the Data stream is
// checked: its FFData's iRes, or its default state wDef when iRes is 25; false for
// data that cannot be read.
bool FormCheckBoxChecked(platform::TStream& Data, int64_t Offset);

// An HTML form control of the hidden type (HTMLCONTROL ... Forms.HTML:Hidden), letter
// case and surrounding blanks ignored.
bool IsHiddenHtmlControl(std::u16string_view Code);

}  // namespace vyk
