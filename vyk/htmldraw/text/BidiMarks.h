// Inline box edges in mixed-direction lines: the start and end marks of an inline
// element (which carry its margin, border and padding) are given the widths of the
// visual sides they end up on after the pen walk reverses opposite-direction runs.
#pragma once

#include "vyk/htmldraw/forward.h"

namespace vyk {

// A block of the paragraph's direction lies inside an opposing dir element: the line is
// left to the reordering by levels.
bool HasBaseRunInOpposingDir(TElement* Owner, THtLineBlock* First, THtLineBlock* Last, bool LineRTL);
// Leading start marks of elements whose boxes show keep the line's direction.
void IsolateMarkedInlines(THtLineBlock* First, THtLineBlock* Last, TElement* Owner, bool LineRTL);
// Redistributes each element's left-side and right-side widths over its two marks by
// the visual order of the line.
void PlaceInlineMarks(THtLineBlock* First, THtLineBlock* Last, bool LineRTL);
// Margin, border and padding of E's left side, or of its right side.
float SideMarkWidth(TElement* E, bool Right);

}  // namespace vyk
