// THtLineSize: the running vertical metrics of the line being built. The line breaker
// feeds it block by block (TFlow::AddToLineSize), may save and restore a copy while it
// tries a block, and the placement of the finished line reads it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vyk/htmldraw/forward.h"

namespace vyk {

class THtLineBlock;

struct THtLineSize {
  // Largest distances above and below the baseline.
  float Ascent = 0;
  float Descent = 0;
  // Largest ascent (descent) of an inline-level box with its top (bottom) margin.
  float MarginAscent = 0;
  float MarginDescent = 0;
  // Largest top margin of a text-top aligned inline-level box, and bottom margin of a
  // bottom or text-bottom aligned one.
  float AboveTop = 0;
  float BelowBottom = 0;
  // Largest block height or text line-height.
  float Inner = 0;
  // Largest margin-box height of the blocks' elements.
  float Outer = 0;
  bool Union = false;
  // Set by the first content block of the line.
  bool StrutDone = false;
  // Set by every text block.
  bool Legacy = false;
  float UBelow = 0;
  float NegBelow = 0;
  bool UBelowSet = false;
  bool Boxed = false;
  bool HasContent = false;
  bool InlSeen = false;
  float InlAbove = 0;
  float InlBelow = 0;
  int32_t InlDepth = 0;
  // Largest descent of baseline-aligned blocks and of subscript text.
  float FitDesc = 0;
  float FitInner = 0;
  // Element of the last content block; not owned.
  TElement* LastContentE = nullptr;

  float InnerHeight() const { return std::max(Inner, Ascent + Descent); }
  float MarginHeight() const {
    return std::max({Outer, MarginAscent + MarginDescent, InnerHeight() + AboveTop + BelowBottom});
  }
  // The space above the line box's ascent, and the ascent plus descent, that the line
  // metrics would give without an explicit line height: the leading goes half above and
  // half below the text, not above the line. The record is not changed.
  void TextBand(float& AAboveTop, float& ContentHeight) const;
};

// The ascent and descent of the font of B's parent element, where text-top and
// text-bottom put a picture or an inline-level box; false without a font.
bool ParentTextExtent(const THtLineBlock* B, float& Ascent, float& Descent);
// How far a baseline-aligned block stands above the line's baseline by vertical-align
// lengths and percentages: the block's own element's and those of the inline boxes it
// sits in, added up; 0 for any other alignment.
float BaselineRaise(const THtLineBlock* B);

// The largest ascent and descent of the baseline-aligned, shown text runs from First
// to Last (inclusive); both 0 when there is none.
void LineTextExtent(const THtLineBlock* First, const THtLineBlock* Last, float& Ascent, float& Descent);

}  // namespace vyk
