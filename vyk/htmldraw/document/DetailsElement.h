// TDetailsElement: the "details" element. Open while its style carries the checked
// pseudo-class (the "open" attribute sets it); closed, only its summary is shown. A click
// on it opens or closes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "vyk/htmldraw/element/Element.h"

namespace vyk {

class TDetailsElement : public TElement {
  HT_NODE_CLASS(TDetailsElement)

 public:
  bool Open() const;
  // "open" opens it.
  void ParseAttribute(std::u16string_view Param, std::u16string_view Value) override;
  // Closed: the summary children that are displayed build their boxes, the others none.
  void CalcChildBoxes(TFlow* Flow) override;
  // The release of a press toggles the open state and lays the document out again.
  void DoMouseDown(int32_t X, int32_t Y, bool Down, bool& Handled, uint32_t Shift) override;
};

}  // namespace vyk
