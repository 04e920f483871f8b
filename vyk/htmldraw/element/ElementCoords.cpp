// The frames an element converts between: the origin of its children's space, the paint
// offsets of its layer (THtDrawInfo), its untransformed local space, device pixels, and
// the scrolling that brings a descendant into view.
#include <algorithm>
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Indexes into PageMargins, which runs clockwise from the top.
constexpr int32_t kTop = 0, kRight = 1, kBottom = 2, kLeft = 3;
// Nested boxes summed for the paged page cap; deeper trees are cut off there.
constexpr int32_t kMaxCapLevels = 4096;
// How far right nested margins may push content on a narrow page.
constexpr float kPageCapX = 300;

// Whether the margin of N leaves the flow's indentation (positioned or floated boxes).
bool MarginLeavesFlow(TElement* N) {
  const TBaseElementStyle* s = N->BaseStyle();
  if (!s) return false;
  const TElementPosition p = s->Position();
  // Boxes of these three positions count as out of the flow whatever their float says. The float
  // is asked just for the in-flow positions below.
  if (p == epAbsolute || p == epFixed || p == epRunning) return true;
  const bool floated = s->Float() == fLeft || s->Float() == fRight;
  return floated && (p == epStatic || p == epRelative || p == epSticky);
}

// Some offset of the axis is given and not auto.
bool OffsetGiven(TBaseElementStyle* S, bool Horizontal) {
  const TCSSProperty a = Horizontal ? cspLeft : cspTop, b = Horizontal ? cspRight : cspBottom;
  // With neither side declared, the answer is no before any measure is worked out. With one
  // declared, the measures still decide, since a declared value may be auto.
  if (!S->PropertySet.Contains(a) && !S->PropertySet.Contains(b)) return false;
  TMeasure m1, m2;
  if (Horizontal) {
    S->LeftOffset(m1);
    S->RightOffset(m2);
  } else {
    S->TopOffset(m1);
    S->BottomOffset(m2);
  }
  return !m1.GetAuto() || !m2.GetAuto();
}

// Maps P back through M, as a row vector times the inverse, so a31 and a32 hold the translation.
// For a pure shift of a31 = 30, the inverse holds -30 and X 100 becomes 70. The inversion runs on
// a copy, so M stays as it was. A matrix without an inverse returns P unchanged.
TPointF Inverted(const THtMatrixData& M, const TPointF& P) {
  THtMatrixData inv = M;
  if (!inv.Inverse()) return P;
  return {P.X * inv.a11() + P.Y * inv.a21() + inv.a31(), P.X * inv.a12() + P.Y * inv.a22() + inv.a32()};
}

void ClampScroll(TOverflowData& O, bool Vertical, int32_t Value) {
  const TOverflowScrollBar& bar = Vertical ? O.VBar : O.HBar;
  // The largest offset is the content length less one page, held at 0 or more so that clamp gets a
  // valid range when the content is shorter than the page. With Max 500 and PageSize 200 a value
  // of 350 becomes 300 and -20 becomes 0.
  const int32_t top = std::max(0, bar.Max - bar.PageSize);
  (Vertical ? O.VOffset : O.HOffset) = std::clamp(Value, 0, top);
}

}  // namespace

// Moves X and Y from this element's own origin to that of its children's space. The values are
// added to what the caller passes in, so the call can be repeated from level to level.
void TElement::AddClientOrigin(float& X, float& Y) {
  X += OuterRect.Left + LeftDelta();
  THtDocument* d = Document;
  if (d && d->Paged) {
    // X has to pass this limit before the ancestors are summed at all. A page 600 wide with side
    // margins of 50 gives 600 - 100 - 60 = 440, and a narrow page gives 300 at the least.
    const float w = std::max(kPageCapX, d->PageWidthPixels - float(d->PageMargins[kRight]) -
                                            float(d->PageMargins[kLeft]) - 60);
    if (X > w) {
      float sum = 0;
      int32_t level = 0;
      for (TElement* e = this; e && level < kMaxCapLevels; e = e->GetParent(), ++level) {
        sum += e->LeftDelta();
        // The positive left margin of a positioned or floated box is taken off the sum again, so a
        // box pushed right by such a margin does not trigger the cap.
        if (e->MarginLeft > 0 && MarginLeavesFlow(e)) sum -= e->MarginLeft;
      }
      // X is set to the cap, not reduced by the excess. The scroll offset is subtracted later, so
      // a capped element still scrolls.
      if (sum > kPageCapX) X = kPageCapX;
    }
  }
  Y += OuterRect.Top + TopDelta() + VDelta;
  if (OverflowData()) {
    X -= float(OverflowData()->HOffset);
    Y -= float(OverflowData()->VOffset);
  }
}

// Turns the flow offsets in DI into those of this element's positioning scheme, then publishes the
// anchor (ACX, ACY) for absolute descendants. The absolute case reads the anchor left by an outer
// box, so this element's own anchor must be written last.
void TElement::AdjustDrawInfo(THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  switch (s->Position()) {
    case epAbsolute: {
      TElement* ref = From(Container);
      // The reference box is the container, unless the direct parent is relative. An inline
      // reference adjusts DI first, so that the anchor read below can be its own.
      if (TElement* p = GetParent(); p && p->BaseStyle() && p->BaseStyle()->Position() == epRelative) ref = p;
      if (ref && ref != this && ref->BaseStyle() && ref->BaseStyle()->Display() == dsInline) ref->AdjustDrawInfo(DI);
      // Each axis is decided by itself: an axis whose offsets are both auto or undeclared keeps
      // its flow position, so top: 0 alone moves CY and leaves CX.
      if (OffsetGiven(s, false)) DI.CY = DI.ACY;
      if (OffsetGiven(s, true)) DI.CX = DI.ACX;
      break;
    }
    case epFixed:
      if (!d) break;
      // The document offset is added again on the way to device pixels, as DeviceInnerLeft does,
      // so its negative here keeps the element in place while the document scrolls.
      DI.CX = -d->FDocOffsetX + FixedStaticShift(true);
      DI.CY = -d->FDocOffsetY;
      if (d->Paged && !IsPageAnchored()) DI.CY = -float(d->PageMargins[kTop]);
      // Its static place on the page it was laid out on.
      if (const float down = FixedStaticShift(false); down != 0) DI.CY = -d->FDocOffsetY + down;
      break;
    case epRunning: {
      if (!d) break;
      const String name = s->RunningBlock();
      const float bottom = float(d->PageMargins[kBottom]), top = float(d->PageMargins[kTop]);
      const float h = CalcHeight();
      if (name == u"heading") {
        DI.CX = -float(d->PageMargins[kLeft]);
        DI.CY = -top;
      } else if (name == u"footer") {
        DI.CX = -float(d->PageMargins[kLeft]);
        // The footer starts where the bottom margin begins, counted from the top of the content. A
        // page 1000 high with margins of 100 above and 80 below gives 820, plus the footnote area.
        DI.CY = d->PageHeightPixels - bottom - top + d->FFootNoteAreaHeight;
        if (!d->HFRunawayFooter) {
          // A footer higher than the bottom margin grows upwards: 120 high in a margin of 80, it
          // moves up by 40.
          if (h > bottom) DI.CY -= h - bottom;
        } else {
          TMeasure bottomOffset;
          s->BottomOffset(bottomOffset);
          const bool anchored = s->PropertySet.Contains(cspTop) || bottomOffset.GetAuto();
          // Footnotes take their height from the margin. With a margin of 80 and 20 of footnotes
          // the room is 60, and an anchored footer 90 high moves up by 30.
          const float room = bottom - d->FFootNoteAreaHeight;
          if (anchored && h > room) DI.CY -= h - room;
        }
      } else if (d->Paged) {
        DI.CY = d->PageHeightPixels - bottom - top;
      }
      // As for fixed elements, the document offset is taken out, here for all running blocks at
      // once.
      DI.CX -= d->FDocOffsetX;
      DI.CY -= d->FDocOffsetY;
      break;
    }
    default:
      break;
  }
  if (d && HasFlag(efDragMoved)) {
    DI.CX += float(d->DragX);
    DI.CY += float(d->DragY);
  }
  const TElementPosition p = s->Position();
  const bool positioned = p == epRelative || p == epAbsolute || p == epFixed || p == epRunning;
  if (!IsText() && (!GetParent() || positioned || s->Float() != fNone || s->HasTransform())) {
    // The anchor is the corner inside the border. It is built from CX and CY after all the shifts
    // above, drag included, so absolute descendants move along with a dragged box.
    DI.ACX = DI.CX + OuterRect.Left + MarginLeft + BorderLeft;
    DI.ACY = DI.CY + OuterRect.Top + MarginTop + BorderTop;
  }
}

void TElement::PointToLocal(TPointF& P) { UntransformPoint(P); }

void TElement::UntransformPoint(TPointF& P) {
  if (M().Flags != mfIdentity) P = Inverted(M(), P);
}

TPointF TElement::DocumenttoClient(const TPointF& P) {
  // The nearest element that has a joint matrix decides, starting with this one. Matrices further
  // up are not applied on top of it.
  for (TElement* e = this; e; e = e->GetParent())
    if (e->MJoint()) return Inverted(e->MJoint()->Matrix, P);
  return P;
}

float TElement::CanvasScale() {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c || c->DPI() <= 0) return 1;
  // Scale relative to 96 dots per inch: a scale factor of 2 at 192 DPI gives 1.
  return c->ScaleFactor() * 96 / float(c->DPI());
}

int32_t TElement::DeviceInnerLeft() {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c) return 0;
  float left = InnerRect().Left;
  const TDisplayStyle d = BaseStyle() ? BaseStyle()->Display() : dsInline;
  // The inline kinds, and an element without a style, are measured from the rectangle of their
  // first line plus the padding, the others from the inner rectangle.
  if (d == dsInline || d == dsInlineBlock || d == dsInlineFlex || d == dsInlineTable) left = Rects(0).Left + PaddingLeft();
  return int32_t(std::nearbyint(double(c->Scene.ViewPort.Left) + double(Document->FDocOffsetX + RealLeft() + left) * c->ScaleFactor()));
}

int32_t TElement::DeviceInnerTop() {
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!c) return 0;
  return int32_t(std::nearbyint(double(c->Scene.ViewPort.Top) +
                         double(Document->FDocOffsetY + RealTop() + InnerRect().Top) * c->ScaleFactor()));
}

void TElement::ScrollIntoView(TElement* E) {
  TBaseElementStyle* s = BaseStyle();
  if (!E || !OverflowData() || !s || !OverflowData()->VVisible || !E->HasAsParent(this)) return;
  if (s->OverflowY() != eoScroll && s->OverflowY() != eoAuto) return;
  TRectF r = E->OuterRect;
  // The rectangle of E is brought into the frame of this box, where 0 is the top of the visible
  // inner area.
  const float dx = E->RealLeft() - RealLeft(), dy = E->RealTop() - RealTop() - InnerRect().Top;
  r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  const float v = float(OverflowData()->VOffset);
  // Adding the offset v turns a visible position into a content position. With v 100, a height of
  // 200 and E at 250 to 290, the choice is min(350, 190) = 190, which puts the bottom edge of E at
  // the bottom of the box. With E at 250 to 550 it is min(350, 450) = 350, so an element higher
  // than the box shows its top.
  if (CalcHeight() < r.Bottom)
    ClampScroll(*OverflowData(), true, int32_t(std::nearbyint(std::min(r.Top + v, r.Bottom + v - CalcHeight()))));
  else if (r.Top < 0)
    ClampScroll(*OverflowData(), true, int32_t(std::nearbyint(r.Top + v)));
}

void TElement::SetScrollLeft(int32_t Value) {
  if (OverflowData()) ClampScroll(*OverflowData(), false, Value);
}

void TElement::SetScrollTop(int32_t Value) {
  if (OverflowData()) ClampScroll(*OverflowData(), true, Value);
}

void AddClientOrigin(TElement* E, THtDrawInfo& DI) { E->AddClientOrigin(DI.CX, DI.CY); }

}  // namespace vyk
