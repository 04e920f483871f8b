// TCSSClassRec: one class name as selectors and styled nodes keep it, with the lower-case
// form and its hash that matching compares first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

struct TCSSClassRec {
  // The name in lower case (A to Z only).
  String s;
  // The name as written.
  String o;
  // HtRSHash of s.
  uint32_t hash = 0;
};

using TClassesArray = std::vector<TCSSClassRec>;

// The record of Name (already trimmed).
TCSSClassRec MakeCSSClassRec(std::u16string_view Name);

}  // namespace vyk
