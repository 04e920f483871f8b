// The width an element of imported HTML has when the page's content is X pixels wide,
// computed from the page downwards rather than read from the HTML layout: block width
// rules for ordinary elements, and for table cells a column-width algorithm in the
// manner of the automatic table layout of CSS 2.1 (section 17.5.2.2) over the table's
// grid of cells and column specifications.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vyk {

class TStyledHTMLNode;
struct TMeasure;

// One cell of an HTML table's grid.
struct TDocxGridCell {
  TStyledHTMLNode* Node = nullptr;
  int32_t StartColumn = 0;
  int32_t ColumnSpan = 1;
  // Left and right padding and borders.
  double HorizontalExtra = 0;
  double MinWidth = 0;
  double MaxWidth = 0;
  // 0 when none.
  double FixedWidth = 0;
  double Percentage = 0;
};
using TDocxGridCells = std::vector<TDocxGridCell>;

// The constraints of one grid column.
struct TDocxCellIn {
  double Minimum = 0;
  double Maximum = 0;
  double FixedWidth = 0;
  double Percentage = 0;
};
using TDocxCellIns = std::vector<TDocxCellIn>;
using TDocxDoubles = std::vector<double>;

// The grid of a table.
struct TDocxTableGrid {
  TDocxGridCells Cells;
  // Used columns, and all columns before the unused ones were dropped.
  int32_t UsedColumns = 0;
  int32_t Columns = 0;
  // Per used column.
  TDocxDoubles SpecWidths;
  TDocxDoubles SpecPercentages;
};

// A table of more cells than this is not laid out: its cells get its content width.
inline constexpr size_t kDocxMaxGridCells = 800;
// Levels the upward walk goes before it takes the root width.
inline constexpr int32_t kDocxMaxWidthDepth = 48;
// Column spans, row spans and column specifications are at most this many.
inline constexpr int32_t kDocxMaxSpan = 100;
// Narrower cells offer no width of their own.
inline constexpr double kDocxMinCellWidth = 32;

// --- lengths
// Not relative, and exactly 0.
bool IsFixedZero(const TMeasure& M);
// Whole pixels of a length above 0; 0 for others and relative ones.
int32_t FixedPx(TMeasure& M);
// The number of a specified percentage above 0 (no calc()); else 0.
double PercentValue(const TMeasure& M);
// A specified percentage or calc() value.
bool IsSpecifiedRelative(const TMeasure& M);
bool IsRelativeBelowFull(const TMeasure& M);

// The width the table cell holding E offers E when the page content is X wide; 0 when
// E is in no cell or the answer is below kDocxMinCellWidth.
double CellAvailableWidth(TStyledHTMLNode* E, double X);
// The content width of E when its root is X wide; D the levels walked so far.
double AvailableWidth(TStyledHTMLNode* E, double X, int32_t D);
// The content width of an ordinary element in a box X wide.
double BlockContentWidth(TStyledHTMLNode* E, double X, bool IsBody);
// The border-box width of table T in a box X wide; F the spacing of dropped columns.
double TableOuterWidth(TStyledHTMLNode* T, double X, double F);
// The content width of the td or th E.
double CellContentWidth(TStyledHTMLNode* E, double X, int32_t D);
// The grid of T; false when T holds more than kDocxMaxGridCells cells.
bool BuildTableGrid(TStyledHTMLNode* T, bool Fixed, TDocxTableGrid& Grid);
// Minimum, maximum, fixed width and percentage of each used column; S the spacing.
TDocxCellIns ColumnConstraints(const TDocxGridCells& Cells, int32_t Columns, const TDocxDoubles& SpecWidths,
                               const TDocxDoubles& SpecPercentages, double S);
// One width for each of the columns 0 to Last, from the width Available.
TDocxDoubles DistributeColumnWidths(const TDocxCellIns& Constraints, int32_t Last, double Available);
// The leading whole number of an attribute text; Default without one.
int32_t ParseSpanNumber(std::u16string_view Text, int32_t Default);
// The cell has the nowrap attribute and lays out in quirks mode.
bool IsQuirkNoWrapCell(TStyledHTMLNode* Cell);

}  // namespace vyk
