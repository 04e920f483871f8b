#include "vyk/htoffice/sheets/SheetGuards.h"

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelRows.h"

namespace vyk {

// Unlike the bare test for negative coordinates, the formats' upper limits count too:
// a sheet is grown to every cell it is given, so a cell beyond them would make rows and
// columns no file can hold.
bool IsBadCellRef(int64_t Row, int64_t Col) {
  return Row < 0 || Col < 0 || Row >= kSheetRowLimit || Col >= kSheetColumnLimit;
}

void RaiseBadCellRef() {
  throw EHtOfficeFileCorrupted(std::string_view("The worksheet is corrupted: a cell reference names no cell"));
}

bool RowPastCap(int32_t Row, int32_t MaxRows, int32_t HiddenSoFar, int32_t VisibleSoFar, bool RowHidden,
                bool RowsHiddenByDefault) {
  if (RowHidden) return false;
  if (RowsHiddenByDefault) return VisibleSoFar >= MaxRows;
  return int64_t{Row} - HiddenSoFar >= MaxRows;
}

}  // namespace vyk
