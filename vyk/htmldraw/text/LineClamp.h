// line-clamp, installed as the line breaker's clamp seams.
#pragma once

namespace vyk {

struct TLineBreak;
class THtLineBlock;

// The block shows something: a block box, a forced break, text that is not blank, or
// another run of positive width that is no inline mark.
bool BlockShowsContent(const THtLineBlock* B);
// Start of a CalcLines call: the lines to show, and those shown on earlier pages.
void SetUpLineClamp(TLineBreak& K);
// Before the first line of a call whose clamp was used up earlier: hides everything.
bool ClampExhaustedLine(TLineBreak& K);
// Before a line is placed: a block line hands what is left of the clamp to its child.
void ClampBeforeLine(TLineBreak& K);
// After a line is placed: counts it (or the lines its block child counted).
void ClampCountLine(TLineBreak& K);
// After the paged checks of a line: true when the clamp cut the flow after it.
bool ClampStopAfterLine(TLineBreak& K);
void InstallLineClamp();

}  // namespace vyk
