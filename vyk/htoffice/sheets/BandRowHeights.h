// The heights a sheet printed in bands of columns gives its rows in every band. A row
// without a height of its own grows with its content (wrapped text, a taller font, lines
// of its own), and a spreadsheet prints the row at the height of its tallest cell in
// every band; a band table grows only with the cells it holds. So each row's tallest
// cell is measured here, over all the columns, from its text, font size and width, and
// the bands that do not hold that cell write its height.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htoffice/sheets/SheetPrint.h"

namespace vyk {

using platform::String;

class TExcelSheet;
class THiddenRowTable;
class TShownColumns;

// The pixels Text takes down a cell: its lines (each paragraph one, or as many as its
// characters take of WidthPx when Wraps) at the line height of a FontPx font, with the
// cell's padding. Without Breaks the line feeds do not break (white-space: nowrap).
int32_t CellTextHeightPx(const String& Text, double FontPx, bool Wraps, bool Breaks, double WidthPx);

class TBandRowHeights {
 public:
  // The rows 0 .. LastRow that Hidden does not skip, their cells in the columns Shown
  // holds, cut into Bands, at Scale; nothing is measured for a single band.
  TBandRowHeights(const TExcelSheet& Sheet, const TShownColumns& Shown, const THiddenRowTable& Hidden,
                  const std::vector<TSheetBand>& Bands, int32_t LastRow, float Scale);

  // The height in pixels row R is written at in band Band: its tallest cell's, when that
  // cell lies in another band and is taller than a plain row; 0 otherwise (the band's
  // own cells size the row, or the row has a height of its own).
  int32_t HeightInBand(int32_t R, size_t Band) const;

 private:
  struct TTallest {
    int32_t Px;
    uint32_t Band;
  };
  std::unordered_map<int32_t, TTallest> FRows;
};

}  // namespace vyk
