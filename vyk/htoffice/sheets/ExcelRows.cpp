#include "vyk/htoffice/sheets/ExcelRows.h"

#include <algorithm>

#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/sheets/SheetGuards.h"

namespace vyk {

// --- TExcelCells

const TExcelCell& TExcelCells::BlankCell() {
  static const TExcelCell blank;
  return blank;
}

const TExcelCell* TExcelCells::Find(int32_t Col) const {
  if (Col < 0 || Col >= FCount) return nullptr;
  if (FOrder.empty()) return &FCells[Col];
  const auto at = std::lower_bound(FOrder.begin(), FOrder.end(), Col,
                                   [](const TSlot& S, int32_t C) { return S.Col < C; });
  return at != FOrder.end() && at->Col == Col ? &FCells[at->Cell] : nullptr;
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
    for (int32_t k = 0; k < FCount; ++k) FOrder.push_back({k, k});
  }
  const auto at =
      std::lower_bound(FOrder.begin(), FOrder.end(), Col, [](const TSlot& S, int32_t C) { return S.Col < C; });
  if (at != FOrder.end() && at->Col == Col) return FCells[at->Cell];
  FOrder.insert(at, {Col, static_cast<int32_t>(FCells.size())});
  FCount = std::max(FCount, Col + 1);
  return FCells.emplace_back();
}

void TExcelCells::Clear() {
  FCells.clear();
  FCells.shrink_to_fit();
  FOrder.clear();
  FOrder.shrink_to_fit();
  FCount = 0;
}

// --- row helpers

int32_t RowHeightPx(const TExcelRow& Row) { return TwipsToPx(Row.Height); }

// Deliberately clamped: a height the 16-bit field cannot hold would wrap into a small one.
void SetRowHeightPx(TExcelRow& Row, int32_t Px) {
  Row.Height = static_cast<uint16_t>(std::clamp<int64_t>(int64_t{Px} * 15, 0, 0xFFFF));
}

// --- TExcelRows

TExcelRow& TExcelRows::Ensure(int32_t Row) {
  if (Row < 0 || Row >= kSheetRowLimit) RaiseBadCellRef();
  const size_t pageIndex = static_cast<size_t>(Row >> kPageBits);
  if (pageIndex >= FPages.size()) FPages.resize(pageIndex + 1);
  std::unique_ptr<TPage>& page = FPages[pageIndex];
  if (!page) page = std::make_unique<TPage>();
  std::unique_ptr<TExcelRow>& row = page->Rows[Row & kPageMask];
  if (!row) {
    row = std::make_unique<TExcelRow>();
    ++page->Used;
    ++FCount;
    FExtent = std::max(FExtent, Row + 1);
  }
  return *row;
}

int32_t TExcelRows::NextAtOrAfter(int32_t Row) const {
  if (Row < 0) Row = 0;
  if (Row >= FExtent) return -1;
  for (size_t p = static_cast<size_t>(Row >> kPageBits); p < FPages.size(); ++p) {
    const TPage* page = FPages[p].get();
    if (!page || page->Used == 0) continue;
    const int32_t first = static_cast<int32_t>(p) == (Row >> kPageBits) ? (Row & kPageMask) : 0;
    for (int32_t s = first; s < kPageSize; ++s)
      if (page->Rows[s]) return static_cast<int32_t>(p << kPageBits) + s;
  }
  return -1;
}

int32_t TExcelRows::LastAtOrBefore(int32_t Row) const {
  if (Row < 0) return -1;
  if (Row >= FExtent) Row = FExtent - 1;
  for (int64_t p = Row >> kPageBits; p >= 0; --p) {
    const TPage* page = FPages[static_cast<size_t>(p)].get();
    if (!page || page->Used == 0) continue;
    const int32_t last = p == (Row >> kPageBits) ? (Row & kPageMask) : kPageMask;
    for (int32_t s = last; s >= 0; --s)
      if (page->Rows[s]) return static_cast<int32_t>(p << kPageBits) + s;
  }
  return -1;
}

}  // namespace vyk
