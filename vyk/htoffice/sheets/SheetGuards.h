// The checks every spreadsheet reader applies to what a file names: a cell reference
// must name a cell of the formats' grid, and rows past the row cap are dropped (hidden
// rows never count against it). The HTML size checks are CheckSheetHtmlSize of
// vyk/htoffice/HtmlLimits.h, the preview cap THtOfficeDocument::PreviewCapReached.
#pragma once

#include <cstdint>

namespace vyk {

// True when (Row, Col) lies outside the grid of 1,048,576 rows and 16,384 columns.
bool IsBadCellRef(int64_t Row, int64_t Col);
// Raises EHtOfficeFileCorrupted "The worksheet is corrupted: a cell reference names no cell".
[[noreturn]] void RaiseBadCellRef();

// A row not hidden is past the cap when the visible rows before it (VisibleSoFar when
// rows are hidden unless a record says otherwise, else Row - HiddenSoFar) reach MaxRows.
bool RowPastCap(int32_t Row, int32_t MaxRows, int32_t HiddenSoFar, int32_t VisibleSoFar, bool RowHidden,
                bool RowsHiddenByDefault);

}  // namespace vyk
