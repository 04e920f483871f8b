// Paged line placement, installed as the line breaker's paged seams.
#pragma once

namespace vyk {

struct TLineBreak;
class THtLineBlock;
class TBaseElementStyle;

// Position absolute, fixed or running: out of the flow that breaks across pages.
bool PositionedForPaging(const TBaseElementStyle* S);
// The owner (and its ancestors) is not finished on this page: Last and what follows wait
// for the next page, and the call stops.
void StopForPage(TLineBreak& K, THtLineBlock* Last);

// page-break-before: always on block B; true when the line ends before B.
bool PageBreakBeforeBlock(TLineBreak& K, THtLineBlock* B);
// A line crossing the page limit waits for the next page when the page holds content.
void PagedLineChecks(TLineBreak& K);
// After a placed line: a replaced block too tall for the rest of the page moves on and
// is counted; true ends the call when the owner is not finished on this page.
bool AfterPagedLine(TLineBreak& K);
// After float B was laid out and positioned (HeldInline, HeldBlock: the page's content
// flags before its layout): a float crossing the page bottom is deferred once, split
// across the page or continued; K.LineEnded or K.PageStop tell the scan to stop.
void PagedFloat(TLineBreak& K, THtLineBlock* B, bool HeldInline, bool HeldBlock);
// A line that grew taller at block B under page-break-inside: avoid.
bool PagedTallerLine(TLineBreak& K, THtLineBlock* B);
// An inline box with its own flow that continues on the next page ends the line.
bool PagedBoxContinues(TLineBreak& K, THtLineBlock* B);
void InstallLinePaging();

}  // namespace vyk
