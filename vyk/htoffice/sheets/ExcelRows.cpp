/*
 * Stores a sheet's cells and rows sparsely and finds them again by index. Ensure creates a missing
 * cell or row, and the lookups create nothing. A row starts with its cells addressed directly by
 * column and changes to a sorted index at the first gap; rows sit in pages whose bit sets guide
 * the walks in both directions. Pointers, bits, counts and extents describe the same contents, so
 * they must change together.
 */
#include "vyk/htoffice/sheets/ExcelRows.h"

#include <algorithm>
#include <bit>

#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htutils/StringUtils.h"

namespace vyk {

// --- TExcelCells

const TExcelCell& TExcelCells::BlankCell() {
  static const TExcelCell blank;
  return blank;
}

const TExcelCell* TExcelCells::Find(int32_t Col) const {
  if (Col < 0 || Col >= FCount) return nullptr;
  // Without an index the columns are gapless, so the range check above already proves that the
  // cell exists.
  if (FOrder.empty()) return &FCells[Col];
  const auto at = std::lower_bound(FOrder.begin(), FOrder.end(), Col,
                                   [](const TSlot& S, int32_t C) { return S.Col < C; });
  return at != FOrder.end() && at->Col == Col ? &FCells[at->Cell] : nullptr;
}

int32_t TExcelCells::NextStored(int32_t Col) const {
  if (Col < 0) Col = 0;
  if (Col >= FCount) return FCount;
  if (FOrder.empty()) return Col;
  const auto at = std::lower_bound(FOrder.begin(), FOrder.end(), Col,
                                   [](const TSlot& S, int32_t C) { return S.Col < C; });
  return at != FOrder.end() ? at->Col : FCount;
}

TExcelCell& TExcelCells::Ensure(int32_t Col) {
  if (Col < 0 || Col >= kSheetColumnLimit) RaiseBadCellRef();
  if (FOrder.empty()) {
    if (Col < FCount) return FCells[Col];
    if (Col == FCount) {
      ++FCount;
      return FCells.emplace_back();
    }
    // The first gap: from here on the cells are found through the column index.
    FOrder.reserve(FCells.size() + 1);
    // With columns 0 and 1 stored, Ensure(5) first records {0,0} and {1,1}, then {5,2} is added
    // below and the count becomes 6. A later Ensure(3) inserts {3,3} before column 5 and the count
    // stays 6.
    for (int32_t k = 0; k < FCount; ++k) FOrder.push_back({k, k});
  }
  const auto at =
      std::lower_bound(FOrder.begin(), FOrder.end(), Col, [](const TSlot& S, int32_t C) { return S.Col < C; });
  if (at != FOrder.end() && at->Col == Col) return FCells[at->Cell];
  // The slot takes the current size as its position, which is where the emplace_back below puts
  // the cell.
  FOrder.insert(at, {Col, static_cast<int32_t>(FCells.size())});
  FCount = std::max(FCount, Col + 1);
  return FCells.emplace_back();
}

void TExcelCells::Clear() {
  FCells.clear();
  FCells.shrink_to_fit();
  // Emptying the index also returns the row to direct addressing.
  FOrder.clear();
  FOrder.shrink_to_fit();
  FCount = 0;
}

// --- row helpers

int32_t RowHeightPx(const TExcelRow& Row) { return TwipsToPx(Row.Height); }

// Deliberately clamped: a height the 16-bit field cannot hold would wrap into a small one.
void SetRowHeightPx(TExcelRow& Row, int32_t Px) {
  // The product is taken in 64 bits so it cannot overflow before the clamp: 5000 pixels make 75000
  // twips and are held at 65535, and negative heights become 0.
  Row.Height = static_cast<uint16_t>(std::clamp<int64_t>(int64_t{Px} * 15, 0, 0xFFFF));
}

// --- TExcelRows

TExcelRow& TExcelRows::Ensure(int32_t Row) {
  if (Row < 0 || Row >= kSheetRowLimit) RaiseBadCellRef();
  const size_t pageIndex = static_cast<size_t>(Row >> kPageBits);
  // The bit set grows with the directory, one word for 64 pages: row 16384 is on page 64 and needs
  // a second word.
  if (pageIndex >= FPages.size()) {
    FPages.resize(pageIndex + 1);
    FPagesMade.resize(pageIndex / 64 + 1);
  }
  std::unique_ptr<TPage>& page = FPages[pageIndex];
  if (!page) {
    page = std::make_unique<TPage>();
    FPagesMade[pageIndex / 64] |= uint64_t{1} << (pageIndex % 64);
  }
  // Row 1000 is slot 232 of page 3, and its bit is bit 40 of word 3.
  const int32_t slot = Row & kPageMask;
  std::unique_ptr<TExcelRow>& row = page->Rows[slot];
  if (!row) {
    row = std::make_unique<TExcelRow>();
    // Walks find rows by this bit and then dereference the row, so it may be set only where a row
    // exists.
    page->Made[slot / 64] |= uint64_t{1} << (slot % 64);
    ++FCount;
    FExtent = std::max(FExtent, Row + 1);
  }
  return *row;
}

int64_t TExcelRows::NextBit(const uint64_t* Words, int64_t Count, int64_t Bit) {
  for (int64_t w = Bit / 64; w < Count; ++w) {
    uint64_t word = Words[w];
    // Only the first word is masked, to drop the bits before the start: from bit 70, word 1 loses
    // its bits 0 to 5.
    if (w == Bit / 64) word &= ~uint64_t{0} << (Bit % 64);
    if (word) return w * 64 + std::countr_zero(word);
  }
  return -1;
}

int64_t TExcelRows::LastBit(const uint64_t* Words, int64_t Bit) {
  for (int64_t w = Bit / 64; w >= 0; --w) {
    uint64_t word = Words[w];
    // Bit 63 keeps the whole word and is left out because the mask would need a shift by 64, which
    // is undefined.
    if (w == Bit / 64 && Bit % 64 != 63) word &= (uint64_t{1} << (Bit % 64 + 1)) - 1;
    if (word) return w * 64 + 63 - std::countl_zero(word);
  }
  return -1;
}

// The starting page is searched from the row's slot. If it is missing or has nothing further, the
// page bits lead to the next page holding rows, which is searched from slot 0.
int32_t TExcelRows::NextAtOrAfter(int32_t Row) const {
  if (Row < 0) Row = 0;
  if (Row >= FExtent) return -1;
  int64_t page = Row >> kPageBits;
  int64_t slot = Row & kPageMask;
  for (;;) {
    if (FPages[static_cast<size_t>(page)]) {
      const int64_t found = NextBit(FPages[static_cast<size_t>(page)]->Made.data(), kPageWords, slot);
      if (found >= 0) return static_cast<int32_t>((page << kPageBits) + found);
    }
    page = NextBit(FPagesMade.data(), static_cast<int64_t>(FPagesMade.size()), page + 1);
    if (page < 0 || page >= static_cast<int64_t>(FPages.size())) return -1;
    slot = 0;
  }
}

int32_t TExcelRows::LastAtOrBefore(int32_t Row) const {
  if (Row < 0 || FExtent == 0) return -1;
  // Clamping to the last row made keeps the page index inside the directory.
  if (Row >= FExtent) Row = FExtent - 1;
  int64_t page = Row >> kPageBits;
  int64_t slot = Row & kPageMask;
  for (;;) {
    if (FPages[static_cast<size_t>(page)]) {
      const int64_t found = LastBit(FPages[static_cast<size_t>(page)]->Made.data(), slot);
      if (found >= 0) return static_cast<int32_t>((page << kPageBits) + found);
    }
    // Page 0 has no predecessor, and page - 1 would hand LastBit a negative position.
    if (page == 0) return -1;
    page = LastBit(FPagesMade.data(), page - 1);
    if (page < 0) return -1;
    slot = kPageMask;
  }
}

// Only stored cells are visited, since the columns between them have no content. Markup counts
// even where the text is blank, and Hidden is asked only about cells with something to show.
bool ExcelRowIsEmpty(const TExcelRows& Rows, int32_t Row, const std::function<bool(int32_t)>& Hidden) {
  const TExcelRow* row = Rows.Find(Row);
  if (!row) return true;
  const TExcelCells& cells = row->Cells;
  for (int32_t k = 0; k < cells.StoredCount(); ++k) {
    const TExcelCell& cell = cells.Stored(k);
    if ((!HtIsBlank(cell.Text) || !cell.Html.empty()) && !Hidden(cells.StoredCol(k))) return false;
  }
  return true;
}

}  // namespace vyk
