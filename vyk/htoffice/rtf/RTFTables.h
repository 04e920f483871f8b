// RTF tables: the rows recorded on holder paragraphs while reading become one grid of
// column boundaries with column and row spans, written as an HTML table whose cells
// hold the rows' paragraphs.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/rtf/RTFState.h"
#include "vyk/htutils/FastString.h"

namespace vyk {

class TRTFProcessor;
class TRTFDestination;

// Column boundaries of one table; more cell edges share the last boundaries, so that
// building the grid stays near linear in the cells.
inline constexpr int32_t kRTFMaxTableCols = 4096;

struct TOfficeTableCol {
  // Pixels.
  double Pos = 0;
};

struct TOfficeTableCell {
  double Right = 0;
  double Width = 0;
  double ComputedWidth = 0;
  int32_t WidthType = 0;
  int32_t ColSpan = 1;
  int32_t RowSpan = 1;
  bool VMerge = false;
  TRTFBorder Border;
  TCSSStyleSet Style;
};

struct TOfficeTableRow {
  std::vector<TOfficeTableCell> Cells;
};

class TOfficeTable {
 public:
  // Boundaries within 2 px of one already there are not added.
  void AddColumn(double X);
  TOfficeTableRow& AddRow();
  // The column a cell at X starts in and the boundaries it spans to X + Width.
  void ColumnSpan(double X, double Width, int32_t& Start, int32_t& Span) const;
  // The cell of Row that starts at Column; null when there is none.
  const TOfficeTableCell* CellAtColumn(int32_t Column, int32_t Row) const;
  // Widths, column spans and row spans of every cell.
  void Layout();

  // Sorted ascending.
  std::vector<TOfficeTableCol> Cols;
  std::vector<TOfficeTableRow> Rows;

 private:
  // Per row, the starting column of each cell (ascending), after Layout.
  std::vector<std::vector<int32_t>> FStarts;
  int32_t CellIndexAtColumn(int32_t Column, int32_t Row) const;
};

// Writes the table whose first holder paragraph is at Index; Index becomes the first
// paragraph after it.
void WriteRtfTable(TRTFProcessor& Processor, TRTFDestination& Destination, int32_t& Index, TFastString& Out);

}  // namespace vyk
