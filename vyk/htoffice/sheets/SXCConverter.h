// TSXCConverter: the reader of OpenOffice.org 1.x Calc spreadsheets (.sxc), a zip
// package whose content.xml holds the spreadsheet. Only the first table is read, into
// the rows and cells of the sheet model (no TExcelSheet), and written as one plain HTML
// table with row numbers: column widths and row heights of the automatic styles,
// repeated cells and columns and merged cells, but no cell formats.
//
// The file's repeats and spans are bounded by the sheet grid, the document's
// MaxColumns and MaxRows and a cell budget, and a trailing run of repeated empty cells
// is not expanded: a repeat of a billion columns costs nothing.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/ooxml/OODocument.h"
#include "vyk/htoffice/sheets/ExcelRows.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace vyk {

class TSXCConverter : public TOODocument {
  HT_OFFICE_DOCUMENT_CLASS(TSXCConverter)

 public:
  // The cells the reader makes at most (given, repeated and covered ones together);
  // past them the table is cut and the document marked Truncated.
  static constexpr int64_t kMaxCells = 1000000;
  // Column widths are kept within this many pixels.
  static constexpr float kMaxColumnWidthPx = 32767;
  // The width of a column without an inch width of its own.
  static constexpr float kDefaultColumnWidthPx = 120;

  TSXCConverter();
  ~TSXCConverter() override;

  // The "office:automatic-styles" element of content.xml, null when absent.
  THtXMLNode* FAutoStyles = nullptr;
  // Widths in pixels; Hidden is never set.
  TExcelCols FCols;
  // Only Height and Cells are used.
  TExcelRows FRows;

  String GetHTML() override;
  int32_t GetPartCount() override { return 1; }

  // The cell of (Row, Col), made on demand with XF 0 (the rows and the row's cells
  // before it read as made too). Both must lie within the sheet grid.
  TExcelCell& Cell(int32_t Row, int32_t Col);
  // The "table:table-row" element RowElement as row Row.
  void ReadRow(THtXMLNode& RowElement, int32_t Row);
  // The manifest lists encryption data for content.xml; false on any error.
  bool IsEncrypted();
  bool ColHidden(int32_t Col) const;
  // No row's cells reach Col (every made cell has XF 0, so reaching is holding).
  bool ColIsEmpty(int32_t Col) const;
  // Every cell of the row in a shown column has blank text and no markup.
  bool RowIsEmpty(int32_t Row) const;

 protected:
  void ParseDocument() override;

 private:
  // The automatic styles by "style:name" (the first of a name).
  std::unordered_map<String, THtXMLNode*> FStyleByName;
  int64_t FCellCount = 0;
  // The columns a row may fill: the grid's, or fewer under MaxColumns.
  int32_t ColumnCap() const;
  int32_t RowCap() const;
  THtXMLNode* AutoStyle(const String& Name) const;
  // Room for Count more cells within kMaxCells; false (and Truncated) when there is none.
  bool HasRoomFor(int64_t Count);
  // The cells (r, First .. First + Count - 1) become Covered.
  void CoverCells(int32_t Row, int32_t First, int32_t Count);
  // Row R of the band of columns First .. Last of the columns 0 .. LastCol written.
  void WriteRow(TFastString& Out, int32_t R, int32_t First, int32_t Last, int32_t LastCol) const;
};

class TSXCConverterInt : public TBaseConverterInt {
 public:
  const THtClassInfo* DocumentClass() override;
};

}  // namespace vyk
