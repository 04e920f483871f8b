// A block-level box on a line of its own: its top margin (collapsed, or dropped at a
// page top), clear, its room beside the floats, its alignment from auto margins and
// align attributes, its layout, and the line taking its size.
#pragma once

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

struct TCurrentLine;

// Lays out the block-level box of L's line (L.LI->FirstBox) and places it; sets L.AlignX.
void PlaceBlockLine(TCurrentLine& L);

// The alignment the box of E takes on its line, or Current when nothing decides:
// auto margins, a centred table, and the owner's text-align only where the owner is a
// table cell, a center element or carries an align attribute.
THAlign BlockLineAlign(TElement* E, TElement* Owner, THAlign Current);

// The offset of E's box on a right-to-left line whose room is LineSpace less the
// offsets, for a box of LineWidth (its margin box BlockWidth).
float AutoMarginOffsetRtl(TElement* E, THAlign Align, float LeftOffset, float RightOffset, float LineWidth,
                          float LineSpace, float BlockWidth, float AlignX);

}  // namespace vyk
