// The rows and cells of a worksheet, kept sparse: a row that no reader touched takes no
// memory, and a row holds only the cells it was given. Both read as the gapless arrays
// the spreadsheet formats describe: a row's cell count is its last column + 1, and a
// column between two given cells reads as a new, empty cell.
//
// Rows live in pages of 256 under a directory that grows with the last row, so a lookup
// is two indexings; bit sets of the rows made and of the pages holding rows let a walk
// step from row to row without looking at the rows between. A
// row's cells are stored in the order they were made; while they came column after
// column without a gap the column is the index, otherwise a sorted column index finds
// them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// The largest sheets the formats allow (XLSX and XLSB; XLS stays within them): a cell
// reference outside them names no cell.
inline constexpr int32_t kSheetRowLimit = 1048576;
inline constexpr int32_t kSheetColumnLimit = 16384;

// The cell format index of a cell that has none of its own.
inline constexpr uint16_t kNoCellXF = 0xFFFF;
// A cell whose text holds no fill.
inline constexpr uint16_t kNoCellFill = 0xFFFF;

struct TExcelCell {
  // The display text: plain, or markup when IsHtml.
  String Text;
  // The number format that produced Text.
  String Format;
  // Positioned markup (a picture, a shape) anchored at this cell.
  String Html;
  // CSS declarations of the cell, as plain CSS (the writer escapes them).
  String Style;
  // The kind of the built-in number format: 0 general, 1 number, 4 date, 5 time, 6 both.
  uint8_t Kind = 0;
  bool IsHtml = false;
  // Value was read as the cell's number (not from a text, a Boolean or an error),
  // whatever Text shows of it.
  bool Numeric = false;
  // Text holds a number format's pads (kPadMark, then the character drawn as a blank of
  // its width).
  bool Padded = false;
  // Columns and rows that Html covers.
  uint16_t HtmlCols = 0;
  uint16_t HtmlRows = 0;
  double Value = 0;
  // Inside a merged range but not its first cell.
  bool Covered = false;
  uint16_t XF = kNoCellXF;
  // Columns and rows merged from this cell (0 or 1: none).
  uint16_t ColSpan = 0;
  // Where the number format's fill stands in Text (kNoCellFill: none), and the
  // character it repeats: the text before stands at the cell's left edge, the rest at
  // its right.
  uint16_t FillAt = kNoCellFill;
  int32_t RowSpan = 0;
  char16_t FillChar = 0;

  void SetFill(int32_t At, char16_t Char, bool Pads = false) {
    const bool kept = At >= 0 && At < kNoCellFill;
    FillAt = kept ? static_cast<uint16_t>(At) : kNoCellFill;
    FillChar = kept ? Char : char16_t{0};
    Padded = Pads;
  }
};

// The cells of one row, index = column.
class TExcelCells {
 public:
  // The last column given a cell, + 1.
  int32_t Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }
  // The cell of column Col, 0 <= Col < Count; a column between given cells reads as a
  // new cell.
  const TExcelCell& operator[](int32_t Col) const {
    const TExcelCell* cell = Find(Col);
    return cell ? *cell : BlankCell();
  }
  // The cell of column Col (0 <= Col < kSheetColumnLimit), made when missing; the
  // reference holds until the next cell of the row is made.
  TExcelCell& Ensure(int32_t Col);
  // The first column at or after Col that was given a cell; Count() when none.
  int32_t NextStored(int32_t Col) const;
  // The cell given for column Col, or null.
  const TExcelCell* Find(int32_t Col) const;
  TExcelCell* Find(int32_t Col) { return const_cast<TExcelCell*>(static_cast<const TExcelCells*>(this)->Find(Col)); }
  void Clear();

  // The cells that were given, in column order: K from 0 to StoredCount - 1.
  int32_t StoredCount() const { return static_cast<int32_t>(FCells.size()); }
  int32_t StoredCol(int32_t K) const { return FOrder.empty() ? K : FOrder[K].Col; }
  const TExcelCell& Stored(int32_t K) const { return FOrder.empty() ? FCells[K] : FCells[FOrder[K].Cell]; }
  TExcelCell& Stored(int32_t K) { return FOrder.empty() ? FCells[K] : FCells[FOrder[K].Cell]; }

  // What a column without a cell of its own reads as.
  static const TExcelCell& BlankCell();

 private:
  struct TSlot {
    int32_t Col;
    int32_t Cell;
  };
  // In the order they were made.
  std::vector<TExcelCell> FCells;
  // By column; empty while FCells[k] is the cell of column k for every k.
  std::vector<TSlot> FOrder;
  int32_t FCount = 0;
};

struct TExcelRow {
  // Row index, first column and column limit of a row record (left 0 in the sheet).
  uint16_t Row = 0;
  uint16_t FirstCol = 0;
  uint16_t LastCol = 0;
  // In twips.
  uint16_t Height = 0;
  // Bit 5 (0x20): the row is hidden.
  uint16_t Flags = 0;
  // The row's format word; its low 12 bits are the row's XF.
  uint16_t XFRaw = 0;
  TExcelCells Cells;
  // The row carries a format of its own (XF).
  bool HasXF = false;
  int32_t XF = 0;
  // A row record was read for this row.
  bool Defined = false;

  bool Hidden() const { return (Flags & 0x20) != 0; }
  int32_t RowXF() const { return XFRaw & 0x0FFF; }
};

// Whole pixels of the row's height (halves to even).
int32_t RowHeightPx(const TExcelRow& Row);
// The height in twips of Px pixels, within what the 16-bit height can hold.
void SetRowHeightPx(TExcelRow& Row, int32_t Px);

// The rows of a sheet by index.
class TExcelRows {
 public:
  TExcelRows() = default;
  TExcelRows(const TExcelRows&) = delete;
  TExcelRows& operator=(const TExcelRows&) = delete;

  // The row made for Row, or null.
  const TExcelRow* Find(int32_t Row) const {
    if (Row < 0 || Row >= FExtent) return nullptr;
    const TPage* page = FPages[Row >> kPageBits].get();
    return page ? page->Rows[Row & kPageMask].get() : nullptr;
  }
  TExcelRow* Find(int32_t Row) { return const_cast<TExcelRow*>(static_cast<const TExcelRows*>(this)->Find(Row)); }
  // The row of index Row, made (empty) when missing; the reference holds while the
  // rows live. Raises the corrupted-worksheet error for a row outside the formats.
  TExcelRow& Ensure(int32_t Row);
  // The last row made, + 1 (0 when none).
  int32_t Extent() const { return FExtent; }
  // Rows made.
  int32_t Count() const { return FCount; }
  // The first row made at or after Row, -1 when none.
  int32_t NextAtOrAfter(int32_t Row) const;
  // The last row made at or before Row, -1 when none.
  int32_t LastAtOrBefore(int32_t Row) const;

  // Visit(Index, Row) for every row made with First <= Index < End, in order.
  template <class F>
  void ForEachIn(int32_t First, int32_t End, F&& Visit) const {
    Walk(*this, First, End, Visit);
  }
  template <class F>
  void ForEachIn(int32_t First, int32_t End, F&& Visit) {
    Walk(*this, First, End, Visit);
  }

 private:
  static constexpr int32_t kPageBits = 8;
  static constexpr int32_t kPageSize = 1 << kPageBits;
  static constexpr int32_t kPageMask = kPageSize - 1;
  template <class Rows, class F>
  static void Walk(Rows& Self, int32_t First, int32_t End, F& Visit) {
    for (int32_t r = Self.NextAtOrAfter(First < 0 ? 0 : First); r >= 0 && r < End; r = Self.NextAtOrAfter(r + 1))
      Visit(r, *Self.Find(r));
  }
  static constexpr int32_t kPageWords = kPageSize / 64;
  struct TPage {
    std::array<std::unique_ptr<TExcelRow>, kPageSize> Rows;
    // One bit per row made.
    std::array<uint64_t, kPageWords> Made{};
  };
  // The first set bit at or after Bit among Words (Count words), -1 when none; and the
  // last set bit at or before Bit.
  static int64_t NextBit(const uint64_t* Words, int64_t Count, int64_t Bit);
  static int64_t LastBit(const uint64_t* Words, int64_t Bit);
  std::vector<std::unique_ptr<TPage>> FPages;
  // One bit per page that holds rows, so that walks pass empty stretches a word at a time.
  std::vector<uint64_t> FPagesMade;
  int32_t FExtent = 0;
  int32_t FCount = 0;
};

// Whether no cell of row Row holds text or markup in a column Hidden leaves shown.
bool ExcelRowIsEmpty(const TExcelRows& Rows, int32_t Row, const std::function<bool(int32_t)>& Hidden);

}  // namespace vyk
