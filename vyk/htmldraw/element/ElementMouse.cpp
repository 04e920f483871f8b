// What elements do with the mouse: the move walk that finds the target and offers resize
// cursors, hover with its notifications, press and release, wheel scrolling of boxes
// that overflow, and the mappings to cursors and sizing handles.
#include <cmath>
#include <cstdlib>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/document/OverflowData.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

namespace {

TDisplayStyle DisplayOf(const TElement* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline; }

bool IsTable(const TElement* E) {
  const TDisplayStyle d = DisplayOf(E);
  return d == dsTable || d == dsInlineTable;
}

// Tables and rows let every layer and child have its say: cells overlap spans.
bool VisitsAll(const TElement* E) { return IsTable(E) || DisplayOf(E) == dsTableRow; }

bool ResizesWidth(TElementResize R) { return R == erBoth || R == erHorizontal; }
bool ResizesHeight(TElementResize R) { return R == erBoth || R == erVertical; }

// Handles are numbered row by row from the top left: 1 to 3 along the top, 4 and 5 at the sides, 6
// to 8 along the bottom. The corners appear in both this list and the next because they change
// both sizes.
bool WidthHandle(int32_t H) { return H == 1 || H == 3 || H == 4 || H == 5 || H == 6 || H == 8; }
bool HeightHandle(int32_t H) { return H == 1 || H == 2 || H == 3 || H == 6 || H == 7 || H == 8; }

bool Between(float V, float Low, float High) { return V >= Low && V <= High; }

bool IsSvgGroup(TElement* E) { return E->Tag() == u"g" && E->Count() > 0; }

bool HasPseudo(TElement* E, TCSSPseudoClass P) {
  return E->BaseStyle() && (E->BaseStyle()->CurrentPC & CSSPseudoBit(P)) != 0;
}

bool IsImage(TElement* E) { return E->Tag() == u"img"; }

}  // namespace

int32_t TElement::CSSCursorToCursor(TCSSCursor Cursor) {
  switch (Cursor) {
    case ecCrossHair: return hcCross;
    case ecPointer: return hcHandPoint;
    case ecText: return hcIBeam;
    case ecHelp: return hcHelp;
    case ecWResize:
    case ecEResize: return hcSizeWE;
    case ecNResize:
    case ecSResize: return hcSizeNS;
    default: return hcDefault;
  }
}

// Opposite handles share a cursor, since both drag along the same axis or diagonal.
int32_t TElement::SizingHandleCursor(int32_t Handle) {
  switch (Handle) {
    case 1:
    case 8: return hcSizeNWSE;
    case 2:
    case 7: return hcSizeNS;
    case 3:
    case 6: return hcSizeNESW;
    case 4:
    case 5: return hcSizeWE;
    default: return hcDefault;
  }
}

// An edge is caught from 4 outside to 8 inside, so a left edge at 100 takes x from 96 to 108.
// Corners are tested before the middles because the zones overlap on small boxes: in a 20 by 20
// box at the origin, the point 13, 0 fits both top middle and top right and answers 3. Zero means
// no handle.
int32_t TElement::SizingHandleAt(const TRectF& R, int32_t X, int32_t Y) {
  const float x = float(X), y = float(Y);
  const bool t = Between(y, R.Top - 4, R.Top + 8), b = Between(y, R.Bottom - 8, R.Bottom + 4);
  const bool l = Between(x, R.Left - 4, R.Left + 8), r = Between(x, R.Right - 8, R.Right + 4);
  const float my = (R.Top + R.Bottom) / 2, mx = (R.Left + R.Right) / 2;
  const bool m = Between(y, my - 4, my + 4), c = Between(x, mx - 4, mx + 4);
  if (t && l) return 1;
  if (b && l) return 6;
  if (t && r) return 3;
  if (b && r) return 8;
  if (m && l) return 4;
  if (t && c) return 2;
  if (m && r) return 5;
  if (b && c) return 7;
  return 0;
}

// The walk leaves its results in the document: Event.Target, Cursor and SizingElement. A target
// that is already set is not replaced, so it has to be empty when a walk starts at the root.
void TElement::MouseMove(int32_t X, int32_t Y, uint32_t State, bool Outside, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  THtDocument* doc = Document;
  if (!s || !doc) return;
  // 1: only the layer being visited.
  if (HasFlag(efStackingContext) && s->ZIndex != DI.ZIndex) return;
  if (!HasFlag(efVisible)) return;
  TFlow* f = SelfFlow.get();
  const bool replaced = IsReplacedElement();
  THtDrawInfo d = DI;
  AdjustDrawInfo(d);
  TPointF u{float(X), float(Y)};
  UntransformPoint(u);
  // 2: the children, front to back.
  if (f || replaced || IsSvgGroup(this)) {
    const float ly = u.Y - d.CY - OuterRect.Top, lx = u.X - d.CX - OuterRect.Left;
    bool band = true;
    // A point above or below the content can skip the children, except where out-of-flow boxes may
    // lie beyond it, or in rows and row groups.
    if (f && !HasFlag(efHasOutOfFlowElements) && DisplayOf(this) != dsTableRow && DisplayOf(this) != dsTableRowGroup)
      band = Between(ly, f->ContentRect.Top, f->ContentRect.Bottom);
    if (band) {
      bool inside = true;
      if (s->OverflowX() != eoVisible && DisplayOf(this) != dsTableRowGroup)
        inside = Between(lx, MarginLeft, CalcWidth() - MarginRight);
      if (inside && s->OverflowY() != eoVisible) inside = Between(ly, MarginTop, CalcHeight() - MarginBottom);
      TPointF p{float(X), float(Y)};
      PointToLocal(p);
      const int32_t cx = int32_t(std::lround(p.X)), cy = int32_t(std::lround(p.Y));
      THtDrawInfo children = d;
      AddClientOrigin(children.CX, children.CY);
      // One visit of the children for one layer, from last to first, so that what comes later in
      // the flow is asked before what it may cover. Children outside the clip are still visited,
      // but told so through childOutside.
      const auto pass = [&](const THtDrawInfo& CD, bool In) {
        const bool childOutside = Outside || !In;
        if (replaced || !f || IsSvgGroup(this)) {
          for (int32_t i = Count() - 1; i >= 0; --i) {
            TElement* c = From(ChildNodes(i));
            if (!c || c->IsText()) continue;
            c->MouseMove(cx, cy, State, childOutside, CD);
            if (doc->Event.Target && !VisitsAll(this)) return;
          }
          return;
        }
        for (THtLineBlock* b = f->LastBlock; b;) {
          TElement* e = b->E;
          // Text runs are passed over here because they have no move handling of their own; a
          // point on them falls to the element that holds them.
          if (b->IsText() || b->Flags.Contains(trfHidden) || b->Flags.Contains(trfInlineEnd) || !e || e == this) {
            b = b->PreviousBlock();
            continue;
          }
          e->MouseMove(cx, cy, State, childOutside, CD);
          if (doc->Event.Target && !VisitsAll(this)) return;
          // One call per element: its earlier blocks are passed over.
          b = b->PreviousBlock();
          while (b && b->E == e) b = b->PreviousBlock();
        }
      };
      // A stacking context repeats the visit for each of its layers, from the back of the list,
      // handing the layer down as ZIndex. Nested contexts of another layer return at once;
      // ordinary elements pass the layer on to their children and then stop at the z-index test
      // below.
      if (HasFlag(efStackingContext)) {
        const std::vector<int32_t>& zLayers = ElementRareData().FZLayers;
        for (size_t i = zLayers.size(); i-- > 0;) {
          THtDrawInfo layer = children;
          layer.ZIndex = zLayers[i];
          pass(layer, inside);
          if (doc->Event.Target && !VisitsAll(this)) break;
        }
      } else {
        const bool showsAll = s->OverflowX() == eoVisible && s->OverflowY() == eoVisible;
        pass(children, inside || (showsAll && DI.ZIndex > s->ZIndex));
      }
    }
  }
  if (s->ZIndex != DI.ZIndex) return;
  // 3: the element itself.
  const TDisplayStyle disp = DisplayOf(this);
  // The children were asked first, so a target found there wins over this element. Ignoring
  // pointer events excludes the element itself but not its children. Tables and row groups do not
  // become the target.
  if (!doc->Event.Target && s->PointerEvents() != peNone && !IsTable(this) && disp != dsTableRowGroup &&
      ContainsPoint(u.X, u.Y, d.CX, d.CY, true, Outside))
    doc->Event.Target = this;
  // 4: the resize edges, offered while no button is held.
  const TElementResize resize = s->Resize();
  // Near a corner where both directions may be resized, the height test runs second and its cursor
  // stays.
  if (!Outside && doc->EnableResize && !(State & hssLeft)) {
    const TRectF border = BorderRect();
    if (ResizesWidth(resize) && std::fabs(d.CX + OuterRect.Right - float(X)) < 4 &&
        Between(float(Y) - d.CY, border.Top, border.Bottom)) {
      doc->Cursor = hcHSplit;
      doc->SizingElement = this;
    }
    if (ResizesHeight(resize) && std::fabs(d.CY + OuterRect.Bottom - float(Y)) < 4 &&
        Between(float(X) - d.CX, border.Left, border.Right)) {
      doc->Cursor = hcVSplit;
      doc->SizingElement = this;
    }
  }
  // 5: the handles of an element selected for editing.
  if (HasFlag(efDesignerSelected) && !HasFlag(efTableCell) && resize != erNone) {
    const TRectF r{OuterRect.Left + d.CX, OuterRect.Top + d.CY, OuterRect.Right + d.CX, OuterRect.Bottom + d.CY};
    if (const int32_t h = SizingHandleAt(r, X, Y)) {
      doc->Cursor = SizingHandleCursor(h);
      doc->SizingElement = this;
    }
  }
}

// The answer of ApplyPseudoClass gates the notifications: when it is false, neither the event nor
// the link callback runs.
void TElement::MouseEnter() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !Document || !s->ApplyPseudoClass(pcHover, true)) return;
  RunEvent(u"mouseover", Document->Event.Shift);
  if (HasPseudo(this, pcLink) && Document->OnURLEnter) Document->OnURLEnter(this);
}

// Asks for the hover state first, so an element that was not hovered sends no mouseout.
void TElement::MouseLeave() {
  TBaseElementStyle* s = BaseStyle();
  if (!s || !Document || !HasPseudo(this, pcHover) || !s->ApplyPseudoClass(pcHover, false)) return;
  RunEvent(u"mouseout", Document->Event.Shift);
  if (HasPseudo(this, pcLink) && Document->OnURLExit) Document->OnURLExit(this);
}

void TElement::DoMouseDown(int32_t X, int32_t Y, bool Down, bool& Handled, uint32_t Shift) {
  TBaseElementStyle* s = BaseStyle();
  THtDocument* doc = Document;
  if (!s || !doc) return;
  if (!Down) {
    if (HasPseudo(this, pcActive)) {
      // The destructor drops the active state after the events below have run, on any way out of
      // the block, an exception included, so handlers still find the element active.
      struct TDropActive {
        TBaseElementStyle* S;
        ~TDropActive() { S->ApplyPseudoClass(pcActive, false); }
      } drop{s};
      // A press that turned into a drag, or that was already handled, ends without mouseup or
      // click. On a double click, dblclick follows the ordinary click.
      if (!HasFlag(efDragMoved) && !Handled) {
        RunEvent(u"mouseup", Shift);
        RunEvent(u"click", Shift);
        if (Shift & hssDouble) RunEvent(u"dblclick", Shift);
      }
    }
    if (HasFlag(efDrag)) EndDrag(X, Y);
    // Cleared after EndDrag and after the click test, both of which run with the flag as the drag
    // left it.
    SetFlag(efDragMoved, false);
    return;
  }
  if (s->ApplyPseudoClass(pcActive, true)) RunEvent(u"mousedown", Shift);
  const TElementResize resize = s->Resize();
  // SizingElement was chosen by the move walk. The edges are measured again here with a tolerance
  // of 5 against 4 there, so a press just beside the offered edge still takes hold.
  if (doc->SizingElement == this) {
    doc->ProportionalSizing = IsImage(this) && (Shift & hssShift);
    const float rl = RealLeft(), rt = RealTop();
    if (ResizesWidth(resize) && std::fabs(rl + OuterRect.Right - float(X)) < 5 &&
        Between(float(Y) - rt, OuterRect.Top, OuterRect.Bottom))
      BeginSizing(true, false, X, Y);
    if (ResizesHeight(resize) && std::fabs(rt + OuterRect.Bottom - float(Y)) < 5 &&
        Between(float(X) - rl, OuterRect.Left, OuterRect.Right))
      BeginSizing(HasFlag(efHSizeTracking), true, X, Y);
    if (HasFlag(efDesignerSelected) && !HasFlag(efTableCell) && doc->EnableResize) {
      const TRectF r{OuterRect.Left + rl, OuterRect.Top + rt, OuterRect.Right + rl, OuterRect.Bottom + rt};
      if (const int32_t h = SizingHandleAt(r, X, Y)) {
        // The handle is recorded whatever the resize style, but tracking is switched on just for
        // the permitted directions: handle 8 with horizontal resizing tracks the width alone.
        doc->SizingHandle = h;
        if (WidthHandle(h) && ResizesWidth(resize)) SetFlag(efHSizeTracking, true);
        if (HeightHandle(h) && ResizesHeight(resize)) SetFlag(efVSizeTracking, true);
      }
    }
  }
  // Sizing takes precedence: no drag begins while an element is being sized or dragged. Either the
  // style or the attribute can make the element draggable.
  if (!doc->SizingElement && !doc->DragElement &&
      (s->Draggable() == dgTrue || GetAttribute(u"draggable") == u"true"))
    BeginDrag(doc->Event.PageX, doc->Event.PageY);
}

// Each box tests the pointer itself, so the walk needs no target. A box with overflow that the
// pointer misses ends the walk for everything inside it.
void TElement::MouseWheel(uint32_t Shift, int32_t WheelDelta, const TPoint& MousePos) {
  // Boxes that do not scroll only pass the wheel on to what they hold.
  if (HasFlag(efHasOverflow)) {
    if (!HitTest(float(MousePos.X), float(MousePos.Y), false, false)) return;
    TBaseElementStyle* s = BaseStyle();
    if (OverflowData() && s && HitTest(float(MousePos.X), float(MousePos.Y), true, false) &&
        (s->OverflowY() == eoScroll || s->OverflowY() == eoAuto)) {
      // With an offset of 50, a delta of 120 asks for 38 and a delta of -125 for 62. The offset is
      // read back after the call, so a wheel step that moves nothing causes no repaint.
      const int32_t before = OverflowData()->VOffset;
      // C++ division truncates toward zero, as the wheel step wants.
      SetScrollTop(before - WheelDelta / 10);
      if (Document && OverflowData()->VOffset != before) Document->NeedRepaint = true;
    }
  }
  // The children receive the wheel even after this box has scrolled, so nested scrolling boxes
  // under the pointer can each move.
  for (int32_t i = 0; i < Count(); ++i)
    if (TElement* c = From(ChildNodes(i)); c && !c->IsText() && DisplayOf(c) != dsNone)
      c->MouseWheel(Shift, WheelDelta, MousePos);
}

}  // namespace vyk
