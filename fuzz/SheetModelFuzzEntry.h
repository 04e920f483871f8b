// The fuzz entry of the sheet model, shared by the libFuzzer target and the test that
// replays its corpus. Header-only so both can compile it without a library of its own.
// Answers the first broken invariant, empty when none: whatever the operations, a cell
// outside the formats' grid is refused as a corrupted worksheet and makes nothing, the
// rows and cells held are no more than the operations made, the one-walk answers agree
// with their definitions, and the HTML and text are written (or refused as too large)
// with every row and cell closed.
//
// Input: operations, each an opcode byte then its operands (rows are 3 bytes and
// columns 2, big-endian, so they can pass the grid):
//   0 cell (row, col, kind, text length, text)   1 merge (row, col, rows, cols)
//   2 hide a row (row)                           3 hide a column (col)
//   4 column width (col, pixels)                 5 row height (row, 2 bytes of pixels)
//   6 sheet flags (rows hidden by default, headers, index)
//   7 drawing at a cell (row, col, cols, rows, markup)
//   8 row count (3 bytes)                        9 column range (first, last, xf, width, hidden)
//   10 rich text at a cell (row, col, markup)     11 cell format (row, col, xf)
//   12 row record (row, xf, flags)                13 drawing layer (markup), drawing rows (row)
//   14 default row height and column width        15 lift the merged cells
// After them the column ranges are applied, the merged cells lifted, and the sheet
// written as HTML and as text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/rtl/String.h"
#include "vyk/htmlcss/CSSStyleSet.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeDocument.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/HiddenRows.h"
#include "vyk/htoffice/sheets/SheetGuards.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kSheetFuzzMaxLength = 16 * 1024;
// The HTML limit during a run: a cell far down makes a million empty rows, which the
// writer refuses at this size instead of at the library's.
inline constexpr int32_t kSheetFuzzHtmlLimit = 256 * 1024;
// A merge covers at most this many rows and columns here.
inline constexpr int32_t kSheetFuzzMergeSide = 16;

namespace sheetfuzz {

// Markup the drawings and rich texts take: none of it opens or closes a row or a cell.
inline constexpr const char16_t* kMarkup[] = {
    u"<img src=\"data:image/png;base64,AAAA\">", u"<div class=\"shape\"><p>shape text</p></div>", u"<b>bold</b> text",
    u"<span style=\"color:red\">&amp;</span>", u"", u"<svg width=\"4\" height=\"4\"><rect/></svg>",
};

class TFuzzWorkbook : public vyk::THtOfficeDocument, public vyk::ISheetWorkbook {
 public:
  int32_t DefaultCellXF() const override { return 15; }
  void CellFormatCss(int32_t XF, vyk::TCSSStyleSet& Css) override {
    if (XF % 3 == 0) Css.AddDeclaration(u"border-right:1px solid");
    if (XF % 5 == 0) Css.AddDeclaration(u"border-bottom:2px solid");
    if (XF % 7 == 0) Css.AddDeclaration(u"border:3px dotted");
  }

 protected:
  void ParseDocument() override {}
};

class TReader {
 public:
  TReader(const uint8_t* AData, size_t ASize) : FData(AData), FSize(ASize) {}
  bool AtEnd() const { return FAt >= FSize; }
  uint32_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  int32_t Bytes(int N) {
    uint32_t v = 0;
    for (int i = 0; i < N; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
  // A row of 3 bytes: up to 16,777,215, past the grid's 1,048,576.
  int32_t Row() { return Bytes(3); }
  // A column of 2 bytes: up to 65,535, past the grid's 16,384.
  int32_t Col() { return Bytes(2); }
  platform::String Text() {
    const uint32_t n = Byte();
    platform::String s;
    for (uint32_t i = 0; i < n; ++i) s += static_cast<char16_t>(Byte());
    return s;
  }
  const char16_t* Markup() { return kMarkup[Byte() % std::size(kMarkup)]; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

inline size_t Occurrences(const std::u16string& Text, std::u16string_view Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::u16string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

inline int64_t StoredCells(const vyk::TExcelSheet& Sheet) {
  int64_t cells = 0;
  Sheet.FRows.ForEachIn(0, Sheet.FRows.Extent(), [&](int32_t, const vyk::TExcelRow& Row) { cells += Row.Cells.StoredCount(); });
  return cells;
}

// Every answer that takes one walk agrees with the rule it stands for.
inline std::string CrossCheck(const vyk::TExcelSheet& Sheet) {
  if (Sheet.FCols.size() <= 300 && StoredCells(Sheet) <= 4000) {
    for (int32_t last = -1; last <= static_cast<int32_t>(Sheet.FCols.size()); ++last) {
      int32_t expected = last;
      while (expected > 0 && Sheet.ColIsEmpty(expected)) --expected;
      if (Sheet.LastNonEmptyCol(last) != expected) return "LastNonEmptyCol(" + std::to_string(last) + ") disagrees";
    }
  }
  const vyk::THiddenRowTable table = vyk::HiddenRowPrefix(Sheet);
  std::string fault;
  Sheet.FRows.ForEachIn(0, Sheet.FRowCount, [&](int32_t R, const vyk::TExcelRow& Row) {
    if (!fault.empty()) return;
    if (vyk::RowIsSkipped(table, R) != Sheet.RowIsHidden(R)) fault = "RowIsSkipped disagrees at " + std::to_string(R);
    for (int32_t k = 0; k < Row.Cells.StoredCount() && fault.empty(); ++k) {
      const int32_t span = Row.Cells.Stored(k).RowSpan;
      if (span <= 0 || span > 4096) continue;
      int32_t shown = span;
      for (int64_t r = R; r < std::min<int64_t>(int64_t{R} + span, Sheet.FRowCount); ++r)
        if (Sheet.RowIsHidden(static_cast<int32_t>(r))) --shown;
      if (vyk::VisibleRowSpan(table, R, span) != shown) fault = "VisibleRowSpan disagrees at " + std::to_string(R);
    }
  });
  return fault;
}

inline std::string Run(const uint8_t* Data, size_t Size) {
  TFuzzWorkbook doc;
  vyk::TExcelSheet sheet(&doc);
  TReader in(Data, std::min(Size, kSheetFuzzMaxLength));
  // What the operations may make at most.
  int64_t rowBudget = 0, cellBudget = 0;
  const auto cell = [&](int32_t R, int32_t C) -> vyk::TExcelCell* {
    ++rowBudget;
    ++cellBudget;
    const int32_t rows = sheet.FRowCount, stored = sheet.FRows.Count();
    try {
      vyk::TExcelCell* made = &sheet.Cell(R, C);
      if (vyk::IsBadCellRef(R, C)) throw std::runtime_error("a cell outside the grid was made");
      return made;
    } catch (const vyk::EHtOfficeFileCorrupted&) {
      if (!vyk::IsBadCellRef(R, C)) throw std::runtime_error("a cell inside the grid was refused");
      if (sheet.FRowCount != rows || sheet.FRows.Count() != stored) throw std::runtime_error("a refused cell made rows");
      return nullptr;
    }
  };
  const auto row = [&](int32_t R) -> vyk::TExcelRow* {
    ++rowBudget;
    try {
      vyk::TExcelRow& made = sheet.FRows.Ensure(R);
      if (R >= vyk::kSheetRowLimit) throw std::runtime_error("a row outside the grid was made");
      if (R >= sheet.FRowCount) sheet.FRowCount = R + 1;
      return &made;
    } catch (const vyk::EHtOfficeFileCorrupted&) {
      if (R < vyk::kSheetRowLimit) throw std::runtime_error("a row inside the grid was refused");
      return nullptr;
    }
  };
  while (!in.AtEnd()) {
    switch (in.Byte() % 16) {
      case 0: {
        const int32_t r = in.Row(), c = in.Col();
        const uint32_t kindByte = in.Byte();
        const uint8_t kind = static_cast<uint8_t>(kindByte % 7);
        const platform::String text = in.Text();
        if (vyk::TExcelCell* made = cell(r, c)) {
          made->Kind = kind;
          made->Text = text;
          // The top kinds also give the text a number format's fill, anywhere in it or
          // past its end.
          if (kindByte >= 224) made->SetFill(static_cast<int32_t>(kindByte & 15), kindByte & 16 ? u'-' : u' ');
        }
        break;
      }
      case 1: {
        const int32_t r = in.Row(), c = in.Col();
        const int32_t rows = static_cast<int32_t>(in.Byte() % kSheetFuzzMergeSide) + 1;
        const int32_t cols = static_cast<int32_t>(in.Byte() % kSheetFuzzMergeSide) + 1;
        if (vyk::IsBadCellRef(int64_t{r} + rows - 1, int64_t{c} + cols - 1)) break;
        for (int32_t i = 0; i < rows; ++i)
          for (int32_t j = 0; j < cols; ++j) cell(r + i, c + j)->Covered = i != 0 || j != 0;
        vyk::TExcelCell& first = *cell(r, c);
        first.RowSpan = rows;
        first.ColSpan = static_cast<uint16_t>(cols);
        break;
      }
      case 2:
        if (vyk::TExcelRow* made = row(in.Row())) made->Flags |= 0x20;
        break;
      case 3: {
        const int32_t c = in.Col();
        if (static_cast<size_t>(c) < sheet.FCols.size()) sheet.FCols[static_cast<size_t>(c)].Hidden = true;
        break;
      }
      case 4: {
        const int32_t c = in.Col();
        const float width = static_cast<float>(in.Byte());
        if (static_cast<size_t>(c) < sheet.FCols.size()) sheet.FCols[static_cast<size_t>(c)].Width = width;
        break;
      }
      case 5: {
        const int32_t r = in.Row(), px = in.Bytes(2);
        if (vyk::TExcelRow* made = row(r)) vyk::SetRowHeightPx(*made, px);
        break;
      }
      case 6: {
        const uint32_t flags = in.Byte();
        sheet.FRowsHidden = flags & 1;
        sheet.FShowHeaders = flags & 2;
        sheet.FIndex = static_cast<int32_t>(flags >> 2);
        break;
      }
      case 7: {
        const int32_t r = in.Row(), c = in.Col();
        const uint16_t cols = static_cast<uint16_t>(in.Bytes(2)), rows = static_cast<uint16_t>(in.Bytes(2));
        const char16_t* markup = in.Markup();
        if (vyk::TExcelCell* made = cell(r, c)) {
          made->Html = markup;
          made->HtmlCols = cols;
          made->HtmlRows = rows;
        }
        break;
      }
      case 8: {
        const int32_t n = in.Row();
        try {
          sheet.SetRowCount(n);
          if (n > vyk::kSheetRowLimit) return "a row count outside the grid was taken";
        } catch (const vyk::EHtOfficeFileCorrupted&) {
          if (n <= vyk::kSheetRowLimit) return "a row count inside the grid was refused";
        }
        break;
      }
      case 9: {
        vyk::TExcelColRange range;
        range.FirstCol = in.Col() - 8;
        range.LastCol = in.Col();
        range.XF = static_cast<int32_t>(in.Byte());
        range.Width = static_cast<float>(in.Byte());
        range.Hidden = in.Byte() & 1;
        sheet.FColRanges.push_back(range);
        break;
      }
      case 10: {
        const int32_t r = in.Row(), c = in.Col();
        const char16_t* markup = in.Markup();
        if (vyk::TExcelCell* made = cell(r, c)) {
          made->Text = markup;
          made->IsHtml = true;
        }
        break;
      }
      case 11: {
        const int32_t r = in.Row(), c = in.Col();
        const uint16_t xf = static_cast<uint16_t>(in.Bytes(2));
        if (vyk::TExcelCell* made = cell(r, c)) made->XF = xf;
        break;
      }
      case 12: {
        const int32_t r = in.Row();
        const uint16_t xf = static_cast<uint16_t>(in.Bytes(2));
        const uint32_t flags = in.Byte();
        if (vyk::TExcelRow* made = row(r)) {
          made->Defined = true;
          made->HasXF = flags & 1;
          made->XF = xf & 0x0FFF;
          made->XFRaw = xf;
          if (flags & 2) made->Flags |= 0x20;
        }
        break;
      }
      case 13:
        sheet.FDrawingHTML = in.Markup();
        sheet.FDrawingRows = in.Row();
        break;
      case 14:
        sheet.FDefRowHeight = static_cast<int32_t>(in.Byte());
        sheet.FDefColWidth = static_cast<int32_t>(in.Byte());
        break;
      default:
        sheet.LiftMergedCells();
        break;
    }
  }
  if (sheet.FRows.Count() > rowBudget) return "more rows than the operations made";
  if (StoredCells(sheet) > cellBudget) return "more cells than the operations made";
  sheet.ApplyColRanges();
  sheet.LiftMergedCells();
  if (std::string fault = CrossCheck(sheet); !fault.empty()) return fault;

  try {
    const platform::String html = sheet.GetHTML();
    // One table per band of columns; a later band stops at its last row in use, so it
    // has no more rows than the first.
    const size_t tables = Occurrences(html, u"<table ");
    if (tables == 0 || tables != Occurrences(html, u"</table>")) return "not one table per band";
    const size_t rows = Occurrences(html, u"<tr ");
    if (rows != Occurrences(html, u"</tr>")) return "a row left open";
    const std::u16string& text = html;
    const size_t second = text.find(u"<table ", text.find(u"<table ") + 1);
    // A table of a sheet printing its headings opens with a row of column letters, whose
    // corner cell is empty.
    const auto sheetRows = [](const std::u16string& Html) {
      return Occurrences(Html, u"<tr ") - Occurrences(Html, u"color: gray; text-align: center\"></td>");
    };
    const size_t firstRows = sheetRows(text.substr(0, second == std::u16string::npos ? text.size() : second));
    if (sheetRows(text) > firstRows * tables) return "a later band with more rows than the first";
    if (static_cast<int64_t>(firstRows) > sheet.FRowCount) return "more rows written than the sheet has";
    if (Occurrences(html, u"<td") != Occurrences(html, u"</td>")) return "a cell left open";
  } catch (const vyk::EHtOfficeTooLarge&) {
  }
  try {
    sheet.AsText(nullptr);
  } catch (const vyk::EHtOfficeTooLarge&) {
  }
  return {};
}

}  // namespace sheetfuzz

inline std::string SheetModelForFuzzing(const uint8_t* Data, size_t Size) {
  const int32_t saved = vyk::MaxHtmlLength;
  vyk::MaxHtmlLength = kSheetFuzzHtmlLimit;
  std::string fault;
  try {
    fault = sheetfuzz::Run(Data, Size);
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + e.what();
  }
  vyk::MaxHtmlLength = saved;
  return fault;
}

}  // namespace fuzz
