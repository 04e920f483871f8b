// TElementShadow: the first shadow of a box-shadow or text-shadow value, read again on
// every request by the computed style for the painter.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSToken.h"
#include "vyk/htmlcss/Measure.h"

namespace vyk {

struct TElementShadow {
  TMeasure OffsetX;
  TMeasure OffsetY;
  TMeasure Blur;
  TMeasure Spread;
  uint32_t Color = 0;
  // 1 once a shadow was read.
  float Opacity = 0;
  bool Inset = false;
  // A box shadow without a colour: the text colour applies.
  bool NoColor = false;

  bool IsEmpty() const;
  void ParseBoxShadow(TCSSTokenSequence& TS);
  void ParseTextShadow(TCSSTokenSequence& TS);
};

}  // namespace vyk
