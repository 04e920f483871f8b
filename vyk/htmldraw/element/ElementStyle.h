// TElementStyle: the computed style object of every laid-out element. The CSS engine's
// style does the cascade and keeps the values; this class is where the element layer
// adds what needs the element's document.
#pragma once

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

class TElementStyle : public TBaseElementStyle {
 public:
  // The element that owns the style.
  TElement* Element() const;
};

}  // namespace vyk
