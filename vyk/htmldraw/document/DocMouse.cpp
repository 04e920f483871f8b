// Mouse and touch input of a document: presses, releases, moves and wheel turns in
// viewport pixels become hover, selection by mouse and touch markers, dragging and
// sizing of elements and the element events, followed by the repaint they need.
#include "vyk/htmldraw/document/DocMouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htmldraw/text/TextElement.h"
#include "vyk/htmldraw/text/TextPaint.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Bounds the walks down nested flows; a document's depth is bounded well below it.
constexpr int32_t kMaxNearestDepth = 256;

// The walk starts at E itself, so an element counts as inside itself; a null E gives false.
bool Inside(TElement* E, TElement* Ancestor) {
  for (TElement* e = E; e; e = e->GetParent())
    if (e == Ancestor) return true;
  return false;
}

// Tests the state bits the style holds at present; an element without a style has no pseudo-class.
bool HasPseudo(TElement* E, TCSSPseudoClass P) {
  return E->BaseStyle() && (E->BaseStyle()->CurrentPC & CSSPseudoBit(P)) != 0;
}

// Falls back to 1 without a surface or with a scale that is not positive, so callers can divide by
// the result.
float ScaleOf(THtDocument* D) { return D->Surface && D->Surface->ScaleFactor() > 0 ? D->Surface->ScaleFactor() : 1; }

TPoint ScrollOffset(THtDocument* D) {
  return TPoint{int32_t(HtRound(D->FDocOffsetX)), int32_t(HtRound(D->FDocOffsetY))};
}

// Created on first use, so the press and move handlers need no null test. The marker and hit
// helpers read D->Selection directly instead and treat a missing selection like an empty one.
TDocSelection* SelectionOf(THtDocument* D) {
  if (!D->Selection) D->Selection = std::make_unique<TDocSelection>(D);
  return D->Selection.get();
}

// The caret position of a line block at a document point: the nearest character for text.
bool PositionInBlock(THtLineBlock* B, float X, float Y, TElement*& E, int32_t& Pos) {
  // On false, E and Pos are left as they were, so a caller can go on to another lookup with the
  // same variables.
  if (!B || !B->E) return false;
  if (TTextElement* t = HtAsTextElement(B->E); t && B->IsText()) {
    E = t;
    Pos = t->NearestSpace(X, Y, B);
    return true;
  }
  return false;
}

// The text block of Target's lines at the point.
bool TargetPosition(TElement* Target, float X, float Y, TElement*& E, int32_t& Pos) {
  return Target && PositionInBlock(Target->GetNearestLineBlockAt(X, Y), X, Y, E, Pos);
}

// A connected seam replaces the default lookup entirely, its false included. The default starts at
// the body, or at the document when there is no body.
bool NearestElementAt(THtDocument* D, float X, float Y, TElement*& E, int32_t& Pos) {
  if (const auto& seam = DocMouseSeams().NearestElement) return seam(D, X, Y, E, Pos);
  return NearestLineElement(D->BodyElement ? D->BodyElement : D, X, Y, E, Pos);
}

void Dispatch(THtDocument* D) {
  if (const auto& seam = DocMouseSeams().DispatchElementEvents) seam(D);
  else D->DispatchElementEvents();
}

// A text marker sits at a selection end's caret, one font size tall and 10 px wide, on
// the surface.
bool TouchMarkerRect(THtDocument* D, bool Left, TTextElement*& T, TRectF& R) {
  TDocSelection* sel = D->Selection.get();
  if (!sel || sel->Empty()) return false;
  T = HtAsTextElement(Left ? sel->RealStartElement() : sel->RealEndElement());
  if (!T || !T->BaseStyle()) return false;
  // The caret point is already in document coordinates.
  const TPointF p = T->CharPoint(Left ? sel->RealStartPos() : sel->RealEndPos(), !Left);
  // Taking off the element's document position leaves the caret's offset within the element;
  // adding its surface position puts that offset where the element is painted.
  const float x = p.X - T->RealLeft() + T->SurfaceLeft(), y = p.Y - T->RealTop() + T->SurfaceTop();
  R = TRectF{x, y, x + 10, y + T->BaseStyle()->IntFontSize};
  return true;
}

// The default ignores X and Y and asks at Event.PageX and PageY, so FillEvent must have run for
// this point first.
bool MarkerAt(THtDocument* D, int32_t X, int32_t Y, bool& Left) {
  if (const auto& seam = DocMouseSeams().SelectionMarkerAt) return seam(D, X, Y, Left);
  // An empty selection shows no markers, whatever handles were painted before.
  return D->Selection && !D->Selection->Empty() && D->Selection->AtPoint(D->Event.PageX, D->Event.PageY, Left);
}

// Whether the document point lies on selected text.
bool PointOnSelection(THtDocument* D, float X, float Y) {
  TDocSelection* sel = D->Selection.get();
  if (!sel || sel->Empty()) return false;
  THtLineBlock* b = nullptr;
  D->GetLineBlockAt(X, Y, u"", u"", b, THtDrawInfo{}, false);
  TElement* e = nullptr;
  int32_t pos = 0;
  // Elements strictly between the two ends count as a whole; character positions matter just in
  // the end elements.
  if (!PositionInBlock(b, X, Y, e, pos) || !sel->PartiallyInSelection(e)) return false;
  // Both ends are inclusive: with a selection from 3 to 8 in one text, positions 3 and 8 lie on
  // it, 2 and 9 do not.
  if (e == sel->RealStartElement() && pos < sel->RealStartPos()) return false;
  if (e == sel->RealEndElement() && pos > sel->RealEndPos()) return false;
  return true;
}

void InvertSelection(TDocSelection* S) {
  std::swap(S->StartElement, S->EndElement);
  std::swap(S->StartPos, S->EndPos);
}

// After hover changed E's pseudo-classes: its style, and its next element sibling's
// (sibling selectors may follow the state).
void RestyleAround(TElement* E) {
  // A text node is replaced by its parent, whose style is the one recalculated. Text siblings are
  // skipped, and the search stops at the first element after E.
  if (!E) return;
  if (E->IsText()) E = E->GetParent();
  if (!E) return;
  E->RecalcStyle();
  for (TElement* s = E->Next(); s; s = s->Next())
    if (!s->IsText()) {
      s->RecalcStyle();
      break;
    }
}

// The last node of the document in tree order.
TElement* LastNode(TElement* Root) {
  // Follows the last child at every level; the guard ends the descent after kMaxNearestDepth
  // steps.
  TElement* e = Root;
  for (int32_t guard = 0; e && e->Count() > 0 && guard < kMaxNearestDepth; ++guard)
    e = TElement::From(e->ChildNodes(e->Count() - 1));
  return e;
}

}  // namespace

// One set of seams serves all documents. The reference lets a connecting part assign its functions
// in place.
TDocMouseSeams& DocMouseSeams() {
  static TDocMouseSeams seams;
  return seams;
}

// Goes down one nested flow per turn: the nearest line block of a flow may belong to an element
// with lines of its own, which is then searched in the same way. Running out of depth counts as
// nothing found.
bool NearestLineElement(TElement* Root, float X, float Y, TElement*& E, int32_t& Pos) {
  TElement* at = Root;
  for (int32_t depth = 0; at && depth < kMaxNearestDepth; ++depth) {
    THtLineBlock* b = at->GetNearestLineBlockAt(X, Y);
    if (!b || !b->E) return false;
    if (PositionInBlock(b, X, Y, E, Pos)) return true;
    // The descent ends at an element that owns the block itself or has no flow of its own, since
    // there are no further lines to search.
    if (b->E == at || !b->E->SelfFlow) {
      E = b->E;
      // Without characters the caret has two places, before (0) and after (1). A point past the
      // right edge of a replaced element, such as an image, gives 1; other cases give 0.
      Pos = b->E->IsReplacedElement() && X > b->E->RealLeft() + b->E->OuterRect.Right ? 1 : 0;
      return true;
    }
    at = b->E;
  }
  return false;
}

// The offset is in unscaled document units, so the scale is divided out first. With scale 2 and a
// vertical offset of -100, viewport y 50 becomes 25 + 100 = 125.
TPointF THtDocument::ViewporttoDocument(const TPointF& P) {
  const float s = ScaleOf(this);
  return TPointF{P.X / s - FDocOffsetX, P.Y / s - FDocOffsetY};
}

// The exact inverse, with the steps in reverse order: document y 125 at offset -100 and scale 2
// gives 25 * 2 = 50.
TPointF THtDocument::DocumenttoViewport(const TPointF& P) {
  const float s = ScaleOf(this);
  return TPointF{(P.X + FDocOffsetX) * s, (P.Y + FDocOffsetY) * s};
}

namespace {

// Starts a new event: the target is null until a hit test sets it, and a stop asked for by the
// previous event is forgotten. FDocOffsetX and FDocOffsetY must be those of the last drawing for
// the page point to match what is seen.
void FillEvent(THtDocument* D, int32_t X, int32_t Y, uint32_t Shift) {
  THtMouseEvent& ev = D->Event;
  ev.ClientX = X;
  ev.ClientY = Y;
  const TPointF p = D->ViewporttoDocument(TPointF{float(X), float(Y)});
  ev.PageX = int32_t(HtRound(p.X));
  ev.PageY = int32_t(HtRound(p.Y));
  ev.Shift = Shift;
  ev.Stopped = false;
  ev.Target = nullptr;
}

}  // namespace

// Handles presses and releases alike, told apart by Down. A press first runs a move to find its
// target; a release goes to the element that was pressed.
void THtDocument::OnMouseDown(int32_t X, int32_t Y, bool Down, uint32_t Shift) {
  Changed = false;
  if (Down && ActiveTable)
    if (auto* t = dynamic_cast<TTableElement*>(ActiveTable); !t || (t->AddRowMark < 0 && t->AddColMark < 0))
      ActiveTable = nullptr;
  FillEvent(this, X, Y, Shift);
  TouchMarkerTracking = tmNone;
  bool scrolled = false;
  const TPoint offset = ScrollOffset(this);
  // The offset at the press is kept to tell a tap from a scroll on release: moving from -100 to
  // -106 counts as scrolled, to -105 does not.
  if (Down)
    FPressOffset = offset;
  else
    scrolled = std::abs(offset.X - FPressOffset.X) > 5 || std::abs(offset.Y - FPressOffset.Y) > 5;
  TDocSelection* sel = SelectionOf(this);
  const bool left = (Shift & hssLeft) != 0;
  const float px = float(Event.PageX), py = float(Event.PageY);
  if (Down && left && TouchEnabled) {
    bool leftMarker = false;
    // OnMouseMove moves EndElement, so the grabbed marker must be the selection's end. Grabbing
    // the left marker of a selection that is not inverted swaps the ends; grabbing it on an
    // inverted one needs no swap. The press stops here and reaches no element.
    if (MarkerAt(this, X, Y, leftMarker)) {
      // Dragging a marker moves the selection's end: the end must be the marker's side.
      if (leftMarker != sel->Inverted()) InvertSelection(sel);
      TouchMarkerTracking = leftMarker ? tmLeft : tmRight;
      return;
    }
  }
  // Shift keeps the old start so that the selection is extended, a touch may be the beginning of a
  // scroll, and a press on selected text leaves the selection in place.
  if (Down && left && !(Shift & hssShift) && !(Shift & hssTouch) && !PointOnSelection(this, px, py)) sel->Clear();
  bool handled = false;
  if (!Down) {
    // A touch clears on release instead, once it is known that it neither scrolled nor was a
    // double tap.
    if (TouchEnabled && !scrolled && !(Shift & hssDouble) && !PointOnSelection(this, px, py)) sel->Clear();
    if (DragElement && DragElement->HasFlag(efDragMoved)) {
      DragElement->EndDrag(Event.PageX, Event.PageY);
      if (!FDragChain.empty()) {
        // The front of the chain is the innermost element under the drag, so it is the target
        // while the whole chain hears that the drag has left.
        Event.Target = FDragChain.front();
        for (TElement* e : FDragChain) e->RunEvent(u"dragleave", Shift);
      }
      FDragChain.clear();
      handled = true;
    }
    DragElement = nullptr;
    if (TElement* e = SizingElement) {
      // The new size is applied before the callback and the event, so handlers see the final size.
      // SizingElement is reset after them.
      e->EndSizing();
      e->ApplyUserSize();
      if (OnElementResizeEnd) OnElementResizeEnd(e);
      e->RunImmediateEvent(u"resizeend");
      SizingElement = nullptr;
      FSizingUserWidth = FSizingUserHeight = 0;
      NeedRecalc = NeedRepaint = true;
    }
    // The release is sent to the element that took the press, even when the pointer is now over
    // another one.
    Event.Target = FPressedElement;
    FPressedElement = nullptr;
  } else {
    // Brings hover, cursor and Event.Target up to date for this point, so a press works without a
    // preceding move, as with touch.
    OnMouseMove(X, Y, Shift);
    FPressedElement = Event.Target;
    // While an element is being sized, the move returns before its hit test and leaves the target
    // null, so the walk below reaches nobody. The sizing element therefore gets the press here, in
    // its own client coordinates.
    if (TElement* e = SizingElement) {
      const TPointF c = e->DocumenttoClient(TPointF{px, py});
      e->DoMouseDown(int32_t(HtRound(c.X)), int32_t(HtRound(c.Y)), true, handled, Shift);
    }
  }
  // The target first, then its ancestors; a dropped element may take itself out of the
  // tree, so each step's parent is taken before the call.
  for (TElement* e = Event.Target; e;) {
    TElement* next = e->GetParent();
    e->DoMouseDown(Event.PageX, Event.PageY, Down, handled, Shift);
    e = next;
  }
  Dispatch(this);
  // Runs after the handlers, which may have begun a drag or sizing. A start that survived, as with
  // Shift held, is kept, and later moves set the end.
  if (Down && left && !sel->StartElement && EnableSelection && !SizingElement && !DragElement) {
    TElement* e = nullptr;
    int32_t pos = 0;
    if (TargetPosition(Event.Target, px, py, e, pos) || NearestElementAt(this, px, py, e, pos)) {
      sel->StartElement = e;
      sel->StartPos = pos;
    }
  }
  if (!Down) ProportionalSizing = false;
  if (Changed) {
    if (CalcStyle(Styles.get())) {
      if (NeedRecalc) Recalc();
      Repaint();
    } else if (NeedRepaint) {
      Repaint();
    }
  } else if (NeedRepaint) {
    Repaint();
  }
}

// Searches the layers from last to first and the children of each from last to first, stopping as
// soon as one sets Event.Target. Without a stacking context or recorded layers, layer 0 alone is
// searched.
void THtDocument::MouseMoveAt(int32_t X, int32_t Y, uint32_t Shift) {
  Event.Target = nullptr;
  const std::vector<int32_t>& zLayers = ElementRareData().FZLayers;
  const std::vector<int32_t> layers =
      HasFlag(efStackingContext) && !zLayers.empty() ? zLayers : std::vector<int32_t>{0};
  for (size_t l = layers.size(); l-- > 0 && !Event.Target;) {
    THtDrawInfo di;
    di.ZIndex = layers[l];
    for (int32_t i = Count() - 1; i >= 0 && !Event.Target; --i)
      if (TElement* c = From(ChildNodes(i)); c && !c->IsText()) c->MouseMove(X, Y, Shift, false, di);
  }
}

void THtDocument::OnMouseMove(int32_t X, int32_t Y, uint32_t Shift) {
  if (!HasFlag(efDrawn)) return;
  // A failing handler or script must never break mouse tracking.
  try {
    // Styles and layout are settled before the hit test, which would otherwise work on outdated
    // boxes.
    if (Changed) RecalcStyles();
    // A display change needs boxes built anew; anything else only a new layout.
    if (FLayoutChanged)
      Recalc();
    else if (NeedRecalc)
      RecalcLayout();
    const bool left = (Shift & hssLeft) != 0;
    // A move without the left button ends a drag or sizing whose release never arrived; the hit
    // test below starts from a clean state.
    if (!left) {
      SizingElement = nullptr;
      SizingHandle = 0;
      DragElement = nullptr;
    }
    Cursor = X < 0 || Y < 0 ? hcDefault : DefaultCursor;
    FillEvent(this, X, Y, Shift);
    TDocSelection* sel = SelectionOf(this);
    // A finger that did not grab a marker leaves the selection alone. Mouse moves, and touch moves
    // with a marker grabbed, may change it.
    const bool mouseSelection = !((Shift & hssTouch) && TouchMarkerTracking == tmNone);
    // The old end is remembered because the current one is cleared before the lookup; comparing
    // the two later avoids a repaint when the caret has not moved.
    TElement* const oldEnd = sel->EndElement;
    const int32_t oldEndPos = sel->EndPos;
    bool endCleared = false;
    if (mouseSelection && EnableSelection && left) {
      sel->EndElement = nullptr;
      endCleared = true;
    }
    const float px = float(Event.PageX), py = float(Event.PageY);
    if (TElement* d = DragElement) {
      d->TrackDrag(Event.PageX, Event.PageY, Shift);
      if (d->HasFlag(efDragMoved) && ScriptAdapter) {
        std::vector<TElement*> under;
        CollectElementsAtPoint(px, py, std::numeric_limits<int32_t>::min(), false, under, THtDrawInfo{});
        TElement* drop = nullptr;
        // The dragged element usually lies under the pointer itself, so it and its descendants are
        // passed over to find what is beneath.
        for (TElement* e : under)
          if (!Inside(e, d)) {
            drop = e;
            break;
          }
        if (drop) {
          std::vector<TElement*> chain;
          for (TElement* e = drop; e; e = e->GetParent()) chain.push_back(e);
          // Compares the new chain with the last one. Going from a to b inside the same box, the
          // chains are a, box, body and b, box, body: b is new and fires dragenter, box and body
          // are struck from the old chain, and the remaining a fires dragleave. Both events also
          // run on the ancestors.
          for (TElement* e : chain)
            if (std::find(FDragChain.begin(), FDragChain.end(), e) == FDragChain.end()) {
              Event.Target = e;
              for (TElement* a = e; a; a = a->GetParent()) a->RunEvent(u"dragenter", Shift);
            }
          std::erase_if(FDragChain, [&](TElement* e) { return std::find(chain.begin(), chain.end(), e) != chain.end(); });
          if (!FDragChain.empty()) {
            Event.Target = FDragChain.front();
            for (TElement* a = Event.Target; a; a = a->GetParent()) a->RunEvent(u"dragleave", Shift);
          }
          FDragChain = std::move(chain);
        }
      }
    } else if (TElement* s = SizingElement) {
      s->SizeByMouse(Event.PageX, Event.PageY);
      // Content inside the element must flow anew at the new size; a replaced element has no lines
      // to lay out.
      if (!s->IsReplacedElement()) {
        RecalcLayout();
        NeedRecalc = false;
      }
      s->RunImmediateEvent(u"resize");
      Repaint();
      return;
    } else {
      MouseMoveAt(Event.PageX, Event.PageY, Shift);
      TElement* target = Event.Target;
      if (FHoverElement && FHoverElement != target) {
        TElement* last = nullptr;
        // Leaves the old hover element and its ancestors up to the first one that also holds the
        // new target. From an li in a ul to a p beside that ul, li and ul are left and their
        // common parent stays hovered. The topmost element left is the one restyled.
        for (TElement* e = FHoverElement; e && !(target && Inside(target, e)); e = e->GetParent()) {
          e->MouseLeave();
          last = e;
        }
        if (Changed) RestyleAround(last);
        // Reset so that the test after the enter loop sees just the changes made there.
        Changed = false;
      }
      TElement* last = nullptr;
      for (TElement* e = target; e; e = e->GetParent()) {
        e->RunEvent(u"mousemove", Shift);
        // Ancestors that are already hovered get mousemove but no second enter.
        if (!HasPseudo(e, pcHover)) e->MouseEnter();
        TBaseElementStyle* s = e->BaseStyle();
        // The walk goes outwards, so the innermost element with a cursor of its own decides, and
        // ancestors are asked while the cursor is still the default.
        if ((Cursor == hcDefault || Cursor == DefaultCursor) && s && s->PropertySet.Contains(cspCursor))
          Cursor = CSSCursorToCursor(s->Cursor());
        last = e;
      }
      if (Changed) RestyleAround(last);
      Changed = false;
      FHoverElement = Event.Target;
      if (mouseSelection && EnableSelection && left && endCleared) {
        TElement* e = nullptr;
        int32_t pos = 0;
        if (target) {
          if (TargetPosition(target, px, py, e, pos) || NearestElementAt(this, px, py, e, pos)) {
            // A hit on the page's root elements gives no useful caret, so the end stays cleared.
            if (e->Tag() != u"html" && e->Tag() != u"body") {
              sel->EndElement = e;
              sel->EndPos = pos;
            }
          }
        } else if (NearestElementAt(this, px, py, e, pos)) {
          sel->EndElement = e;
          sel->EndPos = pos;
        } else if (py >= 0.9f * float(DocumentHeight)) {
          if (TElement* n = LastNode(this)) {
            TTextElement* t = HtAsTextElement(n);
            sel->EndElement = n;
            sel->EndPos = t ? int32_t(t->DisplayText().size()) : 1;
          }
        }
        if (sel->EndElement != oldEnd || sel->EndPos != oldEndPos) NeedRepaint = true;
      }
    }
    if (!SizingElement) Changed = false;
    Dispatch(this);
    if (!Changed) {
      if (FLayoutChanged)
        Recalc();
      else if (NeedRecalc)
        RecalcLayout();
      if (NeedRepaint) {
        // PaintScene may answer from its cached picture, which would not show the new state.
        ResetCache();
        Repaint();
      }
    } else if (CalcStyle(Styles.get())) {
      if (NeedRecalc) Recalc();
      Repaint();
    }
    if (NeedRepaint) Repaint();
    // Set last, so the sizing handle's cursor wins over one from a style.
    if (SizingElement && SizingHandle) Cursor = SizingHandleCursor(SizingHandle);
  } catch (...) {
  }
}

// Renews the page point and Stopped in the shared event; its target and client point stay as the
// last press or move left them.
void THtDocument::OnMouseWheel(uint32_t Shift, int32_t WheelDelta, const TPoint& MousePos) {
  const float s = ScaleOf(this);
  Event.PageX = int32_t(HtRound(float(MousePos.X) / s - FDocOffsetX));
  Event.PageY = int32_t(HtRound(float(MousePos.Y) / s - FDocOffsetY));
  Event.Stopped = false;
  MouseWheel(Shift, WheelDelta, TPoint{Event.PageX, Event.PageY});
  Dispatch(this);
  if (NeedRepaint) Repaint();
}

// Needs the surface that Draw and RawPaint set while painting, and runs after the content so that
// the markers lie on top.
void THtDocument::PaintTouchMarkers() {
  if (!TouchEnabled || !Surface || !Selection || Selection->Empty()) return;
  for (const bool left : {true, false}) {
    TTextElement* t = nullptr;
    TRectF r;
    // An end outside a text element has no caret rectangle and so gets no marker. The marker being
    // dragged is passed as the tracked one.
    if (TouchMarkerRect(this, left, t, r))
      DrawSelectionMarker(t, r, left, TouchMarkerTracking == (left ? tmLeft : tmRight), THtDrawInfo{});
  }
}

}  // namespace vyk
