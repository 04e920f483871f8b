// The arguments of a HYPERLINK field instruction, as Word and RTF files write it:
// HYPERLINK ["target"] [\l "bookmark"] [\o "tooltip"] and switches without arguments.
#pragma once

#include <string_view>

#include "platform/rtl/String.h"

namespace vyk {

struct THyperlinkField {
  // The target with "#" and the \l bookmark after it; line controls left out. Empty when
  // the instruction names nothing, or when its target could run script (HtIsSafeLinkTarget refuses it).
  platform::String Target;
  // \o's argument as written.
  platform::String Tooltip;
  bool HasTooltip = false;
};

// Instruction starts with the word HYPERLINK.
THyperlinkField ReadHyperlinkField(std::u16string_view Instruction);

}  // namespace vyk
