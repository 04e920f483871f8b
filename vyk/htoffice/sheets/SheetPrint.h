// How a sheet goes onto paper: the page its setup names, the scale the setup asks for (a
// percentage, or what fits the sheet to a number of pages across and down), and the bands
// of columns that each fit the page's width. A sheet wider than its page prints its bands
// one after another, every band over all the rows (pages down, then across), instead of
// losing what passes the page's right edge.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

class TExcelSheet;
class THiddenRowTable;
class TShownColumns;
struct TSheetArea;

// The page text of paper-size number Paper (the numbering XLS and XLSX page setups
// share, 1 .. 36); empty for other numbers.
String SheetPaperSize(int32_t Paper);

// The width and height in CSS pixels of a page-size text as the sheets write it ("A4
// landscape", "8.5in 11in portrait", " landscape"); A4 where it names no size.
void SheetPageBox(const String& PageSize, float& Width, float& Height);

// Whether a page of To is another sheet of paper than one of From (size or orientation).
bool SheetPageTurns(const String& From, const String& To);

// The width in CSS pixels a page of PageSize takes of a sheet's columns, within the
// layout's own page margins.
float SheetPageAcross(const String& PageSize);

// Page margins from a file hold at most this much, in inches, and at least none.
inline constexpr double kMaxSheetMarginInches = 4;
// The page margins of a section that prints Sheet, "top right bottom left" in pixels:
// the sheet's margins less what the page keeps around its table inside them, so that
// the table lies within the sheet's margins, as a spreadsheet prints it.
String SheetMarginsText(const TExcelSheet& Sheet);

// The height in CSS pixels a page of Sheet's print page gives its table's rows on the
// pages the table goes on to (within the sheet's margins, nothing else above or below),
// or, First, at least on the sheet's first page, under its heading.
float SheetPageDown(const TExcelSheet& Sheet, bool First = false);

// The height a row without one of its own is taken to have (12.75 points), in pixels.
inline constexpr int32_t kPlainRowPx = 17;

// The pixels of the character column widths count in: the widest digit of the Normal
// style's font of Points in Face (7 for a size that is none).
float SheetDigitPx(double Points, std::u16string_view Face);

struct TSheetBand {
  int32_t First;
  int32_t Last;
};

// Bands of the columns 0 .. Widths.size() - 1, left to right, each at most Across
// pixels wide with Header pixels of a row-number column in front (a column wider than
// that makes a band alone); a column of width 0 (hidden) never starts one.
std::vector<TSheetBand> ColumnBands(const std::vector<double>& Widths, double Across, double Header);
// Bands without a column that InUse marks are left out, unless all are without.
void DropEmptyBands(std::vector<TSheetBand>& Bands, const std::vector<bool>& InUse);

struct TSheetPrintPlan {
  // Widths, heights and font sizes are multiplied by this.
  float Scale = 1;
  // The columns of each band, first and last, left to right.
  std::vector<TSheetBand> Bands;
};

// The plan for columns 0 .. LastCol (Shown holds them) and the rows 0 .. LastRow that
// Hidden does not skip, from the sheet's page size and setup.
TSheetPrintPlan PlanSheetPrint(const TExcelSheet& Sheet, const TShownColumns& Shown, const THiddenRowTable& Hidden,
                               int32_t LastCol, int32_t LastRow);

// The areas of a print-area formula ("'Sheet 1'!$A$1:$H$90,Sheet!$A:$C,Sheet!$1:$3"),
// added to Areas (at most kMaxPrintAreas in all); a part that is no cell, row or column
// range (such as "#REF!") is passed over.
inline constexpr size_t kMaxPrintAreas = 256;
void ParseSheetAreas(std::u16string_view Formula, std::vector<TSheetArea>& Areas);

// The areas of a parsed name formula of a binary workbook (its tokens: references and
// areas, plain or 3-D, joined by unions, maybe within a memory-function token), added to
// Areas (at most kMaxPrintAreas in all). A row takes RowBytes bytes: 2 in XLS, 4 in
// XLSB. Error references are passed over; any other token, or one cut off by the end,
// ends the walk with what it found.
void ReadFormulaAreas(std::span<const uint8_t> Tokens, int32_t RowBytes, std::vector<TSheetArea>& Areas);

// The print titles of Sheet from the areas of its print-titles name: the first area of
// whole rows (every column of the grid, or of XLS's 256) gives the rows that head every
// page, when they are at most kMaxPrintTitleRows; areas of whole columns are passed
// over.
inline constexpr int32_t kMaxPrintTitleRows = 64;
void SetPrintTitles(TExcelSheet& Sheet, const std::vector<TSheetArea>& Areas);

// The letters that head column Col (from 0): A .. Z, AA ...
String SheetColumnLetters(int32_t Col);

// Areas as a print-area formula ParseSheetAreas reads back ("$A$1:$C$9,$E$2:$E$2").
String SheetAreasText(const std::vector<TSheetArea>& Areas);

// Hidden with the rows that no area of Areas reaches hidden too (Hidden itself when Areas
// is empty), for the rows 0 .. RowCount - 1.
THiddenRowTable PrintAreaRows(const THiddenRowTable& Hidden, const std::vector<TSheetArea>& Areas, int32_t RowCount);

// While it lives, the columns of Sheet that no print area reaches are hidden, as a
// spreadsheet prints only its print area; it puts back what they were.
class TPrintAreaColumns {
 public:
  explicit TPrintAreaColumns(TExcelSheet& Sheet);
  ~TPrintAreaColumns();
  TPrintAreaColumns(const TPrintAreaColumns&) = delete;
  TPrintAreaColumns& operator=(const TPrintAreaColumns&) = delete;
  // The last column an area reaches; kSheetColumnLimit - 1 without areas.
  int32_t LastCol() const { return FLastCol; }
  // The last row an area reaches; kSheetRowLimit - 1 without areas.
  int32_t LastRow() const { return FLastRow; }

 private:
  TExcelSheet& FSheet;
  std::vector<bool> FWasHidden;
  int32_t FLastCol;
  int32_t FLastRow;
};

}  // namespace vyk
