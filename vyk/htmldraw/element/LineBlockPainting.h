// What the painting of an element's line blocks relies on: the list-item marker, the
// first-line test of paged list items, relative inline shifts undone at page edges,
// the text fit behind ellipses, and the run predicates that place white space and
// neutral characters on right-to-left lines.
#pragma once

#include <cstdint>

#include "platform/rtl/String.h"
#include "vyk/htcanvas/forward.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

using platform::String;
struct THtDrawInfo;
struct THtTextStyle;

// --- list items and paged runs
// Outside paged output, or without an own flow, true; otherwise the first shown block of
// the flow is the first one printed on this page and is printed there, followed down
// into a first box with lines of its own (a list item split over pages gets its marker
// once, on the page of its first line).
bool FirstBlockPrinted(TElement* E);
// The marker of a list item: a circle, disc or square, or the counter text.
void DrawListMarker(TElement* E, const THtDrawInfo& DI);
// The counter text of a list item: "7." (".7" right to left); Start from the list's
// "start" attribute.
String ListMarkerText(TElement* E);
// The top offset of a relatively positioned inline run in px, 0 for any other run;
// Carrier is the element whose page mark remembers the shift.
float RelativeTopOffset(THtLineBlock* Run, TElement*& Carrier);
// Paged output: runs of relative inline boxes that a negative (positive) top would put
// above (below) the page are moved back, once per page.
void RestoreRaisedRuns(TElement* E, const THtDrawInfo& DI);
void RestoreLoweredRuns(TElement* E, const THtDrawInfo& DI);
// The raised runs (on a page after the first), then the lowered ones, from one walk
// over the flow's print range.
void RestoreShiftedRuns(TElement* E, const THtDrawInfo& DI);

// --- text fitting
// The longest prefix of Text no wider than Width (measured at scale 1), never ending
// inside a grapheme cluster.
int32_t HtTextFitCount(const String& Text, float Width, THtCanvasClass Measurer, THtFont* Font,
                       const THtTextStyle& Style);
// The length of Text's first grapheme cluster; the whole text when shorter than 2.
int32_t HtFirstClusterLength(const String& Text);

// --- run predicates
// A collapsible or line-break run, or a blank run under white-space pre-wrap.
bool IsSpaceOrBreak(const THtLineBlock* Run);
// A visible blank run of width that only hidden, out-of-flow, inline-mark or plain blank
// runs follow on its line (up to a visible pre-wrap line break).
bool IsTrailingBlank(const THtLineBlock* Run);
// Only plain blanks (past hidden, out-of-flow and inline-mark runs) lie between the run
// and a line break on its line.
bool BlanksToLineBreak(const THtLineBlock* Run);
// Display text of nothing but ignorable format characters.
bool IsIgnorableOnly(const THtLineBlock* Run);
// From Run on along Line, some shown text run ends more than 0.5 px past X.
bool HtTextRunBeyond(const THtLineBlock* Run, int32_t Line, float X);
// From Run on along Line, some shown text run holds more than blanks.
bool HtLineHasVisibleText(const THtLineBlock* Run, int32_t Line);
// Right-to-left group Text ends in white space that runs from Last to Run hold; Last
// is where painting those runs again starts.
bool HtTrailingSpaceRuns(THtLineBlock* LineStart, THtLineBlock* Run, TElement* E, const String& Text,
                         THtLineBlock*& Last);
// The neutral runs between LineStart and Run are not where consecutive placement from X
// puts them.
bool HtRtlMisplaced(THtLineBlock* LineStart, THtLineBlock* Run, float X, float SpaceWidth, const String& Text);
// At least two characters, all break-neutral; Mirrored: some has a mirror.
bool HtNeutralOnlyText(const String& Text, bool& Mirrored);
float HtNeutralRunWidth(const THtLineBlock* Run, float SpaceWidth);
bool HtIsWhiteSpaceText(const String& Text);
bool HtIsRTLRun(const String& Text);
// The computed word-spacing is not 0 px.
bool HasWordSpacing(TElement* E);

}  // namespace vyk
