/*
 * Works out how many pixels of width are left for content at an element of the HTML tree, above
 * all inside table cells. AvailableWidth climbs to the top first and narrows the width on the way
 * back down: blocks through BlockContentWidth, tables through TableOuterWidth, cells through
 * CellContentWidth. A cell needs its whole table: BuildTableGrid places the cells and drops unused
 * columns, ColumnConstraints turns them into limits per column, and DistributeColumnWidths shares
 * out the room. That order matters, since the grid step fills in the widths and column numbers the
 * later steps read. Nothing is kept between calls, so the grid is built anew for each cell asked
 * about.
 */
#include "vyk/htoffice/docx/DOCXImportWidth.h"

#include <algorithm>
#include <array>
#include <exception>
#include <initializer_list>

#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmlcss/Measure.h"
#include "vyk/htmlcss/StyledHTMLNode.h"

namespace vyk {

namespace {

bool TagIs(const TStyledHTMLNode* E, std::initializer_list<std::u16string_view> Tags) {
  for (std::u16string_view tag : Tags)
    if (E->Tag() == tag) return true;
  return false;
}

// An element without a style counts as inline: it is shown, and BlockContentWidth passes the width
// through it unchanged.
TDisplayStyle DisplayOf(const TStyledHTMLNode* E) { return E->BaseStyle() ? E->BaseStyle()->Display() : dsInline; }

// The element's width and max-width as measures.
TMeasure WidthOf(TStyledHTMLNode* E) {
  TMeasure m;
  m.Init(E->BaseStyle());
  if (E->BaseStyle()) E->BaseStyle()->Width(m);
  return m;
}

TMeasure MaxWidthOf(TStyledHTMLNode* E) {
  TMeasure m;
  m.Init(E->BaseStyle());
  if (E->BaseStyle()) E->BaseStyle()->MaxWidth(m);
  return m;
}

// Left and right padding and borders as laid out.
double HorizontalExtra(const TStyledHTMLNode* E) {
  return double(E->FPaddingLeft) + E->FPaddingRight + E->BorderLeft + E->BorderRight;
}

bool ContentBox(const TStyledHTMLNode* E) { return !E->BaseStyle() || E->BaseStyle()->BoxSizing() == bsContentbox; }

// The styled element children of E whose display is not none.
template <typename F>
void ForEachShownChild(TStyledHTMLNode* E, F&& Visit) {
  for (int32_t i = 0; i < E->Count(); ++i)
    if (TStyledHTMLNode* child = HtAsStyledNode(E->GetNode(i)); child && DisplayOf(child) != dsNone) Visit(child);
}

// The table that the row holding cell E belongs to, through its row groups; none when
// E is in no row of a table.
TStyledHTMLNode* TableOfCell(TStyledHTMLNode* E) {
  TStyledHTMLNode* row = E->StyledParent();
  // A cell that stands outside a row gets no table, and CellContentWidth then falls back to the
  // width of its parent.
  if (!row || row->Tag() != u"tr") return nullptr;
  TStyledHTMLNode* t = row->StyledParent();
  while (t && TagIs(t, {u"tbody", u"thead", u"tfoot"})) t = t->StyledParent();
  return t && t->Tag() == u"table" ? t : nullptr;
}

// The border spacing in whole pixels: 0 when collapsed, 2 when not given.
double BorderSpacing(TStyledHTMLNode* Table) {
  TBaseElementStyle* style = Table->BaseStyle();
  if (!style) return 2;
  if (style->BorderCollapse() == bcCollapse) return 0;
  TMeasure m;
  m.Init(style);
  style->BorderSpacingX(m);
  return m.GetAuto() ? 2 : m.Px();
}

// The grid being built.
struct TGridBuilder {
  TDocxTableGrid& Grid;
  bool Fixed;
  // For each column, how many rows are still covered by a cell placed earlier, the current row
  // included. Row skips columns with a count of 1 or more.
  std::vector<int32_t> RowSpans;
  // Counts the columns that col elements declare. A colgroup without col children adds widths but
  // does not raise this.
  int32_t ColCount = 0;
  bool TooBig = false;

  void ColumnSpec(TStyledHTMLNode* E, double Default, bool IsCol) {
    const int32_t span = std::clamp(ParseSpanNumber(E->GetAttribute(u"span"), 1), 1, kDocxMaxSpan);
    // A specification that would pass the limit is dropped whole, not cut short.
    if (Grid.SpecWidths.size() + size_t(span) > size_t(kDocxMaxSpan)) return;
    if (IsCol) ColCount += span;
    TMeasure width = WidthOf(E);
    double w = FixedPx(width);
    const double p = PercentValue(width);
    // The default, a colgroup's fixed width, applies where the col has neither a fixed width nor a
    // percentage of its own.
    if (w == 0 && p == 0) w = Default;
    Grid.SpecWidths.insert(Grid.SpecWidths.end(), size_t(span), w);
    Grid.SpecPercentages.insert(Grid.SpecPercentages.end(), size_t(span), p);
  }

  void Row(TStyledHTMLNode* Tr) {
    size_t column = 0;
    ForEachShownChild(Tr, [&](TStyledHTMLNode* cell) {
      if (TooBig || !TagIs(cell, {u"td", u"th"})) return;
      // 1. to 4.
      if (Grid.Cells.size() >= kDocxMaxGridCells) {
        // Once set, further cells and rows are skipped and BuildTableGrid answers false.
        TooBig = true;
        return;
      }
      while (column < RowSpans.size() && RowSpans[column] >= 1) ++column;
      const int32_t colspan = std::clamp(ParseSpanNumber(cell->GetAttribute(u"colspan"), 1), 1, kDocxMaxSpan);
      int32_t rowspan = ParseSpanNumber(cell->GetAttribute(u"rowspan"), 1);
      // A rowspan of 0 means down to the end of the row group. The largest span serves for that,
      // because ClearRowSpans cuts it off where the group ends.
      if (rowspan == 0 || rowspan > kDocxMaxSpan) rowspan = kDocxMaxSpan;
      if (RowSpans.size() < column + colspan) RowSpans.resize(column + colspan, 0);
      // The count is overwritten even where a wide cell runs into a column covered from above.
      for (size_t c = column; c < column + colspan; ++c) RowSpans[c] = rowspan;
      // 5. and 6.
      TDocxGridCell entry;
      entry.Node = cell;
      entry.StartColumn = int32_t(column);
      entry.ColumnSpan = colspan;
      entry.HorizontalExtra = HorizontalExtra(cell);
      TMeasure width = WidthOf(cell);
      // A content-box width leaves out padding and borders, so they are added: 100 px with 5 px of
      // padding on both sides gives 110. A border-box width already holds them.
      if (const int32_t fixed = FixedPx(width); fixed > 0)
        entry.FixedWidth = fixed + (ContentBox(cell) ? entry.HorizontalExtra : 0);
      else if (const double p = PercentValue(width); p > 0)
        entry.Percentage = p;
      Grid.Cells.push_back(entry);
      column += colspan;
    });
    // Ends the row for the columns it covered. After a first row with a rowspan of 2 and then a
    // plain cell, the counts 2 and 1 become 1 and 0, so the next row's first cell starts at column
    // 1.
    for (int32_t& covered : RowSpans)
      if (covered > 0) --covered;
  }

  void ClearRowSpans() { std::fill(RowSpans.begin(), RowSpans.end(), 0); }
};

}  // namespace

// --- lengths

bool IsFixedZero(const TMeasure& M) { return !M.Relative() && M.FValue == 0; }

int32_t FixedPx(TMeasure& M) {
  // Callers read 0 as "no fixed width"; relative, zero and negative widths all give it.
  if (M.Relative()) return 0;
  const int32_t px = M.Px();
  return px > 0 ? px : 0;
}

double PercentValue(const TMeasure& M) {
  return M.FMUnit == muPercent && !M.GetAuto() && !M.Calc && M.FValue > 0 ? M.FValue : 0;
}

bool IsSpecifiedRelative(const TMeasure& M) { return M.Relative() && !M.GetAuto(); }

// A relative measure for which PercentValue gives 0, such as one with a calc, also counts as below
// full.
bool IsRelativeBelowFull(const TMeasure& M) { return IsSpecifiedRelative(M) && PercentValue(M) < 100; }

int32_t ParseSpanNumber(std::u16string_view Text, int32_t Default) {
  size_t i = 0;
  while (i < Text.size() && Text[i] < u'!') ++i;
  // A leading plus is accepted but a minus is not: " +3x" gives 3, while "-2" and an empty text
  // give the default. No negative number can come out.
  if (i < Text.size() && Text[i] == u'+') ++i;
  if (i >= Text.size() || Text[i] < u'0' || Text[i] > u'9') return Default;
  int32_t value = 0;
  // The value stops growing once it reaches 100000, so a long row of digits ends at 999999 at most
  // and can't overflow. The callers apply their own limits.
  for (; i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; ++i)
    if (value < 100000) value = value * 10 + (Text[i] - u'0');
  return value;
}

bool IsQuirkNoWrapCell(TStyledHTMLNode* Cell) { return Cell && Cell->HasAttribute(u"nowrap") && Cell->IsQuirks(); }

// --- the walk

double CellAvailableWidth(TStyledHTMLNode* E, double X) {
  // An answer of 0 means that no usable width is known. It is given for a missing element or
  // width, outside a cell, after an exception and below the minimum cell width.
  if (!(X > 0) || !E) return 0;
  bool inCell = false;
  // The search starts at the parent, so a cell is not taken as standing in itself.
  for (THtNode* n = E->Parent(); n && !inCell; n = n->Parent())
    if (TStyledHTMLNode* styled = HtAsStyledNode(n)) inCell = TagIs(styled, {u"td", u"th"});
  if (!inCell || !E->StyledParent()) return 0;
  double r = 0;
  try {
    r = AvailableWidth(E->StyledParent(), X, 0);
  } catch (const std::exception&) {
    r = 0;
  }
  return r >= kDocxMinCellWidth ? r : 0;
}

// D counts the steps upwards and stops the walk in very deep trees; there, at the root and at
// html, X itself is the answer.
double AvailableWidth(TStyledHTMLNode* E, double X, int32_t D) {
  // 1. to 3.
  if (!E || D > kDocxMaxWidthDepth || !E->StyledParent()) return X;
  if (E->Tag() == u"html") return X;
  // Cells leave before the parent's width is worked out, because CellContentWidth starts its own
  // walk from the table's parent.
  if (TagIs(E, {u"td", u"th"})) return CellContentWidth(E, X, D);
  // 4.
  const double outer = AvailableWidth(E->StyledParent(), X, D + 1);
  if (E->Tag() == u"table") return std::max(0.0, TableOuterWidth(E, outer, 0) - E->BorderLeft - E->BorderRight);
  // Rows, row groups, columns and captions take nothing off; the spacing and the columns are dealt
  // with once, at the cell.
  if (TagIs(E, {u"tr", u"tbody", u"thead", u"tfoot", u"colgroup", u"col", u"caption"})) return outer;
  return BlockContentWidth(E, outer, E->Tag() == u"body");
}

double BlockContentWidth(TStyledHTMLNode* E, double X, bool IsBody) {
  // 1. and 2.
  const TDisplayStyle display = DisplayOf(E);
  if (display == dsInline || display == dsNone) return X;
  const double p = IsBody ? 0 : HorizontalExtra(E);
  const double m = IsBody ? 0 : double(E->MarginLeft) + E->MarginRight;
  const bool borderBox = p > 0 && !ContentBox(E);
  // 3. and 4.
  TMeasure width = WidthOf(E);
  double g = FixedPx(width);
  bool automatic = false;
  if (!(g > 0)) {
    const double percent = PercentValue(width);
    automatic = !(percent > 0);
    // A fixed width wins over a percentage, which is taken of X. Without either the block is
    // automatic and fills what its margins, padding and borders leave.
    g = automatic ? 0 : X * percent / 100;
  }
  // With X 600, margins of 10 and padding of 5 on each side, an automatic block gets 570. A given
  // border-box width of 300 has its padding taken off and leaves 290.
  if (automatic)
    g = X - m - p;
  else if (borderBox)
    g -= p;
  // 5. and 6.
  TMeasure maxWidth = MaxWidthOf(E);
  // FixedPx gives 0 for a relative max-width, so a percentage sets no limit here.
  if (double limit = FixedPx(maxWidth); limit > 0) {
    if (borderBox) limit -= p;
    g = std::min(g, limit);
  }
  return std::max(0.0, g);
}

double TableOuterWidth(TStyledHTMLNode* T, double X, double F) {
  TMeasure width = WidthOf(T);
  double r = FixedPx(width);
  if (!(r > 0)) {
    if (const double percent = PercentValue(width); percent > 0) {
      r = X * percent / 100;
    } else {
      // F is spacing to take off the natural width; CellContentWidth passes that of the unused
      // columns.
      r = T->MaxContentWidth() - F;
      // An automatic table is kept within X: with X 600 a natural width of 250 stays, while 900 or
      // an unusable 0 becomes 600. A fixed width may exceed X.
      if (!(r > 0) || !(r < X)) r = X;
    }
  }
  TMeasure maxWidth = MaxWidthOf(T);
  if (const double limit = FixedPx(maxWidth); limit > 0 && limit < r) r = limit;
  return r;
}

double CellContentWidth(TStyledHTMLNode* E, double X, int32_t D) {
  // 1. to 3.
  TStyledHTMLNode* table = TableOfCell(E);
  if (!table) return AvailableWidth(E->StyledParent(), X, D + 1);
  const double a = table->StyledParent() ? AvailableWidth(table->StyledParent(), X, D + 1) : X;
  TMeasure width = WidthOf(table);
  const bool widthGiven = FixedPx(width) > 0 || PercentValue(width) > 0;
  // Fixed layout needs a given width; a table of automatic width is laid out by its content even
  // when its style says fixed.
  const bool fixed = table->BaseStyle() && table->BaseStyle()->TableLayout() == tlFixed && widthGiven;
  // 4. to 7.
  TDocxTableGrid grid;
  const bool ok = BuildTableGrid(table, fixed, grid);
  const double s = BorderSpacing(table);
  // Unused columns draw no spacing: with 4 columns of which 2 are used and a spacing of 2, 4 px
  // go.
  const double f = ok && grid.UsedColumns < grid.Columns ? s * (grid.Columns - grid.UsedColumns) : 0;
  const double borders = double(table->BorderLeft) + table->BorderRight;
  const double g = TableOuterWidth(table, a, f);
  double c = std::max(0.0, g - borders);
  if (!ok) return c;
  const auto own = std::find_if(grid.Cells.begin(), grid.Cells.end(),
                                [E](const TDocxGridCell& Cell) { return Cell.Node == E; });
  // A cell missing from the grid, such as one with display none, gets the table's whole inner
  // width, as does a cell of a table too big to lay out.
  if (own == grid.Cells.end()) return c;
  // 8.
  const int32_t n = grid.UsedColumns;
  // There is a gap before, between and after the columns, n + 1 in all: 400 px with 3 columns and
  // a spacing of 2 leave 392 to share.
  double u = c - s * (n + 1);
  TDocxCellIns constraints = ColumnConstraints(grid.Cells, n, grid.SpecWidths, grid.SpecPercentages, s);
  if (fixed)
    for (TDocxCellIn& column : constraints) {
      // With the same small maximum everywhere, columns without a width of their own share the
      // room evenly, whatever they contain.
      column.Minimum = 0;
      column.Maximum = 1;
    }
  if (!fixed && !widthGiven) {
    const bool sized = std::any_of(constraints.begin(), constraints.end(), [](const TDocxCellIn& Column) {
      return Column.FixedWidth > 0 || Column.Percentage > 0;
    });
    const bool spans = std::any_of(grid.Cells.begin(), grid.Cells.end(), [](const TDocxGridCell& Cell) {
      // The attribute is read as well because dropping unused columns may have cut a span of 2
      // down to 1.
      return Cell.ColumnSpan >= 2 || ParseSpanNumber(Cell.Node->GetAttribute(u"colspan"), 1) > 1;
    });
    if (!sized && (f > 0 || spans)) {
      // Rebuilds the table's width from its columns. With a spacing of 2, two columns of 100 and
      // 150 and borders of 2 together, w is 6 + 2 + 250 = 258.
      double w = s * (n + 1) + borders;
      for (const TDocxCellIn& column : constraints) w += column.Maximum;
      TMeasure maxWidth = MaxWidthOf(table);
      if (const double limit = FixedPx(maxWidth); limit > 0) w = std::min(w, limit);
      w = std::min(w, a);
      // This can widen the table but not narrow it, and differences of up to half a pixel are
      // ignored. When it applies, c and u must change together.
      if (w > g + 0.5) {
        c = std::max(0.0, w - borders);
        u = c - s * (n + 1);
      }
    }
  }
  const TDocxDoubles widths = DistributeColumnWidths(constraints, n - 1, u);
  // A spanning cell also owns the gaps between its columns: widths of 100 and 150 with a spacing
  // of 2 make 252, less the cell's padding and borders.
  double sum = s * (own->ColumnSpan - 1);
  for (int32_t i = own->StartColumn; i < own->StartColumn + own->ColumnSpan && i < int32_t(widths.size()); ++i)
    sum += widths[size_t(i)];
  return std::max(0.0, sum - own->HorizontalExtra);
}

// --- the grid

bool BuildTableGrid(TStyledHTMLNode* T, bool Fixed, TDocxTableGrid& Grid) {
  Grid = {};
  TGridBuilder b{Grid, Fixed, {}};
  for (int32_t i = 0; i < T->Count() && !b.TooBig; ++i) {
    TStyledHTMLNode* child = HtAsStyledNode(T->GetNode(i));
    if (!child) continue;
    const bool hidden = DisplayOf(child) == dsNone;
    if (TagIs(child, {u"thead", u"tbody", u"tfoot"})) {
      // Row spans don't reach across row groups. A hidden group adds no rows but still ends the
      // spans running above it.
      b.ClearRowSpans();
      if (!hidden)
        ForEachShownChild(child, [&](TStyledHTMLNode* row) {
          if (!b.TooBig && row->Tag() == u"tr") b.Row(row);
        });
      b.ClearRowSpans();
      continue;
    }
    if (hidden) continue;
    if (child->Tag() == u"tr") {
      b.Row(child);
    } else if (child->Tag() == u"col") {
      b.ColumnSpec(child, 0, true);
    } else if (child->Tag() == u"colgroup") {
      TMeasure width = WidthOf(child);
      const double groupWidth = FixedPx(width);
      bool cols = false;
      ForEachShownChild(child, [&](TStyledHTMLNode* col) {
        if (col->Tag() != u"col") return;
        cols = true;
        b.ColumnSpec(col, groupWidth, true);
      });
      // A colgroup without shown col children describes columns through its own span. It gives
      // them widths without declaring that they exist.
      if (!cols) b.ColumnSpec(child, 0, false);
    }
  }
  if (b.TooBig) return false;
  // 1. and 2. The columns in use.
  int32_t k = b.ColCount;
  // Columns count where a cell starts, not where it ends: a cell at column 1 that spans 5 makes 2
  // columns, not 6.
  for (const TDocxGridCell& cell : Grid.Cells) k = std::max(k, cell.StartColumn + 1);
  Grid.Columns = k;
  std::vector<uint8_t> starts(size_t(k), 0);
  for (const TDocxGridCell& cell : Grid.Cells) starts[size_t(cell.StartColumn)] = 1;
  const auto spec = [](const TDocxDoubles& Values, int32_t I) { return size_t(I) < Values.size() ? Values[I] : 0.0; };
  std::vector<int32_t> usedBefore(size_t(k) + 1, 0);
  TDocxDoubles widths, percentages;
  for (int32_t i = 0; i < k; ++i) {
    // A column is in use when a cell starts in it or it has a width or percentage; under fixed
    // layout all are. The others would take spacing without holding anything.
    const bool used = Fixed || spec(Grid.SpecWidths, i) > 0 || spec(Grid.SpecPercentages, i) > 0 || starts[size_t(i)];
    // Entry i holds how many used columns lie before column i. With the middle one of three unused
    // the entries are 0, 1, 1, 2.
    usedBefore[size_t(i) + 1] = usedBefore[size_t(i)] + (used ? 1 : 0);
    if (used) {
      widths.push_back(spec(Grid.SpecWidths, i));
      percentages.push_back(spec(Grid.SpecPercentages, i));
    }
  }
  Grid.UsedColumns = usedBefore[size_t(k)];
  // The specifications are renumbered along with the cells, since ColumnConstraints reads both by
  // the same column index.
  Grid.SpecWidths = std::move(widths);
  Grid.SpecPercentages = std::move(percentages);
  for (TDocxGridCell& cell : Grid.Cells) {
    const int32_t end = std::min(k, cell.StartColumn + cell.ColumnSpan);
    // The span must be worked out before the start is replaced, as both lookups need the old
    // number. In the example above a cell at 0 spanning 2 gets a span of 1, and one at column 2
    // moves to 1.
    cell.ColumnSpan = usedBefore[size_t(end)] - usedBefore[size_t(cell.StartColumn)];
    cell.StartColumn = usedBefore[size_t(cell.StartColumn)];
  }
  // 3. The cells' own widths.
  for (TDocxGridCell& cell : Grid.Cells) {
    if (Fixed) {
      cell.MinWidth = 0;
      cell.MaxWidth = 1;
      continue;
    }
    cell.MinWidth = cell.Node->MinContentWidth() + cell.HorizontalExtra;
    // In quirks mode a nowrap cell with a fixed width does not shrink below that width.
    if (cell.FixedWidth > 0 && IsQuirkNoWrapCell(cell.Node)) cell.MinWidth = std::max(cell.MinWidth, cell.FixedWidth);
    cell.MaxWidth = std::max(cell.Node->MaxContentWidth() + cell.HorizontalExtra, cell.MinWidth);
  }
  return true;
}

TDocxCellIns ColumnConstraints(const TDocxGridCells& Cells, int32_t Columns, const TDocxDoubles& SpecWidths,
                               const TDocxDoubles& SpecPercentages, double S) {
  TDocxCellIns columns(size_t(std::max(0, Columns)));
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].FixedWidth = i < SpecWidths.size() ? SpecWidths[i] : 0;
    columns[i].Percentage = i < SpecPercentages.size() ? SpecPercentages[i] : 0;
  }
  const auto range = [&](const TDocxGridCell& Cell, size_t& First, size_t& End) {
    // Start and end are held within the columns, so a span that sticks out covers just the part
    // that exists. An empty range is skipped by both passes.
    First = std::min(size_t(std::max(0, Cell.StartColumn)), columns.size());
    End = std::min(First + size_t(std::max(0, Cell.ColumnSpan)), columns.size());
  };
  // 1. Cells of one column.
  int32_t widest = 1;
  for (const TDocxGridCell& cell : Cells) {
    widest = std::max(widest, cell.ColumnSpan);
    size_t first, end;
    range(cell, first, end);
    // Cells of one column come first, because the spanning cells below measure what is missing
    // against these figures. A spanning cell's own fixed width and percentage are not used.
    if (cell.ColumnSpan != 1 || first >= end) continue;
    TDocxCellIn& column = columns[first];
    column.Minimum = std::max(column.Minimum, cell.MinWidth);
    column.Maximum = std::max(column.Maximum, cell.MaxWidth);
    if (cell.FixedWidth > 0) column.FixedWidth = std::max(column.FixedWidth, cell.FixedWidth);
    if (cell.Percentage > 0) column.Percentage = std::max(column.Percentage, cell.Percentage);
  }
  // 2. Spanning cells, narrowest spans first, spread what they need over their columns.
  for (int32_t span = 2; span <= widest; ++span)
    for (const TDocxGridCell& cell : Cells) {
      size_t first, end;
      range(cell, first, end);
      if (cell.ColumnSpan != span || first >= end) continue;
      const double count = double(end - first);
      // The gaps inside the span count as width the cell already has.
      double minima = S * (span - 1), rooms = 0;
      for (size_t i = first; i < end; ++i) {
        minima += columns[i].Minimum;
        rooms += std::max(0.0, columns[i].Maximum - columns[i].Minimum);
      }
      if (minima < cell.MinWidth) {
        const double shortfall = cell.MinWidth - minima;
        for (size_t i = first; i < end; ++i) {
          const double room = std::max(0.0, columns[i].Maximum - columns[i].Minimum);
          // Columns with more room between minimum and maximum take more. With no spacing, minima
          // of 20 and 20, maxima of 50 and 30 and a cell needing 60, the missing 20 splits into 15
          // and 5. Without room it is split evenly.
          columns[i].Minimum += rooms > 0 ? shortfall * room / rooms : shortfall / count;
        }
      }
      double maxima = S * (span - 1), total = 0;
      for (size_t i = first; i < end; ++i) {
        // The minimum may just have grown past the maximum, so this has to come before the maxima
        // are added up.
        columns[i].Maximum = std::max(columns[i].Maximum, columns[i].Minimum);
        maxima += columns[i].Maximum;
        total += columns[i].Maximum;
      }
      // A missing maximum is shared by the present maxima: 50 and 30 under a cell of 120 without
      // spacing become 75 and 45.
      if (maxima < cell.MaxWidth) {
        const double shortfall = cell.MaxWidth - maxima;
        for (size_t i = first; i < end; ++i)
          columns[i].Maximum += total > 0 ? shortfall * columns[i].Maximum / total : shortfall / count;
      }
    }
  // 3.
  for (TDocxCellIn& column : columns) column.Maximum = std::max(column.Maximum, column.Minimum);
  return columns;
}

TDocxDoubles DistributeColumnWidths(const TDocxCellIns& Constraints, int32_t Last, double Available) {
  const size_t n = Last < 0 ? 0 : std::min(size_t(Last) + 1, Constraints.size());
  TDocxDoubles widths(n, 0);
  if (n == 0) return widths;
  // The four candidate widths of each column, and each column's kind: 0 auto, 1
  // fixed, 2 percentage.
  std::vector<std::array<double, 4>> levels(n);
  std::vector<int32_t> kinds(n, 0);
  std::vector<double> shares(n, 0);
  double granted = 0;
  double totals[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const TDocxCellIn& c = Constraints[i];
    const double m = std::max(0.0, c.Minimum);
    std::array<double, 4>& l = levels[i];
    if (c.Percentage > 0) {
      kinds[i] = 2;
      // Percentages are granted from left to right until 100 is reached: 60 and 70 become 60 and
      // 40.
      const double q = std::max(0.0, std::min(c.Percentage, 100 - granted));
      granted += q;
      shares[i] = q;
      l = {m, std::max(m, Available * q / 100), 0, 0};
      // A column reaches its wish at a level set by its kind: percentages at level 1, fixed widths
      // at 2, automatic columns at 3. As room grows they are served in that order.
      l[2] = l[3] = l[1];
    } else if (c.FixedWidth > 0) {
      kinds[i] = 1;
      l = {m, m, std::max(m, c.FixedWidth), 0};
      l[3] = l[2];
    } else {
      l = {m, m, m, std::max(m, c.Maximum)};
    }
    for (int32_t k = 0; k < 4; ++k) totals[k] += l[size_t(k)];
  }
  // Too little room for the minima: the columns keep them, and their sum may exceed Available.
  if (Available <= totals[0]) {
    for (size_t i = 0; i < n; ++i) widths[i] = levels[i][0];
    return widths;
  }
  for (int32_t k = 0; k < 3; ++k) {
    if (Available > totals[k + 1]) continue;
    // Available lies above the lower total, as the earlier tests failed, so the divisor is
    // positive. Two automatic columns of 50 to 100 and 50 to 200 with 200 px give t = 0.5 and
    // widths of 75 and 125.
    const double t = (Available - totals[k]) / (totals[k + 1] - totals[k]);
    for (size_t i = 0; i < n; ++i)
      widths[i] = levels[i][size_t(k)] + t * (levels[i][size_t(k) + 1] - levels[i][size_t(k)]);
    return widths;
  }
  // More than every column's widest: the surplus goes to the columns of the lowest kind
  // present.
  const int32_t kind = *std::min_element(kinds.begin(), kinds.end());
  double weights = 0;
  size_t members = 0;
  for (size_t i = 0; i < n; ++i)
    if (kinds[i] == kind) {
      // Percentage columns weigh by the share granted, the others by their widest width.
      weights += kind == 2 ? shares[i] : levels[i][3];
      ++members;
    }
  // Automatic columns come before fixed ones, and fixed before percentages. A fixed column of 100
  // beside an automatic one of at most 50 with 250 px leaves 100 over, all of which goes to the
  // automatic one.
  const double surplus = Available - totals[3];
  for (size_t i = 0; i < n; ++i) {
    widths[i] = levels[i][3];
    if (kinds[i] != kind) continue;
    const double weight = kind == 2 ? shares[i] : levels[i][3];
    // Columns whose weights are all 0, such as empty ones, split the surplus evenly instead of
    // dividing by zero.
    widths[i] += weights > 0 ? surplus * weight / weights : surplus / double(members);
  }
  return widths;
}

}  // namespace vyk
