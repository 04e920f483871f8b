// The columns of a sheet that are not hidden, counted once per write: how many are shown
// in a range and the next shown one, each in one step, so that a row is walked by its
// cells and its shown columns, never by the hidden columns between them.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace vyk {

class TShownColumns {
 public:
  // The columns 0 .. LastCol of the sheet as its columns stand now.
  TShownColumns(const TExcelSheet& Sheet, int32_t LastCol);

  // Shown columns among First .. Last (within 0 .. LastCol); 0 when the range is empty.
  int32_t Count(int64_t First, int64_t Last) const;
  // The first shown column at or after Col; past LastCol when none.
  int32_t Next(int32_t Col) const;

 private:
  int32_t FLastCol;
  // Entry c: shown columns before column c.
  std::vector<int32_t> FShownBefore;
  // Entry c: the first shown column at or after c.
  std::vector<int32_t> FNext;
};

}  // namespace vyk
