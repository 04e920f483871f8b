// Painting a table: its own box, the background layers of column groups, columns, row
// groups, rows and cells, the caption, header and body rows and the row-group borders,
// once per z-layer; in paged output only the rows of the current page's slice, with the
// header repeated and spanning cells continued from earlier pages, after which the
// paging fields advance for the next page. Also the designer's add-row and add-column
// marks and the hit test of the border box.
#include <algorithm>

#include "platform/rtl/Switches.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/ElementShadow.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/Flow.h"

namespace vyk {

namespace {

// A null element or one without a style counts as dsNone, so callers need not test for either
// first.
TDisplayStyle DisplayOf(TElement* E) { return E && E->BaseStyle() ? E->BaseStyle()->Display() : dsNone; }

bool TableDisplay(TElement* E) { return DisplayOf(E) == dsTable || DisplayOf(E) == dsInlineTable; }

bool HasBorderStyle(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && (s->GeneralProps & CSSGeneralBit(cgBorder));
}

bool PagedTableLayersOff() {
  static const bool off = platform::SwitchIsSet("PAGEDTABLEZ");
  return off;
}

// The first and last "tr" children of G, the first looked for from the front and the
// last from the back: a paged table draws the groups of every page.
bool GroupRows(TElement* G, TElement*& First, TElement*& Last) {
  First = Last = nullptr;
  const int32_t count = G->Count();
  int32_t at = 0;
  for (; at < count && !First; ++at)
    if (HtAsTableRow(G->ChildNodes(at))) First = TElement::From(G->ChildNodes(at));
  if (!First) return false;
  Last = First;
  // Here at is one past the first row, so a lone row stays both first and last. With the children
  // text, tr, text, tr the first is found at 1, and the search from 3 down to 2 stops at once at
  // 3.
  for (int32_t i = count - 1; i >= at; --i)
    if (HtAsTableRow(G->ChildNodes(i))) {
      Last = TElement::From(G->ChildNodes(i));
      break;
    }
  return true;
}

// The group's rectangle is made from its rows: left, top and right from the first, the bottom from
// the last. Unlike in PaintOwnerInto it stays on the group afterwards.
void DrawGroupBorder(TElement* G, TElement* First, TElement* Last, const THtDrawInfo& L) {
  G->OuterRect = First->OuterRect;
  G->OuterRect.Bottom = Last->OuterRect.Bottom;
  G->CalcRects();
  G->DrawBorder(L);
}

// Paints Owner's background into R: the owner's rectangle and display are lent for the
// time of the call and restored also when painting raises.
void PaintOwnerInto(TElement* Owner, const TRectF& R, const THtDrawInfo& DI) {
  TBaseElementStyle* s = Owner->BaseStyle();
  if (!s || s->Visibility != cvVisible) return;
  const TRectF saved = Owner->OuterRect;
  const TDisplayStyle display = s->FDisplay;
  struct TRestore {
    TElement* E;
    TRectF Rect;
    TDisplayStyle Display;
    ~TRestore() {
      E->OuterRect = Rect;
      E->BaseStyle()->FDisplay = Display;
      E->CalcRects();
    }
  } restore{Owner, saved, display};
  Owner->OuterRect = R;
  if (display == dsInline) s->FDisplay = dsBlock;
  Owner->CalcRects();
  Owner->FillBackground(DI);
}

// The border box of C in the row's client space, shifted to the table's client space.
TRectF CellBox(TElement* Row, TElement* C) {
  // Cell rectangles count from the row's inner corner. With that corner at 2, 40 a cell box of
  // 10..60 by 0..20 becomes 12..62 by 40..60.
  TRectF r = C->BorderRect();
  const TRectF inner = Row->InnerRect();
  return {r.Left + inner.Left, r.Top + inner.Top, r.Right + inner.Left, r.Bottom + inner.Top};
}

}  // namespace

void TTableElement::BeforeCalcLayout() {
  TElement::BeforeCalcLayout();
  NextPictureSerial();
  // Paging starts again from the top after a new layout. An index of -1 means that no row is done
  // or cut yet, and the header repeats until a page shows it to be too tall.
  FirstBodyRow = 0;
  LastDoneBodyRow = CutRowGoesOn = CutRowCutOffAt = -1;
  CutRowRest = CutRowCutOff = 0;
  RepeatCount = SkipCount = 0;
  SpanCut = false;
  FirstHeaderRow = 0;
  LastDoneHeaderRow = -1;
  LastHeaderRow = 0;
  HeaderRepeat = true;
  HeaderCutAtTop = HeaderGoesOn = false;
  HeaderRest = HeaderCutOff = 0;
}

bool TTableElement::ContainsPoint(float X, float Y, float OffsetX, float OffsetY, bool, bool Outside) {
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == dsNone) return false;
  const TElementPosition p = s->Position();
  if (Outside && p != epAbsolute && p != epFixed && p != epRunning) return false;
  const TRectF b = BorderRect();
  const float x = X - OffsetX, y = Y - OffsetY;
  // Left and top edges belong to the box, right and bottom edges do not, so boxes that share an
  // edge are not both hit there.
  return x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
}

// A table whose display is neither table nor inline-table paints its rows' backgrounds together
// with its own, because DrawTableLayer does so only for those two displays. The rows need the
// client origin, hence the moved copy.
void TTableElement::FillBackground(const THtDrawInfo& DI) {
  TElement::FillBackground(DI);
  if (TableDisplay(this)) return;
  THtDrawInfo copy = DI;
  vyk::AddClientOrigin(this, copy);
  FillRowBackgrounds(0, RowCount - 1, copy);
}

void TTableElement::DrawBorder(const THtDrawInfo& DI) {
  // With AttrCellBorders and border attributes the outer border is left out in paged output and
  // where page breaks are not shown, unless the style asks for two or more columns. A missing
  // style counts as one column.
  if (AttrCellBorders && HasBorderAttrs()) {
    const int32_t columns = BaseStyle() ? BaseStyle()->ColumnCount() : 1;
    if (columns < 2 && Document && (Document->Paged || !Document->ShowPageBreaks)) return;
  }
  TElement::DrawBorder(DI);
}

// Paints from back to front: column and row groups, rows, then cells, so that an inner background
// covers the outer one. First and Last are grid rows with the header rows counted first; an empty
// range such as 0 .. -1 paints nothing.
void TTableElement::FillRowBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI) {
  FillGroupBackgrounds(First, Last, DI);
  // A row is filled as one box only without horizontal spacing; otherwise the fill would run
  // through the gaps between its cells.
  if (HCellSpacing == 0)
    for (int32_t i = First; i <= Last; ++i)
      if (TTableRow* r = Row(i); r && r->HasFlag(efHasBackground)) {
        THtDrawInfo copy = DI;
        r->AdjustDrawInfo(copy);
        r->FillBackground(copy);
      }
  const bool paged = Document && Document->Paged;
  for (int32_t i = First; i <= Last; ++i) {
    TTableRow* r = Row(i);
    if (!r) continue;
    THtDrawInfo rd = DI;
    r->AdjustDrawInfo(rd);
    // On screen, rows out of view are skipped. In paged output the caller has already picked the
    // rows, so the view test does not apply.
    if (!(paged || r->BoxInView(rd.CX, rd.CY)) || r->Count() == 0) continue;
    vyk::AddClientOrigin(r, rd);
    for (int32_t k = 0; k < r->Count(); ++k) {
      TElement* c = From(r->ChildNodes(k));
      if (DisplayOf(c) != dsTableCell) continue;
      THtDrawInfo cd = rd;
      c->AdjustDrawInfo(cd);
      c->FillBackground(cd);
    }
  }
}

void TTableElement::FillGroupBackgrounds(int32_t First, int32_t Last, const THtDrawInfo& DI) {
  if (First > Last) return;
  const bool noSpacing = HCellSpacing == 0 && VCellSpacing == 0;
  const bool paged = Document && Document->Paged;
  // Column owners: the group (when it is a colgroup with a background) and the column.
  const int32_t n = std::min<int32_t>(ColDescCount, int32_t(ColDesc.size()));
  // One entry per described column: its colgroup first, the column itself second. Either stays
  // null when it has no background or is not displayed, and a list without owners saves the walk
  // over the cells.
  std::vector<std::pair<TElement*, TElement*>> owners(size_t(std::max(0, n)), {nullptr, nullptr});
  bool anyColumn = false;
  for (int32_t i = 0; i < n; ++i) {
    TElement* col = ColDesc[size_t(i)];
    if (!col || DisplayOf(col) == dsNone) continue;
    TElement* group = col->GetParent();
    if (group && group != this && DisplayOf(group) == dsNone) continue;
    if (group && group->Tag() == u"colgroup" && group->HasFlag(efHasBackground)) owners[size_t(i)].first = group;
    if (col->HasFlag(efHasBackground)) owners[size_t(i)].second = col;
    anyColumn = anyColumn || owners[size_t(i)].first || owners[size_t(i)].second;
  }
  // Paints Paint(owner list of a cell) into each cell of the rows First .. Last.
  const auto eachCell = [&](int32_t From, int32_t To, const auto& Paint) {
    // The draw info handed to Paint has the row's adjustment but not its client origin; CellBox
    // adds that offset to the box instead.
    for (int32_t i = From; i <= To; ++i) {
      TTableRow* r = Row(i);
      if (!r) continue;
      THtDrawInfo rd = DI;
      r->AdjustDrawInfo(rd);
      if (!(paged || r->BoxInView(rd.CX, rd.CY))) continue;
      for (int32_t k = 0; k < r->Count(); ++k) {
        TTableCell* c = HtAsTableCell(r->ChildNodes(k));
        if (!c || DisplayOf(c) != dsTableCell) continue;
        Paint(r, c, rd);
      }
    }
  };
  if (anyColumn)
    eachCell(First, Last, [&](TTableRow* R, TTableCell* C, const THtDrawInfo& RD) {
      // The column a cell starts in decides alone: a cell over columns 1 to 3 takes the background
      // of column 1. Cells past the described columns have no owner.
      if (C->Col >= owners.size()) return;
      const TRectF box = CellBox(R, C);
      if (TElement* g = owners[C->Col].first) PaintOwnerInto(g, box, RD);
      if (TElement* col = owners[C->Col].second) PaintOwnerInto(col, box, RD);
    });
  const int32_t headers = Header->Count();
  const auto groupOf = [&](int32_t GridRow) -> TElement* {
    TTableRow* r = Row(GridRow);
    if (!r) return nullptr;
    // The foot's rows are known by their place in the body list, so the header count is taken off:
    // with 2 header rows, grid row 7 is body row 5.
    const int32_t bodyIndex = GridRow - headers;
    if (TFoot && bodyIndex >= TFootFrom && bodyIndex <= TFootTo) return TFoot;
    return r->GetParent();
  };
  for (int32_t i = First; i <= Last;) {
    TElement* g = groupOf(i);
    int32_t j = i;
    while (j + 1 <= Last && groupOf(j + 1) == g) ++j;
    if (g && g != this && g->HasFlag(efHasBackground) && DisplayOf(g) == dsTableRowGroup) {
      if (noSpacing) {
        // Starts inside out so that the first row found sets all four sides. Without a row Left
        // stays greater than Right and nothing is painted.
        TRectF box{1e30f, 1e30f, -1e30f, -1e30f};
        for (int32_t k = i; k <= j; ++k)
          if (TTableRow* r = Row(k)) {
            const TRectF b = r->BorderRect();
            box = {std::min(box.Left, b.Left), std::min(box.Top, b.Top), std::max(box.Right, b.Right),
                   std::max(box.Bottom, b.Bottom)};
          }
        if (box.Left <= box.Right) PaintOwnerInto(g, box, DI);
      } else {
        // With spacing the group is painted cell by cell, which leaves the gaps to the table's own
        // background.
        eachCell(i, j, [&](TTableRow* R, TTableCell* C, const THtDrawInfo& RD) { PaintOwnerInto(g, CellBox(R, C), RD); });
      }
    }
    i = j + 1;
  }
}

// Called once for shadow and background and once for the border. The caption lies outside the box,
// so the top moves down by its height and back again: top 100 with a caption of 20 gives 120
// meanwhile. CalcRects follows both moves to keep the derived rectangles in step. The caller must
// have checked that there is a style.
void TTableElement::DrawBox(const THtDrawInfo& DI, bool Border) {
  TBaseElementStyle* s = BaseStyle();
  const float shift = Caption ? Caption->CalcHeight() : 0;
  OuterRect.Top += shift;
  CalcRects();
  if (Border) {
    if (HasFlag(efHasBorder)) DrawBorder(DI);
  } else {
    if (!s->BoxShadow().IsEmpty()) DrawShadow(DI);
    FillBackground(DI);
  }
  OuterRect.Top -= shift;
  CalcRects();
}

void TTableElement::DrawTable(TFlow* Flow, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  THtDocument* d = Document;
  // A table without rows has no body to paint: not even its own box.
  if (!s || !d || Body->Count() + Header->Count() == 0) return;
  const bool paged = d->Paged;
  if (!paged && !TableDisplay(this)) {
    const TElementOverflow ox = s->OverflowX(), oy = s->OverflowY();
    const TRectF b = BorderRect();
    if ((ox != eoVisible || oy != eoVisible) && b.Bottom - b.Top == 0) return;
  }
  // DI stays in the space of the table's own box, while l is moved to the client origin, where
  // caption and rows are placed. DrawBox needs the first, the painting of rows the second.
  THtDrawInfo l = DI;
  vyk::AddClientOrigin(this, l);
  if (paged) {
    DrawPagedTable(Flow, l, DI);
    return;
  }
  const bool ownLayer = DI.ZIndex == s->ZIndex;
  // Deliberately a stacking context paints all its layers in its own layer's pass only,
  // as block boxes do; its parent's other passes would paint its rows again.
  if (HasFlag(efStackingContext) && !ownLayer) return;
  // The background goes under the rows and the border, drawn further down, over them.
  if (ownLayer) DrawBox(DI, false);
  if (Count() > 0) {
    if (HasFlag(efStackingContext) && !ElementRareData().FZLayers.empty())
      for (int32_t z : ElementRareData().FZLayers) DrawTableLayer(z, l, DI);
    else
      DrawTableLayer(l.ZIndex, l, DI);
    if (ownLayer) DrawBox(DI, true);
    if (HasFlag(efDesignerSelected)) DrawDesignerSelection(this, DI);
    DrawMarks(l);
  }
}

// Paints one layer from back to front: caption, header, body backgrounds, group borders, body
// rows. Z is the layer handed down to the rows, while DI still carries the one the table was
// called for.
void TTableElement::DrawTableLayer(int32_t Z, const THtDrawInfo& L, const THtDrawInfo& DI) {
  THtDrawInfo layer = L;
  layer.ZIndex = Z;
  TBaseElementStyle* s = BaseStyle();
  const bool backgrounds = DI.ZIndex == s->ZIndex && TableDisplay(this);
  if (Caption) Caption->Draw(SelfFlow.get(), layer);
  const int32_t headers = Header->Count();
  if (headers > 0) {
    if (backgrounds) FillRowBackgrounds(0, headers - 1, layer);
    for (int32_t i = 0; i < headers; ++i)
      if (TTableRow* r = Row(i); r && r->BoxInView(layer.CX, layer.CY)) r->Draw(SelfFlow.get(), layer);
  }
  if (backgrounds) FillRowBackgrounds(headers, RowCount - 1, layer);
  for (int32_t i = 0; i < TBodies->Count(); ++i) {
    TElement* g = TBodies->Items(i);
    if (g->BaseStyle()) g->BaseStyle()->CalculatedOpacity = s->CalculatedOpacity;
    TElement *first, *last;
    if (g->BaseStyle() && g->BaseStyle()->ZIndex == DI.ZIndex && HasBorderStyle(g) && GroupRows(g, first, last))
      DrawGroupBorder(g, first, last, layer);
  }
  for (int32_t i = headers; i < RowCount; ++i)
    if (TTableRow* r = Row(i); r && r->BoxInView(layer.CX, layer.CY)) r->Draw(SelfFlow.get(), layer);
}

void TTableElement::DrawMarks(const THtDrawInfo& L) {
  THtDocument* d = Document;
  THtCanvas* c = d ? d->Surface : nullptr;
  if (!c || (AddRowMark < 0 && AddColMark < 0)) return;
  const uint32_t color = d->DesignerSelectionColor;
  const auto mark = [&](float X, float Y, float RX, float RY, float RW, float RH) {
    c->FillEllipse(c->GetBrush(color), X - 8, Y - 8, 16, 16);
    c->DrawRectangle(c->GetPen(color, 1), RX, RY, RW, RH);
    THtPen* white = c->GetPen(0xFFFFFFFFu, 3);
    c->DrawLine(white, X - 5, Y, X + 5, Y);
    c->DrawLine(white, X, Y - 5, X, Y + 5);
  };
  if (AddRowMark >= 0 && RowCount > 0 && AddColMark < 0) {
    // AddRowMark is the index a new row would get. Below RowCount the mark sits on the top edge of
    // that row; at RowCount it sits on the bottom of the last one, so with 3 rows mark 3 uses the
    // bottom of row 2.
    TTableRow* r = Row(std::min(AddRowMark, RowCount - 1));
    float x = r->SurfaceLeft() + r->OuterRect.Left, y = r->SurfaceTop() + r->OuterRect.Top;
    if (AddRowMark >= 1 && AddRowMark >= RowCount) {
      TTableRow* above = Row(AddRowMark - 1);
      x = above->SurfaceLeft() + above->OuterRect.Left;
      y = above->SurfaceTop() + above->OuterRect.Bottom;
    }
    mark(x, y, x, y - 1, CalcWidth(), 3);
  }
  if (AddColMark >= 0) {
    const float x = L.CX + Columns->ColumnLeft(AddColMark, 1) + InnerDeltaX(), y = L.CY - 8;
    mark(x, y, x - 1, y + 8, 3, CalcHeight());
  }
}

// Paints background and border, not the text, of a cell from an earlier page that still covers
// column C. The search goes up from the row above FirstBodyRow and ends at the first row with a
// cell there. FirstBodyRow must already be 0 or more.
void TTableElement::ContinueSpanningCell(int32_t C, const THtDrawInfo& L) {
  TTableRow* top = HtAsTableRow(Body->Items(FirstBodyRow));
  if (!top) return;
  for (int32_t i = FirstBodyRow - 1; i >= 0; --i) {
    TTableRow* r = HtAsTableRow(Body->Items(i));
    TTableCell* cell = r ? r->Cells(C) : nullptr;
    if (!cell) continue;
    // A cell in row 3 with span 4 ends in row 3 + 4 - 1 = 6, so it is continued on a page that
    // starts at row 5 but not on one that starts at 7.
    const int32_t span = cell->RowSpan();
    // Deliberately a span that ended above the page is not continued.
    if (span < 2 || i + span - 1 < FirstBodyRow) return;
    TTableRow* end = HtAsTableRow(Body->Items(std::min(Body->Count() - 1, i + span - 1)));
    const TRectF savedRow = r->OuterRect, savedCell = cell->OuterRect;
    // The row is lent the place of the page's first row at its own height, and the cell is
    // stretched to the bottom of the last row it covers, measured from the row's new top. Both
    // rectangles are put back below, so the layout stays as it was.
    r->OuterRect.Bottom = top->OuterRect.Top + (savedRow.Bottom - savedRow.Top);
    r->OuterRect.Top = top->OuterRect.Top;
    r->CalcRects();
    cell->OuterRect.Bottom = end->OuterRect.Bottom - r->OuterRect.Top;
    cell->CalcRects();
    THtDrawInfo rd = L;
    vyk::AddClientOrigin(r, rd);
    cell->FillBackground(rd);
    cell->DrawBorder(rd);
    r->OuterRect = savedRow;
    cell->OuterRect = savedCell;
    r->CalcRects();
    cell->CalcRects();
    return;
  }
}

void TTableElement::DrawPagedTable(TFlow*, const THtDrawInfo& L, const THtDrawInfo& DI) {
  TBaseElementStyle* s = BaseStyle();
  const bool ownLayer = DI.ZIndex == s->ZIndex;
  // One draw info per z-layer. A stacking context paints its layers in the call for its own layer;
  // calls for others return before a paging field changes. An empty layer list still gives one
  // pass, with layer 0. Otherwise the single pass keeps the caller's layer.
  std::vector<THtDrawInfo> passes;
  if (HasFlag(efStackingContext) && !PagedTableLayersOff()) {
    if (!ownLayer) return;
    const std::vector<int32_t>& zLayers = ElementRareData().FZLayers;
    const size_t n = std::max<size_t>(1, zLayers.size());
    for (size_t k = 0; k < n; ++k) {
      THtDrawInfo p = L;
      p.ZIndex = k < zLayers.size() ? zLayers[k] : 0;
      passes.push_back(p);
    }
  } else {
    passes.push_back(L);
  }
  // With body rows present, a header that neither fits nor is cut at the top holds the table back:
  // nothing is painted and the paging fields stay, so the same rows are still due.
  if (!HeaderFit && !HeaderCutAtTop && Body->Count() > 0) return;
  const bool bodyRows = Body->Count() > 0 && LastBodyRow >= std::max(0, FirstBodyRow);
  const bool headerRows = Header->Count() > 0 && LastHeaderRow >= FirstHeaderRow;
  if (!bodyRows && !headerRows) return;
  if (ownLayer) {
    DrawBox(DI, false);
    DrawBox(DI, true);
  }
  if (Count() == 0) return;
  EnsureSelfFlow();
  FirstBodyRow = std::max(0, FirstBodyRow);
  if (Caption && FirstBodyRow == 0 && (LastHeaderRow >= FirstHeaderRow || LastBodyRow >= FirstBodyRow))
    for (const THtDrawInfo& p : passes) Caption->Draw(SelfFlow.get(), p);
  const int32_t headers = Header->Count();
  if ((HeaderRepeat || !HeaderFit) && headers > 0) {
    const int32_t from = FirstHeaderRow;
    if (ownLayer) FillRowBackgrounds(from, headers - 1, L);
    for (const THtDrawInfo& p : passes)
      for (int32_t i = from; i <= LastHeaderRow && i < headers; ++i)
        if (TTableRow* r = Row(i)) r->Draw(SelfFlow.get(), p);
    // A header that went on over pages is too tall to repeat.
    if (!StartsOnCurrentPage() && (FirstHeaderRow > 0 || HeaderGoesOn) && LastHeaderRow == headers - 1 && HeaderWhole)
      HeaderRepeat = false;
    // Picks the next page's first header row. With 3 header rows printed whole, a repeating header
    // starts again at 0 and one that no longer repeats gets 3, past its end. If the page ended
    // with row 1 the next starts at 2, or at 1 again when that row was cut.
    if (HeaderWhole)
      FirstHeaderRow = HeaderRepeat && LastHeaderRow == headers - 1 ? 0 : LastHeaderRow + 1;
    else
      FirstHeaderRow = LastHeaderRow;
    HeaderGoesOn = !HeaderWhole && HeaderCutAtTop;
    HeaderRest = HeaderGoesOn ? HeaderCutOff : 0;
    LastDoneHeaderRow = std::max(-1, FirstHeaderRow - 1);
  }
  if (Body->Count() > 0) {
    const int32_t first = FirstBodyRow, last = std::min(LastBodyRow, Body->Count() - 1);
    if (ownLayer && first <= last) {
      // cursor is the next column not yet covered by a cell of the page's first row. The gaps may
      // belong to cells from earlier pages: with cells of one column at 0 and 3, columns 1 and 2
      // are tried, then those right of the last cell.
      int32_t cursor = 0;
      TTableRow* top = HtAsTableRow(Body->Items(first));
      for (int32_t i = 0; top && i < top->Count(); ++i) {
        TTableCell* c = HtAsTableCell(top->ChildNodes(i));
        if (!c || !ExactlyOfClassNamed(c, "TTableCell")) continue;
        for (; cursor < c->Col; ++cursor) ContinueSpanningCell(cursor, L);
        cursor = c->Col + c->ColSpan;
      }
      for (; cursor < ColCount; ++cursor) ContinueSpanningCell(cursor, L);
    }
    if (ownLayer) {
      if (SkipCount < 1) {
        FillRowBackgrounds(first + headers, last + headers, L);
      } else {
        // The skipped body rows split the range in two. With 1 header row, body rows 4 to 12 and 3
        // rows skipped from 6 on, the grid ranges are 5 to 6 and 10 to 13.
        FillRowBackgrounds(first + headers, SkipFirst + headers - 1, L);
        FillRowBackgrounds(SkipFirst + SkipCount + headers, last + headers, L);
      }
    }
    // The layer is the outer loop, so that a later layer of an early row can cover the earlier
    // layers of the rows below it.
    for (const THtDrawInfo& p : passes)
      for (int32_t i = first; i <= last; ++i) {
        if (SkipCount > 0 && i >= SkipFirst && i < SkipFirst + SkipCount) continue;
        if (TElement* r = Body->Items(i)) r->Draw(SelfFlow.get(), p);
      }
    const auto drawGroup = [&](TElement* g) {
      TElement *a, *b;
      if (!HasBorderStyle(g) || !GroupRows(g, a, b)) return;
      TTableRow* ra = HtAsTableRow(a);
      TTableRow* rb = HtAsTableRow(b);
      // Row is a grid index, so the page's body range is shifted by the header count first. A
      // group that reaches only partly into the page passes as well.
      if (ra && rb && ra->Row <= last + headers && rb->Row >= first + headers) {
        DrawGroupBorder(g, a, b, L);
        GroupsToFit.push_back(g);
      }
    };
    if (BodyGroupsPlain) {
      // The groups that reach into the page's rows are the groups of those rows.
      const TElement* drawn = nullptr;
      for (int32_t i = std::max(0, first); i <= last; ++i) {
        TElement* g = Body->Items(i) ? Body->Items(i)->GetParent() : nullptr;
        if (g == drawn || !IsBodyGroup(g)) continue;
        drawGroup(g);
        drawn = g;
      }
    } else {
      for (int32_t i = 0; i < TBodies->Count(); ++i) drawGroup(TBodies->Items(i));
    }
  }
  // Where the next page goes on.
  const int32_t last = LastBodyRow;
  // Cleared first, so that only the last branch below, for a row really cut, names a row to go on
  // with.
  CutRowGoesOn = -1;
  CutRowRest = 0;
  if (SpanCut && SpanCutFirst <= last) {
    // A cut spanning cell sends the next page back to the span's first row. With SpanCutFirst 4
    // and last 8, row 3 becomes the last one done and RepeatCount is 4, or 3 when row 8 was itself
    // cut.
    LastDoneBodyRow = SpanCutFirst - 1;
    RepeatFirst = SpanCutFirst;
    RepeatLast = SpanCutLast;
    RepeatCount = last - SpanCutFirst - (RowCut && RowCutIndex == last ? 1 : 0);
  } else if (LastRowWhole) {
    TElement* row = last >= 0 && last < Body->Count() ? Body->Items(last) : nullptr;
    // A row can be whole and still not completely drawn; it then counts as not done, and the next
    // page starts with it.
    LastDoneBodyRow = row && !row->HasFlag(efCompletelyDrawn) ? last - 1 : last;
  } else if (const float rest = CutRowCutOffAt == last ? CutRowCutOff : 0; CutRowPrintedThrough(last) && rest <= 0) {
    // The page cut only the row's box (padding, spacing, a set height) and nothing of it
    // is left below the foot: drawn again, its cells would print their text twice.
    LastDoneBodyRow = last;
  } else {
    // The rest goes on: the text left in its cells, and the rest of its box (a row higher
    // than the page ends, each page showing a page's height of it).
    LastDoneBodyRow = last - 1;
    CutRowGoesOn = last;
    CutRowRest = rest;
  }
  LastDoneBodyRow = std::max(-1, LastDoneBodyRow);
  // A repeat range holds only if the next page starts exactly at its first row; one left over from
  // an earlier page is dropped.
  if (RepeatCount > 0 && LastDoneBodyRow + 1 != RepeatFirst) RepeatCount = 0;
}

// True when the cut row has nothing left to print. The page's rows above it are asked too, because
// a cell spanning down into the cut row may still hold content. A missing row counts as not
// printed through.
bool TTableElement::CutRowPrintedThrough(int32_t Last) const {
  TTableRow* cut = Last >= 0 && Last < Body->Count() ? HtAsTableRow(Body->Items(Last)) : nullptr;
  if (!cut) return false;
  for (int32_t r = std::max(0, FirstBodyRow); r <= Last; ++r)
    if (TTableRow* row = HtAsTableRow(Body->Items(r)); row && row->HoldsContentLeft(cut->Row)) return false;
  return true;
}

void TTableElement::DrawBlock(TFlow* Flow, const THtDrawInfo& DI) { DrawTable(Flow, DI); }

void TTableElement::DrawInline(TFlow* Flow, const THtDrawInfo& DI) { DrawTable(Flow, DI); }

// Y is brought into the space of the rows, and the first row that encloses it answers with the
// original point. Both edges count, so at a shared edge the upper row wins; outside the rows the
// plain element search decides.
THtLineBlock* TTableElement::GetNearestLineBlockAt(float X, float Y) {
  const float y = Y - RealTop() - OuterRect.Top - TopDelta();
  for (int32_t i = 0; i < RowCount; ++i)
    if (TTableRow* r = Row(i); r && r->OuterRect.Top <= y && y <= r->OuterRect.Bottom)
      return r->GetNearestLineBlockAt(X, Y);
  return TElement::GetNearestLineBlockAt(X, Y);
}

}  // namespace vyk
