// Block accumulation: the blocks of a flow's inline content are linked into its chain in
// document order, and the min-content and max-content widths of the content are summed
// on the way (CSS Sizing 3, section 5: intrinsic size contributions).
#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

thread_local constinit int64_t HtRealTailSteps = 0;
thread_local constinit int64_t HtAddBlockSteps = 0;

namespace {

bool IsMarker(const THtLineBlock* B) {
  return B->Flags.Contains(trfOutofFlow) || B->Flags.Contains(trfInlineStart) || B->Flags.Contains(trfInlineEnd);
}

// The last block of the chain that is not a marker, walking back from B.
THtLineBlock* RealBlockFrom(THtLineBlock* B) {
  while (B && IsMarker(B)) {
    ++HtRealTailSteps;
    B = B->PreviousBlock();
  }
  return B;
}

bool IsFloatBlock(const THtLineBlock* B) {
  if (!B->Flags.Contains(trfOutofFlow) || !B->E) return false;
  const TBaseElementStyle* s = B->E->BaseStyle();
  return s && s->Float() != fNone;
}

bool IsAtomicBox(const THtLineBlock* B) {
  if (B->IsText() || !B->E || !B->E->BaseStyle()) return false;
  switch (B->E->BaseStyle()->Display()) {
    case dsInlineBlock:
    case dsTable:
    case dsTableCell:
    case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      return false;
  }
}

float Deltas(TElement* E) { return E->InnerDeltaX() + E->OuterDeltaX(); }

}  // namespace

TFlow::TTextTraits TFlow::TextTraitsOf(const TElement* E) const {
  TTextTraits traits;
  const TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  traits.Cuts = s && s->CutsMinContent() &&
                (s->WhiteSpace == wsNormal || s->WhiteSpace == wsPreLine || s->WhiteSpace == wsPreWrap);
  const TBaseElementStyle* os = Owner ? Owner->BaseStyle() : nullptr;
  traits.OwnerNoWrap = os && (os->WhiteSpace == wsNowrap || os->WhiteSpace == wsPre);
  return traits;
}

// A text element asks it before its runs: white space between floats asked it once per
// space, each time walking back over all the floats since the last real block.
THtLineBlock* TFlow::LastRealBlock() const {
  return LastBlock && LastBlock == FRealTailAt ? FRealTail : RealBlockFrom(LastBlock);
}

bool TFlow::AddBlock(THtLineBlock* ABlock, const TTextTraits* Traits) {
  ++HtAddBlockSteps;
  ForgetPageUndo();
  THtLineBlock* p = LastRealBlock();
  const THtTextRunFlags& flags = ABlock->Flags;

  // Collapsible white space at the start of the content or after another space, a block
  // box or a forced break takes no room; it is dropped unless it holds the only break.
  if (flags.Contains(trfCollapsible) && (!p || p->Flags.Contains(trfCollapsible) || p->Flags.Contains(trfBlock) ||
                                         p->Flags.Contains(trfLineBreak) || p->WbrAfterBreak())) {
    ABlock->LogicalWidth = 0;
    if ((!flags.Contains(trfBreakBefore) && !flags.Contains(trfBreakAfter)) || !p || p->Flags.Contains(trfBreakAfter)) {
      ABlock->Flags.Include(trfHidden);
      return false;
    }
  }

  // Spaces before an in-flow block box collapse away: out of the chain and the widths.
  const bool mayCollapse = flags.Contains(trfBlock) && !flags.Contains(trfOutofFlow);
  if (mayCollapse) {
    while (p && p->Flags.Contains(trfCollapsible)) {
      MinChunk -= p->LogicalWidth;
      MaxLine -= p->LogicalWidth;
      p->Flags.Include(trfHidden);
      THtLineBlock* before = p->PreviousBlock();
      if (p == FirstBlock) FirstBlock = p->NextBlock();
      if (p == LastBlock) LastBlock = before;
      p->RemoveFromFlow();
      p = before;
      while (p && (p->Flags.Contains(trfOutofFlow) || p->Flags.Contains(trfInlineStart))) {
        ++HtAddBlockSteps;
        p = p->PreviousBlock();
      }
    }
  }

  if (ABlock != LastBlock) {
    ABlock->LinkAfter(FirstBlock ? LastBlock : nullptr);
    if (!FirstBlock) FirstBlock = ABlock;
    LastBlock = ABlock;
    // The last block that is no marker: the one added, or the one before it while no
    // collapsed space went.
    if (!IsMarker(ABlock)) {
      FRealTailAt = ABlock;
      FRealTail = ABlock;
    } else if (!mayCollapse) {
      FRealTailAt = ABlock;
      FRealTail = p;
    } else {
      ForgetRealTail();
    }
  }

  if (flags.Contains(trfLineBreak)) {
    const float hanging = ABlock->TrailingSpaceBeforeBreak();
    MinWidth = std::max(MinWidth, MinChunk - hanging);
    MaxContentWidth = std::max(MaxContentWidth, MaxLine - hanging);
    MinChunk = MaxLine = FloatWidth = 0;
  }

  TElement* e = ABlock->E;
  const bool isFloat = IsFloatBlock(ABlock);
  if (flags.Contains(trfBlock) && !isFloat) {
    if (flags.Contains(trfOutofFlow) || !e) return true;
    const float d = Deltas(e);
    const TBaseElementStyle* s = e->BaseStyle();
    bool clip = (s && s->OverflowX() != eoVisible) || HasFixedBlockWidth(e);
    if (clip && e->FluidWidthFixedMax()) clip = false;
    if (clip && e->OverflowBoxFitsCell()) clip = false;
    if (clip && e->OverflowBoxFitsShrink()) clip = false;

    float m = e->CellMaxWidthCap(e->MinContentWidth());
    if (clip) m = std::min(m, e->InnerWidth);
    MinChunk = std::max(MinChunk, m + d);
    MinWidth = std::max(MinWidth, MinChunk);

    const TBaseElementStyle* os = Owner ? Owner->BaseStyle() : nullptr;
    if (os && (os->Display() == dsFlex || os->Display() == dsInlineFlex)) {
      const TCSSFlexDirection dir = os->FlexDirection();
      const float x = e->MaxContentWidth() + d;
      if (dir == fdRow || dir == fdRowReverse)
        MaxLine += x;
      else
        MaxLine = std::max(MaxLine, x);
      return true;
    }

    MinChunk = 0;
    float x = e->CellMaxWidthCap(e->MaxContentWidth());
    if (clip) x = std::min(x, e->InnerWidth);
    MaxLine = std::max(MaxLine, std::max(ABlock->XSize(), x + d));
    MaxLine = std::max(MaxLine, FloatWidth);
    MaxContentWidth = std::max(MaxContentWidth, MaxLine);
    MaxLine = FloatWidth = 0;
    return true;
  }

  // Inline content, floats among it.
  if (flags.Contains(trfTab)) MaxLine = std::max(MinChunk, CustomTabStop(ABlock, ABlock, MaxLine));

  float c;
  float a;
  const TTextTraits traits = Traits ? *Traits : TextTraitsOf(e);
  if (e && IsAtomicBox(ABlock)) {
    const float d = Deltas(e);
    c = e->CellMaxWidthCap(e->MinContentWidth()) + d;
    a = std::max(c, e->CellMaxWidthCap(e->MaxContentWidth()) + d);
  } else {
    c = traits.Cuts ? 0 : ABlock->LogicalWidth;
    a = ABlock->LogicalWidth;
    if (isFloat) FloatWidth += std::max(ABlock->LogicalWidth, e->MaxContentWidth() + Deltas(e));
  }
  MaxLine += a;
  if (isFloat) return true;

  if (traits.OwnerNoWrap && !(p && p->Flags.Contains(trfBreakAfter) && p->IsEmptyWbr())) {
    MinChunk += c;
    return true;
  }
  const bool breaks = (flags.Contains(trfBreakBefore) && (!p || !p->Flags.Contains(trfProhibitRightBreak))) ||
                      (!flags.Contains(trfProhibitLeftBreak) && p && p->Flags.Contains(trfBreakAfter));
  if (breaks) {
    MinWidth = std::max(MinWidth, MinChunk - ABlock->HangingSpaceAtBreak(p, MinChunk));
    MinChunk = c;
  } else {
    MinChunk += c;
  }
  return true;
}

void TFlow::UpdateMinMax() {
  for (THtLineBlock* b = LastBlock; b && b != FirstBlock; b = b->PreviousBlock()) {
    if (IsMarker(b) || b->IsEmptyWbr()) continue;
    if (!b->Flags.Contains(trfCollapsible)) break;
    MinChunk -= b->LogicalWidth;
    MaxLine -= b->LogicalWidth;
    b->Flags.Include(trfHidden);
    b->LogicalWidth = 0;
  }
  MinWidth = std::max(MinWidth, MinChunk);
  MaxLine = std::max(MaxLine, FloatWidth);
  MaxContentWidth = std::max(MaxContentWidth, MaxLine);

  TBaseElementStyle* s = Owner ? Owner->BaseStyle() : nullptr;
  if (!s) return;
  TMeasure width;
  s->Width(width);
  if (width.GetAuto()) return;
  const float px = width.PxF();
  if (s->Float() != fNone) MaxContentWidth = std::min(MaxContentWidth, px);
  if (Owner->IsReplacedElement()) {
    if (!width.Relative()) MinWidth = std::min(MinWidth, px);
    MaxContentWidth = std::min(MaxContentWidth, px);
  }
}

}  // namespace vyk
