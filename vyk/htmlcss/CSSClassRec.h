// TCSSClassRec: one class name as styled nodes keep it (selectors: TCSSSelectorClass), with the lower-case
// form and its hash that matching compares first.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSArena.h"
#include "vyk/htmlcss/CSSText.h"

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

// A class of a selector compound: the same fields, the texts kept in the arena of the
// selector's sheet (refer) or, without one, held.
struct TCSSSelectorClass {
  TCSSText s;
  TCSSText o;
  uint32_t hash = 0;
};

using TCSSSelectorClasses = std::vector<TCSSSelectorClass, TCSSArenaAllocator<TCSSSelectorClass>>;

// The record of Name (already trimmed), its texts in Arena unless that is nil.
TCSSSelectorClass MakeCSSSelectorClass(std::u16string_view Name, TCSSArena* Arena);

}  // namespace vyk
