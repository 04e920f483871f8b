// Tab stops: where the pen goes after a tab run (custom stops of the owner's tab-stops
// list aligned left, right, centred or on a decimal separator, or the next multiple of
// tab-interval), the shift that aligns a table cell's first number on its decimal stop,
// and the tab runs of the line breaker (TFlow and THtLineBlock members live in
// TabStops.cpp; the breaker's part in TabRuns.cpp).
#pragma once

namespace vyk {

struct TLineBreak;
class THtLineBlock;

// The breaker's tab set-up, a tab run met by its scan, and the decimal shift of the
// indent line.
void SetUpTabRuns(TLineBreak& K);
void TabRunInLine(TLineBreak& K, THtLineBlock* B);
float CellDecimalShiftOfLine(TLineBreak& K);
// A block may overflow because text is aligned to the last tab stop.
bool TabOverflowAllowed(const TLineBreak& K, float PenAfter);
// Tab wrap: a new break candidate, a block accepted on the line, the overflow test of
// block B (true: the line ends at the tab wrap block), the line moved down beside
// floats, and the line end once chosen (true: the line ends at K.Cursor, moved).
void TabWrapCandidate(TLineBreak& K);
void TabWrapAccepted(TLineBreak& K, THtLineBlock* B);
bool TabWrapAtOverflow(TLineBreak& K, THtLineBlock* B);
void TabWrapUndo(TLineBreak& K);
void TabWrapLineEnd(TLineBreak& K);
void InstallTabRuns();

}  // namespace vyk
