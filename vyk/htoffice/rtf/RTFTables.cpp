/*
 * Turns a run of table paragraphs into one HTML table in two passes over the same range. The first
 * pass copies the cell definitions of the row holders into a TOfficeTable, whose Layout derives
 * widths, column spans and row spans; a span depends on the edges of other rows, so no markup is
 * written before Layout is done. The second pass walks the paragraphs again, row by row, and hands
 * them to the cells by their cell-end and row-end marks. Index carries the position in and out and
 * has to point at a row holder on entry.
 */
#include "vyk/htoffice/rtf/RTFTables.h"

#include <algorithm>
#include <cmath>

#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/rtf/RTFDestination.h"
#include "vyk/htoffice/rtf/RTFParaWriter.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

// Cell edges this close share one boundary.
constexpr double kSameEdge = 2;

// Clamped before the cast, because converting a double outside the int32_t range is undefined.
double PxOfTwips(double Twips) {
  return TwipsToPx(static_cast<int32_t>(std::clamp(std::nearbyint(Twips), double(INT32_MIN), double(INT32_MAX))));
}

String Num(int32_t Value) { return platform::AsciiToString(std::to_string(Value)); }

void WriteCellPara(const TRTFPara& Para, TFastString& Out) {
  if (Para.State)
    Out.Add(u"<p class=\"MsoNormal\" style=\"").Add(Para.State->ParaStyle.AsString()).Add(u"\">");
  else
    Out.Add(u"<p class=\"MsoNormal\">");
  Out.Add(Para.Text).Add(u"</p>");
}

String WidthAttr(const TOfficeTableCell& Cell) {
  if (Cell.Width == 0) {
    if (Cell.Right == 0) return {};
    return u" width=\"" + HtFormatFloat(u"0", Cell.ComputedWidth) + u"\"";
  }
  if (Cell.WidthType == 2) return u" width=\"" + HtFormatFloat(u"0.#", Cell.Width / 50) + u"\"";
  if (Cell.WidthType == 3) return u" width=\"" + HtFormatFloat(u"0", PxOfTwips(Cell.Width)) + u"\"";
  return {};
}

// A paragraph without a state does not end the table.
bool IsTableEnd(const TRTFPara& Para) { return Para.State && !Para.State->InTable; }

}  // namespace

// --- the grid ---

void TOfficeTable::AddColumn(double X) {
  // The boundaries lie more than 2 px apart: only the first one at or past X - 2 can
  // be close to X, and X goes before it otherwise.
  const auto at = std::lower_bound(Cols.begin(), Cols.end(), X - kSameEdge,
                                   [](const TOfficeTableCol& C, double V) { return C.Pos < V; });
  // With boundaries 0 and 100, an X of 101.5 is taken as 100, while 103 becomes a new boundary.
  if (at != Cols.end() && at->Pos <= X + kSameEdge) return;
  if (Cols.size() >= static_cast<size_t>(kRTFMaxTableCols)) return;
  Cols.insert(at, TOfficeTableCol{X});
}

TOfficeTableRow& TOfficeTable::AddRow() { return Rows.emplace_back(); }

void TOfficeTable::ColumnSpan(double X, double Width, int32_t& Start, int32_t& Span) const {
  Span = 1;
  const auto less = [](const TOfficeTableCol& C, double V) { return C.Pos < V; };
  const auto at = std::lower_bound(Cols.begin(), Cols.end(), X - kSameEdge, less);
  if (at == Cols.end() || at->Pos > X + kSameEdge) {
    // No boundary is near X, as can happen once AddColumn has hit its limit: the cell goes to the
    // last one with span 1. Layout adds boundary 0 first, so Cols is not empty here.
    Start = static_cast<int32_t>(Cols.size()) - 1;
    return;
  }
  Start = static_cast<int32_t>(at - Cols.begin());
  // With boundaries 0, 100 and 200, a cell at 0 that is 200 wide ends at index 2 and spans 2. If
  // no boundary matches the right edge, the span stays 1.
  const double edge = X + Width;
  // The first boundary after the start strictly within 2 px of the cell's right edge.
  const auto end = std::upper_bound(at + 1, Cols.end(), edge - kSameEdge,
                                    [](double V, const TOfficeTableCol& C) { return V < C.Pos; });
  if (end != Cols.end() && end->Pos < edge + kSameEdge && end->Pos > edge - kSameEdge)
    Span = static_cast<int32_t>(end - Cols.begin()) - Start;
}

// Finds the start by adding up ColSpan, so it gives useful answers after Layout has set the spans.
// A column in the middle of a spanning cell yields null.
const TOfficeTableCell* TOfficeTable::CellAtColumn(int32_t Column, int32_t Row) const {
  if (Row < 0 || static_cast<size_t>(Row) >= Rows.size()) return nullptr;
  int32_t start = 0;
  for (const TOfficeTableCell& cell : Rows[static_cast<size_t>(Row)].Cells) {
    if (start == Column) return &cell;
    start += cell.ColSpan;
  }
  return nullptr;
}

// Gives -1 for a row past the end too, which lets Layout ask for the row below the last one
// without a special case.
int32_t TOfficeTable::CellIndexAtColumn(int32_t Column, int32_t Row) const {
  if (Row < 0 || static_cast<size_t>(Row) >= FStarts.size()) return -1;
  const std::vector<int32_t>& starts = FStarts[static_cast<size_t>(Row)];
  // Spans are at least 1: the starts ascend.
  const auto at = std::lower_bound(starts.begin(), starts.end(), Column);
  if (at == starts.end() || *at != Column) return -1;
  return static_cast<int32_t>(at - starts.begin());
}

// The first loop has to finish for the whole table before spans are computed, since a later row
// can split an earlier cell: a row with one cell to 200 above a row with edges 100 and 200 gets
// ColSpan 2.
void TOfficeTable::Layout() {
  AddColumn(0);
  for (TOfficeTableRow& row : Rows) {
    double x = 0;
    for (TOfficeTableCell& cell : row.Cells) {
      // Without a usable width the cell reaches from the end of the previous one to its own Right.
      // A Right behind that point gives 0, not a negative width: x 100 and Right 80 make 0.
      if (cell.Width != 0 && cell.WidthType == 3)
        cell.ComputedWidth = PxOfTwips(cell.Width);
      else if (cell.Width != 0 && cell.WidthType == 2)
        cell.ComputedWidth = cell.Width;
      else
        cell.ComputedWidth = std::max(0.0, cell.Right - x);
      AddColumn(x + cell.ComputedWidth);
      x += cell.ComputedWidth;
    }
  }
  FStarts.assign(Rows.size(), {});
  for (size_t r = 0; r < Rows.size(); ++r) {
    double x = 0;
    int32_t column = 0;
    for (TOfficeTableCell& cell : Rows[r].Cells) {
      int32_t start = 0;
      ColumnSpan(x, cell.ComputedWidth, start, cell.ColSpan);
      x += cell.ComputedWidth;
      // Records the running sum of the spans, not the boundary index in start: the sum ascends
      // strictly even where two cells fall on the same boundary, as the binary search in
      // CellIndexAtColumn requires.
      FStarts[r].push_back(column);
      column += cell.ColSpan;
    }
  }
  // Bottom up, each cell knows how many merged cells follow it in its column, so
  // that long merged columns cost one step a row.
  std::vector<std::vector<int32_t>> below(Rows.size());
  for (size_t r = Rows.size(); r-- > 0;) {
    std::vector<TOfficeTableCell>& cells = Rows[r].Cells;
    below[r].assign(cells.size(), 0);
    for (size_t c = 0; c < cells.size(); ++c) {
      // A merge continues downwards only into a cell that starts in the same column. For three
      // one-cell rows with the lower two merged, the runs from the bottom are 0, 1 and 2, so the
      // top cell gets RowSpan 3.
      const int32_t next = CellIndexAtColumn(FStarts[r][c], static_cast<int32_t>(r) + 1);
      const bool merged = next >= 0 && Rows[r + 1].Cells[static_cast<size_t>(next)].VMerge;
      const int32_t run = merged ? 1 + below[r + 1][static_cast<size_t>(next)] : 0;
      cells[c].RowSpan = 1 + run;
      below[r][c] = run;
    }
  }
}

// --- writing ---

void WriteRtfTable(TRTFProcessor& /*Processor*/, TRTFDestination& Destination, int32_t& Index, TFastString& Out) {
  const TRTFParaList& paras = Destination.Paras;
  const int32_t count = paras.Count();
  TOfficeTable table;
  String align;
  for (int32_t k = Index; k < count; ++k) {
    TRTFPara& para = *paras.Para(k);
    if (IsTableEnd(para)) break;
    if (para.IsRowDef) {
      if (!para.RowAlign.empty()) align = para.RowAlign;
      TOfficeTableRow& row = table.AddRow();
      size_t cells = para.Cells.size();
      // A last entry with no right edge does not become a cell.
      if (cells > 0 && para.Cells.back().Right == 0) --cells;
      row.Cells.reserve(cells);
      for (size_t c = 0; c < cells; ++c) {
        const TRTFCellProp& prop = para.Cells[c];
        TOfficeTableCell& cell = row.Cells.emplace_back();
        cell.Right = prop.Right;
        cell.Width = prop.Width;
        cell.WidthType = prop.WidthType;
        cell.VMerge = prop.VMerge;
        CopyRtfBorder(prop.Border, cell.Border);
        cell.Style.Assign(prop.Style);
      }
    }
    // Tested after the row definition is taken, so a holder marked as last row still adds its row.
    if (para.LastRow) break;
  }
  table.Layout();

  if (align == u"right") Out.Add(u"<div align=\"right\">");
  Out.Add(u"<table cellspacing=\"0\" style=\"border-collapse: collapse;clear:both\" ");
  if (align == u"center") Out.Add(u" align=\"center\"");
  Out.Add(u">");
  int32_t i = Index;
  const auto isCellEnd = [&](int32_t k) {
    const TRTFState* s = paras.Para(k)->State;
    return s && (s->CellEnd || s->RowEnd);
  };
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    TOfficeTableRow& row = table.Rows[r];
    Out.Add(u"<tr>");
    // Steps over the row's holder; the paragraphs from here up to j are its content.
    ++i;
    int32_t j = i;
    while (j < count && !paras.Para(j)->IsRowDef && !IsTableEnd(*paras.Para(j))) ++j;
    int32_t left = static_cast<int32_t>(row.Cells.size());
    int32_t counted = -1;
    int32_t rowEnd = -1;
    for (int32_t k = i; k < j; ++k) {
      const TRTFState* s = paras.Para(k)->State;
      if (!s) continue;
      if (s->CellEnd && --left == 0 && counted < 0) counted = k + 1;
      if (s->RowEnd) {
        rowEnd = k + 1;
        break;
      }
    }
    // The row ends after the first row-end mark, else after as many cell ends as it has cells,
    // else at the next holder or the table's end.
    const int32_t end = rowEnd >= 0 ? rowEnd : counted >= 0 ? counted : j;
    // Paragraphs left over before the next holder do not belong to this row. The table closes
    // ahead of them, and Index stays on the first one, so they and the later rows are left to the
    // caller.
    const bool lastHere = end < j && r + 1 < table.Rows.size();
    bool open = false;
    for (TOfficeTableCell& cell : row.Cells) {
      // The cell above covers this place with its rowspan, so no td is written, and the paragraphs
      // up to the next cell or row end are passed over to keep the following cells in step.
      if (cell.VMerge) {
        while (i < end) {
          const bool last = isCellEnd(i);
          ++i;
          if (last) break;
        }
        continue;
      }
      // A td is closed only when the next one starts or the row ends, so surplus paragraphs can
      // still go into the last open cell.
      if (open) Out.Add(u"</td>");
      RtfBorderCss(cell.Border, cell.Style);
      Out.Add(u"<td");
      if (cell.ColSpan != 1) Out.Add(u" colspan=\"").Add(Num(cell.ColSpan)).Add(u"\"");
      if (cell.RowSpan != 1) Out.Add(u" rowspan=\"").Add(Num(cell.RowSpan)).Add(u"\"");
      if (cell.Style.Count() > 0) Out.Add(u" style=\"").Add(cell.Style.AsString()).Add(u"\"");
      Out.Add(WidthAttr(cell)).Add(u">");
      open = true;
      while (i < end) {
        WriteCellPara(*paras.Para(i), Out);
        const bool last = isCellEnd(i);
        ++i;
        if (last) break;
      }
    }
    // Surplus paragraphs in a row that opened no cell, because it has none or they are merged, get
    // a td of their own.
    if (i < end && !open) {
      Out.Add(u"<td>");
      open = true;
    }
    for (; i < end; ++i) WriteCellPara(*paras.Para(i), Out);
    if (open) Out.Add(u"</td>");
    i = end;
    Index = i;
    Out.Add(u"</tr>");
    if (lastHere) break;
  }
  Index = std::max(Index, i);
  Out.Add(u"</table>");
  if (align == u"right") Out.Add(u"</div>");
}

}  // namespace vyk
