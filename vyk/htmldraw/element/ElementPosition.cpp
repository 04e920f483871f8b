// Where an element's coordinate space lies: in the document (RealLeft, RealTop) and on
// the drawing surface (SurfaceLeft, SurfaceTop), with the scroll offsets, page bases and
// the joint transform that layout, painting and hit testing read.
#include <cmath>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CustomMatrix.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

bool Dragged(const TElement* E) { return E->HasFlag(efDrag) && E->HasFlag(efDragMoved); }

// The container when it is another element, else nil (the root is its own container).
TElement* OtherContainer(TElement* E) {
  TElement* c = TElement::From(E->Container);
  return c == E ? nullptr : c;
}

// Both offsets of an axis are auto: the box keeps its static position there.
bool OffsetsAuto(TBaseElementStyle* S, bool Horizontal) {
  TMeasure a, b;
  if (Horizontal) {
    S->LeftOffset(a);
    S->RightOffset(b);
  } else {
    S->TopOffset(a);
    S->BottomOffset(b);
  }
  return a.GetAuto() && b.GetAuto();
}

bool BlockLikeDisplay(TDisplayStyle D) {
  switch (D) {
    case dsBlock:
    case dsInlineBlock:
    case dsTable:
    case dsTableRow:
    case dsTableRowGroup:
    case dsTableCell:
    case dsListItem:
    case dsFlex:
    case dsInlineTable:
      return true;
    default:
      return false;
  }
}

// The nearest parent that is no text node and lays out as a block: the static position
// of an absolute box with both offsets of an axis auto is taken from it.
TElement* BlockLikeParent(TElement* E) {
  for (TElement* p = E->GetParent(); p; p = p->GetParent())
    if (!p->IsText() && p->BaseStyle() && BlockLikeDisplay(p->BaseStyle()->Display())) return p;
  return nullptr;
}

// The element whose padding box an absolute box's offsets count from; its container
// C when nothing better is known.
TElement* ContainingBlockOf(TElement* E, TElement* C) {
  TElement* cb = TElement::From(AbsoluteContainingNode(E));
  return cb && cb != E ? cb : C;
}

bool RunningHeading(TBaseElementStyle* S) { return S->RunningBlock() == u"heading"; }

// Top of a running footer band: the page height less both vertical page margins.
float FooterBandTop(const THtDocument* D) {
  return D->PageHeightPixels - float(D->PageMargins[2]) - float(D->PageMargins[0]);
}

}  // namespace

namespace {

// Where the boxes in C's flow count from across: its content's left in the document.
float FlowLeft(TElement* C) {
  float base = C->RealLeft() + C->OuterRect.Left + C->LeftDelta();
  if (C->OverflowData()) base -= float(C->OverflowData()->HOffset);
  return base;
}

// And down: its content's top, for a box in the flow of C (Floated: a float).
float FlowTop(TElement* C, bool Floated) {
  float base = C->RealTop() + C->OuterRect.Top + C->TopDelta();
  // Cell content is shifted by its vertical alignment, floats in a cell with it.
  const bool cell = C->HasFlag(efTableCell) || (C->BaseStyle() && C->BaseStyle()->Display() == dsTableCell);
  if (!Floated || cell) base += C->VDelta;
  if (C->OverflowData()) base -= float(C->OverflowData()->VOffset);
  return base;
}

}  // namespace

// A fixed box with both offsets of an axis auto stays at its static place: its line gave
// it in its container's flow, and the container's place in the document counts from the
// viewport's origin, so the box stays there as the view scrolls.
float TElement::FixedStaticShift(bool Horizontal) {
  TElement* c = OtherContainer(this);
  TBaseElementStyle* s = BaseStyle();
  if (!c || !s || s->Position() != epFixed || !OffsetsAuto(s, Horizontal)) return 0;
  return Horizontal ? FlowLeft(c) : FlowTop(c, false);
}

float TElement::RealLeft() {
  TElement* c = OtherContainer(this);
  const float base = c ? FlowLeft(c) : 0;
  TBaseElementStyle* s = BaseStyle();
  if (!s || !Document) return base;
  const int32_t dragX = Dragged(this) ? Document->DragX : 0;
  switch (s->Position()) {
    case epRelative:
      return base + float(dragX);
    case epAbsolute: {
      if (!c) return base;
      float result = base;
      if (OffsetsAuto(s, true)) {
        if (TElement* p = BlockLikeParent(this))
          result = (p == c ? c->RealLeft() : p->RealLeft()) + p->PaddingRect().Left;
      } else {
        // Offsets count from the containing block, which need not be the container: a
        // box inside a static overflow: hidden box is placed against a positioned ancestor.
        TElement* cb = ContainingBlockOf(this, c);
        result = cb->RealLeft() + cb->PaddingRect().Left;
      }
      return result + float(dragX);
    }
    // Fixed and running boxes are placed against the viewport and the page, not the container.
    case epFixed:
      return -Document->FDocOffsetX + FixedStaticShift(true) + float(dragX);
    case epRunning:
      return -float(Document->PageMargins[3]);
    default:
      return base;
  }
}

float TElement::RealTop() {
  TElement* c = OtherContainer(this);
  if (!c) return 0;
  TBaseElementStyle* s = BaseStyle();
  const float base = FlowTop(c, s && (s->Float() == fLeft || s->Float() == fRight));
  if (!s || !Document) return base;
  const int32_t dragY = Dragged(this) ? Document->DragY : 0;
  switch (s->Position()) {
    case epRelative:
      return base + float(dragY);
    case epAbsolute: {
      float result = base;
      if (OffsetsAuto(s, false)) {
        if (TElement* p = BlockLikeParent(this))
          result = (p == c ? c->RealTop() : p->RealTop()) + p->PaddingRect().Top + p->VDelta;
      } else {
        TStyledHTMLNode* positioned = PositionedParent();
        TElement* cb = ContainingBlockOf(this, c);
        result = cb->RealTop() + cb->PaddingRect().Top + (positioned ? positioned->VDelta : 0);
      }
      return result + float(dragY);
    }
    case epFixed:
      return -Document->FDocOffsetY + FixedStaticShift(false) + float(dragY);
    case epRunning:
      if (RunningHeading(s)) return -float(Document->PageMargins[0]) - Document->FDocOffsetY;
      return (Document->Paged ? FooterBandTop(Document) : base) - Document->FDocOffsetY;
    default:
      return base;
  }
}

float TElement::SurfaceLeft() {
  TBaseElementStyle* s = BaseStyle();
  if (s && Document) {
    if (s->Position() == epFixed) return -Document->FDocOffsetX + FixedStaticShift(true);
    if (s->Position() == epRunning) return -Document->FDocOffsetX - float(Document->PageMargins[3]);
  }
  return RealLeft();
}

float TElement::SurfaceTop() {
  TBaseElementStyle* s = BaseStyle();
  if (s && Document) {
    if (s->Position() == epFixed) return -Document->FDocOffsetY + FixedStaticShift(false);
    if (s->Position() == epRunning) {
      if (RunningHeading(s)) return -Document->FDocOffsetY - float(Document->PageMargins[0]);
      return FooterBandTop(Document) - Document->FDocOffsetY;
    }
  }
  return RealTop();
}

int32_t TElement::ScrollLeft() const { return OverflowData() ? OverflowData()->HOffset : 0; }

int32_t TElement::ScrollTop() const { return OverflowData() ? OverflowData()->VOffset : 0; }

int32_t TElement::HScrollBarHeight() {
  return OverflowData() && OverflowData()->HVisible ? int32_t(HtRoundHalfEven(OverflowData()->HBar.Height)) : 0;
}

int32_t TElement::VScrollBarWidth() {
  return OverflowData() && OverflowData()->VVisible ? int32_t(HtRoundHalfEven(OverflowData()->VBar.Width)) : 0;
}

const float* TElement::PageWidthBase() { return Document ? &Document->PageWidthPixels : nullptr; }

const float* TElement::PageHeightBase() {
  if (!Document) return nullptr;
  if (Document->Paged && ViewportRect() == &Document->FPageContentRect) return &Document->FPageContentHeight;
  return &Document->PageHeightPixels;
}

void TElement::InheritJointMatrix() {
  THtCustomMatrix* above = nullptr;
  for (TElement* p = GetParent(); p && !above; p = p->GetParent()) above = p->MJoint();
  if (!MJoint()) EditMJoint() = std::make_unique<THtCustomMatrix>(1, 0, 0, 1, 0, 0);
  if (above)
    MJoint()->Assign(*above);
  else
    MJoint()->Reset();
}

TPoint TElement::AbsolutePosition() {
  const TRectF r = Rects(0);
  const float scale = Document && Document->Surface ? Document->Surface->Scene.Scale : 1;
  const float ox = Document ? Document->FDocOffsetX : 0;
  const float oy = Document ? Document->FDocOffsetY : 0;
  return {int32_t(HtRound(double(SurfaceLeft() + r.Left + ox) * scale)),
          int32_t(HtRound(double(SurfaceTop() + r.Top + oy) * scale))};
}

void TElement::UpdatePositions() {
  if (TOverflowData* o = OverflowData()) o->Updatepos();
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* c = ChildElement(i);
    TBaseElementStyle* s = c ? c->BaseStyle() : nullptr;
    if (c && !(s && s->Display() == dsNone)) c->UpdatePositions();
  }
}

}  // namespace vyk
