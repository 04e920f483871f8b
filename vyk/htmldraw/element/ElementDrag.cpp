// Dragging elements with the mouse (the drag protocol, the drop written back into the
// style, reordering in "sortable" containers, column tags dropped on a table header) and
// sizing them with the mouse.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/PropertyRegistry.h"
#include "vyk/htmlcss/Transform.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// An auto offset counts as 0, so a drag that starts without a left or top adds its distance to
// nothing.
int32_t WholePx(TMeasure M) { return M.GetAuto() ? 0 : int32_t(HtRound(M.PxF())); }

int32_t LeftPx(TElement* E) {
  TMeasure m;
  E->BaseStyle()->LeftOffset(m);
  return WholePx(m);
}

int32_t TopPx(TElement* E) {
  TMeasure m;
  E->BaseStyle()->TopOffset(m);
  return WholePx(m);
}

bool Inside(TElement* E, TElement* Ancestor) {
  // The walk starts at E itself, so an element counts as inside itself. DropIntoSortable relies on
  // this to refuse a container dropped onto itself.
  for (TElement* e = E; e; e = e->GetParent())
    if (e == Ancestor) return true;
  return false;
}

// The handles are numbered row by row around the box: 1 to 3 along the top, 4 and 5 at the sides,
// 6 to 8 along the bottom. BeginSizing uses 5, 7 and 8.
bool LeftHandle(int32_t H) { return H == 1 || H == 4 || H == 6; }
bool TopHandle(int32_t H) { return H == 1 || H == 2 || H == 3; }
bool CornerHandle(int32_t H) { return H == 1 || H == 3 || H == 6 || H == 8; }

// The top element under a document point that carries class Class; nil for none.
TElement* ElementWithClassAt(THtDocument* Doc, float X, float Y, std::u16string_view Class) {
  std::vector<TElement*> list;
  Doc->CollectElementsAtPoint(X, Y, 0, false, list, THtDrawInfo{});
  for (TElement* e : list)
    if (e->HasClass(Class)) return e;
  return nullptr;
}

// Step R: every child of C with Tag gets a left and top of its own (so that transitions
// can move it), and its current place becomes the "last" left and top.
void RecordPositions(TElement* C, TElement* Dragged) {
  THtDocument* doc = Dragged->Document;
  for (int32_t i = 0; i < C->Count(); ++i) {
    TElement* e = TElement::From(C->ChildNodes(i));
    if (!e || e->Tag() != Dragged->Tag() || !e->BaseStyle()) continue;
    // Left stands for both properties here, as the two are added together. The style is
    // recalculated at once, so that the position read below belongs to the new declarations.
    if (!e->BaseStyle()->PropertySet.Contains(cspLeft)) {
      e->AddCSS(u"left:0px;top:0px");
      e->RecalcStyle();
    }
    TPointF p = e->ClienttoDocument(TPointF{0, 0});
    // The dragged element is recorded where the pointer let go of it, not at its place in the
    // layout, so its transition starts from there.
    if (e == Dragged) {
      p.X += float(doc->DragX);
      p.Y += float(doc->DragY);
    }
    // The saved set comes first and its left and top are then overwritten with document
    // coordinates. AnimateToNewOrder reads them back from FLastProps.
    e->BaseStyle()->SaveLastProps();
    e->BaseStyle()->SetLastPropValue(u"left", p.X);
    e->BaseStyle()->SetLastPropValue(u"top", p.Y);
  }
}

// Step A: each item starts its transition from where it was recorded.
void AnimateToNewOrder(TElement* C, TElement* Dragged) {
  for (int32_t i = 0; i < C->Count(); ++i) {
    TElement* e = TElement::From(C->ChildNodes(i));
    TBaseElementStyle* s = e ? e->BaseStyle() : nullptr;
    if (!s || e->Tag() != Dragged->Tag()) continue;
    const TPointF p = e->ClienttoDocument(TPointF{0, 0});
    const TCSSPropRec* left = FindPropRec(u"left");
    const TCSSPropRec* top = FindPropRec(u"top");
    double lastLeft = 0, lastTop = 0;
    for (const TCSSPropValueRec& r : s->FLastProps) {
      if (r.Prop == left) lastLeft = r.Num;
      if (r.Prop == top) lastTop = r.Num;
    }
    // The start value is the old place relative to the new one, and the target is 0. An item
    // recorded at top 100 and now laid out at 160 starts from -60 and slides down to its new
    // place.
    s->SetLastPropValue(u"left", lastLeft - p.X);
    s->SetLastPropValue(u"top", lastTop - p.Y);
    e->AddCSS(u"left: 0;top: 0");
  }
}

}  // namespace

void TElement::BeginDrag(int32_t X, int32_t Y) {
  THtDocument* doc = Document;
  if (!doc || !BaseStyle()) return;
  // The flag has to be set before the style pass at the end, which acts on it. The position has to
  // be saved before that pass too, as it may change it, and EndDrag puts the saved value back.
  SetFlag(efDrag, true);
  SetFlag(efDragMoved, false);
  doc->DragPoint = TPoint{X, Y};
  doc->DragElement = this;
  doc->FSavedDragPosition = BaseStyle()->Position();
  // The style pass turns a static element with efDrag relative, so that the drag moves it.
  doc->RecalcStyles();
}

void TElement::TrackDrag(int32_t X, int32_t Y, uint32_t Shift) {
  THtDocument* doc = Document;
  if (!doc || !HasFlag(efDrag) || X <= 0) return;
  if (!HasFlag(efDragMoved)) {
    // A drag begins once the pointer is more than 10 away on either axis; exactly 10 is still a
    // click. After that the test is skipped, so moving back near the start keeps the drag going.
    if (std::abs(X - doc->DragPoint.X) <= 10 && std::abs(Y - doc->DragPoint.Y) <= 10) return;
    RunEvent(u"dragstart", Shift);
  }
  SetFlag(efDragMoved, true);
  // The distances are totals from the start point, not steps since the last call. AdjustDrawInfo
  // adds them at painting, so the layout need not change during the drag.
  doc->DragX = X - doc->DragPoint.X;
  doc->DragY = Y - doc->DragPoint.Y;
  doc->NeedRepaint = true;
  if (doc->OnElementDragMoved) doc->OnElementDragMoved(this, doc->DragPoint);
}

void TElement::EndDrag(int32_t X, int32_t Y) {
  THtDocument* doc = Document;
  TBaseElementStyle* s = BaseStyle();
  if (!doc || !s) return;
  // Kept before the flags are cleared, because everything below depends on whether the drag really
  // moved.
  const bool moved = HasFlag(efDragMoved);
  SetFlag(efDrag, false);
  SetFlag(efDragMoved, false);
  if (moved) {
    TElement* container = From(Container);
    if (container && container != this && container->HasClass(u"sortable") && s->Position() != epAbsolute) {
      DropIntoSortable(X, Y);
    } else if (doc->FSavedDragPosition != epStatic && s->Position() != epStatic) {
      // The drop becomes part of the style: a left of 40 dragged by 25 is written as 65px. DragX
      // and DragY must still hold the distance here and are set to 0 further down.
      AddCSS(u"left: " + TableDecimal(LeftPx(this) + doc->DragX) + u"px;", true);
      AddCSS(u"top: " + TableDecimal(TopPx(this) + doc->DragY) + u"px;", true);
    } else if (s->PropertySet.Contains(cspTransform)) {
      TTransform t;
      s->GetTransform(t, false);
      const TMeasure* tx = t.TranslateXItem(false);
      const TMeasure* ty = t.TranslateYItem(false);
      // A missing translation counts as 0, so the drag distance alone is written for that axis.
      const int64_t x = (tx ? HtRound(TMeasure(*tx).PxF()) : 0) + doc->DragX;
      const int64_t y = (ty ? HtRound(TMeasure(*ty).PxF()) : 0) + doc->DragY;
      AddCSS(u"transform: translate(" + TableDecimal(x) + u", " + TableDecimal(y) + u");");
    }
  }
  doc->NeedRepaint = true;
  if (moved) {
    THtLineBlock* b = nullptr;
    doc->GetLineBlockAt(float(X), float(Y), u"*", u"", b, THtDrawInfo{}, false);
    doc->Event.Target = b ? b->E : nullptr;
    // The event rises from the element under the pointer through its ancestors. If no line block
    // lies there, the target is nil and no drop event runs, but dragend still does.
    for (TElement* e = doc->Event.Target; e; e = e->GetParent()) e->RunEvent(u"drop", doc->Event.Shift);
    RunEvent(u"dragend", doc->Event.Shift);
  }
  // Takes back the position that the style pass gave for the drag. The branches above test
  // s->Position() and need the temporary value until here.
  s->FPosition = doc->FSavedDragPosition;
  if (moved && doc->OnElementDragEnd) {
    TPoint p{X, Y};
    doc->OnElementDragEnd(this, &p);
  }
  doc->DragX = doc->DragY = 0;
  // A column tag dropped on a header cell ungroups the table by its field.
  if (GetAttribute(u"class") == u"group-tag") {
    THtLineBlock* b = nullptr;
    doc->GetLineBlockAt(float(X), float(Y), u"th", u"", b, THtDrawInfo{}, false);
    TTableCell* cell = b ? HtAsTableCell(b->E) : nullptr;
    TTableElement* table = cell ? cell->Table() : nullptr;
    if (table) {
      table->Ungroup(GetAttribute(u"field"), cell->Col);
      StyleChanged(false);
      doc->NeedRecalc = true;
      // The tag goes: nothing of this element may be used after this line.
      if (THtNode* parent = Parent()) parent->DeleteChild(this);
    }
  }
}

void TElement::DropIntoSortable(int32_t X, int32_t Y) {
  THtDocument* doc = Document;
  TElement* c0 = From(Container);
  if (!doc || !c0) return;
  // The old places must be recorded before the tree changes, as they cannot be read from the new
  // layout. The sequence is record, move the node, lay out, set the start values, then
  // recalculate.
  RecordPositions(c0, this);
  SetFlag(efDrag, false);
  const TPointF v = doc->DocumenttoViewport(TPointF{float(X), float(Y)});
  const TPointF at = doc->ViewporttoDocument(TPointF{std::round(v.X), std::round(v.Y)});
  TElement* c = ElementWithClassAt(doc, at.X, at.Y, u"sortable");
  // Dropping a sortable container into itself or one of its descendants would make the tree
  // circular, so nothing is moved.
  if (c && Inside(c, this)) return;
  // A second container has its items recorded as well, since they make room for the newcomer. With
  // no sortable element at the point, the old container is kept.
  if (c && c != c0)
    RecordPositions(c, this);
  else
    c = c0;
  float h = RealLeft() + OuterRect.Left + float(LeftPx(this) + doc->DragX) - (c->RealLeft() + c->OuterRect.Left);
  float vy = RealTop() + OuterRect.Top + float(TopPx(this) + doc->DragY) - (c->RealTop() + c->OuterRect.Top);
  // Scrolled content lies further down and right than it appears, so the offsets are added to
  // compare with the line positions of the flow.
  if (c->OverflowData()) {
    h += float(c->OverflowData()->HOffset);
    vy += float(c->OverflowData()->VOffset);
  }
  TElement* e = nullptr;
  if (TFlow* f = c->SelfFlow.get(); f && f->LineCount() > 0) {
    int32_t best = 0;
    // Picks the line whose top is nearest to the drop. With lines at 0, 40 and 80 and a drop at 55
    // the distances are 55, 15 and 25, so the second wins. A tie keeps the earlier line, and lines
    // no higher than 2 cannot replace the best one.
    for (int32_t i = 1; i < f->LineCount(); ++i)
      if (f->Lines[size_t(i)].Height > 2 &&
          std::fabs(f->Lines[size_t(i)].Y - vy) < std::fabs(f->Lines[size_t(best)].Y - vy))
        best = i;
    e = f->GetLineElement(best, h);
  }
  if (e && e != this) {
    TElement* parent = e->GetParent();
    // An element from another container goes in front of the one hit. Within its own container it
    // can also go behind, depending on where its middle lies.
    if (c != c0 || h + CalcWidth() / 2 < e->RealLeft() + e->OuterRect.Left + e->CalcWidth())
      parent->InsertBefore(e, this);
    else
      parent->InsertAfter(e, this);
  } else if (!e && !Inside(this, c)) {
    // No element was hit, for example in a container without lines, so the newcomer is simply
    // added. An element dropped on itself stays where it is.
    c->Add(this);
  }
  doc->Changed = false;
  doc->Recalc();
  // This needs the layout just made, because it reads the new places. The second pass over styles
  // and layout then takes up the start values and the zero offsets.
  AnimateToNewOrder(c0, this);
  if (c != c0) AnimateToNewOrder(c, this);
  doc->RecalcStyles();
  doc->Recalc();
}

void TElement::BeginSizing(bool Horizontal, bool Vertical, int32_t, int32_t) {
  THtDocument* doc = Document;
  if (!doc || !BaseStyle()) return;
  const TElementResize r = BaseStyle()->Resize();
  doc->SizingElement = this;
  // The style's resize value can switch off an axis that the caller asked for. The handle number
  // below still follows the request.
  SetFlag(efHSizeTracking, Horizontal && (r == erBoth || r == erHorizontal));
  SetFlag(efVSizeTracking, Vertical && (r == erBoth || r == erVertical));
  doc->SizingHandle = Horizontal && Vertical ? 8 : Vertical ? 7 : 5;
}

void TElement::SizeByMouse(int32_t X, int32_t Y) {
  THtDocument* doc = Document;
  if (!doc) return;
  // The pointer is taken back through the element's transform first, so that the distances are in
  // the same units as the box.
  const TPointF p = DocumenttoClient(TPointF{float(X), float(Y)});
  const TRectF b = BorderRect();
  const int32_t handle = doc->SizingHandle;
  const bool image = Tag() == u"img" || Tag() == u"svg";
  if (HasFlag(efHSizeTracking)) {
    // A left handle measures from the right edge to the pointer, any other from the left edge. For
    // a box 0 to 200 with its surface at 100 and no inner delta, a left handle at 80 gives 220 and
    // a right handle at 330 gives 230.
    const float w = LeftHandle(handle) ? b.Left + (b.Right - b.Left) + SurfaceLeft() + InnerDeltaX() - p.X
                                       : p.X - b.Left - SurfaceLeft() - InnerDeltaX();
    int32_t width = std::max<int32_t>(1, int32_t(HtRound(w)));
    // A pointer far left of a wide box is taken as a slip, not as a wish for a sliver.
    const int32_t user = GetUserWidth();
    // With a user width of 100 a result of 5 is dropped and 100 stays. With 25 the difference is
    // 20, which is not over the limit, so 5 is taken. Without a user width the test does not
    // apply.
    if (user > 0 && width < 10 && user - width > 20) width = user;
    SetUserWidth(width);
    // The height follows by the current proportions: an image of 200 by 100 pulled to a width of
    // 300 gets a height of 150. The zero test guards the division.
    if (doc->ProportionalImageResize && image && !doc->ProportionalSizing && CalcWidth() != 0)
      SetUserHeight(int32_t(HtRound(double(GetUserWidth()) * CalcHeight() / CalcWidth())));
    doc->Cursor = hcSizeWE;
    // An image selected in the designer is repainted without a new layout while it is being sized.
    if (!(HasFlag(efDesignerSelected) && Tag() == u"img")) doc->NeedRecalc = true;
    doc->NeedRepaint = true;
  }
  if (HasFlag(efVSizeTracking)) {
    const float hgt = TopHandle(handle) ? (b.Bottom - b.Top) + b.Top + RealTop() + InnerDeltaY() - p.Y
                                        : p.Y - b.Top - RealTop() - InnerDeltaY();
    SetUserHeight(std::max<int32_t>(1, int32_t(HtRound(hgt))));
    // This runs after the horizontal part, so when an image is sized by a corner, the width
    // derived from the height replaces the one set from the pointer.
    if ((CornerHandle(handle) || doc->ProportionalImageResize) && Tag() == u"img" && !doc->ProportionalSizing &&
        CalcWidth() != 0 && CalcHeight() != 0)
      SetUserWidth(int32_t(HtRound(double(GetUserHeight()) * CalcWidth() / CalcHeight())));
    doc->Cursor = hcSizeNS;
    if (!HasFlag(efDesignerSelected)) doc->NeedRecalc = true;
    doc->NeedRepaint = true;
  }
}

}  // namespace vyk
