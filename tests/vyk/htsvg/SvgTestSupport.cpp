#include "tests/vyk/htsvg/SvgTestSupport.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTestSvgRect, TSVGBaseElement);

}  // namespace vyk
