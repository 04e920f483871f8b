// An element takes its final place from its own line block: floats against the
// container's float map, relative offsets, absolute, fixed and running boxes against
// their containing block, and the document's scrollable extent.
#include <algorithm>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/BlockFloats.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementLayout.h"
#include "vyk/htmldraw/element/LineUtils.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

// PositionFromLine returns early for the other displays, such as table cells and rows, unless the
// element is a replaced one, so their rectangles and line blocks stay as they were.
bool PlacedFromLine(TDisplayStyle D) {
  switch (D) {
    case dsBlock:
    case dsInlineBlock:
    case dsTable:
    case dsListItem:
    case dsFlex:
    case dsInlineFlex:
    case dsInlineTable:
      return true;
    default:
      return false;
  }
}

TRectF OffsetRectF(const TRectF& R, float DX, float DY) {
  return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// For these the line block's Top lies MarginTop below the top of OuterRect, so PositionFromLine
// takes the margin off.
bool AtomicInline(TDisplayStyle D) { return D == dsInlineBlock || D == dsInlineFlex || D == dsInlineTable; }

// An offset in px with Base as what its percentage refers to; auto counts 0.
float OffsetPx(TMeasure M, const float* Base) {
  if (M.GetAuto()) return 0;
  // M is a copy, so pointing its Parent at Base leaves the caller's measure alone.
  if (Base) M.Parent = Base;
  return M.PxF();
}

// The base of an offset's percentage: a fixed element's viewport, else nil (the
// container, as the style reads it).
const float* FixedBase(TElement* E, bool Vertical) { return E->FixedParentSize(Vertical); }

// Finds the float's top first, then its left edge from the room the other floats take, and
// registers it in the container's float map. PositionFromLine calls this before it applies a
// relative offset, so that shift plays no part in the fitting.
void PlaceFloat(TElement* E, TFlow* Flow) {
  TStyledHTMLNode* c = E->Container;
  TBaseElementStyle* s = E->BaseStyle();
  if (!c || c == E || !s) return;
  TBlockFloats* map = c->FloatMap();
  const float w = E->CalcWidth(), h = E->CalcHeight();
  const bool clearLeft = s->Clear & 1, clearRight = s->Clear & 2;
  const bool right = s->Float() == fRight;
  const bool edge = HasFloatAtxAttr(E);
  float y = E->OuterRect.Top;
  float l = 0, r = 0;
  const auto belowLine = [&](float Room) {
    // The line being built already reaches past the room left beside the float, so the float drops
    // to below that line. The max means it can only move down.
    if (Flow && Flow->CurX > Room) {
      const THtLineInfo* line = Flow->CurrentLine();
      y = std::max(y, line->Y + line->Height);
    }
  };
  // An edge float skips FitBox: l and r stay 0, so it sits right at the container's edge, and only
  // clear or a full line moves it down.
  if (edge) {
    const auto clearOf = [&](const TBlockSide& Side) {
      if (Side.WidthAt(y, y + h) > 0) y = std::max(y, Side.Bottom());
    };
    if (clearLeft) clearOf(map->Left);
    if (clearRight) {
      clearOf(map->Right);
      // Clearing the right side may have moved the box down beside a left float, so the left side
      // is tested again.
      if (clearLeft) clearOf(map->Left);
    }
    if (right) belowLine(c->InnerWidth - w);
  } else {
    y = map->FitBox(w, y, h, E, l, r, clearLeft, clearRight);
    float widest = 0, bottom = 0;
    if (!right) {
      map->Left.Widest(widest, bottom);
      // The box fitted beside a narrower float while the widest left one still reaches further
      // down: it moves below that one and is fitted again. With y 10, l 50, widest 100 and bottom
      // 40, the second search starts from 40.
      if (y < bottom && l < widest) {
        E->OffsetRects(0, std::max(0.0f, bottom - E->OuterRect.Top));
        y = map->FitBox(w, E->OuterRect.Top, h, E, l, r, clearLeft, clearRight);
      }
    } else {
      map->Right.Widest(widest, bottom);
      // Unlike on the left, the widest right float must also end within the box's own height for
      // the box to move below it.
      if (y < bottom && r < widest && bottom < y + h) {
        E->OffsetRects(0, std::max(0.0f, bottom - E->OuterRect.Top));
        y = map->FitBox(w, E->OuterRect.Top, h, E, l, r, clearLeft, clearRight);
      }
      belowLine(c->InnerWidth - r - w);
    }
  }
  // In a container 400 wide, with 50 taken on the right, a right float 100 wide starts at 250.
  const float x = right ? c->InnerWidth - r - w : l;
  if (x != E->OuterRect.Left || y != E->OuterRect.Top) E->OffsetRects(x - E->OuterRect.Left, y - E->OuterRect.Top);
  map->AddFloat(E, E->Document && E->Document->Paged, edge);
  if (THtLineBlock* b = E->FirstRun()) b->Top = y;
}

// The containing block of an absolute box: the padding box of the nearest positioned,
// floated or transformed ancestor; the viewport (less the root's margins) at the root.
TRectF AbsoluteContainingBlock(TElement* E, bool& Root) {
  Root = false;
  TStyledHTMLNode* n = AbsoluteContainingNode(E);
  if (!n) return E->Container ? E->Container->PaddingRect() : TRectF();
  TBaseElementStyle* s = n->BaseStyle();
  // The search also stops at the topmost node when that is not positioned, floated or transformed.
  // Only then does the viewport stand in for its padding box and Root get set.
  if (!n->Parent() && !(s && (s->Position() != epStatic || s->Float() != fNone || s->HasTransform()))) {
    Root = true;
    TRectF v = E->Document->FViewport;
    v.Right -= n->MarginLeft;
    v.Bottom -= n->MarginTop;
    return v;
  }
  return n->PaddingRect();
}

// Reads the style and the document unchecked, so both must exist. Page sizes under one pixel rule
// the case out.
bool SheetEdgeFixed(TElement* E) {
  THtDocument* d = E->Document;
  return d->Paged && E->BaseStyle()->Position() == epFixed && d->PageWidthPixels >= 1 && d->PageHeightPixels >= 1 &&
         E->HasAttribute(u"data-vyk-sheet-fixed") && E->GetAttribute(u"data-vyk-sheet-edge") == u"1" &&
         !E->IsPageAnchored();
}

// Works in three steps: choose the containing rectangle c, size the box, then turn the offsets
// into OuterRect.Left and Top. Right and Bottom are left for PositionFromLine to rebuild.
void PlacePositioned(TElement* E) {
  THtDocument* doc = E->Document;
  TBaseElementStyle* s = E->BaseStyle();
  const float marginTop = float(doc->PageMargins[0]), marginBottom = float(doc->PageMargins[2]);
  const float marginLeft = float(doc->PageMargins[3]);
  TRectF c;
  bool root = false, sheetEdge = false;
  switch (s->Position()) {
    case epRunning:
      // Both bands are as wide as the page: with a page of 800 and a left margin of 50, c runs
      // from -50 to 750. The footer's height is the bottom margin less the footnote area, so 100
      // and 30 give 70.
      if (s->RunningBlock() == u"heading")
        c = {-marginLeft, 0, doc->PageWidthPixels - marginLeft, marginTop};
      else
        c = {-marginLeft, doc->FFootNoteAreaHeight, doc->PageWidthPixels - marginLeft, marginBottom};
      if (THtLineBlock* b = E->FirstRun()) b->Top = 0;
      break;
    case epFixed:
      c = doc->FViewport;
      if (doc->Paged) c = OffsetRectF(c, marginLeft, marginTop);
      if (doc->Paged && E->IsPageAnchored()) {
        c = doc->FPageContentRect;
      } else if (doc->Paged && E->HasAttribute(u"data-vyk-sheet-fixed")) {
        // Drawn on the sheet, a box aligned to the margin's foot stands on the text area's
        // bottom: measured from the viewport's, it fell below the area, off the page.
        c.Top = doc->FPageContentRect.Top + marginTop;
        c.Bottom = doc->FPageContentRect.Bottom + marginTop;
      }
      // Tested last so that it overrides the rectangles chosen above.
      if (SheetEdgeFixed(E)) {
        c = {0, 0, doc->PageWidthPixels - marginLeft, doc->PageHeightPixels};
        sheetEdge = true;
      }
      c = OffsetRectF(c, doc->FDocOffsetX, doc->FDocOffsetY);
      break;
    default:
      c = AbsoluteContainingBlock(E, root);
  }
  const bool body = E == doc->BodyElement;
  const float cw = body ? float(doc->ScaledClientWidth) : c.Right - c.Left;
  const float ch = body ? float(doc->ScaledClientHeight) : c.Bottom - c.Top;

  if (s->GeneralProps & CSSGeneralBit(cgMargin) && E->IsPageFixed()) E->ReadAreaMargins();
  // The qualified call takes the TStyledHTMLNode version, whatever TElement declares under that
  // name.
  const float minW = E->TStyledHTMLNode::MinWidth();
  // A table's size is what its layout gave it, from its columns and rows: taken again
  // from its style, a table of auto size became the containing block's width and no
  // height, an empty frame of borders over its rows.
  const TDisplayStyle display = s->Display();
  if (display != dsTable && display != dsInlineTable)
    E->CalcReplacedSize(E->InnerDeltaX() + E->OuterDeltaX(), E->InnerDeltaY() + E->OuterDeltaY(), minW, E->MaxWidth());

  const float* widthBase = FixedBase(E, false);
  TMeasure left, right, top, bottom;
  s->LeftOffset(left);
  s->RightOffset(right);
  s->TopOffset(top);
  s->BottomOffset(bottom);
  // Read only after the sizing above, because right and bottom offsets place the box by its outer
  // size.
  const float outerW = E->CalcWidth(), outerH = E->CalcHeight();
  // Left wins over right; with both auto the box keeps the place its line gave it. For right: 20
  // in a block 400 wide, a box 100 wide starts at 280.
  if (!left.GetAuto()) {
    E->OuterRect.Left = OffsetPx(left, widthBase);
  } else if (!right.GetAuto()) {
    const float rightPx = OffsetPx(right, sheetEdge && right.FMUnit == muPercent ? &doc->PageWidthPixels : widthBase);
    E->OuterRect.Left = cw - rightPx - outerW;
    TMeasure width;
    s->Width(width);
    // A replaced box of auto width that would stick out on the left is pulled in, but not below
    // minW. With cw 100, right 10 and outer width 150, Left goes from -60 to 0; with a minW of 120
    // it becomes -30.
    if (E->OuterRect.Left < 0 && width.GetAuto() && E->IsReplacedElement()) {
      E->OuterRect.Right = cw - rightPx;
      E->OuterRect.Left = std::min(0.0f, E->OuterRect.Right - minW);
      E->CalcRects();
    }
  } else if (THtLineBlock* b = E->FirstRun()) {
    E->OuterRect.Left = b->Left;
  }
  // Percentages of top and bottom refer to the containing block's height.
  const float refHeight = root && doc->Paged ? ch - marginTop - marginBottom : ch;
  // Top wins over bottom. With both auto, OuterRect.Top keeps the value it came in with.
  if (!top.GetAuto()) {
    E->OuterRect.Top = OffsetPx(top, &refHeight);
  } else if (!bottom.GetAuto()) {
    TMeasure b = bottom;
    b.Parent = &refHeight;
    const float px = float(b.Px());
    // A fixed box counts from c.Bottom, not from the height, so c.Top matters as well. The
    // document offset added to c above is taken off again, since RealTop already includes it for
    // fixed boxes.
    E->OuterRect.Top = s->Position() == epFixed ? c.Bottom - px - outerH - doc->FDocOffsetY : ch - px - outerH;
  }
}

// Keeps a text box of a spreadsheet page on the paper.
void KeepOnSheet(TElement* E) {
  THtDocument* doc = E->Document;
  const float t = float(doc->PageMargins[0]) + E->RealTop() + E->OuterRect.Top;
  const float l = float(doc->PageMargins[3]) + E->RealLeft() + E->OuterRect.Left;
  const float h = E->CalcHeight(), w = E->CalcWidth();
  const auto shift = [](float Start, float Size, float Paper) {
    // The end is pulled back onto the paper first, then the start is held at 0. On paper 800 long,
    // a box of 200 at 700 moves by -100; one of 900 at 50 moves by -50 and runs over the end.
    float d = Start + Size > Paper ? Paper - (Start + Size) : 0;
    if (Start + d < 0) d = -Start;
    return d;
  };
  const float dx = shift(l, w, doc->PageWidthPixels), dy = shift(t, h, doc->PageHeightPixels);
  if (dx != 0 || dy != 0) E->OffsetRects(dx, dy);
}

TRectF UnionRect(const TRectF& A, const TRectF& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

}  // namespace

// RealLeft and RealTop take the origin of an absolute box from this same node, so the sizes
// PlacePositioned measures against and the origin its offsets count from stay in step. The search
// starts at the container, not at E, and gives nil when there is no container.
TStyledHTMLNode* AbsoluteContainingNode(TElement* E) {
  TStyledHTMLNode* n = E->Container;
  for (; n; n = n->StyledParent()) {
    if (n->IsText()) continue;
    TBaseElementStyle* s = n->BaseStyle();
    if (!n->Parent() || (s && (s->Position() != epStatic || s->Float() != fNone || s->HasTransform()))) break;
  }
  return n;
}

// On entry the first line block must hold the place line layout gave it, because the final place,
// shifts included, is written back to it at the end. Without a Flow the box starts from its
// present OuterRect instead.
void TElement::PositionFromLine(TFlow* Flow) {
  TBaseElementStyle* s = BaseStyle();
  THtLineBlock* b = FirstRun();
  if (IsText() || !b || !s || !Document) return;
  const TDisplayStyle d = s->Display();
  if (!PlacedFromLine(d) && !IsReplacedElement()) return;
  const TElementPosition pos = s->Position();
  if (Flow) OffsetRects(b->Left - OuterRect.Left, (AtomicInline(d) ? b->Top - MarginTop : b->Top) - OuterRect.Top);
  if (s->Float() == fLeft || s->Float() == fRight) PlaceFloat(this, Flow);
  if (pos == epRelative) {
    TMeasure left, top;
    s->LeftOffset(left);
    s->TopOffset(top);
    const float dx = OffsetPx(left, FixedBase(this, false));
    const TElementLayoutSeams& seams = ElementLayoutSeams();
    // A pinned box keeps its vertical place and takes only the horizontal offset; with the seam
    // unset nothing is pinned.
    const bool pinned = Flow && seams.WrapPinOn && seams.WrapPinOn(this);
    OffsetRects(dx, pinned ? 0 : OffsetPx(top, FixedBase(this, true)));
  }
  if (pos == epAbsolute || pos == epFixed || pos == epRunning) PlacePositioned(this);
  // PlacePositioned may have changed only Left and Top, so the far edges are rebuilt from the
  // inner size. Left 30, inner width 100 and deltas of 10 and 20 give Right 160.
  OuterRect.Right = OuterRect.Left + InnerWidth + InnerDeltaX() + OuterDeltaX();
  OuterRect.Bottom = OuterRect.Top + InnerHeight + InnerDeltaY() + OuterDeltaY();
  if (pos == epAbsolute && Document->Paged && !GetAttribute(u"txbx-onsheet").empty()) KeepOnSheet(this);
  CalcRects();
  if (HasFlag(efVisible)) {
    ExtendDocumentExtent();
    // Fixed boxes are recorded as placed, filtered ones in document coordinates; a fixed box with
    // a filter adds both entries.
    if (pos == epFixed) Document->LayerRects.push_back({true, OuterRect});
    if (s->Filter())
      Document->LayerRects.push_back({false, OffsetRectF(OuterRect, RealLeft(), RealTop())});
  }
  b->Left = OuterRect.Left;
  b->Top = OuterRect.Top;
}

void TElement::ExtendDocumentExtent() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !Document) return;
  const TDisplayStyle d = s->Display();
  if (s->Position() == epFixed || s->Position() == epRunning || d == dsInline || d == dsInlineBlock ||
      d == dsTableCell)
    return;
  TRectF r = BorderRect();
  bool horizontal = true, vertical = true;
  // Each clipping container takes its axis out of the document's extent. Once both are out, or a
  // fixed container is met, the method returns without touching the container's flow either.
  for (TStyledHTMLNode* c = Container; c && c != Document; c = c->Container) {
    TBaseElementStyle* cs = c->BaseStyle();
    if (!cs) break;
    // Tested before the fixed check below, so that a positioned html element in paged output ends
    // the walk instead of dropping the box.
    if (Document->Paged && c->Parent() == Document && c->Tag() == u"html" &&
        (cs->Position() == epAbsolute || cs->Position() == epFixed))
      break;
    if (cs->Position() == epFixed) return;
    if (cs->OverflowY() != eoVisible) vertical = false;
    if (cs->OverflowX() != eoVisible) horizontal = false;
    if (!horizontal && !vertical) return;
    // The root is its own container, so without this the loop would not end there.
    if (c->Container == c) break;
  }
  if (SelfFlow && d != dsTable) {
    const TRectF& f = SelfFlow->ContentRect;
    r.Left = std::min(r.Left, f.Left);
    r.Top = std::min(r.Top, f.Top);
    // Content running past the right or bottom counts only where the box does not clip it.
    if (s->OverflowX() == eoVisible) r.Right = std::max(r.Right, f.Right);
    if (s->OverflowY() == eoVisible) r.Bottom = std::max(r.Bottom, f.Bottom);
  }
  const float rl = RealLeft(), rt = RealTop();
  r = OffsetRectF(r, rl, rt);
  // The matrix is made for the document offsets, so the rectangle is transformed while it is in
  // document coordinates.
  if (s->HasTransform() && CalcTransformMatrix(rl, rt)) r = M().TransformRect(r);
  // The extent only grows: a right edge of 900 with a left delta of 8 asks for 892 and changes
  // nothing if the width is already 1000.
  if (horizontal) Document->ContentWidth = std::max(Document->ContentWidth, r.Right - Document->LeftDelta());
  if (vertical) Document->ContentHeight = std::max(Document->ContentHeight, r.Bottom - Document->TopDelta());
  // The container's flow keeps its extent in its own coordinates, so the document offset is undone
  // first.
  r = OffsetRectF(r, -rl, -rt);
  if (TFlow* f = HtFlowOf(Container)) f->ContentRect = UnionRect(f->ContentRect, r);
}

}  // namespace vyk
