// The vertical geometry of a finished line: its height, ascent and the space above and
// below it from the accumulated line size and line-height, and the Top of every block
// by its vertical-align. Steps of TFlow::CalcCurrentLine (LineBuilder.cpp).
#pragma once

#include "vyk/htmldraw/forward.h"

namespace vyk {

class THtLineBlock;
struct TCurrentLine;

// Height, Ascent, TopMargin and BottomMargin of L.LI from L.LineSize with the owner's
// line-height and half-leading; keeps L.ContentAscent and L.ContentHeight.
void FinishLineMetrics(TCurrentLine& L);
// In paged output, a line whose leading would straddle the page bottom takes the
// leading above its content below it instead.
void PagedLineAscent(TCurrentLine& L);
// B's Top on the line by its vertical-align (out-of-flow boxes at their static
// position); in-flow blocks grow the flow's content rectangle.
void PlaceVertically(TCurrentLine& L, THtLineBlock* B);

// Where line placement meets the page's footnote areas. Unset: footnotes are not kept.
struct TLineMetricsSeams {
  void (*AddFootNote)(THtDocument* Doc, TElement* E) = nullptr;
};
TLineMetricsSeams& LineMetricsSeams();

}  // namespace vyk
