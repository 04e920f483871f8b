// Whether a point lies on an element (HitTest, ContainsPoint, HitTestEx), the elements
// under a point (CollectElementsAtPoint), and whether a box can be seen at all.
// Points are document pixels; an origin is the space the element's OuterRect lies in.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// Hit testing walks down the element tree and turns the point into each element's local space
// before it asks the children. HitTest supplies the origin from the element's real position and
// leaves the geometry to ContainsPoint, which tries the own box first and then calls HitTest on
// the children. CollectElementsAtPoint carries its origin down in the draw info instead and uses
// ContainsPoint for the own box alone. Both walks pass a clipped flag down, since a point cut off
// by an ancestor may still have to reach boxes below it.
bool Contains(const TRectF& R, float X, float Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// An element without a style counts as inline.
TDisplayStyle DisplayOf(const TElement* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline; }

bool Sizing(const TElement* E) { return E->HasFlag(efHSizeTracking) || E->HasFlag(efVSizeTracking); }

bool Shown(TElement* E) { return E->Visible() && E->HasFlag(efDrawn) && !E->HasFlag(efDragMoved); }

// The point (LX, LY), taken from the margin box corner, lies outside an axis that clips.
bool OutsideClip(TElement* E, float LX, float LY) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s) return false;
  // A point exactly on the far edge is still inside the clip, and an axis with visible overflow is
  // not looked at.
  return (s->OverflowX() != eoVisible && (LX < 0 || LX > E->CalcWidth())) ||
         (s->OverflowY() != eoVisible && (LY < 0 || LY > E->CalcHeight()));
}

// An inline element broken over several lines of its container's flow.
bool HitsInlineLines(TElement* E, TFlow* F, float LX, float LY) {
  // The end line is capped to the lines the flow has; an empty flow gives last = -1 and so no hit.
  const int32_t first = E->StartLine(), last = std::min(E->EndLine(), F->LineCount() - 1);
  if (first > last || first < 0) return false;
  const float ih = E->InnerHeight;
  const THtLineInfo& end = F->Lines[size_t(last)];
  if (LY > end.Y + end.Ascent + ih) return false;
  THtLineBlock* lastOwn = E->LineBlocks.GetBlock(E->LineBlocks.Count() - 1);
  for (int32_t i = first; i <= last; ++i) {
    const THtLineInfo& l = F->Lines[size_t(i)];
    if (LY < l.Y - ih) return false;
    if (LY > l.Y + l.Ascent + ih) continue;
    // On its first line the element begins at its own first run, on later lines at the line's
    // first box.
    THtLineBlock* run = i == first ? E->FirstRun() : l.FirstBox;
    if (!run || run->Line != i || LX < run->Left) continue;
    // The strip hangs from the baseline: line Y 20, line ascent 12, run ascent 10 and inner height
    // 14 give 22 to 36.
    TRectF r{run->Left, l.Y + l.Ascent - run->Ascent, run->Left, 0};
    r.Bottom = r.Top + ih;
    for (THtLineBlock* b = run; b && b->Line == i; b = b->NextBlock()) {
      r.Right = std::max(r.Right, b->X() + b->XSize());
      // What follows on this line belongs to other elements and must not widen the strip.
      if (b == lastOwn) break;
    }
    if (Contains(r, LX, LY)) return true;
  }
  return false;
}

float ShadowExtent(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  if (!s || !s->PropertySet.Contains(cspBoxShadow)) return 0;
  const TElementShadow sh = s->BoxShadow();
  if (sh.IsEmpty()) return 0;
  TElementShadow m = sh;
  const float dx = std::fabs(std::trunc(m.OffsetX.PxF())), dy = std::fabs(std::trunc(m.OffsetY.PxF()));
  // One reach serves all four sides: offsets -3.7 and 2 with blur 5 give max(3, 2) + 5 = 8.
  return std::max(dx, dy) + m.Blur.PxF();
}

}  // namespace

bool TElement::HitTest(float X, float Y, bool SelfOnly, bool Clipped) {
  if (DisplayOf(this) == dsNone || !Shown(this)) return false;
  return ContainsPoint(X, Y, RealLeft(), RealTop(), SelfOnly, Clipped);
}

bool TElement::ContainsPoint(float X, float Y, float OriginX, float OriginY, bool SelfOnly, bool Clipped) {
  // While its size is being tracked the element claims every point, wherever it lies.
  if (Sizing(this)) return true;
  if (!Shown(this)) return false;
  const float lx = X - OriginX, ly = Y - OriginY;
  if (!Clipped) {
    TElement* c = From(Container);
    if (DisplayOf(this) == dsInline) {
      if (c && c != this) {
        const TRectF first = Rects(0);
        if (ly < first.Top) return false;
        // For an inline element on a single line this answer is final; its children are not asked.
        if (StartLine() == EndLine()) return Contains(first, lx, ly);
        if (c->SelfFlow && LineBlocks.Count() > 0 && HitsInlineLines(this, c->SelfFlow.get(), lx, ly))
          return true;
      }
    } else {
      TRectF r = Rects(0);
      // With collapsed borders the right and bottom border do not count as part of the box.
      if (BaseStyle() && BaseStyle()->BorderCollapse() == bcCollapse) {
        r.Right -= BorderRight;
        r.Bottom -= BorderBottom;
      }
      if (Contains(r, lx, ly)) return true;
    }
  }
  if (SelfOnly) return false;
  // The clip is measured from the margin box corner, hence the shift by OuterRect.
  const bool clipped = Clipped || OutsideClip(this, lx - OuterRect.Left, ly - OuterRect.Top);
  TPointF p{X, Y};
  PointToLocal(p);
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* child = From(ChildNodes(i)); child && !child->IsText() && child->HitTest(p.X, p.Y, false, clipped))
      return true;
  return false;
}

THitTestArea TElement::HitTestEx(int32_t X, int32_t Y) {
  if (DisplayOf(this) == dsNone || !HasFlag(efDrawn)) return htOutside;
  if (Sizing(this)) return htInside;
  const float lx = float(X) - RealLeft(), ly = float(Y) - RealTop();
  if (DisplayOf(this) == dsInline) {
    const int32_t first = StartLine();
    for (int32_t line = first; line <= EndLine(); ++line)
      if (Contains(Rects(line - first), lx, ly)) return htInside;
    return htOutside;
  }
  const TRectF inner = InnerRect();
  if (Contains(inner, lx, ly)) return htInside;
  if (!Contains(OuterRect, lx, ly)) return htOutside;
  // The vertical position decides first: with an inner box from 10 to 90 across and 10 to 40 down,
  // (95, 5) is htBefore although it lies to the right.
  if (ly < inner.Top) return htBefore;
  if (ly >= inner.Bottom) return htAfter;
  return lx < inner.Left ? htBefore : htAfter;
}

void TElement::CollectElementsAtPoint(float X, float Y, int32_t MinZ, bool Clipped, std::vector<TElement*>& List,
                                      const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  const TElementPosition pos = s->Position();
  if (pos == epAbsolute || pos == epFixed || pos == epRunning) {
    TBaseElementStyle* cs = Container && Container != this ? Container->BaseStyle() : nullptr;
    // An out-of-flow box drops the clip handed down to it when its container clips on neither
    // axis.
    if (cs && cs->OverflowX() == eoVisible && cs->OverflowY() == eoVisible) Clipped = false;
  }
  THtDrawInfo d = DI;
  AdjustDrawInfo(d);
  const bool inside = !OutsideClip(this, X - d.CX - OuterRect.Left, Y - d.CY - OuterRect.Top);
  if (Count() > 0) {
    TPointF p{X, Y};
    PointToLocal(p);
    THtDrawInfo children = d;
    AddClientOrigin(children.CX, children.CY);
    // Children go last to first and ahead of the element itself, so List holds descendants before
    // their ancestors and later siblings before earlier ones.
    for (int32_t i = Count() - 1; i >= 0; --i)
      if (TElement* c = From(ChildNodes(i)); c && c->Visible() && c->HasFlag(efDrawn))
        c->CollectElementsAtPoint(p.X, p.Y, MinZ, Clipped || !inside, List, children);
  }
  THtDrawInfo again = DI;
  AdjustDrawInfo(again);
  // MinZ keeps only this element out of the list; its children were visited regardless.
  if (MinZ <= s->ZIndex && ContainsPoint(X, Y, again.CX, again.CY, true, Clipped)) List.push_back(this);
}

bool TElement::HorizontallyOutOfView(float DX, float DY) {
  if (DisplayOf(this) == dsInline) return false;
  const float grow = ShadowExtent(this);
  const TRectF b = BorderRect();
  // The huge vertical margin leaves the horizontal range to decide.
  return !RectInView(TRectF{b.Left + DX - grow, b.Top + DY - grow - 1000000, b.Right + DX + grow, b.Bottom + DY + grow + 1000000});
}

bool TElement::RectInView(const TRectF& R) {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  // Without a document or canvas everything counts as in view.
  return !c || c->DocumentRectInView(R);
}

bool TElement::RectInView(const TRect& R) {
  return RectInView(TRectF{float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)});
}

}  // namespace vyk
