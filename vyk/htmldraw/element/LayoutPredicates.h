// Small questions the line builder, box building and the paged passes ask of elements
// and runs: flex items and their alignment, adjoining margins, trailing blanks that may
// hang, and a few page-geometry formulas. None keeps state.
#pragma once

#include <cstdint>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

// Runs walked at most by the trailing-space tests before they give up and answer.
constexpr int32_t HtTrailingWalkLimit = 512;

// CSS Multi-column 1, 3.4: an intrinsic width of E's content as E needs it, in each of
// its set columns with the gaps between; Content itself for a box without a column count.
float InEachColumn(TElement* E, float Content);

// Baseline always shifts an item; flex-end and center only in a column flex container.
bool AlignShiftsItem(TElement* Element, TCSSAlignItems Align);
// The first run of Flow that is not hidden; nil when none.
THtLineBlock* FirstShownBlock(const TFlow* Flow);
// The whole pixels of E's top margin that collapse with the bottom margin of Prev, the
// block just above it in the same flow (Prev's bottom margin is set).
int32_t CollapsedSiblingMargin(TElement* Prev, TElement* E);
// The same for a top margin of Top px.
int32_t CollapsedSiblingMarginAt(TElement* Prev, float Top);

// A non-text inline start or end mark of no width.
bool ZeroWidthInlineMark(const THtLineBlock* Run);
// A pre-wrap blank run that only blanks and marks follow up to the line's end, with no
// tab among them (a tab after the blank keeps it from hanging).
bool TrailingSpaceOnlyRun(const THtLineBlock* Run, const THtLineBlock* Limit);
// As TrailingSpaceOnlyRun, looking through zero-width marks to the run they stand for.
bool IsTrailingWhiteSpace(const THtLineBlock* Run, const THtLineBlock* Limit);
// Width plus Run's width, less the trailing blanks that hang at Run and before it (back
// to Stop); Keep keeps Run's own width out of the sum instead of taking it off.
float TrimTrailingSpaceWidth(const THtLineBlock* Run, const THtLineBlock* Stop, const THtLineBlock* Limit,
                             float Width, bool Keep);

// The lowest bottom on the surface of E and the in-flow boxes inside it, stopping at boxes
// that clip; each call spends one step of Budget, and a spent budget answers the
// largest float.
float DescendantsBottom(TElement* E, int32_t& Budget);

// Page geometry.
float AvailAfterGutter(float Width, float A, float B);
float CapBeyond(float X, float Cap, float Indent);
float ShiftOutOfFlow(float V, float Amount, TElementPosition Position);
float ShiftIndent(float V, float Amount, TElementPosition Position, TFloat Float);
float ShrinkByAtMostHalf(float V, float Amount);

}  // namespace vyk
