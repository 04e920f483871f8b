#include "vyk/htmldraw/table/TableRow.h"

#include <algorithm>
#include <cmath>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/LayoutPass.h"
#include "vyk/htmldraw/element/LayoutPredicates.h"
#include "vyk/htmldraw/table/CellBaselines.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"

namespace vyk {

HT_NODE_CLASS_IMPL(TTableRow, TElement);

namespace {

constexpr uint32_t SizeBit(TCSSSizeFlag F) { return uint32_t(1) << F; }

bool HasBorders(TElement* E) {
  TBaseElementStyle* s = E->BaseStyle();
  return s && (s->GeneralProps & CSSGeneralBit(cgBorder));
}

// The computed height in px; 0 for auto. Relative: percentage, auto or calculated.
float ComputedHeight(TElement* E, bool& Set, bool& Relative) {
  TBaseElementStyle* s = E->BaseStyle();
  Set = false;
  Relative = true;
  if (!s) return 0;
  TMeasure h;
  h.Init(s);
  s->GetMeasureProp(cspHeight, h, nullptr, false);
  Relative = h.Relative();
  Set = !h.GetAuto();
  return Set ? h.PxF() : 0;
}

// How deep the test for a cell that goes on looks into the boxes it starts with.
constexpr int32_t kContinuationDepth = 32;

THtLineBlock* ShownFrom(THtLineBlock* B) {
  while (B && B->Flags.Contains(trfHidden)) B = B->NextBlock();
  return B;
}

bool CellContinues(TTableCell* C, int32_t Depth = 0);

bool RowContinues(TTableRow* R, int32_t Depth) {
  for (int32_t i = 0; R && i < R->Count(); ++i)
    if (CellContinues(HtAsTableCell(R->ChildNodes(i)), Depth + 1)) return true;
  return false;
}

// A cell that printed some of its runs on an earlier page and has more to print: its
// print position lies past its first run, or inside a box it starts with (a table in
// the cell whose rows the page cut).
bool CellContinues(TTableCell* C, int32_t Depth) {
  const TFlow* f = C ? C->SelfFlow.get() : nullptr;
  for (; f && f->FirstNonPrintedBlock && Depth < kContinuationDepth; ++Depth) {
    THtLineBlock* first = ShownFrom(f->FirstBlock);
    if (ShownFrom(f->FirstNonPrintedBlock) != first) return true;
    TElement* e = first && first->Flags.Contains(trfBlock) ? first->E : nullptr;
    if (e && OfClassNamed(e, "TTableElement")) {
      // A table prints its rows itself: it goes on past its done rows or inside its first.
      auto* t = static_cast<TTableElement*>(e);
      if (t->LastDoneBodyRow >= 0) return true;
      return t->Body && t->Body->Count() > 0 && RowContinues(HtAsTableRow(t->Body->Items(0)), Depth);
    }
    f = e && e->SelfFlow.get() != f ? e->SelfFlow.get() : nullptr;
  }
  return false;
}

}  // namespace

TTableRow::TTableRow() {
  if (FStyle) FStyle->FDisplay = dsTableRow;
}

TTableCell* TTableRow::Cells(int32_t Index) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (TTableCell* c = HtAsTableCell(ChildNodes(i)); c && c->Col <= Index && Index <= c->Col + c->ColSpan - 1)
      return c;
  return nullptr;
}

TTableCell* TTableRow::AddCell(const String& CellHTML) {
  auto* cell = HtAsTableCell(static_cast<THtNode*>(GetElementClass(u"td", this)->Create()));
  if (!cell) cell = new TTableCell();
  cell->SetTag(u"td");
  AppendChild(cell);
  cell->SetInnerHTML(CellHTML);
  SetFlag(efStyleCalculated, false);
  return cell;
}

void TTableRow::MoveCell(int32_t Index, int32_t NewIndex) {
  TTableCell* a = Cells(Index);
  TTableCell* b = Cells(NewIndex);
  if (!a || !b || a == b) return;
  const int32_t posA = HtSiblingPosition(a), posB = HtSiblingPosition(b);
  a->Col = b->Col;
  if (posA > posB) {
    for (int32_t i = posB; i < posA; ++i)
      if (TTableCell* c = HtAsTableCell(ChildNodes(i))) ++c->Col;
  } else {
    for (int32_t i = posA + 1; i <= posB; ++i)
      if (TTableCell* c = HtAsTableCell(ChildNodes(i))) --c->Col;
  }
  Nodes()->Move(posA, posB);
}

float TTableRow::MaxSpanHeight() const {
  float r = ContentHeight;
  for (float h : SpanHeights) r = std::max(r, h);
  return r;
}

float TTableRow::GetSpanHeight(int32_t ARowSpan) const {
  return ARowSpan >= 2 && size_t(ARowSpan - 1) <= SpanHeights.size() ? SpanHeights[size_t(ARowSpan - 2)] : 0;
}

void TTableRow::SetSpanHeight(int32_t ARowSpan, float Value) {
  if (ARowSpan < 2) return;
  if (SpanHeights.size() < size_t(ARowSpan - 1)) SpanHeights.resize(size_t(ARowSpan - 1), 0);
  SpanHeights[size_t(ARowSpan - 2)] = Value;
}

bool TTableRow::CalcStyle(TCSSStyleSheet* Sheet) {
  TBaseElementStyle* s = BaseStyle();
  const TDisplayStyle before = s ? s->FDisplay : dsNone;
  const bool result = TElement::CalcStyle(Sheet);
  if (!Table) {
    TElement* c = From(Container);
    if (c && OfClassNamed(c, "TTableElement"))
      Table = static_cast<TTableElement*>(c);
    else if (TElement* cc = c ? From(c->Container) : nullptr; cc && OfClassNamed(cc, "TTableElement"))
      Table = static_cast<TTableElement*>(cc);
  }
  if (!s) return result;
  if (!Table) {
    s->FDisplay = dsBlock;
  } else if (s->FDisplay != dsNone && s->FDisplay != dsTableRow && Document && FParent) {
    // A row given another display is laid out as that inside an anonymous row and cell,
    // and its cells in an anonymous table (CSS 2.1 17.2.1), built after the style pass.
    Document->FTableDisplayQueue.emplace_back(this, s->FDisplay);
    if (s->FDisplay != before) Table->SetTableFlag(tfNeedPrepare, true);
  } else {
    if (s->FDisplay != dsNone) s->FDisplay = dsTableRow;
    if (s->FDisplay != before) Table->SetTableFlag(tfNeedPrepare, true);
  }
  return result;
}

bool TTableRow::SpansSatisfiedAbove() const {
  if (!Table || (Table->SizeFlags & SizeBit(sfDefiniteHeight))) return false;
  const int32_t headers = Table->Header->Count();
  const int32_t stop = std::min(Row, Table->RowCount);
  for (int32_t i = 0; i < stop; ++i) {
    if (i >= headers && i < headers + Table->FirstBodyRow) continue;
    TTableRow* r = Table->Row(i);
    if (!r || r->MaxRowSpan() <= 1) continue;
    if (i < headers) return false;
    for (int32_t s = 2; s <= r->MaxRowSpan(); ++s) {
      const float need = r->GetSpanHeight(s);
      if (need <= 0) continue;
      float sum = 0;
      for (int32_t k = i; k < std::min(stop, i + s - 1); ++k)
        if (TTableRow* x = Table->Row(k)) sum += x->CalcHeight() + float(Table->VCellSpacing);
      if (sum < need) return false;
    }
  }
  return true;
}

bool TTableRow::CalcLayout() {
  if (!Table || !FootnoteCellsApply() || !SpansSatisfiedAbove()) return RowLayout();
  return CalcLayoutFootnoteCells(THtLayoutPass::Of<TTableRow, &TTableRow::RowLayout>(this));
}

bool TTableRow::RowLayout() {
  SpanHeights.clear();
  TBaseElementStyle* s = BaseStyle();
  if (s && s->Display() == dsNone) {
    InnerHeight = 0;
    return true;
  }
  // Until the table has measured its columns the row is laid out as a block; a row
  // shown as another box is that box.
  if (!Table || !s || s->Display() != dsTableRow || Table->Columns->Count() == 0) return TElement::CalcLayout();
  bool set = false, relative = false;
  const float computed = ComputedHeight(this, set, relative);
  ContentHeight = computed;
  MaxTopBorder = MaxBottomBorder = 0;
  HeightRelative = relative;
  HeightDefinite = set && !RelativeHeight();
  const bool collapsed = Table->Collapsed;
  const bool tableBorders = collapsed && HasBorders(Table);
  const float tb = tableBorders ? Table->BorderTop : 0, tr = tableBorders ? Table->BorderRight : 0;
  const float topEdge = Row < 1 ? tb : 0;
  const TTableColumns& cols = *Table->Columns;
  bool result = false, counted = false;
  bool baselineCells = false;
  TColumnLeftCursor leftOf;
  // The cells of a row stand side by side: each finds on the page the content placed
  // above the row, not its sibling cells'. Else a cell whose first line is taller than
  // the page, beside a cell with text, waits for a later page on every page.
  THtDocument* d = Document && Document->Paged ? Document : nullptr;
  const bool heldInline = d && d->PageHasInlineContent, heldBlock = d && d->PageHasBlockContent;
  bool anyInline = heldInline, anyBlock = heldBlock;
  // A row the page cut goes on here for the cells that were cut; a cell that showed all
  // its content on the earlier page draws only its box. The table marks the row when a
  // cell of it printed nothing there (its first line or box waits for this page).
  const int32_t bodyRow = Row - Table->Header->Count();
  // The row the last page cut: its box goes on with what the page foot cut off it, and
  // its cells with the text they have left. Its set heights were spent there.
  const bool header = Row < Table->Header->Count();
  const bool carried =
      d && (header ? Table->HeaderGoesOn && Row == Table->LastHeaderRow && Row == Table->FirstHeaderRow
                   : Table->CutRowGoesOn >= 0 && Table->CutRowGoesOn == bodyRow && Table->FirstBodyRow == bodyRow);
  const float rest = header ? Table->HeaderRest : Table->CutRowRest;
  // A row of a row-span group the last page cut is laid out again with the group: the
  // rows drawn there hold no text left but the spanning cells'.
  const bool spanRepeated = d && Table->RowSpanLast && Table->RepeatCount > 0 &&
                            Table->LastDoneBodyRow + 1 == Table->RepeatFirst && bodyRow >= Table->RepeatFirst &&
                            bodyRow <= Table->RepeatFirst + Table->RepeatCount;
  bool continued = carried || spanRepeated;
  for (int32_t i = 0; d && !continued && i < Count(); ++i) continued = CellContinues(HtAsTableCell(ChildNodes(i)));
  if (carried) ContentHeight = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TTableCell* cell = HtAsTableCell(ChildNodes(i));
    if (!cell || !ExactlyOfClassNamed(cell, "TTableCell") || !cell->BaseStyle() ||
        cell->BaseStyle()->Display() == dsNone)
      continue;
    const bool borders = HasBorders(cell);
    const float bl = borders ? cell->BorderLeft : 0, br = borders ? cell->BorderRight : 0;
    const float leftEdge = borders && !counted && collapsed && cell->Col == 0 ? Table->BorderLeft : 0;
    counted = true;
    float left = cols.ColumnLeft(cell->Col, cell->ColSpan, leftOf);
    float right = left + cols.SpanWidthPx(cell->Col, cell->ColSpan);
    if (collapsed) {
      left -= (bl + leftEdge) / 2;
      right += cell->Col + cell->ColSpan < Table->ColCount ? br / 2 : std::min(br, tr);
    }
    const float top = collapsed ? -(cell->BorderTop + topEdge) / 2 : 0;
    MaxTopBorder = std::max(MaxTopBorder, cell->BorderTop);
    cell->OuterRect = {left, top, right, top};
    cell->InnerWidth = right - left - cell->InnerDeltaX() - bl - br;
    cell->SizeFlags |= SizeBit(sfDefiniteWidth);
    cell->InnerHeight = 0;
    TFlow* flow = cell->SelfFlow.get();
    const bool through = continued && flow && flow->FirstBlock && !flow->FirstNonPrintedBlock;
    if (flow) flow->PrintedThrough = through;
    if (d) {
      d->PageHasInlineContent = heldInline;
      d->PageHasBlockContent = heldBlock;
    }
    if (cell->CalcLayout()) result = true;
    // The white space between cells in the markup takes no room in the row.
    if (cell->LineBlocks.Count() > 0)
      for (THtLineBlock* b = cell->LineBlocks.GetBlock(0)->NextBlock(); b && b->Flags.Contains(trfSpace);
           b = b->NextBlock())
        b->Flags.Include(trfHidden);
    if (d) {
      anyInline = anyInline || d->PageHasInlineContent;
      anyBlock = anyBlock || d->PageHasBlockContent;
    }
    const float edges = collapsed ? (cell->BorderTop + cell->BorderBottom) / 2 : cell->BorderTop + cell->BorderBottom;
    // Carried on, a cell that printed through takes the row's rest; one that goes on, the
    // room of its text left, its set height spent.
    if (carried && through) {
      if (cell->RowSpan() <= 1) MaxBottomBorder = std::max(MaxBottomBorder, cell->BorderBottom);
      continue;
    }
    const float inner = carried ? std::min(cell->InnerHeight, cell->ContentHeight) : cell->InnerHeight;
    const float h = inner + cell->InnerDeltaY() + edges;
    baselineCells = baselineCells || cell->BaseStyle()->VerticalAlign() == vaBaseLine;
    if (const int32_t span = cell->RowSpan(); span > 1) {
      SetSpanHeight(span, std::max(GetSpanHeight(span), h));
    } else {
      ContentHeight = std::max(ContentHeight, h);
      MaxBottomBorder = std::max(MaxBottomBorder, cell->BorderBottom);
      if (cell->SizeFlags & SizeBit(sfDefiniteHeight)) {
        HeightDefinite = true;
        HeightRelative = !(cell->SizeFlags & SizeBit(sfFixedHeight));
      }
    }
  }
  if (d) {
    d->PageHasInlineContent = anyInline;
    d->PageHasBlockContent = anyBlock;
  }
  if (!counted) result = true;
  // Cells aligned on a shared baseline move down: the row grows to hold them.
  if (std::vector<std::pair<TTableCell*, float>> shifts; !carried && baselineCells && HtRowBaselineShifts(this, shifts))
    for (const auto& [cell, shift] : shifts)
      if (cell->RowSpan() <= 1) {
        const float edges =
            collapsed ? (cell->BorderTop + cell->BorderBottom) / 2 : cell->BorderTop + cell->BorderBottom;
        ContentHeight = std::max(ContentHeight, shift + cell->InnerHeight + cell->InnerDeltaY() + edges);
      }
  if (carried) {
    InnerHeight = std::max(ContentHeight, rest);
    if (rest > 0) result = true;
  } else {
    InnerHeight = set ? std::max(computed, ContentHeight) : ContentHeight;
    InnerHeight = std::min(InnerHeight, std::max(ContentHeight, MaxHeight()));
    InnerHeight = std::max(InnerHeight, MinHeight());
    InnerHeight = std::max(InnerHeight, float(GetUserHeight()));
  }
  OuterRect.Right = OuterRect.Left + Table->InnerWidth;
  OuterRect.Bottom = OuterRect.Top + InnerHeight;
  CalcRects();
  return result;
}

bool TTableRow::HoldsContentLeft(int32_t Reaching) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TTableCell* cell = HtAsTableCell(ChildNodes(i));
    if (!cell || !ExactlyOfClassNamed(cell, "TTableCell") || !cell->BaseStyle() ||
        cell->BaseStyle()->Display() == dsNone || Row + std::max(1, cell->RowSpan()) - 1 < Reaching)
      continue;
    const TFlow* f = cell->SelfFlow.get();
    if (f && f->FirstNonPrintedBlock && ShownFrom(f->FirstNonPrintedBlock)) return true;
  }
  return false;
}

void TTableRow::UpdateHeight(float NewHeight) {
  OuterRect.Bottom = OuterRect.Top + NewHeight;
  CalcRects();
  if (!SelfFlow || !Table) return;
  // Collapsed cells straddle the lines between rows with their borders, whether or not
  // the table has borders of its own (without, the borders between rows were drawn twice,
  // the cell below starting where the one above ended).
  const bool collapsed = Table->Collapsed;
  const bool tableBorders = collapsed && HasBorders(Table);
  const float tbb = tableBorders ? Table->BorderBottom : 0;
  const float topEdge = tableBorders && Row < 1 ? Table->BorderTop + MaxTopBorder : 0;
  const bool paged = Document && Document->Paged;
  // The table places its rows while LastBodyRow is a grid index.
  const int32_t lastPlaced = Table->LastBodyRow;
  float tallest = 0;
  bool baselineCells = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TElement* e = From(ChildNodes(i));
    TTableCell* cell = HtAsTableCell(e);
    if (!cell) continue;
    const bool spanning =
        ExactlyOfClassNamed(cell, "TTableCell") && cell->BaseStyle() && cell->BaseStyle()->Display() == dsTableCell;
    int32_t span = spanning ? cell->RowSpan() : 1;
    if (paged) span = std::max(1, std::min(span, lastPlaced - Row + 1));
    cell->OuterRect.Bottom = Table->RowsHeight(Row, span);
    if (collapsed) {
      cell->OuterRect.Top = -(cell->BorderTop + topEdge) / 2;
      if (spanning && cell->RowSpan() + Row >= Table->RowCount)
        cell->OuterRect.Bottom += (cell->BorderBottom + tbb) / 2;
      else if (paged && Row == lastPlaced)
        cell->OuterRect.Bottom += std::min(cell->BorderBottom, tbb) / 2;
      else
        cell->OuterRect.Bottom += cell->BorderBottom / 2;
    } else {
      cell->OuterRect.Top = 0;
    }
    cell->CalcRects();
    cell->UpdateVAlign();
    baselineCells = baselineCells || (cell->BaseStyle() && cell->BaseStyle()->VerticalAlign() == vaBaseLine);
    if (cell->SelfFlow) cell->SelfFlow->ContentRect = {0, 0, cell->CalcWidth(), cell->CalcHeight()};
    if (span > 1) tallest = std::max(tallest, cell->CalcHeight());
  }
  // CSS 2.1 17.5.3: the cells aligned on the baseline move their content down to the
  // lowest first line among them. Paged, a cell split over pages keeps its content at the
  // top, as for the other alignments.
  if (std::vector<std::pair<TTableCell*, float>> shifts; baselineCells && HtRowBaselineShifts(this, shifts))
    for (const auto& [cell, shift] : shifts)
      if (!paged || cell->HasFlag(efCompletelyDrawn)) cell->VDelta = shift;
  const TRectF box = BorderRect();
  SelfFlow->ContentRect = {0, 0, box.Right - box.Left, std::max(box.Bottom - box.Top, tallest)};
}

void TTableRow::DrawInnerElements(TFlow* Flow, const THtDrawInfo& DI) {
  if (SelfFlow) SelfFlow->FirstBlocktoPrint = SelfFlow->FirstBlock;
  TElement::DrawInnerElements(Flow, DI);
}

TRectF TTableRow::SpanArea() const {
  TRectF r = OuterRect;
  if (!Table) return r;
  const int32_t last = std::min(Row + MaxRowSpan() - 1, Table->RowCount - 1);
  if (TTableRow* x = Table->Row(last); x && x != this) r.Bottom = std::max(r.Bottom, x->OuterRect.Bottom);
  return r;
}

bool TTableRow::CanSizeAt(float X, float Y, float OffsetX, float OffsetY) {
  const TRectF box = BorderRect();
  if (std::fabs(OffsetY + OuterRect.Bottom - Y) >= 5) return true;
  const float x = X - OffsetX;
  if (x < box.Left || x > box.Right) return true;
  for (int32_t i = 0; i < Count(); ++i)
    if (TTableCell* c = HtAsTableCell(ChildNodes(i))) {
      const TRectF cb = c->BorderRect();
      if (x >= box.Left + cb.Left && x <= box.Left + cb.Right) return c->RowSpan() < 2;
    }
  return true;
}

// --- row heights

void TTableElement::GrowRowHeights(int32_t First, int32_t Last, float Extra) {
  if (Last < First) return;
  int32_t open = 0;
  for (int32_t i = First; i <= Last; ++i)
    if (TTableRow* r = Row(i); r && !r->HeightDefinite) ++open;
  const float share = open > 0 ? Extra / float(open) : Extra / float(Last - First + 1);
  float left = Extra;
  for (int32_t i = First; i <= Last && left >= 0; ++i) {
    TTableRow* r = Row(i);
    if (!r || (open > 0 && r->HeightDefinite)) continue;
    const float add = std::min(left, share);
    r->OuterRect.Bottom += add;
    left -= add;
  }
}

void TTableElement::ShrinkRowHeights(int32_t First, int32_t Last, float Excess) {
  float total = 0;
  bool any = false;
  for (int32_t i = First; i <= Last; ++i)
    if (TTableRow* r = Row(i); r && r->HeightDefinite && r->HeightRelative) {
      total += r->CalcHeight();
      any = true;
    }
  if (!any) return;
  const float factor = (total - std::min(total, Excess)) / std::max(1.0f, total);
  for (int32_t i = First; i <= Last; ++i)
    if (TTableRow* r = Row(i); r && r->HeightDefinite && r->HeightRelative)
      r->OuterRect.Bottom = r->OuterRect.Top + r->CalcHeight() * factor;
}

}  // namespace vyk
