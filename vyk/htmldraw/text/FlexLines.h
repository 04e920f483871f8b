// Flex containers: the children that are flex items are gathered into flex lines along
// the main axis, their main sizes resolved from flex-basis, flex-grow, flex-shrink and
// their min and max sizes (CSS Flexible Box Layout 9.2-9.7, simplified), placed with
// justify-content and aligned across the line with align-items and align-self. The flow's
// line table gets one entry per flex line.
#pragma once

#include <span>

#include "vyk/htmlcss/CSSKeywordEnums.generated.h"
#include "vyk/htmldraw/forward.h"

namespace vyk {

// One item of a flex line; every size is an outer size on the main axis, in px.
struct TFlexItem {
  TElement* E = nullptr;
  // Padding, border and margin on the main axis.
  float Extras = 0;
  float Content = 0;
  float Base = 0;
  float Min = 0;
  float Max = 1e9f;
  // The hypothetical size, then the final one.
  float Size = 0;
  float Grow = 0;
  float Shrink = 1;
  bool MinDeclared = false;
};

// The item's outer main size for a value X of its width (height): box-sizing decides
// which of padding P and border B the value already holds; Mg is the margin.
float FlexOuterSize(TBoxSizing Sizing, float X, float P, float B, float Mg);

// Fills Extras, Content, Base, Min, Max and Size of item E (Grow and Shrink too).
TFlexItem SizeFlexItem(TElement* E, bool IsRow);

// Final sizes of the items of one line in a main size M.
void ResolveFlexibleLengths(std::span<TFlexItem> Items, float M);

// Space before the first item and between items for Free = M - Total; ShrinkSum is the
// line's sum of flex-shrink; Overflowing: paged (or a fit attempt) with Total above M.
void FlexLeadAndGap(TCSSJustifyContent J, float Free, int32_t N, float ShrinkSum, bool Overflowing, float& Lead,
                    float& Gap);

// A flex-basis that gives a size by itself (Px its value); false for auto and for text.
bool DefiniteFlexBasis(TElement* E, bool IsRow, float& Px);
// The item's height is known without its content.
bool HasDefiniteHeight(TElement* E);

// Lays the owner's children out in flex lines and fills the flow's line table; true.
// MeasureOnly: the owner is only being measured.
bool CalcFlexLines(TFlow* Flow, bool MeasureOnly);

}  // namespace vyk
