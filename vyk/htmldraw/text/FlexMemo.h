// Around the flex-line builder: a memo that answers a repeated flex layout whose inputs
// have not changed (once a document-wide number of flex layouts is exceeded), container
// stamps that tell the memo something inside changed, the attempt to keep a flex
// container's unpaged layout when it fits on the current page, and box re-sizing.
#pragma once

#include "vyk/htmldraw/forward.h"

namespace vyk {

// The flex memo answers only after this many memo calls in one layout run (unless the
// document sets its own fuse).
inline constexpr int64_t kFlexMemoFuse = 200000;

// CalcFlexLines, computed or remembered.
bool CalcFlexLinesMemo(TFlow* Flow, bool MeasureOnly);
// While paging: lays the container out unpaged and keeps that layout when all of it fits
// on the page (true; FlexResult the layout's answer). False leaves the flow as it was;
// Needed then gets the container's unpaged height when it was laid out and did not fit
// (else -1).
bool FlexFitOnPage(TFlow* Flow, bool MeasureOnly, bool& FlexResult, float* Needed = nullptr);
// A container that did not fit on a page holding content, Needed px high: when a whole
// page body holds it, nothing of it is printed here and it starts the next page (true).
bool WaitForNextPage(TFlow* Flow, float Needed);
// The document's stamp grows; E's containers take it.
void StampContainers(TElement* E);
// Re-sizes E's box after its content or given width changed, and its block children's.
void RecalcBoxWidth(TElement* E);
// Installs the flex-line builder into the line breaker and the container stamps into
// the own-block update.
void InstallFlexLayout();

}  // namespace vyk
