// Block and inline box painting in its fixed order: page-area backgrounds, filter,
// shadow, background, border, outline, overflow clip, contents; the clipping of
// overflow on screen and on pages; and the page-area predicates.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSelector.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/DocSelection.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/ColorUtils.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Marks an open side of a clip rectangle: DrawBlock puts it on the axis whose overflow stays
// visible.
constexpr float kFar = 1000000;

TRectF Shifted(const TRectF& R, float DX, float DY) { return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }

bool Clips(TElementOverflow O) { return O == eoHidden || O == eoScroll || O == eoAuto; }

bool Declares(TBaseElementStyle* S, TCSSProperty P) { return S->PropertySet.Contains(P); }

// Saves the canvas state once and restores it on every way out.
class TStateGuard {
 public:
  // Nothing is saved until Save is called, so an unused guard leaves the canvas alone. Guards on
  // one canvas must end in reverse order of saving; DrawBlock gets this by declaring clipState
  // before state.
  explicit TStateGuard(THtCanvas* C) : FC(C) {}
  ~TStateGuard() {
    if (FSaved) FC->RestoreState();
  }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;
  void Save() {
    if (FSaved) return;
    FC->SaveState();
    FSaved = true;
  }
  void Restore() {
    if (!FSaved) return;
    FC->RestoreState();
    FSaved = false;
  }

 private:
  THtCanvas* FC;
  bool FSaved = false;
};

bool TableHovered(TTableElement* T) {
  return T->BaseStyle() && (T->BaseStyle()->CurrentPC & CSSPseudoBit(pcHover)) != 0;
}

bool AnySideWithoutBorder(TBaseElementStyle* S) {
  for (int32_t side = 0; side < 4; ++side)
    if (S->BorderStyleOf(side) == lsNone) return true;
  return false;
}

}  // namespace

bool StartsOnCurrentPage(TElement* E) { return E->StartsOnCurrentPage(); }

bool PagedSplitUnclipped(TElement* E) { return E->PagedSplitUnclipped(); }

// The walk starts at the element itself, so a box that clips to the page area counts as within its
// own clip.
bool WithinPageAreaClip(TElement* E) {
  for (TElement* e = E; e; e = e->GetParent())
    if (e->ClipsToPageArea()) return true;
  return false;
}

bool PageAreaPositioned(TElement* E) { return WithinPageAreaClip(E) || E->IsPageFixed(); }

// The document, style and attribute tests come first; the walk up the parents in
// PageAreaPositioned runs only for a box that has passed them all.
bool SheetEdgeFixed(TElement* E) {
  THtDocument* d = E->Document;
  TBaseElementStyle* s = E->BaseStyle();
  return d && d->Paged && s && s->Position() == epFixed && d->PageWidthPixels >= 1 && d->PageHeightPixels >= 1 &&
         E->HasAttribute(u"data-vyk-sheet-fixed") && E->GetAttribute(u"data-vyk-sheet-edge") == u"1" &&
         !PageAreaPositioned(E);
}

void TElement::DrawOutline(const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = Document ? Document->Surface : nullptr;
  if (!s || !c || !s->OutlineVisible()) return;
  THtPen* pen = c->GetPen(PenColor(s->OutlineColor()), s->OutlineWidthPx());
  pen->SetAlignInset(true);
  pen->SetLineJoin(ljMiter);
  float off = 0;
  if (Declares(s, cspOutlineOffset)) {
    TMeasure m;
    s->GetMeasureProp(cspOutlineOffset, m, &InnerWidth, false);
    off = m.PxF();
  }
  TRectF r = Shifted(BorderRect(), DI.CX, DI.CY);
  // A positive offset moves the outline outwards: with 3, a border box from 10,10 to 110,60 is
  // outlined from 7,7 to 113,63. A negative offset draws it inside the border box.
  r = {r.Left - off, r.Top - off, r.Right + off, r.Bottom + off};
  switch (s->OutlineStyle()) {
    case lsSolid:
      pen->SetStyle(hpsSolid);
      break;
    case lsDotted:
      pen->SetStyle(hpsDot);
      break;
    case lsDashed:
      pen->SetStyle(hpsDash);
      break;
    default:
      break;  // other styles keep the pen's
  }
  // The corners take the border's radii as they are, without adding the offset; one radius above
  // zero is enough to choose the rounded form.
  float rx = 0, ry = 0;
  if (Declares(s, cspBorderRadius) || Declares(s, cspBorderTopLeftradius)) {
    TMeasure mx, my;
    s->BorderRadius(mx, my);
    rx = mx.PxF();
    ry = my.PxF();
  }
  if (rx > 0 || ry > 0) c->RoundRect(pen, r, rx, ry);
  else c->DrawRectangle(pen, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // The pen belongs to the canvas, so a dotted or dashed style must not stay on it for the next
  // user.
  pen->SetStyle(hpsSolid);
}

// Painting runs in passes, with DI.ZIndex naming the layer being painted. The box's own
// decorations appear only in the pass that equals its ZIndex. In other passes a box that is no
// stacking context still hands on to DrawInnerElements, so that descendants belonging to that
// layer are reached; a stacking context returns at once.
void TElement::DrawBlock(TFlow* Flow, const THtDrawInfo& DI) {
  THtDocument* d = Document;
  TBaseElementStyle* s = BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!s || !c) return;
  const bool ownLayer = s->ZIndex == DI.ZIndex;
  if ((HasFlag(efStackingContext) && !ownLayer) || s->CalculatedOpacity == 0) {
    // Paging takes the contents of an invisible box as printed.
    if (s->CalculatedOpacity == 0) SetFlag(efCompletelyDrawn, true, false, true, nullptr);
    return;
  }
  const TDisplayStyle display = s->Display();
  const bool tablePart = display == dsTableRow || display == dsTableCell;
  // A table row counts as in view without a test; other boxes are tested unless they are selected
  // in the designer.
  const bool ownBox = ownLayer && (HasFlag(efDesignerSelected) || display == dsTableRow || BoxInView(DI.CX, DI.CY));
  TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
  if (IsPagedRootPositioned(this)) ox = oy = eoVisible;
  // Only the vertical clip is dropped for a box split over pages; a horizontal clip set by ox
  // still applies.
  if (oy != eoVisible && PagedSplitUnclipped()) oy = eoVisible;
  const bool clips = Clips(ox) || Clips(oy);
  const TRectF border = BorderRect();
  // On screen a clipping box without height shows nothing, neither its own box nor its contents.
  // Paged output does not take this shortcut.
  const bool collapsed = !d->Paged && clips && border.Bottom - border.Top == 0;
  // CSS 2 11.1.2: clip cuts an absolutely positioned box, its own background and border
  // included, to a rectangle of its border box.
  TStateGuard clipState(c);
  std::array<float, 4> edges{};
  const TElementPosition position = s->Position();
  if ((position == epAbsolute || position == epFixed) && Declares(s, cspClip)) {
    const TRectF b = Shifted(border, DI.CX, DI.CY);
    if (s->ClipRectEdges(b.Right - b.Left, b.Bottom - b.Top, edges)) {
      clipState.Save();
      // The edges come in the order top, right, bottom, left, measured from the top left of the
      // border box. For a box at 100,50 the edges 10, 80, 40, 20 give a clip from 120,60 to
      // 180,90. Taking the maximum turns a right edge that lies before the left one into an empty
      // clip instead of an inverted one.
      c->IntersectClip(TRectF{b.Left + edges[3], b.Top + edges[0], std::max(b.Left + edges[3], b.Left + edges[1]),
                              std::max(b.Top + edges[0], b.Top + edges[2])});
    }
  }
  if (ownLayer && !collapsed && !FContentsOnly) {
    if (HasFlag(efHasBackground)) {
      TRectF r;
      // The page-area fills stand outside the ownBox test, because they can cover ground that the
      // border box does not: a box out of view still paints them. Each call sets r for the fill
      // that follows it.
      if (RootPageArea(this, DI, r) != 0) FillPageAreaColor(this, r);
      if (PageColorArea(this, r) != 0) FillPageAreaColor(this, r);
      if (PageAreaImageApplies(this, DI, r)) PaintPageAreaImage(this, DI, r);
    }
    if (ownBox) {
      if (Declares(s, cspFilter)) DrawFilterBlur(this, DI);
      const bool shadow = Declares(s, cspBoxShadow) && !tablePart && !s->BoxShadow().IsEmpty();
      const bool background = HasFlag(efHasBackground) && !tablePart;
      // An inset shadow falls on the background and would be hidden by it if drawn first; an outer
      // shadow belongs underneath.
      if (shadow && s->BoxShadow().Inset) {
        if (background) FillBackground(DI);
        DrawShadow(DI);
      } else {
        if (shadow) DrawShadow(DI);
        if (background) FillBackground(DI);
      }
      DrawBorder(DI);
      if (Declares(s, cspOutline) || Declares(s, cspOutlineStyle)) DrawOutline(DI);
    }
  }
  // This guard starts after the decorations, so the overflow clip cuts the contents but not the
  // box's own shadow, border and outline.
  TStateGuard state(c);
  if (ClipsToPageArea() && !collapsed) {
    state.Save();
    c->IntersectClip(d->FPageContentRect);
  }
  if (clips) {
    TRectF clip = Shifted(PaddingRect(), DI.CX, DI.CY);
    if (ox == eoVisible) clip.Left = -kFar, clip.Right = kFar;
    if (oy == eoVisible) clip.Top = -kFar, clip.Bottom = kFar;
    if (!c->DocumentRectInView(clip)) {
      if (!d->Paged || d->Page < 0 || !SelfFlow) return;
      // In view once the height is unbounded means the box is only above or below this page, and
      // nothing has to be recorded.
      if (c->DocumentRectInView({clip.Left, -kFar, clip.Right, kFar})) return;
      // The box is off to the side, where moving to another page would not help, yet its unprinted
      // lines would keep paging waiting for them. The first page that meets it only leaves its
      // mark, and repeated passes on that page return the same way. On a later page the mark no
      // longer matches and the lines are given up. A table cell or a completely drawn box is not
      // held back at all.
      const int32_t mark = SelfFlow->CullSkippedPage;
      if (!HasFlag(efCompletelyDrawn) && !HasFlag(efTableCell) && (mark == 0 || d->MarkIsThisPage(mark))) {
        SelfFlow->CullSkippedPage = d->PageMark();
        return;
      }
      // Held back one page at most: its remaining lines count as printed.
      SelfFlow->FirstNonPrintedBlock = SelfFlow->LastBlocktoPrint;
      SelfFlow->CullSkippedPage = d->PageMark();
      return;
    }
    // A static box does not clip in passes above its own layer: with ZIndex 0 it clips in pass 0
    // but not in pass 1, so descendants painted in the higher layer are not cut by it. A
    // positioned box clips in whichever pass gets here.
    if (!collapsed && (s->Position() != epStatic || DI.ZIndex <= s->ZIndex)) {
      state.Save();
      // On a continuation page the contents go on from the top of the page, so the clip opens
      // upwards to 0. This has to follow the view test above, which needs the real rectangle.
      if (d->Paged && !StartsOnCurrentPage()) clip.Top = 0;
      // Rounded clipping needs hidden or auto on both axes; with scroll or visible on either one
      // the plain rectangle is used.
      const bool rounded = (ox == eoHidden || ox == eoAuto) && (oy == eoHidden || oy == eoAuto) &&
                           Declares(s, cspBorderTopLeftradius);
      if (rounded) {
        std::unique_ptr<THtPath> p(OverflowClipPath(clip));
        c->IntersectClip(p.get());
      } else {
        c->IntersectClip(clip);
      }
    }
  }
  if (!collapsed) DrawInnerElements(Flow, DI);
  // Editing marks over the contents: a cell of the table's selected column is marked as
  // selected; in the designer grid a hovered table frames its cells that lack a border.
  if (ownBox && s->CalculatedOpacity != 0) {
    // Lifts the overflow and page-area clips so the marks can reach the border edge. The CSS clip
    // held by clipState stays in force until the method returns.
    state.Restore();
    if (HasFlag(efDesignerSelected)) DrawDesignerSelection(this, DI);
    TTableCell* cell = display == dsTableCell ? HtAsTableCell(this) : nullptr;
    if (TTableElement* table = cell ? cell->Table() : nullptr) {
      // The selected column takes precedence: such a cell gets the selection mark and no grid
      // frame, even while its table is hovered.
      if (table->SelectedColumn == cell->Col)
        DrawDesignerSelection(this, DI);
      else if (d->DesignerGrid && TableHovered(table) && AnySideWithoutBorder(s))
        DrawCellGridFrame(this, DI);
    }
    if (s->PropertySet.Contains(cspBoxReflect)) DrawBoxReflect(this, DI);
  }
}

// Paints an inline element in one of two ways. The normal call paints everything except a border
// that is held back by a split; the call made through DrawSplitInlineEdges, with FSplitEdgesOnly
// set, paints that border alone. The two conditions on split must stay opposite, or the border
// would be painted twice or not at all.
void TElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  // Borders of an inline split around a block-level box wait for its end mark, as
  // inline borders paint over the backgrounds of the block boxes (CSS 2.1 appendix E).
  const bool split = HasFlag(efHasBorder) && InlineHoldsBlockBox(this);
  if (FSplitEdgesOnly) {
    if (split) DrawBorder(DI);
    return;
  }
  if (HasFlag(efHasBackground)) FillBackground(DI);
  if (HasFlag(efHasBorder) && !split) DrawBorder(DI);
  if (Declares(s, cspOutline) || Declares(s, cspOutlineStyle)) DrawOutline(DI);
  if (IsReplacedElement()) DrawInnerElements(Flow, DI);
  if (HasFlag(efDesignerSelected)) DrawDesignerSelection(this, DI);
  if ((s->CurrentPC & CSSPseudoBit(pcLink)) && Document && Document->Paged) DrawLinkAreas(this);
}

// An element that is not inline, or is at its first run, is drawn whole through Draw. Later runs
// of an inline element must not repeat that; they only add the held-back border at the end mark
// and close a link in paged output.
void TElement::DrawRun(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  if (s->Display() != dsInline || Run == FirstRun()) {
    Draw(Flow, DI);
    return;
  }
  if (Run && Run->Flags.Contains(trfInlineEnd)) DrawSplitInlineEdges(Flow, Run, DI);
  TBaseElementStyle* rs = Run && Run->E ? Run->E->BaseStyle() : nullptr;
  if (Document && Document->Paged && Document->Surface && rs && (rs->CurrentPC & CSSPseudoBit(pcLink)))
    Document->Surface->EndLink();
}

void TElement::DrawSplitInlineEdges(TFlow* Flow, THtLineBlock* Run, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() != dsInline || !HasFlag(efHasBorder) || !Run || Run->E != this ||
      !Run->Flags.Contains(trfInlineEnd) || Run == FirstRun())
    return;
  // The request travels in a member because Draw has no parameter for it, and DrawInline reads it.
  // It must be cleared after the call, or the element's next painting would stop after its border.
  FSplitEdgesOnly = true;
  Draw(Flow, DI);
  FSplitEdgesOnly = false;
}

// Gives the rectangle the designer frames, following a resize in progress. The handles are
// numbered row by row: 1 to 3 along the top, 4 and 5 at the left and right, 6 to 8 along the
// bottom. The side opposite the dragged handle stays put: for a box from 100 to 300 and a user
// width of 150, handle 4 gives 150 to 300 and handle 5 gives 100 to 250. A user size of zero
// leaves its axis unchanged.
TRectF SizingRect(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  TRectF r = E->OuterRect;
  if (s && s->Display() == dsInline && E->FirstRun()) r = E->FirstRun()->R();
  THtDocument* d = E->Document;
  if (!s || !d || s->Resize() == erNone || d->SizingHandle == 0) return r;
  const float uw = float(E->GetUserWidth()), uh = float(E->GetUserHeight());
  const int32_t h = d->SizingHandle;
  if (uw != 0) {
    if (h == 1 || h == 4 || h == 6) r.Left = r.Right - uw;
    if (h == 3 || h == 5 || h == 8) r.Right = r.Left + uw;
  }
  if (uh != 0) {
    if (h == 1 || h == 2 || h == 3) r.Top = r.Bottom - uh;
    if (h == 6 || h == 7 || h == 8) r.Bottom = r.Top + uh;
  }
  return r;
}

// Draws a disc with a lighter spot for kind 1, otherwise a framed square. Size is half the extent,
// so size 5 covers 10 units around X,Y. The document and its surface must exist, as they are not
// tested here.
void DrawSizingHandle(TElement* E, float X, float Y, int32_t Size, uint32_t Color, uint8_t Kind) {
  THtCanvas* c = E->Document->Surface;
  THtBrushClass bc = c->ClassType()->BrushClass();
  const float sz = float(Size);
  if (Kind == 1) {
    std::unique_ptr<THtBrush> outer(bc->Create(E->BrushColor(Color)));
    c->FillEllipse(outer.get(), X - sz, Y - sz, 2 * sz, 2 * sz);
    std::unique_ptr<THtBrush> inner(bc->Create(E->BrushColor(HtLightenColor(Color, 60))));
    const float half = float(Size / 2);
    c->FillEllipse(inner.get(), X - 1 - half, Y - 1 - half, half + 1, half + 1);
    return;
  }
  std::unique_ptr<THtBrush> fill(bc->Create(E->BrushColor(Color & 0x50FFFFFFu)));
  c->FillRectangle(fill.get(), X - sz, Y - sz, 2 * sz, 2 * sz);
  c->DrawRectangle(c->GetPen(E->PenColor(Color), 1), X - sz, Y - sz, 2 * sz, 2 * sz);
}

void DrawDesignerSelection(TElement* E, const THtDrawInfo& DI) {
  THtDocument* d = E->Document;
  TBaseElementStyle* s = E->BaseStyle();
  THtCanvas* c = d ? d->Surface : nullptr;
  // A selection colour with zero alpha switches off all the marks, the sizing handles included.
  if (!c || !s || (d->DesignerSelectionColor >> 24) == 0) return;
  const uint32_t color = d->DesignerSelectionColor;
  const TRectF r = Shifted(SizingRect(E), DI.CX, DI.CY);
  const bool cell = E->HasFlag(efTableCell);
  const TElementResize resize = s->Resize();
  if (d->HighlightCurrentBlock && (!d->Selection || d->Selection->Empty())) {
    // The fill is inset by one unit on each side, so the box must be larger than 2 both ways to
    // leave anything to fill. Resizable boxes other than cells get the frame without the fill.
    if ((resize == erNone || cell) && r.Right - r.Left > 2 && r.Bottom - r.Top > 2) {
      std::unique_ptr<THtBrush> fill(c->ClassType()->BrushClass()->Create(E->BrushColor((color & 0xFFFFFFu) | 0x10000000u)));
      c->FillRectangle(fill.get(), r.Left + 1, r.Top + 1, r.Right - r.Left - 2, r.Bottom - r.Top - 2);
    }
    THtPen* pen = c->GetPen(E->PenColor(color & 0x80FFFFFFu), 1);
    pen->SetStyle(hpsSolid);
    // Smoothing stays off for the frame and the handles that follow; it is switched on again at
    // the end, so a return added in between would leave it off.
    c->SetSmoothingMode(false);
    if (!cell) c->DrawRectangle(pen, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
  if (resize != erNone && !cell && d->EnableResize) {
    const uint32_t h = d->ProportionalSizing ? 0xA0FF5050u : uint32_t(HtColorToARGB(int32_t(0xFF00000Du)));
    // Handles grow as the view shrinks, by the square root of the scale: 5 at scale 1, 10 at scale
    // 0.25. The lower bound avoids a division by zero.
    const int32_t size = int32_t(HtRound(5 / std::sqrt(std::max(c->Scene.Scale, 0.0001f))));
    const float mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
    // Handles in the middle of a side change one dimension only, so an image kept in proportion
    // goes without them and keeps its corners.
    if (!(E->Tag() == u"img" && d->ProportionalImageResize)) {
      if (resize == erBoth || resize == erHorizontal) {
        DrawSizingHandle(E, r.Left, my, size, h, 2);
        DrawSizingHandle(E, r.Right, my, size, h, 2);
      }
      if (resize == erBoth || resize == erVertical) {
        DrawSizingHandle(E, mx, r.Top, size, h, 2);
        DrawSizingHandle(E, mx, r.Bottom, size, h, 2);
      }
    }
    if (resize == erBoth) {
      c->DrawRectangle(c->GetPen(E->PenColor(h), 1), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      DrawSizingHandle(E, r.Left + 1, r.Top + 1, size, h, 2);
      DrawSizingHandle(E, r.Right - 1, r.Top + 1, size, h, 2);
      DrawSizingHandle(E, r.Left + 1, r.Bottom - 1, size, h, 2);
      DrawSizingHandle(E, r.Right - 1, r.Bottom - 1, size, h, 2);
    }
  }
  c->SetSmoothingMode(true);
}

// Reflections are not painted: the hook is where a host's painting would go.
void DrawBoxReflect(TElement* /*E*/, const THtDrawInfo& /*DI*/) {}

void DrawCellGridFrame(TElement* E, const THtDrawInfo& DI) {
  THtCanvas* c = E->Document ? E->Document->Surface : nullptr;
  if (!c) return;
  const TRectF r = Shifted(E->BorderRect(), DI.CX, DI.CY);
  // The frame lies half a unit outside the border box, so a cell from 10 to 50 is framed from 9.5
  // to 50.5.
  c->DrawRectangle(c->GetPen(E->PenColor(0xA0E0E0FFu), 1), r.Left - 0.5f, r.Top - 0.5f, r.Right - r.Left + 1,
                   r.Bottom - r.Top + 1);
}

void DrawLinkAreas(TElement* E) {
  THtDocument* d = E->Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || !d->Paged || !d->ExportHyperlinks) return;
  const String href = E->GetAttribute(u"href");
  c->BeginLink(href, E->GetAttribute(u"title"));
  // One area per line the link covers, over all of its content on that line (its own
  // blocks are only its edges).
  const int32_t start = E->StartLine(), end = E->EndLine();
  const float dx = E->SurfaceLeft(), dy = E->SurfaceTop();
  // RectsEx takes the line counted from the element's first line, and its result needs the surface
  // offset added.
  for (int32_t line = start; line <= end; ++line) {
    float hang = 0;
    TRectF r = E->RectsEx(line - start, false, hang);
    r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    c->DrawLink(r, href, false);
    // The hanging part gets an area of its own next to the line's: with a right edge at 200 and a
    // hang of 12 it spans 200 to 212.
    if (hang > 0) c->DrawLink({r.Right, r.Top, r.Right + hang, r.Bottom}, href, false);
  }
}

}  // namespace vyk
