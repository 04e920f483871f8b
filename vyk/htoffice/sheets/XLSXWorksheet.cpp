// The worksheet part of an XLSX workbook streamed into the sheet model: one pass of the
// SAX reader, never a tree, so a large sheet costs what its cells do.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/Attributes.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/SAXParser.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// Merged ranges of one sheet cover at most this many cells: a range over the whole
// grid would otherwise make every one of its cells.
constexpr int64_t kMaxCoveredCells = int64_t{1} << 22;

bool IsTrue(const String& Value) { return Value == u"1" || Value == u"true"; }

int32_t IntOr(const String& Value, int32_t Default) {
  int32_t v;
  return HtTryStrToInt(Value, v) ? v : Default;
}

// Text that reads as a number with a point as decimal separator.
bool ReadsAsRegionalNumber(std::u16string_view Text, double& Value) {
  if (Text.find(u',') != std::u16string_view::npos) return false;
  return StrictStrToFloat(Text, Value);
}

// Reads to the end of the element whose start tag the parser stands on, then to the
// end of every element down to Level.
void SkipBelow(THtSAXXMLParser& Parser, int32_t Level) {
  while (Parser.Level >= Level && Parser.Next()) {
  }
}

}  // namespace

bool IsDigitString(std::u16string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C >= u'0' && C <= u'9'; });
}

void ParseCellRef(std::u16string_view Text, int32_t& Row, int32_t& Col) {
  Row = -1;
  Col = -1;
  size_t i = 0;
  int64_t column = 0;
  for (; i < Text.size(); ++i) {
    char16_t c = Text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c < u'A' || c > u'Z') break;
    // Past the grid the column stays past it, without overflowing.
    column = std::min<int64_t>(column * 26 + (c - u'A' + 1), INT32_MAX);
  }
  int32_t row;
  if (i == 0 || !HtTryStrToInt(Text.substr(i), row)) return;
  Col = static_cast<int32_t>(column - 1);
  Row = row == INT32_MIN ? INT32_MIN : row - 1;
}

void TXLSXDocument::ReadWorksheet(const String& PartName) {
  if (!Package || Package->IndexOf(platform::StringToUtf8(PartName)) < 0)
    throw EHtOfficeFileCorrupted(u"The worksheet part " + PartName + u" is missing");
  std::unique_ptr<platform::TStream> stream;
  platform::TZipEntryInfo header;
  OpenZipPartStream(*Package, platform::StringToUtf8(PartName), stream, header);
  ReadWorksheetStream(*stream);
}

std::unique_ptr<THtSAXXMLParser> SheetPartParser(platform::TStream& Stream) {
  try {
    return std::make_unique<THtSAXXMLParser>(&Stream, heUTF8);
  } catch (const EHtXML&) {
    throw EHtOfficeFileCorrupted(
        std::string_view("The workbook is corrupted: one of its parts is written in UTF-16, which is not read"));
  }
}

void TXLSXDocument::ReadWorksheetStream(platform::TStream& Stream) {
  const std::unique_ptr<THtSAXXMLParser> own = SheetPartParser(Stream);
  THtSAXXMLParser& parser = *own;
  FConditionalRuleRanges = 0;
  FDrawingRelId.clear();
  while (parser.Next()) {
    if (parser.EventType() != seTagStart) continue;
    const String& tag = parser.TagNS();
    if (tag == u"sheetView") {
      parser.SkipLevel();
    } else if (tag == u"sheetFormatPr") {
      const String given = parser.GetAttr(u"defaultRowHeight");
      const double points = HtStrToFloat(given);
      if (!given.empty())
        FSheet->FDefRowHeight = static_cast<int32_t>(std::clamp<int64_t>(HtRound(points * 96 / 72), 0, INT32_MAX));
      FSheet->FRowsHidden = IsTrue(parser.GetAttr(u"zeroHeight"));
      // The plain column width, in characters with the cell's padding, or in
      // characters of text (8 of them make the usual 64 px).
      const double chars = HtStrToFloat(parser.GetAttr(u"defaultColWidth"));
      const double base = HtStrToFloat(parser.GetAttr(u"baseColWidth"));
      double px = 0;
      if (std::isfinite(chars) && chars > 0)
        px = chars * FDigitPx + 5;
      else if (std::isfinite(base) && base > 0)
        px = base * FDigitPx + 8;
      FSheet->FDefColWidth = static_cast<int32_t>(std::clamp(std::floor(px + 0.5), 0.0, 32767.0));
    } else if (tag == u"cols") {
      ReadColumns(parser);
    } else if (tag == u"sheetData") {
      ReadSheetData(parser);
    } else if (tag == u"mergeCells") {
      if (TextMode)
        parser.SkipLevel();
      else
        ReadMergeCells(parser);
    } else if (tag == u"conditionalFormatting") {
      if (TextMode)
        parser.SkipLevel();
      else
        ReadConditionalFormatting(parser);
    } else if (tag == u"rowBreaks") {
      // Each brk's id is the row below it, from 0.
      const int32_t level = parser.Level;
      while (parser.Next() && parser.Level >= level)
        if (parser.EventType() == seTagStart && parser.TagNS() == u"brk")
          FSheet->AddRowBreak(IntOr(parser.GetAttr(u"id"), 0));
    } else if (tag == u"printOptions") {
      // Grid lines print when both their attributes say so; gridLinesSet is true unless given.
      FSheet->FShowHeaders = IsTrue(parser.GetAttr(u"headings"));
      const String set = parser.GetAttr(u"gridLinesSet");
      FSheet->FGridLines = IsTrue(parser.GetAttr(u"gridLines")) && (set.empty() || IsTrue(set));
    } else if (tag == u"pageSetUpPr") {
      FSheet->FFitToPage = IsTrue(parser.GetAttr(u"fitToPage"));
    } else if (tag == u"customSheetViews") {
      // Their page setups are of views, not of the sheet.
      parser.SkipLevel();
    } else if (tag == u"pageSetup") {
      ReadPageSetup(parser);
    } else if (tag == u"pageMargins") {
      // In inches; the sheet's margins run top, right, bottom, left.
      const char16_t* sides[4] = {u"top", u"right", u"bottom", u"left"};
      for (size_t i = 0; i < 4; ++i) {
        const String value = parser.GetAttr(sides[i]);
        const double inches = value.empty() ? FSheet->FMargins[i] : HtStrToFloat(value);
        if (std::isfinite(inches)) FSheet->FMargins[i] = std::clamp(inches, 0.0, kMaxSheetMarginInches);
      }
    } else if (tag == u"drawing") {
      if (FReadDrawings && GetImages()) FDrawingRelId = parser.GetAttr(u"r:id");
    } else if (tag == u"dimension") {
      String ref = parser.GetAttr(u"ref");
      const size_t colon = ref.find(u':');
      if (colon != String::npos) ref.erase(0, colon + 1);
      int32_t row, col;
      ParseCellRef(ref, row, col);
      // Pre-sizing stays within the grid and the row cap.
      if (col >= 0 && static_cast<size_t>(col) >= FSheet->FCols.size())
        FSheet->FCols.resize(static_cast<size_t>(std::min(col, kSheetColumnLimit - 1)) + 1);
      if (row >= 0 && row >= FSheet->FRowCount)
        FSheet->SetRowCount(std::max(0, std::min({MaxRows, row + 1, kSheetRowLimit})));
    }
  }
}

// The sheet's own page setup (not a custom view's): the paper and orientation the way
// the XLS SETUP record gives them, the scale and the pages to fit to.
void TXLSXDocument::ReadPageSetup(THtSAXXMLParser& Parser) {
  TExcelSheet& s = *FSheet;
  const String orientation = Parser.GetAttr(u"orientation");
  // A page setup without a paper size is of Letter, the attribute's default.
  const String paperSize = Parser.GetAttr(u"paperSize");
  const String paper = SheetPaperSize(paperSize.empty() ? 1 : IntOr(paperSize, 0));
  if (!paper.empty()) s.FPageSize = paper;
  if (orientation == u"landscape" || orientation == u"portrait")
    s.FPageSize += u" " + orientation;
  else if (!paper.empty())
    s.FPageSize += u" portrait";
  s.FPrintScale = IntOr(Parser.GetAttr(u"scale"), 100);
  s.FFitWidth = IntOr(Parser.GetAttr(u"fitToWidth"), 1);
  s.FFitHeight = IntOr(Parser.GetAttr(u"fitToHeight"), 1);
}

void TXLSXDocument::ReadColumns(THtSAXXMLParser& Parser) {
  const int32_t level = Parser.Level;
  while (Parser.Next() && Parser.Level >= level) {
    if (Parser.EventType() != seTagStart) continue;
    TExcelColRange range;
    range.FirstCol = IntOr(Parser.GetAttr(u"min"), 0) - 1;
    range.LastCol = IntOr(Parser.GetAttr(u"max"), 0) - 1;
    range.Width = static_cast<float>(HtStrToFloat(Parser.GetAttr(u"width")) * FDigitPx);
    range.Hidden = IsTrue(Parser.GetAttr(u"hidden"));
    range.XF = IntOr(Parser.GetAttr(u"style"), 0);
    FSheet->FColRanges.push_back(range);
  }
}

void TXLSXDocument::ReadSheetData(THtSAXXMLParser& Parser) {
  const int32_t level = Parser.Level;
  int32_t hiddenRows = 0, visibleRows = 0, highest = 0, lastRow = -1;
  bool ended = false;
  while (!ended && Parser.Next() && Parser.Level >= level) {
    if (Parser.EventType() != seTagStart) continue;
    if (Parser.TagNS() != u"row") {
      Parser.SkipLevel();
      continue;
    }
    const int32_t rowLevel = Parser.Level;
    const bool hidden = IsTrue(Parser.GetAttr(u"hidden"));
    // A row without a number is the one after the row before it.
    int32_t r = lastRow + 1;
    if (Parser.Attributes()->Indexof(u"r") >= 0) {
      const String rText = Parser.GetAttr(u"r");
      int32_t rValue;
      if (!HtTryStrToInt(rText, rValue))
        throw platform::EConvertError(u"'" + rText + u"' is not a valid integer value");
      r = rValue <= 0 ? -1 : rValue - 1;
    }
    lastRow = r;
    if (RowPastCap(r, MaxRows, hiddenRows, visibleRows, hidden, FSheet->FRowsHidden)) {
      Truncated = true;
      SkipBelow(Parser, level);
      break;
    }
    // A row past the grid names no row: its cells are not read.
    if (r >= kSheetRowLimit) {
      Parser.SkipLevel();
      continue;
    }
    highest = std::max(highest, r);
    if (r >= FSheet->FRowCount) FSheet->SetRowCount(r + 1);
    TExcelRow* row = r >= 0 ? &FSheet->FRows.Ensure(r) : nullptr;
    if (row) {
      row->Defined = true;
      if (hidden) row->Flags |= 0x20;
    }
    if (hidden)
      ++hiddenRows;
    else
      ++visibleRows;
    if (hidden && r >= MaxRows) {
      Parser.SkipLevel();
      continue;
    }
    // A height without customHeight is the one the writer grew the row to for its
    // content (wrapped text, a taller font): the row prints at it all the same.
    if (const String ht = Parser.GetAttr(u"ht"); row && !ht.empty()) {
      const double points = HtStrToFloat(ht);
      row->Height = static_cast<uint16_t>(std::clamp<int64_t>(HtRound(points * 1440 / 72), 0, 0xFFFF));
    }
    if (row && IsTrue(Parser.GetAttr(u"customFormat"))) {
      row->HasXF = true;
      row->XF = IntOr(Parser.GetAttr(u"s"), 0);
    }
    int32_t lastCol = -1;
    while (!ended && Parser.Next() && Parser.Level >= rowLevel) {
      if (Parser.EventType() != seTagStart) continue;
      const String& tag = Parser.TagNS();
      if (tag == u"row") {
        ended = true;
        break;
      }
      if (tag != u"c") {
        Parser.SkipLevel();
        continue;
      }
      // A cell without a reference is the one after the cell before it in its row.
      // (a column past the grid stays past it, without overflowing)
      int32_t cellRow = r, cellCol = static_cast<int32_t>(std::min<int64_t>(int64_t{lastCol} + 1, INT32_MAX));
      if (Parser.Attributes()->Indexof(u"r") >= 0) ParseCellRef(Parser.GetAttr(u"r"), cellRow, cellCol);
      lastCol = cellCol;
      if (cellRow < 0 || cellCol < 0 || IsBadCellRef(cellRow, cellCol)) {
        Parser.SkipLevel();
        continue;
      }
      const int32_t cellLevel = Parser.Level;
      TExcelCell& cell = CellAt(cellRow, cellCol);
      int32_t numFmtId = 0;
      if (!TextMode) {
        cell.XF = static_cast<uint16_t>(IntOr(Parser.GetAttr(u"s"), 0) & 0xFFFF);
        if (cell.XF != kNoCellXF) numFmtId = CellNumFmtId(cell.XF);
      }
      const String type = Parser.GetAttr(u"t");
      cell.Kind = 7;
      if (!type.empty()) {
        if (type[0] == u'b') cell.Kind = 2;
        else if (type[0] == u'e') cell.Kind = 3;
        else if (type[0] == u'n') cell.Kind = 1;
        else if (type[0] == u's' && type.size() == 1) cell.Kind = 0;
      }
      String text;
      bool isHtml = false;
      while (Parser.Next() && Parser.Level >= cellLevel) {
        if (Parser.EventType() != seTagStart) continue;
        const String& child = Parser.TagNS();
        if (child == u"c" || child == u"row") {
          ended = true;
          break;
        }
        if (child == u"v") {
          if (!Parser.Next()) break;
          if (Parser.EventType() != seText) continue;
          if (cell.Kind != 0) {
            text = Parser.Text();
            continue;
          }
          int32_t index;
          if (HtTryStrToInt(Parser.Text(), index) && index >= 0 &&
              static_cast<size_t>(index) < FSharedStrings.size()) {
            const TXlsxSharedString& entry = FSharedStrings[static_cast<size_t>(index)];
            text = entry.Text;
            isHtml = entry.IsHtml;
          }
        } else if (child == u"is") {
          ReadRichText(Parser, text, isHtml);
        }
      }
      const bool textCell = cell.Kind == 0 || type == u"str" || type == u"inlineStr";
      TSheetFill fill;
      // A Boolean shows as its word, as a spreadsheet shows it: the file keeps it as 1 or 0.
      if (cell.Kind == 2 && (text == u"1" || text == u"0")) {
        cell.Value = text == u"1" ? 1 : 0;
        text = text == u"1" ? u"TRUE" : u"FALSE";
      }
      if (!text.empty()) {
        double value;
        if (StrictStrToFloat(text, value)) {
          cell.Value = value;
          cell.Numeric = !textCell && (cell.Kind == 1 || cell.Kind == 7);
        }
        // A Boolean's 1 or 0 is no number to format.
        if (numFmtId != 0 && !isHtml && cell.Kind != 2) {
          text = FormatCellValue(text, numFmtId, textCell, &fill);
          // A text stays one, whatever its format: it keeps to the left.
          cell.Kind = textCell ? kFormatGeneral : BuiltinNumberFormatKind(numFmtId);
        } else if (IsDigitString(text)) {
          cell.Kind = 1;
        } else if (ReadsAsRegionalNumber(text, value)) {
          text = SheetGeneralText(value);
          cell.Kind = 1;
        }
      }
      CountCellText(static_cast<int64_t>(text.size()));
      cell.Text = std::move(text);
      cell.IsHtml = isHtml;
      cell.SetFill(fill.At, fill.Char, fill.Padded);
    }
  }
  FSheet->FRowCount = highest + 1;
}

void TXLSXDocument::ReadMergeCells(THtSAXXMLParser& Parser) {
  FSheet->FRows.ForEachIn(0, FSheet->FRows.Extent(), [](int32_t, TExcelRow& Row) {
    for (int32_t k = 0; k < Row.Cells.StoredCount(); ++k) {
      TExcelCell& cell = Row.Cells.Stored(k);
      cell.Covered = false;
      cell.ColSpan = 0;
      cell.RowSpan = 0;
    }
  });
  int64_t covered = 0;
  const int32_t level = Parser.Level;
  while (Parser.Next() && Parser.Level >= level) {
    if (Parser.EventType() != seTagStart || Parser.TagNS() != u"mergeCell") continue;
    const String ref = Parser.GetAttr(u"ref");
    const size_t colon = ref.find(u':');
    if (colon == String::npos) continue;
    int32_t r1, c1, r2, c2;
    ParseCellRef(std::u16string_view(ref).substr(0, colon), r1, c1);
    ParseCellRef(std::u16string_view(ref).substr(colon + 1), r2, c2);
    if (r1 < 0 || c1 < 0 || r2 < 0 || c2 < 0 || IsBadCellRef(r1, c1) || IsBadCellRef(r2, c2)) continue;
    if (r1 >= FSheet->FRowCount) continue;
    r2 = std::min(r2, FSheet->FRowCount - 1);
    // A range given from its far corner spans nothing.
    if (r2 < r1 || c2 < c1) continue;
    const int64_t cells = (int64_t{r2} - r1 + 1) * (int64_t{c2} - c1 + 1);
    if (covered + cells > kMaxCoveredCells) continue;
    covered += cells;
    TExcelCell& topLeft = CellAt(r1, c1);
    topLeft.ColSpan = static_cast<uint16_t>(c2 - c1 + 1);
    topLeft.RowSpan = r2 - r1 + 1;
    for (int32_t r = r1; r <= r2; ++r) {
      TExcelRow& row = FSheet->FRows.Ensure(r);
      if (row.Cells.Count() < c2 + 1) row.Cells.Ensure(c2);
      for (int32_t c = c1; c <= c2; ++c)
        if (r != r1 || c != c1) row.Cells.Ensure(c).Covered = true;
    }
    FSheet->FMaxCol = std::max(FSheet->FMaxCol, c2);
  }
}

}  // namespace vyk
