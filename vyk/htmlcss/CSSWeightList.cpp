#include "vyk/htmlcss/CSSWeightList.h"

namespace vyk {

void TCSSWeightList::AddValue(uint32_t Weight, uint32_t Order, TCSSValue* Value) {
  const int32_t n = Count();
  int32_t at;
  if (n == 0 || Weight < WeightAt(0)) {
    at = 0;
  } else if (Weight > WeightAt(n - 1)) {
    at = n;
  } else {
    FindFirstCardinal(Weight, at);
    while (at < n && WeightAt(at) == Weight && OrderAt(at) <= Order) {
      if (ValueAt(at) == Value) return;
      ++at;
    }
  }
  InsertItem(at, static_cast<int32_t>(Weight));
  Item(at).FObject = Value;
  Item(at).FTag = Order;
}

}  // namespace vyk
