// Where the element's layout pass meets code built elsewhere: the flow's line builder,
// the flex measurement and the wrap pins. Each seam is a plain
// routine that its owner installs at start-up; an unset seam behaves as described.
#pragma once

#include <cstdint>

#include "vyk/htmldraw/forward.h"

namespace vyk {

class TStyledHTMLNode;

struct TElementLayoutSeams {
  // Breaks the flow's inline content into lines and places its blocks, laying out the
  // block children it meets; MeasureOnly while a flex item is only measured. Answers the
  // line builder's result. Unset: no lines are built and true is answered.
  bool (*CalcLines)(TFlow* Flow, bool MeasureOnly) = nullptr;
  // The flex measurement stamps the containers it measures in. Unset: nothing.
  void (*StampContainers)(TElement* E) = nullptr;
  // A relative box keeps its vertical place beside a pinned table. Unset: false.
  bool (*WrapPinOn)(TElement* E) = nullptr;
};
TElementLayoutSeams& ElementLayoutSeams();

// The flow's lines through the seam; true without a line builder.
bool HtCalcLines(TFlow* Flow, bool MeasureOnly);
// The element lays its content out in a formatting context of its own: floats of the
// container do not reach into it, and it does not follow its own line block.
bool StartsBlockContext(TElement* E);
// The node whose padding box is the containing block of E, an absolute box: from E's
// container up, the first positioned, floated or transformed node, else the tree root.
// Nil only when E has no container.
TStyledHTMLNode* AbsoluteContainingNode(TElement* E);

// The elements the placing of out-of-flow boxes after each page's pass has looked at,
// on this thread: what a long document's paging costs there.
extern thread_local constinit int64_t HtOutOfFlowSteps;

}  // namespace vyk
