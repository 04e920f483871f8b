// TOverflowData: the scroll state of an element whose overflow scrolls: its scroll
// offsets. The scroll bars come with the control elements.
#pragma once

#include <cstdint>

#include "vyk/htutils/Object.h"

namespace vyk {

class TOverflowData : public TObject {
 public:
  int32_t HOffset = 0;
  int32_t VOffset = 0;
};

}  // namespace vyk
