#include "vyk/htmldraw/document/PageBreakElement.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TPageBreakElement, TElement);

}  // namespace vyk
