// The table model under fuzzing, shared by the libFuzzer target and the test that replays
// the corpus; header-only. The bytes (UTF-8, or UTF-16LE after a byte-order mark) are the
// inside of a table. Every table of the document builds its grid: at most 2048 columns
// (more raise, which is fine), every row there, and every grid place looked up answers a
// cell of that table whose columns cover the place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/BaseFuzzInput.h"
#include "platform/rtl/Exception.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/table/TableCell.h"
#include "vyk/htmldraw/table/TableElement.h"

namespace fuzz {

// Markup longer than this adds nothing new but time.
inline constexpr size_t kMaxTableGridText = 16384;
// The part of each grid looked up place by place.
inline constexpr int32_t kTableGridProbe = 64;

inline std::string TableGridCheck(vyk::TTableElement* T) {
  if (T->ColCount > 2048) return "more than 2048 columns";
  if (T->RowCount < 0) return "a negative row count";
  for (int32_t r = 0; r < T->RowCount; ++r)
    if (!T->Row(r)) return "a row of the count is missing";
  for (int32_t r = 0; r < std::min(T->RowCount, kTableGridProbe); ++r)
    for (int32_t c = 0; c < std::min<int32_t>(T->ColCount, kTableGridProbe); ++c) {
      vyk::TTableCell* cell = T->GetCells(c, r);
      if (!cell) continue;
      if (cell->Table() != T) return "a grid place answers a cell of another table";
      if (c < cell->Col || c >= int32_t(cell->Col) + cell->ColSpan) return "a cell answers a place outside its columns";
    }
  return {};
}

inline std::string TableGridForFuzzing(const uint8_t* Data, size_t Size) {
  platform::String text = BaseFuzzText(Data, Size);
  if (text.size() > kMaxTableGridText) text.resize(kMaxTableGridText);
  auto doc = std::make_unique<vyk::THtDocument>();
  doc->Parse(u"<table>" + text + u"</table>");
  for (vyk::THtNode* n = doc.get(); n; n = n->NextNode()) {
    auto* table = dynamic_cast<vyk::TTableElement*>(n);
    if (!table) continue;
    try {
      table->Prepare();
    } catch (const platform::Exception&) {
      continue;  // too many columns
    }
    if (std::string fault = TableGridCheck(table); !fault.empty()) return fault;
  }
  return {};
}

}  // namespace fuzz
