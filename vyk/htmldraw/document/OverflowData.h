// TOverflowData: the scroll state of an element whose overflow scrolls: its scroll
// offsets and the values of its two scroll bars. Showing and placing the bars is the
// host's; layout only sets their ranges.
#pragma once

#include <cstdint>

#include "vyk/htutils/Object.h"

namespace vyk {

class TElement;

// The range of one scroll bar as layout sets it; Width and Height are the bar's own size.
struct TOverflowScrollBar {
  int32_t Max = 0;
  int32_t PageSize = 0;
  int32_t LargeChange = 1;
  int32_t Width = 17;
  int32_t Height = 17;
};

class TOverflowData : public TObject {
 public:
  int32_t HOffset = 0;
  int32_t VOffset = 0;
  // The element that scrolls; not owned.
  TElement* Element = nullptr;
  TOverflowScrollBar HBar;
  TOverflowScrollBar VBar;
  bool HVisible = false;
  bool VVisible = false;
};

}  // namespace vyk
