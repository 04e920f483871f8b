#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {

HT_NODE_CLASS_IMPL(TStandardsNode, TStyledHTMLNode);

}  // namespace vyk::tests
