// The shared strings and worksheets of an XLSB workbook, read record by record into the
// reader's string table and sheet model; rich-text runs become span markup.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/ZipArchive.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htoffice/CssEscape.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/ooxml/ZipEntries.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetCss.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htoffice/sheets/XLSBParts.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htutils/Numbers.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {

namespace {

// The record type numbers. XlsbReadSheet recognises cell records by range, kBrtCellBlank (1)
// through kBrtFmlaError (11), with kBrtCellRString tested on its own, so the order of these values
// matters and kBrtRowHdr at 0 has to stay outside the range.
constexpr int32_t kBrtSSTItem = 19;
constexpr int32_t kBrtRowHdr = 0;
constexpr int32_t kBrtCellBlank = 1;
constexpr int32_t kBrtCellRk = 2;
constexpr int32_t kBrtCellError = 3;
constexpr int32_t kBrtCellBool = 4;
constexpr int32_t kBrtCellReal = 5;
constexpr int32_t kBrtCellSt = 6;
constexpr int32_t kBrtCellIsst = 7;
constexpr int32_t kBrtFmlaString = 8;
constexpr int32_t kBrtFmlaNum = 9;
constexpr int32_t kBrtFmlaBool = 10;
constexpr int32_t kBrtFmlaError = 11;
constexpr int32_t kBrtColInfo = 60;
constexpr int32_t kBrtCellRString = 62;
constexpr int32_t kBrtWsDim = 148;
constexpr int32_t kBrtMergeCell = 176;
constexpr int32_t kBrtWsFmtInfo = 485;
constexpr int32_t kBrtPageSetup = 478;
constexpr int32_t kBrtPrintOptions = 477;

// A column a cell or a dimension makes is this wide (pixels).
constexpr float kNewColumnWidth = 64;
// Covered cells the merges of one sheet make at most: past them merges keep their spans.
constexpr int64_t kMaxCoveredCells = int64_t{1} << 22;

// A UTF-16 pair is a high unit followed by a low one; ReadBinarySharedStrings uses both tests to
// keep a formatting run from starting between the two.
bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// An unlisted code gives an empty string: the cell is still marked as an error but shows no text.
String ErrorText(uint8_t Code) {
  switch (Code) {
    case 0x00: return u"#NULL!";
    case 0x07: return u"#DIV/0!";
    case 0x0F: return u"#VALUE!";
    case 0x17: return u"#REF!";
    case 0x1D: return u"#NAME?";
    case 0x24: return u"#NUM!";
    case 0x2A: return u"#N/A";
    case 0x2B: return u"#GETTING_DATA";
    default: return {};
  }
}

// The shortest text that reads back as Value, the value text of an XML part.
String FullNumberText(double Value) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  // to_chars writes no terminator, which is why the length comes from result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  std::string text(buffer, result.ptr);
  // The exponent as the XML parts write it.
  for (char& c : text)
    if (c == 'e') c = 'E';
  return platform::AsciiToString(text);
}

// An RkNumber: a 30-bit integer or the high half of a double, optionally times 100.
double RkValue(uint32_t Rk, bool& IsInteger) {
  double value;
  // Bit 1 picks the integer form and bit 0 the division by 100. For example 49383 is 12345 * 4 +
  // 3: both bits are set, so the value is 12345 / 100 = 123.45.
  IsInteger = (Rk & 0x02) != 0;
  if (IsInteger) {
    // The shift is made on the signed value to keep the sign: 0xFFFFFFFE is -2 as a signed number
    // and gives -1.
    value = static_cast<double>(static_cast<int32_t>(Rk) >> 2);
  } else {
    // The two flag bits are masked off so they do not leak into the mantissa; the low 34 bits of
    // the double are zero. 0x3FF00000 gives 1.0.
    const uint64_t bits = static_cast<uint64_t>(Rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if (Rk & 0x01) {
    value /= 100;
    // After the division the value may have decimals, and the caller prints integers through an
    // int64_t cast that would drop them.
    IsInteger = false;
  }
  return value;
}

}  // namespace

// Adds to a total held by the document, so a shared string counts again for each cell that shows
// it, markup included. A total equal to the limit still passes.
void TXLSXDocument::CountCellText(int64_t Chars) {
  FCellTextChars += Chars;
  const int64_t limit = std::min<int64_t>(kMaxCellTextChars, MaxHtmlLength);
  if (FCellTextChars > limit)
    throw EHtOfficeTooLarge(
        platform::FormatString(u"The workbook is too large to be converted: its cells hold more than %s characters",
                               {platform::AsciiToString(std::to_string(limit))}));
}

// The CSS of one font of the style part, for a rich-text span. An index outside the font list,
// such as the -1 used for text before the first run, gives an empty string.
String TXLSXDocument::XlsbFontCss(int32_t Index) {
  const THtXMLNode* fonts = StylesXml ? StylesXml->NodebyNameNS(u"fonts") : nullptr;
  if (!fonts || Index < 0 || Index >= fonts->Count()) return {};
  const auto* font = static_cast<const THtXMLNode*>(fonts->ChildNodes(Index));
  const bool bold = font->NodebyName(u"b") != nullptr;
  const bool italic = font->NodebyName(u"i") != nullptr;
  String css;
  if (bold) css += u"font-weight:bold;";
  if (italic) css += u"font-style:italic;";
  if (const THtXMLNode* sz = font->NodebyName(u"sz")) {
    const String val = sz->GetAttribute(u"val");
    if (IsCssColorWord(val)) css += u"font-size:" + val + u"pt;";
  }
  String color;
  if (const THtXMLNode* c = font->NodebyName(u"color")) {
    bool found;
    color = CssColorOr(ElementColor(*c, found), u"");
  }
  if (!color.empty()) css += u"color:" + color + u";";
  if (const THtXMLNode* name = font->NodebyName(u"name"); name && !name->GetAttribute(u"val").empty())
    css += u"font-family:'" + CssEscapeFontFamily(name->GetAttribute(u"val"), false) + u"';";
  // Black, normal weight and normal style are written out when the font does not set them, since a
  // span would otherwise inherit the colour, bold or italic of the element around it.
  if (color.empty()) css += u"color:#000000;";
  if (!bold) css += u"font-weight:normal;";
  if (!italic) css += u"font-style:normal;";
  return css;
}

void TXLSXDocument::LoadBinarySharedStrings() {
  const int64_t index = Package ? Package->IndexOf("xl/sharedStrings.bin") : -1;
  // A workbook without this part is no error; the string table is left as it was.
  if (index < 0) return;
  platform::TMemoryStream stream(ReadZipEntryTrimmed(*Package, index));
  ReadBinarySharedStrings(stream);
}

// Appends one entry per string item in part order. Cells refer to strings by that position, so
// this has to run before the sheets are read.
void TXLSXDocument::ReadBinarySharedStrings(platform::TStream& Stream) {
  const std::vector<uint8_t> bytes = XlsbReadAll(Stream);
  TXlsbCursor part(bytes.data(), bytes.size());
  XlsbForEachRecord(part, [&](int32_t Type, TXlsbCursor& R) {
    if (Type != kBrtSSTItem) return;
    const uint8_t flags = R.U8();
    String text = XlsbReadWideString(R);
    // The entry is added even for an empty string, since skipping one would shift the index of
    // those after it.
    TXlsxSharedString& entry = FSharedStrings.emplace_back();
    // Bit 0 announces formatting runs. An overlong text count leaves R at its end, so the size
    // test then also skips the runs. In text mode the string stays plain.
    if ((flags & 1) && !TextMode && R.Left() >= 4) {
      const uint32_t declared = R.U32();
      // A run takes four bytes, so the declared count is held to what the record has: 1000
      // declared with 12 bytes left reads 3.
      const uint32_t runs = std::min<uint32_t>(declared, static_cast<uint32_t>(R.Left() / 4));
      String html;
      size_t start = 0;
      int32_t font = -1;
      bool used = false;
      // Writes the text from start up to End in the font of the current run; an empty stretch
      // writes nothing.
      const auto piece = [&](size_t End) {
        if (End > start)
          html += u"<span style=\"" + HtEncodeEntities(XlsbFontCss(font)) + u"\">" +
                  HtEncodeEntities(text.substr(start, End - start)) + u"</span>";
      };
      // Each run closes the piece before it. With "Hello World" and runs (0, font 1) and (6, font
      // 2), the first writes nothing, the second writes "Hello " in font 1, and the call after the
      // loop writes "World" in font 2.
      for (uint32_t i = 0; i < runs; ++i) {
        size_t ich = R.U16();
        const int32_t ifnt = R.U16();
        // A run starting inside a surrogate pair moves past it, because cutting there would leave
        // half a character in each span.
        if (ich > 0 && ich < text.size() && IsLowSurrogate(text[ich]) && IsHighSurrogate(text[ich - 1])) ++ich;
        // Runs past the text or going backwards are ignored. One at the same position as the last
        // only replaces its font.
        if (ich >= text.size() || ich < start) continue;
        piece(ich);
        start = ich;
        font = ifnt;
        used = true;
      }
      // Without a usable run the text stays plain and unencoded; IsHtml is set only together with
      // the encoded markup.
      if (used) {
        piece(text.size());
        text = std::move(html);
        entry.IsHtml = true;
      }
    }
    entry.Text = std::move(text);
  });
}

// Fills FSheet in one pass. A row header sets the current row, and the cell records after it
// belong to that row until the next header. Row limits, hidden counts and the covered-cell total
// carry over from record to record, so the result depends on stream order.
void TXLSXDocument::XlsbReadSheet(platform::TStream& Stream) {
  TExcelSheet& sheet = *FSheet;
  const std::vector<uint8_t> bytes = XlsbReadAll(Stream);
  TXlsbCursor part(bytes.data(), bytes.size());
  TExcelRow* row = nullptr;
  int32_t rowIndex = -1;
  bool skipCells = false;
  // INT32_MAX means that no row has reached the cap yet.
  int32_t capRow = INT32_MAX;
  int32_t hiddenRows = 0, visibleRows = 0;
  int64_t covered = 0;
  XlsbForEachRecord(part, [&](int32_t Type, TXlsbCursor& R) {
    if ((Type >= kBrtCellBlank && Type <= kBrtFmlaError) || Type == kBrtCellRString) {
      // Cells before the first row header, or after a header that was refused, have no row to go
      // to and are dropped.
      if (!row || skipCells) return;
      const int32_t col = static_cast<int32_t>(R.U32());
      const uint16_t xf = static_cast<uint16_t>(R.U32() & 0xFFFF);
      // A column of 2^31 or more turns negative in the cast, so both tests are needed.
      if (col < 0 || col >= kSheetColumnLimit) return;
      TExcelCell& cell = CellAt(rowIndex, col);
      cell.XF = xf;
      String text;
      bool numeric = false;
      switch (Type) {
        case kBrtCellRk: {
          bool isInteger;
          cell.Value = RkValue(R.U32(), isInteger);
          text = isInteger ? platform::AsciiToString(std::to_string(static_cast<int64_t>(cell.Value)))
                           : SheetGeneralText(cell.Value);
          numeric = true;
          break;
        }
        case kBrtCellError:
        case kBrtFmlaError:
          cell.Kind = 3;
          text = ErrorText(R.U8());
          break;
        case kBrtCellBool:
        case kBrtFmlaBool: {
          cell.Kind = 2;
          const uint8_t b = R.U8();
          // A byte other than 0 or 1 leaves the text empty.
          if (b <= 1) text = b ? u"TRUE" : u"FALSE";
          break;
        }
        case kBrtCellReal:
        case kBrtFmlaNum:
          cell.Value = R.F64();
          text = SheetGeneralText(cell.Value);
          numeric = true;
          break;
        case kBrtCellSt:
        case kBrtFmlaString:
          text = XlsbReadWideString(R);
          break;
        case kBrtCellIsst: {
          const uint32_t isst = R.U32();
          // An index past the string table leaves the cell empty instead of refusing the sheet.
          if (isst < FSharedStrings.size()) {
            text = FSharedStrings[isst].Text;
            cell.IsHtml = FSharedStrings[isst].IsHtml;
          }
          break;
        }
        case kBrtCellRString:
          // Skips the flags byte before the text. What follows the text is not read, so the cell
          // shows it without run formatting.
          R.Skip(1);
          text = XlsbReadWideString(R);
          break;
        default:
          break;
      }
      TSheetFill fill;
      if (numeric) {
        cell.Kind = 1;
        cell.Numeric = true;
        // Numbers show through their cell's number format, as XLSX cells do.
        const int32_t numFmtId = TextMode || xf == kNoCellXF ? 0 : CellNumFmtId(xf);
        // Format 0 keeps the general text made above; text mode takes this path for every number.
        if (numFmtId != 0) {
          // The format sees the whole value, not its six decimals.
          text = FormatCellValue(FullNumberText(cell.Value), numFmtId, false, &fill);
          cell.Kind = BuiltinNumberFormatKind(numFmtId);
        }
      }
      // The length has to be taken before the text is moved into the cell.
      CountCellText(static_cast<int64_t>(text.size()));
      cell.Text = std::move(text);
      cell.SetFill(fill.At, fill.Char, fill.Padded);
      return;
    }
    switch (Type) {
      case kBrtRowHdr: {
        const uint32_t rw = R.U32();
        const uint32_t ixfe = R.U32();
        const uint16_t miyRw = R.U16();
        const uint16_t flags = R.U16();
        const bool hidden = (flags & 0x1000) != 0;
        // Cleared before any of the returns below, so the cells of a refused row do not land in
        // the row before it.
        row = nullptr;
        // A row past the grid names no row.
        if (rw >= static_cast<uint32_t>(kSheetRowLimit)) return;
        const int32_t r = static_cast<int32_t>(rw);
        // The cap is looked for only until it is found; from then on capRow holds and later rows
        // at or past it are dropped.
        if (capRow == INT32_MAX && RowPastCap(r, MaxRows, hiddenRows, visibleRows, hidden, sheet.FRowsHidden))
          capRow = r;
        if (r >= capRow) {
          Truncated = true;
          return;
        }
        if (r >= sheet.FRowCount) sheet.SetRowCount(r + 1);
        row = &sheet.FRows.Ensure(r);
        rowIndex = r;
        row->Defined = true;
        if (hidden) {
          row->Flags |= 0x20;
          ++hiddenRows;
        } else {
          ++visibleRows;
        }
        // A hidden row at or past MaxRows keeps its height and style, but its cells are not read.
        skipCells = hidden && r >= MaxRows;
        // The height is in twips, 15 to a pixel at 96 dpi: 300 gives 20 pixels.
        SetRowHeightPx(*row, static_cast<int32_t>(std::lround(miyRw / 15.0)));
        row->HasXF = (flags & 0x4000) != 0;
        row->XF = static_cast<int32_t>(ixfe & 0x7FFFFFFF);
        break;
      }
      case kBrtColInfo: {
        TExcelColRange range;
        range.FirstCol = static_cast<int32_t>(R.U32());
        range.LastCol = static_cast<int32_t>(R.U32());
        // The width is in 1/256 of a character: 2304 is 9 characters, or 63 pixels when FDigitPx
        // is 7.
        range.Width = static_cast<float>(R.U32() / 256.0 * FDigitPx);
        range.XF = static_cast<int32_t>(R.U32() & 0x7FFFFFFF);
        range.Hidden = (R.U16() & 1) != 0;
        sheet.FColRanges.push_back(range);
        break;
      }
      case kBrtWsDim: {
        R.Skip(8);
        R.Skip(4);
        const uint32_t colLast = R.U32();
        // Columns are only added, never removed: a last column of 9 makes 10. The limit test comes
        // first and keeps a huge value from sizing the table.
        if (colLast < static_cast<uint32_t>(kSheetColumnLimit) && sheet.FCols.size() < colLast + 1)
          sheet.FCols.resize(colLast + 1, TExcelCol{kNewColumnWidth, false, 0});
        break;
      }
      case kBrtMergeCell: {
        const uint32_t rwFirst = R.U32(), rwLast0 = R.U32(), colFirst = R.U32(), colLast = R.U32();
        // The first row index a merge may not reach. It uses the cap found so far and the row
        // extent below, so it counts on the rows having been read before the merges.
        const int64_t limit = capRow != INT32_MAX ? capRow : std::min(MaxRows, kSheetRowLimit);
        if (rwFirst >= limit || colFirst > colLast || colLast >= static_cast<uint32_t>(kSheetColumnLimit) ||
            rwLast0 < rwFirst)
          return;
        const int32_t r1 = static_cast<int32_t>(rwFirst), c1 = static_cast<int32_t>(colFirst),
                      c2 = static_cast<int32_t>(colLast);
        const int32_t r2 = static_cast<int32_t>(std::min<int64_t>(rwLast0, limit - 1));
        TExcelCell& first = CellAt(r1, c1);
        first.ColSpan = static_cast<uint16_t>(c2 - c1 + 1);
        first.RowSpan = r2 - r1 + 1;
        // Covered cells are made only within the rows the sheet has.
        const int32_t lastRow = std::min(r2, std::max(sheet.RowExtent(), r1 + 1) - 1);
        // With 100 rows in the sheet, a merge from row 5 far down over 4 columns covers rows 5 to
        // 99, so 95 * 4 = 380 cells. The product is taken in 64 bits so that it cannot overflow.
        const int64_t cells = (int64_t{lastRow} - r1 + 1) * (int64_t{c2} - c1 + 1);
        // The spans are already set at this point; only the marking is skipped. The total is not
        // raised, so a smaller merge later can still fit.
        if (covered + cells > kMaxCoveredCells) return;
        covered += cells;
        for (int32_t r = r1; r <= lastRow; ++r)
          for (int32_t c = c1; c <= c2; ++c)
            if (r != r1 || c != c1) CellAt(r, c).Covered = true;
        break;
      }
      case kBrtPrintOptions: {
        // Bit 2 fPrintHeaders, bit 3 fPrintGrid.
        if (R.Left() < 2) return;
        const uint16_t flags = R.U16();
        sheet.FShowHeaders = (flags & 0x4) != 0;
        sheet.FGridLines = (flags & 0x8) != 0;
        break;
      }
      case kBrtPageSetup: {
        // iPaperSize, iScale, iRes, iVRes, iCopies, iPageStart, iFitWidth and iFitHeight
        // (four bytes each), then the flags, bit 1 fLandscape; a shorter record sets
        // nothing.
        if (R.Left() < 34) return;
        const uint32_t paper = R.U32();
        const uint32_t scale = R.U32();
        // Passes over iRes, iVRes, iCopies and iPageStart.
        R.Skip(16);
        const uint32_t fitWidth = R.U32();
        const uint32_t fitHeight = R.U32();
        const uint16_t flags = R.U16();
        sheet.FPageSize = SheetPaperSize(paper <= 36 ? static_cast<int32_t>(paper) : 0);
        sheet.FPageSize += flags & 0x02 ? u" landscape" : u" portrait";
        // A scale of 0 leaves the print scale as it was. The upper bounds here and below are
        // applied before the casts, so a huge value cannot turn negative.
        if (scale != 0) sheet.FPrintScale = static_cast<int32_t>(std::min<uint32_t>(scale, 400));
        sheet.FFitWidth = static_cast<int32_t>(std::min<uint32_t>(fitWidth, 32767));
        sheet.FFitHeight = static_cast<int32_t>(std::min<uint32_t>(fitHeight, 32767));
        break;
      }
      case kBrtWsFmtInfo: {
        // The plain column width as in the XML form: dxGCol in 1/256 characters with the
        // cell's padding (0 or all ones: none), else cchDefColWidth characters of text.
        const uint32_t dxGCol = R.U32();
        const uint16_t chars = R.U16();
        const bool given = dxGCol != 0 && dxGCol != 0xFFFFFFFFu;
        // With FDigitPx at 7, a dxGCol of 2304 gives 9 * 7 + 5 = 68 pixels, and 8 characters
        // without it give 8 * 7 + 8 = 64. With neither the width is 0.
        const double px = given ? dxGCol / 256.0 * FDigitPx + 5 : chars > 0 ? chars * FDigitPx + 8 : 0;
        sheet.FDefColWidth = static_cast<int32_t>(std::clamp(std::floor(px + 0.5), 0.0, 32767.0));
        const uint16_t height = R.U16();
        const uint16_t flags = R.U16();
        sheet.FDefRowHeight = TwipsToPx(height);
        // The row headers pass this flag to RowPastCap, so it takes effect only for rows that come
        // after this record.
        sheet.FRowsHidden = (flags & 0x02) != 0;
        break;
      }
      default:
        break;
    }
  });
}

}  // namespace vyk
