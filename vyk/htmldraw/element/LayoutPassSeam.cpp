// Until the element layout pass is built, a pass lays out nothing and answers true, as a
// pass that ended early does; the layout pass replaces this file.
#include "vyk/htmldraw/element/Element.h"

namespace vyk {

bool TElement::CalcLayoutPass() { return true; }

}  // namespace vyk
