// TExcelSheet: the in-memory worksheet every spreadsheet reader fills (rows of cells,
// columns with widths and formats, merged ranges, hidden rows and columns, a name, a
// page size, drawings) and that writes itself as HTML or as plain text. The model and
// its queries are in ExcelSheet.cpp, the writers in SheetHtml.cpp.
//
// Rows and cells are sparse (ExcelRows.h): memory and the writers' walks follow the rows
// and cells a file really has, while every query answers as if the grid were gapless.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/sheets/ExcelRows.h"
#include "vyk/htoffice/sheets/SheetSeams.h"

namespace vyk {

using platform::String;

class THiddenRowTable;
class THtXMLNode;
class TShownColumns;

struct TExcelCol {
  // Pixels.
  float Width = 0;
  bool Hidden = false;
  int32_t XF = 0;
};
using TExcelCols = std::vector<TExcelCol>;

// A merged cell moved from SourceRow down to Row, and the XF the cell it replaced had.
struct TExcelLiftedAnchor {
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t SourceRow = 0;
  int32_t XF = 0;
};

// A column range as the XLSX reader reads it; ApplyColRanges copies it onto the columns.
struct TExcelColRange {
  int32_t FirstCol = 0;
  int32_t LastCol = 0;
  int32_t XF = 0;
  float Width = 0;
  bool Hidden = false;
};

// Rows FirstRow .. LastRow and columns FirstCol .. LastCol, from 0.
struct TSheetArea {
  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  int32_t FirstCol = 0;
  int32_t LastCol = 0;
};

class TExcelSheet : public TOfficeObject {
 public:
  // Drawings add at most this many rows to a sheet, and at most this many cells.
  static constexpr int64_t kMaxDrawingRows = 5000;
  static constexpr int64_t kMaxDrawingCells = 250000;

  // Document owns the sheet; when it implements ISheetWorkbook it answers the formats.
  explicit TExcelSheet(THtOfficeDocument* Document);
  ~TExcelSheet() override;

  // Rows 0 .. FRowCount - 1 are written.
  int32_t FRowCount = 0;
  std::vector<TExcelColRange> FColRanges;
  // The highest column ever passed to Cell.
  int32_t FMaxCol = 0;
  // Rows are hidden unless a row record of their own says otherwise.
  bool FRowsHidden = false;
  // Sorted by row, then column.
  std::vector<TExcelLiftedAnchor> FLiftedAnchors;
  // The sheet's number in its workbook, from 0.
  int32_t FIndex = 0;
  // Pixels: the width of the columns Cell makes, and the default row height (0: none).
  int32_t FDefColWidth = 0;
  int32_t FDefRowHeight = 0;
  TExcelCols FCols;
  TExcelRows FRows;
  // Write a row-number column and table borders.
  bool FShowHeaders = false;
  // The sheet prints its grid lines.
  bool FGridLines = false;
  String FName;
  // The rows a manual page break stands above, ascending, at most kMaxRowBreaks
  // (AddRowBreak keeps them so). A sheet fitted to pages prints without them.
  std::vector<int32_t> FRowBreaks;
  static constexpr size_t kMaxRowBreaks = 1026;
  void AddRowBreak(int64_t Row);
  // Rows whose text runs on past the last column in use: the cell's column and the last
  // column the text reaches (GetHTML sets them). Those columns print, and count as in
  // use there.
  struct TSpill {
    int32_t Row;
    int32_t FirstCol;
    int32_t LastCol;
  };
  std::vector<TSpill> FSpills;
  // The first column past the used range, which GetHTML writes only for the text that
  // runs on over it: a column format there reaches no row on paper.
  int32_t FRunOnFrom = INT32_MAX;
  // Markup of a drawing layer written before the table.
  String FDrawingHTML;
  // The page-geometry element's size.
  String FPageSize;
  // The page the sheet is printed on and cut into bands for: its own, or the one it
  // carries on from the sheet before (SheetPartsHTML); empty: FPageSize.
  String FPrintPage;
  // GetHTML writes the page-geometry element; off for the later parts of a workbook,
  // whose element stands before their part, ahead of its page break.
  bool FWritesSection = true;
  // Page setup: the print scale in percent, or, with FFitToPage, the pages across and
  // down the sheet is fitted to (0: as many as it takes).
  int32_t FPrintScale = 100;
  bool FFitToPage = false;
  int32_t FFitWidth = 1;
  int32_t FFitHeight = 1;
  // The page margins in inches, top, right, bottom and left: the sheet prints within
  // them. The XLS and XLSX readers set their own defaults.
  std::array<double, 4> FMargins{0.75, 0.7, 0.75, 0.7};
  // The print area: when set, the sheet writes only the rows and columns these reach.
  std::vector<TSheetArea> FPrintAreas;
  // The print titles: rows FTitleFirstRow .. FTitleLastRow head every page the sheet
  // prints (-1: none).
  int32_t FTitleFirstRow = -1;
  int32_t FTitleLastRow = -1;
  // Shapes written after the table.
  std::unique_ptr<ISheetShapes> FShapes;
  // Rows that drawings reach: empty rows before it are never trimmed.
  int32_t FDrawingRows = 0;

  // The cell at (Row, Col), made with its row and every column before it when missing.
  // Raises the corrupted-worksheet error for a reference outside the formats' grid.
  TExcelCell& Cell(int32_t Row, int32_t Col);
  // Raises the corrupted-worksheet error for a count outside the formats' grid.
  void SetRowCount(int32_t N);
  // Rows lying within the rows: FRowCount, or the last row made + 1 when more.
  int32_t RowExtent() const { return FRowCount > FRows.Extent() ? FRowCount : FRows.Extent(); }

  bool RowIsHidden(int32_t Row) const;
  bool ColHidden(int64_t Col) const {
    return Col >= 0 && static_cast<uint64_t>(Col) < FCols.size() && FCols[static_cast<size_t>(Col)].Hidden;
  }
  // Every cell lies in a hidden column or has a blank text and no markup.
  bool RowIsEmpty(int32_t Row) const;
  // No cell of the column holds text, markup or a merge, and no markup to its left
  // reaches it.
  bool ColIsEmpty(int32_t Col) const;
  // LastCol lowered while above 0 and ColIsEmpty, in one walk over the cells.
  int32_t LastNonEmptyCol(int32_t LastCol) const;
  // The last column holding text, markup or a merge (or that markup reaches) in the
  // rows the table does not skip; 0 when none.
  int32_t LastUsedCol(const THiddenRowTable& HiddenPrefix) const;
  // Entry c for the columns 0 .. LastCol: ColIsEmpty denies it, in one walk over the cells.
  std::vector<bool> ColumnsInUse(int32_t LastCol) const;
  // Widths of columns First .. Last (Last within the columns; hidden ones too).
  float ColWidthSum(int64_t First, int64_t Last) const;
  void ApplyColRanges();

  // The cell at (Row, Col) when Col is below its row's cell count, else null.
  const TExcelCell* FindCell(int32_t Row, int32_t Col) const;
  int32_t DefaultXF(int32_t Row, int32_t Col) const;
  int32_t CellXF(int32_t Row, int32_t Col, bool UseDefault) const;
  // Index into FLiftedAnchors, -1 when none.
  int32_t FindLiftedAnchor(int32_t Row, int32_t Col) const;
  int32_t AnchorXF(int32_t Index, bool UseDefault) const;
  // Columns not hidden among those the cell at (Row, Col) spans, up to LastCol. Shown,
  // when given, holds the shown columns up to LastCol and counts them in one step.
  int32_t VisibleColsInSpan(int32_t Row, int32_t Col, int32_t LastCol, const TShownColumns* Shown = nullptr) const;
  // The cell opens a table cell: it is not covered, and its column is shown or (with
  // HideColumns) its span reaches a shown column.
  bool CellStartsOutput(int32_t Row, int32_t Col, int32_t LastCol, bool HideColumns,
                        const TShownColumns* Shown = nullptr) const;
  // Moves merged cells whose first row is hidden down to the first shown row of the merge.
  void LiftMergedCells();

  // The columns the writers write: 0 .. the result.
  int32_t ColumnsToWrite(const THiddenRowTable& HiddenPrefix) const;

  // --- drawings ---
  // Rows up to Rows (at most RowLimit and the grid) are written, so that the drawings
  // reaching them are shown; nothing when that would add more rows or cells (rows times
  // the columns in use, at most ColumnLimit) than the limits above.
  void ExtendForDrawings(int64_t Rows, int32_t RowLimit, int32_t ColumnLimit);
  // The pixel size of a picture anchored at (Row, Col) with the offsets XOffset and
  // YOffset, from its anchor's xdr:to: the column widths up to the to-column and every
  // shown row's height (at least 16 px) up to the to-row, plus the to-offsets minus the
  // from-offsets; both 0 without an xdr:to, never below 0 (XLSXDrawing.cpp).
  void AnchorPictureSize(const THtXMLNode& Anchor, int32_t Row, int32_t Col, int32_t XOffset, int32_t YOffset,
                         int32_t& Width, int32_t& Height) const;

  ISheetWorkbook* Workbook() const { return FWorkbook; }
  THtOfficeDocument* GetDocument() override { return FDocument; }
  String GetHTML() override;
  // The cells' texts, each followed by a blank; OnText, when given, is asked after
  // every row and ends the sheet by answering false.
  String AsText(const THtTextCallback& OnText) override;

 private:
  THtOfficeDocument* FDocument;
  ISheetWorkbook* FWorkbook;
};

// Inserts an anchor into the first Count entries of Anchors, kept in (Row, Col) order,
// after anchors of the same key; the array grows to Count * 2 + 4 when full.
void AddLiftedAnchor(std::vector<TExcelLiftedAnchor>& Anchors, int32_t& Count, int32_t Row, int32_t Col,
                     int32_t SourceRow, int32_t XF);

}  // namespace vyk
