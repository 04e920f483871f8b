// TPageBreakElement: the "doc-section" element, which starts a section of pages. Here it
// carries the numbering that counter(page) follows: the shift between page indexes and
// printed numbers when the section has a page number.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TPageBreakElement : public TElement {
  HT_NODE_CLASS(TPageBreakElement)

 public:
  bool FHasPageNumber = false;
  int32_t FPageNumberShift = 0;
  // The section's first page index (0-based, as the document's Page).
  int32_t FirstPage = 0;
};

}  // namespace vyk
