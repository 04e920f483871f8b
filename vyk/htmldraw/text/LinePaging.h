// Paged line placement, installed as the line breaker's paged seams.
#pragma once

namespace vyk {

struct TLineBreak;
class THtLineBlock;

// page-break-before: always on block B; true when the line ends before B.
bool PageBreakBeforeBlock(TLineBreak& K, THtLineBlock* B);
// A line crossing the page limit waits for the next page when the page holds content.
void PagedLineChecks(TLineBreak& K);
// After a placed line: a replaced block too tall for the rest of the page moves on and
// is counted; true ends the call when the owner is not finished on this page.
bool AfterPagedLine(TLineBreak& K);
void InstallLinePaging();

}  // namespace vyk
