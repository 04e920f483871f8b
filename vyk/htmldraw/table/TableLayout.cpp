// The table's layout passes: the style pass, column gathering and measuring, the
// minimum and maximum widths, the width distribution over the columns, the row heights
// with row spans and the stretch to a set height. The page slice of a paged table is
// chosen in TablePaging.cpp.
#include <algorithm>
#include <cmath>

#include "platform/rtl/Exception.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/CSSSizeFlags.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmldraw/document/ElementClassTable.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/ElementPaint.h"
#include "vyk/htmldraw/table/CellBaselines.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableColumns.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmldraw/table/TableRow.h"
#include "vyk/htmldraw/text/Flow.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

float RoundEven(float X) { return float(HtRoundHalfEven(double(X))); }

bool HasSize(const TElement* E, TCSSSizeFlag F) { return E && (E->SizeFlags & SizeFlagBit(F)) != 0; }

// A true answer also means BaseStyle() is not null, which callers such as CalcStyle rely on when
// they dereference it at once. An element without a computed style counts as hidden.
bool Shown(TElement* E) { return E && E->BaseStyle() && E->BaseStyle()->Display() != dsNone; }

bool HasBorders(TElement* E) {
  TBaseElementStyle* s = E ? E->BaseStyle() : nullptr;
  return s && (s->GeneralProps & CSSGeneralBit(cgBorder));
}

// The computed width of E against Base; auto when the style has none.
TMeasure StyleWidth(TElement* E, const float* Base) {
  // Without a style the default-built measure is returned. Callers test GetAuto() on the result
  // before they use its value.
  TMeasure m;
  TBaseElementStyle* s = E->BaseStyle();
  if (!s) return m;
  m.Init(s);
  s->GetMeasureProp(cspWidth, m, Base, false);
  return m;
}

bool RelativeMeasureOf(const TMeasure& M) { return M.Relative() || M.FMUnit == muPercent; }

// Moves R so that its outer rectangle starts at (0, Top), keeping its size.
void PlaceRow(TTableRow* R, float Top) {
  // Width and height are read before the rectangle is overwritten. The left edge goes to 0,
  // because rows are positioned relative to the table.
  const float w = R->OuterRect.Right - R->OuterRect.Left, h = R->OuterRect.Bottom - R->OuterRect.Top;
  R->OuterRect = {0, Top, w, Top + h};
  R->CalcRects();
}

}  // namespace

float TablePlacedRowHeight(TTableRow* R) { return R->OuterRect.Bottom - R->OuterRect.Top; }

void TablePlaceRow(TTableRow* R, float Top) { PlaceRow(R, Top); }

// --- style pass

bool TTableElement::CalcStyle(TCSSStyleSheet* Sheet) {
  // Read before the inherited pass, which may set the flag. It tells the first style pass from
  // later ones, both for the rebuild here and for the cell borders at the end.
  const bool styled = HasFlag(efStyleCalculated);
  bool result = TElement::CalcStyle(Sheet);
  if (!styled || HasTableFlag(tfNeedPrepare) || RowGroupVisibilityChanged()) {
    // Cleared before Prepare runs, so that a table with too many columns does not repeat the full
    // rebuild on every later pass because of this flag.
    SetTableFlag(tfNeedPrepare, false);
    const int32_t rows = RowCount;
    try {
      Prepare();
    } catch (const platform::Exception&) {
      // Too many columns: the grid stays as far as it got, and the document goes on.
    }
    // A changed row count is reported like a changed style, since sizes computed for the old rows
    // no longer hold.
    result = result || rows != RowCount;
  } else if (RowCount > 0) {
    try {
      // The rows are the same, but a new style may have hidden or shown single cells. Columns go
      // to visible cells, so the grid is assigned again even without a full rebuild.
      BuildColumnGrid();
    } catch (const platform::Exception&) {
    }
  }
  TBaseElementStyle* s = BaseStyle();
  if (!s) return result;
  if (s->Display() != dsTable && s->Display() != dsInlineTable) SetFlag(efHasBackground, true);
  Collapsed = BordersCollapse();
  if (!Collapsed && CellBorderWidth > 0) BorderWidth = CellBorderWidth;
  FirstBodyRow = FirstHeaderRow = 0;
  // With -1 as the last finished row, the next paged CalcLayout starts at row 0 (it takes
  // LastDoneBodyRow + 1). A style pass therefore restarts the paging of the table from its first
  // row.
  LastDoneBodyRow = LastDoneHeaderRow = CutRowGoesOn = CutRowCutOffAt = -1;
  CutRowRest = CutRowCutOff = 0;
  HeaderCutAtTop = HeaderGoesOn = false;
  HeaderRest = HeaderCutOff = 0;
  RepeatCount = SkipCount = 0;
  SpanCut = false;
  // Groups with display none are left as they are, otherwise this would make them visible again.
  for (TElement* g : {THead, TFoot})
    if (Shown(g)) g->BaseStyle()->FDisplay = dsTableRowGroup;
  for (int32_t i = 0; i < TBodies->Count(); ++i)
    if (TElement* g = TBodies->Items(i); Shown(g)) g->BaseStyle()->FDisplay = dsTableRowGroup;
  FixedLayout = s->TableLayout() == tlFixed;
  RowSpanLast = Header->Count() == 0 && GetAttribute(u"data-vyk-rowspan") == u"last";
  if (!styled) ApplyAttrCellBorders();
  return result;
}

// --- columns

void TTableElement::MeasureRowCells(TTableRow* Row, std::vector<bool>& CellDecided) {
  TTableColumns& cols = *Columns;
  // Feeds one row into the column records: minimum and content widths per span, the first usable
  // set width, and the row's own least height. PrepareColumns must have cleared the records first,
  // because the values here only accumulate.
  TMeasure tableWidth = StyleWidth(this, ContainerWidthRef());
  const bool widthSet = !tableWidth.GetAuto();
  for (int32_t i = 0; i < Row->Count(); ++i) {
    TTableCell* cell = HtAsTableCell(Row->ChildNodes(i));
    if (!cell || !ExactlyOfClassNamed(cell, "TTableCell") || !Shown(cell) || cell->Col >= cols.Count()) continue;
    const bool borders = HasBorders(cell);
    const float bl = borders ? cell->BorderLeft : 0, br = borders ? cell->BorderRight : 0;
    // Neighbouring cells share a collapsed border, so a cell counts half of each side: borders of
    // 4 and 2 px add 3 px, not 6.
    float b = Collapsed ? (bl + br) / 2 : bl + br;
    float overhang = 0;
    if (Collapsed && borders && cell->Col + cell->ColSpan >= ColCount) {
      const float tr = HasBorders(this) ? BorderRight : 0;
      // For a cell that reaches the right edge this is the part of its half border which the
      // table's own right border does not cover. With a cell border of 6 and a table border of 2
      // it is 3 - 2 = 1; with 2 and 2 it would be negative and becomes 0.
      overhang = std::max(0.0f, br / 2 - std::min(br, tr));
      b += overhang;
    }
    const float p = cell->InnerDeltaX();
    // A vertical cell is laid out here, before its content widths are read below.
    if (cell->HasFlag(efVertical)) cell->CalcLayout();
    // The span is cut at the grid's right edge: a cell in column 3 with a span of 5 counts as 3
    // columns in a grid of 6.
    const int32_t n = std::min<int32_t>(cell->ColSpan, ColCount - cell->Col);
    TTableColumn& col = cols.Cols[cell->Col];
    float minContent = cell->MinContentWidth();
    TMeasure maxW;
    maxW.Init(cell->BaseStyle());
    cell->BaseStyle()->MaxWidth(maxW);
    // A max-width in absolute units lowers the minimum content width, but not below the cell's
    // min-width. Content needing 120 px with a max-width of 80 and no min-width gives 80. Relative
    // maxima are skipped, as the width they refer to is not settled yet.
    if (!maxW.GetAuto() && !RelativeMeasureOf(maxW))
      minContent = std::min(minContent, std::max(std::max(0.0f, maxW.PxF()), cell->TStyledHTMLNode::MinWidth()));
    // The content's width is rounded up to whole pixels, the padding and borders are kept
    // as they are: rounded up together, fractional borders (Word's half-point ones are
    // 0.67 px) added up to a pixel per column, and a table that fits its band did not.
    if (!FixedLayout || !widthSet) col.SetSpanMinWidth(n, std::ceil(minContent) + p + b);
    // With a set table width the overhang is taken out again here; it stays in the minimum above.
    const float content = std::ceil(cell->MaxContentWidth()) + p + b - (widthSet ? overhang : 0);
    col.SetSpanContentWidth(n, content);
    TMeasure cw = StyleWidth(cell, &ColumnSpace);
    if (!cw.GetAuto()) {
      if (n == 1) {
        // The first cell of span 1 with a width decides the column, and replaces a width that came
        // from the "col" element. Widths in later rows are ignored.
        if (!CellDecided[cell->Col]) {
          CellDecided[cell->Col] = true;
          if (RelativeMeasureOf(cw)) {
            // A relative width stays relative and is resolved against ColumnSpace, which
            // DistributeTableWidth sets later. The absolute case below becomes the full column
            // width at once: 100 px with 4 px of padding and 2 px of border gives 106.
            col.Width.Assign(cw);
            col.Width.Parent = &ColumnSpace;
          } else {
            col.Width.SetPx(cw.PxF() + p + b);
          }
          col.Auto = false;
        }
      } else if (col.SpanWidth(n) == 0) {
        col.SetSpanWidth(n, cw.PxF() + p + b);
      }
    }
    // Cells spanning several rows do not raise this row's height. DistributeSpanHeight spreads
    // what they need over the rows they cover.
    if (cell->RowSpan() < 2) {
      Row->ContentHeight = std::max(Row->ContentHeight, cell->TStyledHTMLNode::MinHeight());
      if (HasSize(cell, sfFixedHeight))
        Row->ContentHeight = std::max(Row->ContentHeight, RoundEven(cell->InnerHeight + cell->InnerDeltaY()));
    }
  }
}

void TTableElement::PrepareColumns() {
  if (RowCount == 0 && Body->Count() == 0 && TBodies->Count() == 0) Prepare();
  ApplyAttrCellBorders();
  RowSpanLast = Header->Count() == 0 && GetAttribute(u"data-vyk-rowspan") == u"last";
  // Records are kept while the column count is unchanged, so the loop below has to clear what an
  // earlier run gathered in them.
  if (Columns->Count() != ColCount) {
    Columns = std::make_unique<TTableColumns>(this);
    Columns->SetCount(ColCount);
  }
  TTableColumns& cols = *Columns;
  for (int32_t i = 0; i < cols.Count(); ++i) {
    TTableColumn& c = cols.Cols[size_t(i)];
    c.Auto = true;
    c.FSpanContentWidths.clear();
    c.FSpanMinWidths.clear();
    c.FSpanWidths.clear();
    c.FFixedSpanWidth.clear();
    c.Width = TMeasure();
    // The fresh measure has no parent, and Assign below brings in the one of its source. The
    // parent is therefore set after both, or a percent width would refer to the wrong base.
    c.Width.Parent = &ColumnSpace;
    c.ColDesc = nullptr;
    if (i < ColDescCount && size_t(i) < ColDesc.size() && ColDesc[size_t(i)]) {
      TElement* desc = ColDesc[size_t(i)];
      c.ColDesc = desc;
      TMeasure w = StyleWidth(desc, &ColumnSpace);
      // A "col" with width="*" leaves its column auto, even if its computed style has a width.
      if (!w.GetAuto() && desc->GetAttribute(u"width") != u"*") {
        c.Width.Assign(w);
        c.Width.Parent = &ColumnSpace;
        c.Auto = false;
      }
    }
  }
  if (cols.Count() == 0) return;
  // Shared by header and body. The header is measured first, so its cell widths win over those of
  // the body rows.
  std::vector<bool> decided(size_t(cols.Count()), false);
  for (int32_t i = 0; i < Header->Count(); ++i)
    if (TTableRow* r = HtAsTableRow(Header->Items(i)); r && Shown(r)) MeasureRowCells(r, decided);
  // A fixed layout takes its widths from the header when there is one. Without a header it reads
  // body rows until each column has a width, which is often after the first row.
  if (!FixedLayout || Header->Count() == 0)
    for (int32_t i = 0; i < Body->Count(); ++i) {
      TTableRow* r = HtAsTableRow(Body->Items(i));
      if (!r || !Shown(r)) continue;
      MeasureRowCells(r, decided);
      if (FixedLayout && cols.AllWidthsSet()) break;
    }
  for (TTableColumn& c : cols.Cols) {
    c.MinWidth = c.SpanMinWidth(1);
    // The preferred width is at least the minimum. A MaxWidth of 0 means no limit; another value
    // caps the preferred width but leaves MinWidth alone.
    c.MaxContentWidth = std::max(c.MinWidth, c.SpanMaxWidth(1));
    if (c.MaxWidth != 0) c.MaxContentWidth = std::min(c.MaxContentWidth, c.MaxWidth);
    if (!c.Auto) {
      // A set width is raised to what the content needs. Percent widths are left out, because
      // their pixels depend on a table width that is not known yet.
      if (c.Width.FMUnit != muPercent && c.Width.PxF() < c.MinWidth) c.Width.SetPx(c.MinWidth);
    } else {
      c.Width.SetPx(c.MaxContentWidth);
    }
  }
  cols.CountClasses();
  cols.UpdateFlags();
}

void TTableElement::CalcMinMaxWidth(float MinW, float MaxW) {
  TBaseElementStyle* s = BaseStyle();
  if (!s) return;
  Collapsed = BordersCollapse();
  if (Collapsed) {
    // Collapsed borders leave no gaps between cells. The spacing is settled before PrepareColumns
    // and the sums below, which use it.
    HCellSpacing = VCellSpacing = 0;
  } else {
    TMeasure m;
    m.Init(s);
    s->BorderSpacingX(m);
    // HTML's tables are 2 px apart by default; an element of display table has CSS's
    // initial spacing, none.
    const int32_t unset = IsHtmlTable() ? 2 : 0;
    HCellSpacing = s->PropertySet.Contains(cspBorderSpacing) && !m.GetAuto() ? int32_t(RoundEven(m.PxF())) : unset;
    TMeasure v;
    v.Init(s);
    s->BorderSpacingY(v);
    // Without a usable vertical value the horizontal spacing applies to both directions.
    VCellSpacing = s->PropertySet.Contains(cspBorderSpacing) && !v.GetAuto() ? int32_t(RoundEven(v.PxF())) : HCellSpacing;
  }
  PrepareColumns();
  TFlow* f = SelfFlow.get();
  float w = MinContentWidth();
  if (f && !InFixedLayer()) {
    f->MinWidth = Columns->TotalMinWidth();
    w = std::max(w, f->MinWidth);
  }
  if (!f) return;
  // There is a gap before the first column, between columns and after the last: 3 columns with 2
  // px spacing take 4 x 2 = 8 px.
  const float spacing = float(ColCount + 1) * float(HCellSpacing);
  TMeasure width = StyleWidth(this, ContainerWidthRef());
  const bool widthSet = !width.GetAuto();
  // A fixed layout with a definite width reports that width as its minimum, whatever the columns
  // hold. Otherwise the column minimums plus the gaps count.
  if (FixedLayout && HasSize(this, sfDefiniteWidth) && widthSet)
    f->MinWidth = StyleInnerWidth();
  else
    f->MinWidth = Columns->TotalMinWidth() + spacing;
  if (HasSize(this, sfFixedMinWidth)) f->MinWidth = std::max(w, MinW);
  if (!(FixedLayout && widthSet && !RelativeMeasureOf(width))) f->MaxContentWidth = Columns->TotalMaxWidth();
  f->MaxContentWidth += spacing;
  if (HasSize(this, sfFixedWidth) && widthSet) {
    if (!RelativeMeasureOf(width)) {
      const float px = StyleInnerWidth();
      // An automatic layout does not go below its content, so a width of 200 px over content
      // needing 260 gives 260. A fixed layout keeps the 200.
      f->MinWidth = FixedLayout ? px : std::max(w, px);
      f->MaxContentWidth = std::max({f->MaxContentWidth, w, px});
    }
    InnerWidth = w;
  }
  if (HasSize(this, sfFixedMaxWidth)) f->MaxContentWidth = std::min(f->MaxContentWidth, MaxW);
  for (int32_t r = 0; r < RowCount; ++r) {
    TTableRow* row = Row(r);
    for (int32_t i = 0; row && i < row->Count(); ++i) {
      TTableCell* c = HtAsTableCell(row->ChildNodes(i));
      if (!c || !Shown(c)) continue;
      if (ColCount == 1) c->InnerWidth = std::max(c->InnerWidth, w);
      // The column's width is set, so its cells are marked as having a definite width too.
      if (c->Col < Columns->Count() && !Columns->Cols[c->Col].Auto) c->SizeFlags |= SizeFlagBit(sfDefiniteWidth);
    }
  }
}

void TTableElement::CalcBoxes(TFlow* Flow) {
  if (!Container) throw platform::Exception(u"Assertion failure (httables)");
  if (BaseStyle() && BaseStyle()->Display() == dsInline) PrepareColumns();
  TElement::CalcBoxes(Flow);
  if (SelfFlow) SelfFlow->MinWidth = Columns->TotalMinWidth();
  // The boxes built again start their groups' rectangles again.
  FitAllGroups = true;
}

void TTableElement::CalcTableColumns() {
  float available;
  if (HasSize(this, sfDefiniteWidth) || (Document && Document->SizingElement == this && GetUserWidth() != 0)) {
    // With a definite width, or a width the user is setting by dragging in this element,
    // InnerWidth already holds the answer. Otherwise the table may take the column it stands in,
    // less its own margins, borders and padding.
    available = InnerWidth;
  } else {
    // The room beside the container's floats is the line builder's; the table is placed
    // on a line that already avoids them.
    available = ColumnWidth() - OuterDeltaX() - InnerDeltaX();
  }
  DistributeTableWidth(available);
}

void TTableElement::DistributeTableWidth(float Available) {
  TTableColumns& cols = *Columns;
  float a = Available;
  const float spacing = float(ColCount + 1) * float(HCellSpacing);
  // In a table of one row the table's definite height is the row's as well.
  if (RowCount == 1 && HasSize(this, sfDefiniteHeight))
    if (TTableRow* r = Row(0)) r->SizeFlags |= SizeFlagBit(sfDefiniteHeight);
  for (TTableColumn& c : cols.Cols) {
    if (c.Auto) continue;
    c.DefaultPixels = c.Px();
    if (c.ColDesc) {
      const TMeasure w = StyleWidth(c.ColDesc, &ColumnSpace);
      // The unit is percent if either the "width" attribute or the computed style says so. It is
      // noted here because the working width may be turned into pixels further down.
      c.DefaultUnit = c.ColDesc->GetAttribute(u"width").find(u'%') != String::npos || w.FMUnit == muPercent
                          ? muPercent
                          : muPX;
    } else {
      c.DefaultUnit = c.Width.FMUnit;
    }
  }
  // Cells spanning several columns raise the column minimums first; the widths chosen below build
  // on them.
  cols.ApplySpanMinWidths();
  cols.SetToMaxWidths(ColumnFlagBit(cfAuto));
  TMeasure width = StyleWidth(this, ContainerWidthRef());
  if (HasSize(this, sfGrowToContainer) && width.GetAuto() && HasSize(From(Container), sfFixedWidth))
    SizeFlags |= SizeFlagBit(sfDefiniteWidth);
  const TColumnFlags autoBit = ColumnFlagBit(cfAuto), percentBit = ColumnFlagBit(cfPercent);
  if (HasSize(this, sfDefiniteWidth) || FixedLayout) {
    bool skipFixed = false;
    if (!FixedLayout && a < cols.TotalMinWidth() + spacing) {
      // An automatic layout widens the table to its minimum: columns needing 300 px with 8 px of
      // gaps turn an available 250 into 308.
      a = cols.TotalMinWidth() + spacing;
      skipFixed = true;
    }
    if (FixedLayout && !skipFixed) {
      float fixedSum = 0;
      for (const TTableColumn& c : cols.Cols)
        if (!c.Auto && !c.IsPercent()) fixedSum += c.Px();
      // If each column has a fixed width the table takes their sum, so 100 and 150 give 250
      // whatever is available. An auto or percent column can absorb the rest, and then the sum is
      // just a lower bound.
      a = cols.AutoCount() > 0 || cols.PercentCount() > 0 ? std::max(a, fixedSum) : fixedSum;
    }
    if (HasSize(this, sfFixedWidth)) a = std::max(a, Available);
    // Applied last, so max-width wins over the set width and over the minimums above.
    if (HasSize(this, sfFixedMaxWidth)) a = std::min(a, MaxWidth());
    InnerWidth = a - spacing;
    // Must be set before TotalPixels is read, since percent columns take their pixels from
    // ColumnSpace.
    ColumnSpace = InnerWidth - float(HCellSpacing) * float(ColCount);
    float d = InnerWidth - cols.TotalPixels();
    if (d > 0.5f && cols.AutoCount() > 0 && FixedLayout) {
      // The auto columns of a fixed layout get equal widths regardless of content: 60 px left over
      // plus 40 px they already have, over 2 columns, makes 50 each.
      const float each = (d + cols.AutoPixels()) / float(cols.AutoCount());
      for (TTableColumn& c : cols.Cols)
        if (c.Auto) c.Width.SetPx(each);
      // Deliberately the box still takes the columns and their spacing below: the table
      // must not end short of its cells.
    } else if (d > 0.5f) {
      // Spare width goes to the auto columns first, then to percent columns, then to all classes,
      // each with MaxOnly set. What is still left goes without it to the most flexible class
      // present. The remainder is measured again after each step, and up to half a pixel is
      // accepted.
      const auto grow = [&](TColumnFlags F, bool MaxOnly) {
        cols.GrowColumns(d, F, MaxOnly);
        d = InnerWidth - cols.TotalPixels();
      };
      if (cols.AutoCount() > 0 && d > 0.5f) grow(autoBit, true);
      if (cols.PercentCount() > 0 && d > 0.5f) grow(percentBit, true);
      if (d > 0.5f) grow(kAllWidthClasses, true);
      if (d > 0.5f) grow(cols.AutoCount() > 0 ? autoBit : cols.PercentCount() > 0 ? percentBit : kAllWidthClasses, false);
    } else if (d < -0.5f) {
      // Missing width is taken in the same order, auto before percent, so columns with set widths
      // are touched last. ShrinkColumns takes a positive amount, hence -d.
      const auto shrink = [&](TColumnFlags F) {
        cols.ShrinkColumns(-d, F);
        d = InnerWidth - cols.TotalPixels();
      };
      if (cols.AutoCount() > 0 && d < -0.5f) shrink(autoBit);
      if (cols.PercentCount() > 0 && d < -0.5f) shrink(percentBit);
      if (d < -0.5f) shrink(ColumnFlagBit(cfEmpty));
      if (d < -0.5f) shrink(kAllWidthClasses);
    }
    // Percent columns are frozen to pixels before ColumnSpace changes below, or they would shift
    // with it and no longer add up to the total just computed.
    for (TTableColumn& c : cols.Cols)
      if (!c.Auto && c.IsPercent()) c.Width.SetPx(c.Pixels());
    InnerWidth = cols.TotalPixels() + spacing;
    ColumnSpace = InnerWidth - float(HCellSpacing) * float(ColCount);
    return;
  }
  // Auto width.
  const float m = cols.TotalMinWidth();
  if (HasSize(this, sfFixedMaxWidth)) a = std::min(a, MaxWidth());
  // Used as pixels per percent: at 2.5 the table would have to be 250 px wide for its percent
  // columns to get the room they ask for.
  const float q = cols.MaxPixelsInPercent();
  cols.Set100Percent();
  const float room = a - spacing;
  InnerWidth = room;
  ColumnSpace = room - float(HCellSpacing) * float(ColCount);
  const auto follow = [&] { ColumnSpace = InnerWidth - float(HCellSpacing) * float(ColCount); };
  if (std::max(m, q * 100) >= room) {
    // Works out as the larger of m and room. With a room of 400, a percent demand of 500 still
    // gives 400, while minimums of 450 give 450: minimums may overflow the room, percentages may
    // not.
    InnerWidth = std::min(std::max(m, q * 100), std::max(m, room));
    follow();
    if (cols.TotalMaxWidth() <= room)
      cols.SetToMaxWidths(autoBit);
    else
      cols.SetToMinWidths(autoBit);
    if (cols.TotalPixels() > room) {
      // Auto columns give way first; the other classes are shrunk only if that was not enough.
      cols.ShrinkAutoColumns(cols.TotalPixels() - room);
      if (cols.TotalPixels() > room) cols.ShrinkColumns(cols.TotalPixels() - room, kAllWidthClasses);
    } else {
      cols.GrowColumns(InnerWidth - cols.TotalPixels(), autoBit, true);
    }
  } else {
    const float x = std::max(cols.TotalMaxWidth(), q * 100);
    if (room >= x) {
      // Everything fits, so the table is only as wide as it needs to be and may stay narrower than
      // the room.
      InnerWidth = x;
      follow();
      cols.SetToMaxWidths(autoBit);
      cols.GrowColumns(x - cols.TotalPixels(), autoBit, false);
      int32_t stalls = 0;
      // Applying the span minimums can widen columns that were just shrunk, so the two steps are
      // repeated. A round that gains less than 0.1 px shrinks all classes, and a second such round
      // ends the loop; 12 rounds are the limit.
      for (int32_t round = 0; round < 12 && cols.TotalPixels() > room + 0.5f; ++round) {
        const float before = cols.TotalPixels();
        cols.ShrinkAutoColumns(before - room);
        if (!FixedLayout) cols.ApplySpanMinWidths();
        if (before - cols.TotalPixels() < 0.1f) {
          if (++stalls == 2) break;
          cols.ShrinkColumns(cols.TotalPixels() - room, kAllWidthClasses);
        }
      }
    } else {
      // Between minimum and preferred width the table fills the room and the auto columns give up
      // the difference: a preferred 500 in a room of 400 takes 100 from them.
      InnerWidth = room;
      follow();
      cols.SetToMaxWidths(autoBit);
      cols.ShrinkAutoColumns(x - room);
      if (cols.TotalPixels() > InnerWidth) cols.ShrinkColumns(cols.TotalPixels() - InnerWidth, kAllWidthClasses);
    }
  }
  // The box follows the columns as they came out, so it encloses its cells even if the steps above
  // missed the target width.
  InnerWidth = cols.TotalPixels() + spacing;
  ColumnSpace = cols.TotalPixels();
}

// --- rows

void TTableElement::DistributeSpanHeight(int32_t I) {
  TTableRow* row = Row(I);
  if (!row || row->MaxRowSpan() < 2 || row->MaxSpanHeight() <= row->CalcHeight()) return;
  const bool paged = Document && Document->Paged;
  // Short spans go first. The height they add to the rows counts in "have" for the longer spans,
  // which then ask for less.
  for (int32_t n = 2; n <= row->MaxRowSpan(); ++n) {
    const float need = row->GetSpanHeight(n);
    if (need <= 0) continue;
    int32_t last = std::min(RowCount - 1, I + n - 1);
    // On a page the span ends with the last row of the slice. RowSpanLast requires a table without
    // header rows, so grid and body indexes are the same here.
    if (paged && RowSpanLast) last = std::min(last, std::max(LastBodyRow, I));
    float have = 0;
    for (int32_t k = I; k <= last; ++k)
      if (TTableRow* r = Row(k)) have += r->CalcHeight() + float(VCellSpacing);
    float extra = need - have;
    if (extra <= 0) continue;
    if (RowSpanLast) {
      // In this mode the last covered row takes the whole missing height and the rows above keep
      // theirs.
      if (TTableRow* r = Row(last)) r->OuterRect.Bottom += RoundEven(extra);
      continue;
    }
    const float share = RoundEven(extra / float(last - I + 1));
    for (int32_t k = I; k <= last && extra > 0; ++k) {
      TTableRow* r = Row(k);
      if (!r) continue;
      // 11 px missing over 3 rows gives a share of 4, handed out as 4, 4 and 3. On a page the last
      // row of the slice takes all that is left, as the rows after it are not there to take a
      // share.
      const float add = paged && k == LastBodyRow ? extra : RoundEven(std::min(share, extra));
      r->OuterRect.Bottom += add;
      extra -= add;
    }
  }
}

thread_local constinit int64_t HtTableGroupFitSteps = 0;

void TTableElement::FitGroupToRows(TElement* Group) {
  if (!Group) return;
  // The first row from the front and the last from the back: a table paged over many
  // pages fits its groups on every page, so a walk over all rows would cost rows x pages.
  const auto rowAt = [Group](int32_t I) -> TTableRow* {
    ++HtTableGroupFitSteps;
    THtNode* n = Group->ChildNodes(I);
    return HtAsTableRow(n);
  };
  const int32_t count = Group->Count();
  TTableRow* first = nullptr;
  int32_t at = 0;
  // Leaves "at" one past the first row found, so the search from the back stops before it. In a
  // group with a single row, that row stays both first and last.
  for (; at < count && !first; ++at) first = rowAt(at);
  if (!first) return;
  TTableRow* last = first;
  for (int32_t i = count - 1; i >= at; --i)
    if (TTableRow* r = rowAt(i)) {
      last = r;
      break;
    }
  const TRectF box{first->OuterRect.Left, first->OuterRect.Top, first->OuterRect.Right, last->OuterRect.Bottom};
  // A group with a flow of its own carries the rectangle in the flow, and its outer rectangle is
  // emptied; otherwise the outer rectangle is the box itself.
  if (Group->SelfFlow) {
    Group->SelfFlow->ContentRect = box;
    Group->OuterRect = {0, 0, 0, 0};
  } else {
    Group->OuterRect = box;
  }
  Group->CalcRects();
}

bool TTableElement::IsBodyGroup(const TElement* G) const {
  return G && G != THead && G != TFoot && G->GetParent() == this && HtIsBodyGroup(G);
}

void TTableElement::FitGroups(bool AllRows, int32_t FirstTouched) {
  FitGroupToRows(THead);
  if (AllRows || FitAllGroups) {
    for (int32_t i = 0; i < TBodies->Count(); ++i) FitGroupToRows(TBodies->Items(i));
  } else {
    // The rows this page laid out: from the first it placed to the one after the last it
    // took (the row that did not fit was laid out too).
    const int32_t last = std::min(Body->Count() - 1, std::max(LastBodyRow, FirstTouched) + 2);
    const TElement* fitted = nullptr;
    for (int32_t i = std::max(0, FirstTouched); i <= last; ++i) {
      TElement* g = Body->Items(i) ? Body->Items(i)->GetParent() : nullptr;
      // Neighbouring rows mostly share their group, so remembering the last one fitted avoids
      // fitting it again for each row. Header and footer groups are skipped because they are
      // fitted separately.
      if (g == fitted || !IsBodyGroup(g)) continue;
      FitGroupToRows(g);
      fitted = g;
    }
    for (TElement* g : GroupsToFit)
      if (IsBodyGroup(g)) FitGroupToRows(g);
  }
  GroupsToFit.clear();
  // An unpaged layout leaves the first paged one to fit all.
  FitAllGroups = !(Document && Document->Paged);
  FitGroupToRows(TFoot);
}

bool TTableElement::LayRowOut(TTableRow* R, float Top) {
  R->OuterRect = {0, Top, 0, Top};
  R->CalcRects();
  return R->CalcLayout();
}

bool TTableElement::CalcLayout() {
  // Lays the table out in a fixed order: column widths, caption, row contents, row spans, a set
  // height, and last the row positions. During the run LastBodyRow is a grid index that counts
  // header rows; it becomes a body index just before FitGroups.
  bool result = true;
  const bool fixedBlock = InFixedLayer();
  THtDocument* d = Document;
  const bool paged = d && d->Paged;
  FirstBodyRow = std::max(0, FirstBodyRow);
  if (paged) {
    // A paged table goes on after the last row finished on earlier pages.
    FirstBodyRow = LastDoneBodyRow + 1;
    FirstHeaderRow = LastDoneHeaderRow + 1;
  }
  // Rows before the page's first are moved only by stretching to a set height, and
  // rows after it by row spans: then every group is fitted.
  const int32_t firstTouched = FirstBodyRow;
  bool allRowsTouched = !paged || HasTableFlag(tfHasRowspans);
  TBaseElementStyle* s = BaseStyle();
  if (!s || s->Display() == dsNone) return true;
  CalcSizeFlags(true);
  ReadContainerMargins();
  const float idx = InnerDeltaX(), odx = OuterDeltaX(), idy = InnerDeltaY(), ody = OuterDeltaY();
  if (Columns->Count() != ColCount) PrepareColumns();
  // Settles InnerWidth first, because CalcTableColumns starts from it and then replaces it with
  // what the columns take.
  CalcDefiniteWidth(idx + odx, TStyledHTMLNode::MinWidth(), MaxWidth());
  CalcTableColumns();
  OuterRect.Right = OuterRect.Left + InnerWidth + idx + odx;
  OuterRect.Bottom = OuterRect.Top + InnerHeight + idy + ody;
  CalcRects();
  // Laying out the caption and cells may change the document's content size. It is put back on
  // both ways out, so that the contents do not count as the page's own extent.
  const float savedW = d ? d->ContentWidth : 0, savedH = d ? d->ContentHeight : 0;
  // Taken before the caption is laid out. This is how captionMarked can tell that the caption
  // alone put content on the page.
  const bool markBefore = d && PageContentMark();
  float captionH = 0;
  bool captionMarked = false;
  if (Shown(Caption)) {
    Caption->OuterRect = {0, 0, InnerWidth, 0};
    Caption->InnerWidth = InnerWidth - Caption->InnerDeltaX() - Caption->OuterDeltaX();
    Caption->SizeFlags |= SizeFlagBit(sfDefiniteWidth);
    Caption->CalcRects();
    Caption->CalcLayout();
    // Deliberately the caption takes room only where it is painted: on the page where the
    // body starts.
    captionH = paged && FirstBodyRow > 0 ? 0 : Caption->CalcHeight();
    captionMarked = d && !markBefore && PageContentMark();
  }
  const int32_t headers = Header->Count();
  if (!paged) {
    LastBodyRow = RowCount - 1;
    for (int32_t r = 0; r < RowCount; ++r) {
      if (r >= headers && r - headers < FirstBodyRow) continue;
      if (TTableRow* row = Row(r); row && Shown(row)) LayRowOut(row, 0);
    }
    // A separate pass, since a spanning cell can be compared with its rows only when the rows
    // below it have their heights too.
    for (int32_t r = 0; r < RowCount; ++r) DistributeSpanHeight(r);
  } else if (!ChoosePageSlice(fixedBlock, markBefore, captionH, captionMarked)) {
    if (d) d->ContentWidth = savedW, d->ContentHeight = savedH;
    // The table moves on whole: it reports just the caption's height and returns false, and no
    // rows are placed.
    OuterRect.Bottom = OuterRect.Top + captionH + idy + ody;
    InnerHeight = captionH;
    CalcRects();
    if (THtLineBlock* b = FirstRun()) {
      b->SetXSize(CalcWidth());
      b->SetYSize(CalcHeight());
    }
    return false;
  }
  if (d) d->ContentWidth = savedW, d->ContentHeight = savedH;

  // Stretching to a set height.
  TMeasure height;
  height.Init(s);
  s->Height(height);
  // A set height stretches or shrinks the rows only while overflow is visible. The other case is
  // handled after the rows are placed.
  if (!height.GetAuto() && s->OverflowY() == eoVisible) {
    allRowsTouched = true;
    float rows = RowsHeight(0, LastBodyRow + 1);
    // RowsHeight counts the gaps between rows; the ones above the first and below the last are
    // added here.
    if (!Collapsed) rows += 2 * float(VCellSpacing);
    CalcDefiniteHeight();
    if (InnerHeight > rows) {
      float extra = InnerHeight - rows;
      if (paged && !InPositionedContainer(this)) {
        if (LastBodyRow < RowCount - 1) {
          // Rows are still to come on later pages, so this page is not stretched; the last one
          // takes the extra height.
          extra = 0;
        } else {
          const float top = SurfaceTop() + InnerRect().Top + captionH + float(VCellSpacing);
          const float placed = RowsHeight(headers + FirstBodyRow, LastBodyRow - headers - FirstBodyRow + 1);
          // The stretch ends at the page foot: with 200 px wanted, a page bottom of 1000, a top of
          // 100 and 850 px of rows, 50 px are left.
          extra = std::max(0.0f, std::min(extra, d->PageBottom() - top - placed));
        }
      }
      GrowRowHeights(0, LastBodyRow, extra);
    } else {
      ShrinkRowHeights(0, LastBodyRow, rows - InnerHeight);
    }
  }

  // Placing the rows.
  float y = captionH;
  if (Collapsed) {
    if (TTableRow* first = Row(paged ? 0 : 0)) y += first->MaxTopBorder / 2;
  } else {
    y += float(VCellSpacing);
  }
  TTableRow* firstPlaced = nullptr;
  TTableRow* lastPlaced = nullptr;
  for (int32_t r = 0; r <= LastBodyRow && r < RowCount; ++r) {
    if (r >= headers && r - headers < FirstBodyRow) continue;
    // Header rows take room on this page only when the page shows the header, and then just the
    // part from FirstHeaderRow to LastHeaderRow.
    if (paged && r < headers && (!HeaderRepeat || r < FirstHeaderRow || r > LastHeaderRow)) continue;
    TTableRow* row = Row(r);
    if (!row || !Shown(row)) continue;
    const float h = TablePlacedRowHeight(row);
    PlaceRow(row, y);
    row->UpdateHeight(h);
    if (!firstPlaced) firstPlaced = row;
    lastPlaced = row;
    // The gap is added after the last row as well and forms the bottom spacing: rows of 20 and 30
    // px with 2 px spacing end at 2 + 20 + 2 + 30 + 2 = 56.
    y += h + float(VCellSpacing);
  }
  // The last row's cells reach half their bottom border below it: collapsed, without a
  // border of the table's own, the table holds that half as it holds the top one (what
  // followed the table covered the bottom border of a row of empty cells).
  if (Collapsed && !HasBorders(this) && lastPlaced && LastBodyRow >= RowCount - 1) y += lastPlaced->MaxBottomBorder / 2;
  InnerHeight = ContentHeight = y;
  ContentWidth = InnerWidth;
  if (s->Display() == dsBlock && !height.GetAuto() && s->OverflowY() != eoVisible) {
    const float h = InnerHeight;
    CalcDefiniteHeight();
    // Takes the smaller of set height and content: rows of 300 px with a height of 200 give 200,
    // with a height of 400 they stay at 300.
    InnerHeight = std::min(InnerHeight, h);
  }
  OuterRect.Bottom = OuterRect.Top + InnerHeight + idy + ody;
  CalcRects();
  if (THtLineBlock* b = FirstRun()) {
    b->SetXSize(CalcWidth());
    b->SetYSize(CalcHeight());
    // CSS 2.1 10.8.1: an inline table sits on the line by the baseline of its first row.
    if (s->Display() == dsInlineTable && b->VAlign == vaBaseLine)
      b->Ascent = firstPlaced ? std::min(b->LogicalHeight, HtRowBaselineInTable(firstPlaced)) : b->LogicalHeight;
  }
  if (LastBodyRow < RowCount - 1 && !InPositionedContainer(this))
    SetFlag(efCompletelyDrawn, false, true, false, nullptr);
  if (Collapsed && HasBorders(this)) {
    // Half of a collapsed right border is taken off the outer width, and the rectangles are
    // computed again to follow it.
    OuterRect.Right -= BorderRight / 2;
    CalcRects();
  }
  // From here on LastBodyRow counts body rows only, as FitGroups and the next page expect. Code
  // that compares it with RowCount must stay above this line.
  LastBodyRow -= headers;
  FitGroups(allRowsTouched, firstTouched);
  if (TFlow* f = SelfFlow.get()) {
    f->FirstBlocktoPrint = f->FirstBlock;
    // The end of the print range is exclusive: it is the block after the last one, or null when
    // there is none.
    f->LastBlocktoPrint = f->LastBlock ? f->LastBlock->NextBlock() : nullptr;
    f->ContentRect = {0, 0, CalcWidth(), CalcHeight()};
  }
  return result;
}

bool TTableElement::PageContentMark() const {
  return Document && (Document->PageHasBlockContent || Document->PageHasInlineContent);
}

void TTableElement::SetPageContentMark(bool Block, bool Inline) {
  if (!Document) return;
  Document->PageHasBlockContent = Block;
  Document->PageHasInlineContent = Inline;
}

}  // namespace vyk
