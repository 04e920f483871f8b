#include "vyk/htmldraw/element/LayoutPredicates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementStyle.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"

namespace vyk {

namespace {

// Tab, LF, CR, space and no-break space only.
bool OnlyBlankChars(std::u16string_view S) {
  for (char16_t c : S)
    if (c != u'\t' && c != u'\n' && c != u'\r' && c != u' ' && c != u'\u00A0') return false;
  return true;
}

bool BlankTextNode(TElement* E) { return E->IsText() && !E->IsLineBreak() && OnlyBlankChars(E->Content()); }

bool ColumnDirection(TCSSFlexDirection D) { return D == fdColumn || D == fdColumnReverse; }

bool PositionIn(TElementPosition P, std::initializer_list<TElementPosition> Set) {
  return std::find(Set.begin(), Set.end(), P) != Set.end();
}

bool StaticOrRelative(const TBaseElementStyle* S) {
  return S && (S->Position() == epStatic || S->Position() == epRelative);
}

bool DisplayIn(TDisplayStyle D, std::initializer_list<TDisplayStyle> Set) {
  return std::find(Set.begin(), Set.end(), D) != Set.end();
}

bool MarginCollapsingBlock(TElement* E) {
  if (E->IsText() || !E->InFlow() || !E->BaseStyle()) return false;
  return DisplayIn(E->BaseStyle()->Display(), {dsBlock, dsTable, dsTableRow, dsTableRowGroup, dsListItem, dsFlex});
}

// The element of the flow's last line when that is a block line.
TElement* LastBlockLineElement(TFlow* Flow) {
  if (!Flow || Flow->Lines.empty()) return nullptr;
  const THtLineInfo& last = Flow->Lines.back();
  return last.IsBlock && last.FirstBox ? last.FirstBox->E : nullptr;
}

// A collapsed margin moved onto E: its top (Top) or bottom margin becomes Value, counts
// as declared and the rectangles follow.
void GrowMargin(TElement* E, float Value, bool Top) {
  (Top ? E->MarginTop : E->MarginBottom) = Value;
  if (TBaseElementStyle* s = E->BaseStyle()) s->GeneralProps |= CSSGeneralBit(cgMargin);
  E->CalcRects();
}

}  // namespace

// --- flex

bool TElement::IsFlexItem() {
  TBaseElementStyle* s = BaseStyle();
  // The root is its own container: a flex root is no item of itself (it took the width
  // of its content and left its items at the page's left).
  if (!s || s->Display() == dsNone || !Container || Container == this || !Container->BaseStyle()) return false;
  const TDisplayStyle cd = Container->BaseStyle()->Display();
  if (cd != dsFlex && cd != dsInlineFlex) return false;
  if (s->Position() == epAbsolute || s->Position() == epFixed) return false;
  return !BlankTextNode(this);
}

bool TElement::JustifiedColumnFlex() {
  TBaseElementStyle* s = BaseStyle();
  return s && s->Position() == epAbsolute && s->JustifyContent() != jcFlexStart && s->FlexDirection() == fdColumn;
}

bool AlignShiftsItem(TElement* Element, TCSSAlignItems Align) {
  if (Align == aiBaseLine) return true;
  if (Align != aiFlexEnd && Align != aiCenter) return false;
  TBaseElementStyle* s = Element ? Element->BaseStyle() : nullptr;
  return s && ColumnDirection(s->FlexDirection());
}

bool TElement::FlexAlignShiftsItems() {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  return AlignShiftsItem(this, s->AlignItems()) || s->Direction() == cdRTL;
}

THtLineBlock* FirstShownBlock(const TFlow* Flow) {
  if (!Flow) return nullptr;
  for (THtLineBlock* b = Flow->FirstBlock; b; b = b->NextBlock())
    if (!b->Flags.Contains(trfHidden)) return b;
  return nullptr;
}

// --- plain flows of paged output

bool TElement::IsPlainFlowContent(TElement*, int32_t Level, int32_t& MaxLevel, int32_t& Budget, bool& HasContent) {
  if (Budget <= 0) return false;
  --Budget;
  if (IsText()) {
    if (!IsLineBreak() && OnlyBlankChars(Content())) return true;
    HasContent = true;
    return true;
  }
  TBaseElementStyle* s = BaseStyle();
  if (!s) return false;
  const TDisplayStyle d = s->Display();
  if (d == dsNone) return true;
  if (SelfFlow) {
    THtLineBlock* shown = FirstShownBlock(SelfFlow.get());
    if (shown && shown != SelfFlow->FirstNonPrintedBlock) return false;
  }
  if (IsReplacedElement()) HasContent = true;
  if (DisplayIn(d, {dsTable, dsTableRow, dsTableRowGroup, dsTableCell, dsInlineTable})) return false;
  if (PositionIn(s->Position(), {epFixed, epRunning})) return false;
  // Deliberately a multi-column box passes: laid out unpaged its columns balance as on
  // the page, and the fit is kept only when all of it ends above the page's bottom.
  // Refused, a flex container holding one fell back to the line builder, which stacked
  // its items one under the other at the page's top left.
  if (HasFlag(efVertical)) return false;
  const auto breaks = [](TCSSPageBreak B) { return B == pbAlways || B == pbLeft || B == pbRight; };
  if (breaks(s->PageBreakBefore()) || breaks(s->PageBreakAfter())) return false;
  if (s->Float() != fNone || Before() || After()) return false;
  if (d == dsFlex || d == dsInlineFlex) MaxLevel = std::max(MaxLevel, Level + 1);
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = From(ChildNodes(i)); c && !c->IsPlainFlowContent(this, Level + 1, MaxLevel, Budget, HasContent))
      return false;
  return true;
}

float DescendantsBottom(TElement* E, int32_t& Budget) {
  if (--Budget < 0) return std::numeric_limits<float>::max();
  const float top = E->SurfaceTop();
  float bottom = top + E->BorderRect().Bottom;
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || s->OverflowX() != eoVisible || s->OverflowY() != eoVisible) return bottom;
  if (E->SelfFlow) bottom = std::max(bottom, top + E->InnerRect().Top + E->SelfFlow->ContentBottom);
  for (int32_t i = 0; i < E->Count(); ++i) {
    TElement* c = TElement::From(E->ChildNodes(i));
    TBaseElementStyle* cs = c ? c->BaseStyle() : nullptr;
    if (!cs || c->IsText() || cs->Display() == dsNone || c->IsOutOfFlow() || c->InPositionedBlock() ||
        c->InFixedBlock())
      continue;
    bottom = std::max(bottom, DescendantsBottom(c, Budget));
    if (Budget < 0) return std::numeric_limits<float>::max();
  }
  return bottom;
}

// --- margins

int32_t CollapsedSiblingMargin(TElement* Prev, TElement* E) { return CollapsedSiblingMarginAt(Prev, E->MarginTop); }

int32_t CollapsedSiblingMarginAt(TElement* Prev, float Top) {
  if (Prev->InnerHeight == 0) return int32_t(std::lround(std::min(Top, Prev->MarginBottom + Prev->MarginTop)));
  int32_t b = int32_t(std::lround(Prev->MarginBottom));
  // A block of content height whose last block passed its bottom margin on to it.
  if (b == 0 && !(Prev->SizeFlags & (SizeFlagBit(sfFixedHeight) | SizeFlagBit(sfDefiniteHeight))) &&
      Prev->CanCollapseMargin(2))
    if (TElement* last = LastBlockLineElement(Prev->SelfFlow.get()); last && last->MarginIsSet(2))
      b = int32_t(std::lround(last->MarginBottom));
  const int32_t t = int32_t(std::lround(Top));
  if (b < t) return b;
  if (t >= 0) return t;
  return std::min(std::abs(b), std::abs(t));
}

// Whole pixels of the element's top margin that collapse through its container or with
// the block above it: the container's margin grows by what is still missing of Wanted.
int32_t TElement::CollapsedTopMargin(TFlow* Flow, int32_t Wanted) {
  if (!Flow || !MarginCollapsingBlock(this)) return 0;
  const int32_t line = Flow->Line;
  TElement* prev;
  if (line >= 1 && line - 1 < Flow->LineCount()) {
    const THtLineInfo& above = Flow->Lines[size_t(line - 1)];
    if (!above.IsBlock || !above.FirstBox) return 0;
    prev = above.FirstBox->E;
  } else {
    prev = From(Container);
  }
  if (!prev) return 0;
  if (prev == Container) {
    if (Container == this || !Container->CanCollapseMargin(0)) return 0;
    if (prev->MarginTop >= float(Wanted)) return Wanted;
    const int32_t r = prev->CollapsedTopMargin(HtFlowOf(prev->Container), Wanted);
    if (r >= Wanted) return r;
    const int32_t gap = std::max(0, Wanted - r - int32_t(std::lround(prev->MarginTop)));
    if (gap > 0) GrowMargin(prev, prev->MarginTop + float(gap), true);
    return Wanted;
  }
  if (!prev->MarginIsSet(2)) return 0;
  // A child's margin passing through this element's top joins this element's own.
  return CollapsedSiblingMarginAt(prev, std::max(MarginTop, float(Wanted)));
}

// Whole pixels of the bottom margin that pass on to the container when the element is its
// last block; the container's bottom margin grows to the element's.
int32_t TElement::PropagateBottomMargin(TFlow* Flow) {
  if (!Flow || !MarginCollapsingBlock(this) || LineBlocks.Count() == 0) return 0;
  const int32_t line = LineBlocks.GetBlock(0)->Line;
  TStyledHTMLNode* next = nullptr;
  if (line >= Flow->LineCount() - 1) {
    next = Container;
  } else if (const THtLineInfo& below = Flow->Lines[size_t(line + 1)]; below.IsBlock && below.FirstBox) {
    next = below.FirstBox->E;
  }
  if (!next || next != Container || Container == this || !Container->CanCollapseMargin(2)) return 0;
  TElement* c = From(Container);
  if (MarginBottom > c->MarginBottom) {
    c->OuterRect.Bottom += MarginBottom - c->MarginBottom;
    GrowMargin(c, MarginBottom, false);
  }
  // The whole margin leaves the container's content: the two margins collapse into the
  // container's, which is now the larger of them (CSS 2.1, 8.3.1).
  return std::max(0, int32_t(std::lround(MarginBottom)));
}

// --- trailing white space

bool ZeroWidthInlineMark(const THtLineBlock* Run) {
  return Run && !Run->Flags.Contains(trfText) &&
         (Run->Flags.Contains(trfInlineStart) || Run->Flags.Contains(trfInlineEnd)) && Run->LogicalWidth == 0;
}

bool TrailingSpaceOnlyRun(const THtLineBlock* Run, const THtLineBlock* Limit) {
  if (!Run || !Run->Flags.Contains(trfText) || !Run->Flags.Contains(trfBlank)) return false;
  if (Run->Flags.Contains(trfTab) || Run->Flags.Contains(trfLineBreak)) return false;
  TElement* e = Run->E;
  TBaseElementStyle* s = e ? e->GetStyle() : nullptr;
  if (!s || s->WhiteSpace != wsPreWrap) return false;
  bool tab = false;
  int32_t steps = 0;
  for (const THtLineBlock* r = Run->NextBlock(); r && r != Limit; r = r->NextBlock()) {
    if (++steps > HtTrailingWalkLimit) return true;
    if (r->Flags.Contains(trfLineBreak) || (r->E && r->E->IsLineBreak())) return !tab;
    if (r->Flags.Contains(trfTab)) {
      tab = true;
      continue;
    }
    if (r->Flags.Contains(trfBlank) || r->Flags.Contains(trfInlineEnd) || r->Flags.Contains(trfInlineStart))
      continue;
    return !tab;
  }
  return true;
}

bool IsTrailingWhiteSpace(const THtLineBlock* Run, const THtLineBlock* Limit) {
  if (!ZeroWidthInlineMark(Run)) return TrailingSpaceOnlyRun(Run, Limit);
  const THtLineBlock* prev = Run->PreviousBlock();
  for (int32_t i = 0; prev && ZeroWidthInlineMark(prev); prev = prev->PreviousBlock())
    if (++i >= HtTrailingWalkLimit) {
      prev = nullptr;
      break;
    }
  if (Run->Flags.Contains(trfInlineStart)) {
    const THtLineBlock* r = Run->NextBlock();
    for (int32_t i = 0; r && r != Limit && ZeroWidthInlineMark(r) && i < HtTrailingWalkLimit; ++i) r = r->NextBlock();
    if (r && r != Limit && !ZeroWidthInlineMark(r) && !r->Flags.Contains(trfLineBreak))
      return TrailingSpaceOnlyRun(r, Limit);
  }
  return prev && TrailingSpaceOnlyRun(prev, Limit);
}

float TrimTrailingSpaceWidth(const THtLineBlock* Run, const THtLineBlock* Stop, const THtLineBlock* Limit,
                             float Width, bool Keep) {
  if (!Run) return Width;
  float r = Width + Run->LogicalWidth;
  if (!IsTrailingWhiteSpace(Run, Limit)) return r;
  r = Keep ? Width : Width - Run->LogicalWidth;
  if (Run == Stop) return r;
  for (const THtLineBlock* p = Run->PreviousBlock(); p && IsTrailingWhiteSpace(p, Limit); p = p->PreviousBlock()) {
    r -= p->LogicalWidth;
    if (p == Stop) break;
  }
  return r;
}

// --- page geometry

float AvailAfterGutter(float Width, float A, float B) { return std::max(300.0f, Width - A - B - 60); }

float CapBeyond(float X, float Cap, float Indent) { return X > Cap && Indent > 300 ? 300 : X; }

float ShiftOutOfFlow(float V, float Amount, TElementPosition Position) {
  return Amount > 0 && PositionIn(Position, {epAbsolute, epFixed, epRunning}) ? V - Amount : V;
}

float ShiftIndent(float V, float Amount, TElementPosition Position, TFloat Float) {
  if (Amount > 0 && PositionIn(Position, {epStatic, epRelative, epSticky}) && (Float == fLeft || Float == fRight))
    return V - Amount;
  return ShiftOutOfFlow(V, Amount, Position);
}

float ShrinkByAtMostHalf(float V, float Amount) { return Amount > 0 ? V - std::min(Amount, V / 2) : V; }

// --- ancestors

bool TElement::StackedDeltas(float& DX, float& DY) {
  DX = 0;
  DY = 0;
  if (!StaticOrRelative(BaseStyle())) return false;
  DX = InnerDeltaX() + OuterDeltaX();
  DY = InnerDeltaY() + OuterDeltaY();
  int32_t n = 0;
  for (TElement* p = GetParent(); p && p->GetParent() && n < 32; p = p->GetParent(), ++n) {
    if (p->Tag() == u"svg") {
      DX = 0;
      DY = 0;
      break;
    }
    DX += p->InnerDeltaX() + p->OuterDeltaX();
    DY += p->InnerDeltaY() + p->OuterDeltaY();
    if (!StaticOrRelative(p->BaseStyle())) break;
  }
  return true;
}

TElement* TElement::CommonParentWith(TElement* AElement) {
  if (!AElement) return nullptr;
  for (TElement* p = GetParent(); p; p = p->GetParent())
    if (AElement->HasAsParent(p)) return p;
  return nullptr;
}

float InEachColumn(TElement* E, float Content) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  float count = 0;
  if (!s || !s->GetNumberProp(cspColumnCount, count, false) || !(count > 1) || E->HasFlag(efVertical)) return Content;
  const float n = std::fmin(count, 1000.0f);
  TMeasure gap;
  s->ColumnGap(gap);
  const float g = gap.GetAuto() ? s->IntFontSize : gap.PxF();
  return Content * n + std::max(0.0f, g) * (n - 1);
}

}  // namespace vyk
