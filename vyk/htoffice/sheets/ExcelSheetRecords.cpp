// TExcelDocument::ReadSheets: the walk over the record list that fills the sheets
// with cells, rows, columns, merges and page setup ([MS-XLS] 2.4), keeping the records
// of embedded chart substreams out and applying the preview's row cap.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>

#include "platform/rtl/CodePage.h"
#include "vyk/htoffice/BinaryHelpers.h"
#include "vyk/htoffice/OfficeUnits.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/ExcelText.h"
#include "vyk/htoffice/sheets/NumberFormats.h"
#include "vyk/htoffice/sheets/SheetGuards.h"
#include "vyk/htoffice/sheets/SheetNumbers.h"
#include "vyk/htoffice/sheets/SheetPrint.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htutils/Numbers.h"

namespace vyk {

namespace {

namespace rec {
constexpr uint16_t kNumber2 = 0x0003;
constexpr uint16_t kLabel2 = 0x0004;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kName = 0x0018;
constexpr uint16_t kHorizontalPageBreaks = 0x001B;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kLeftMargin = 0x0026;
constexpr uint16_t kBottomMargin = 0x0029;
constexpr uint16_t kPrintHeaders = 0x002A;
constexpr uint16_t kPrintGridLines = 0x002B;
constexpr uint16_t kDefColWidth = 0x0055;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kWsBool = 0x0081;
constexpr uint16_t kSetup = 0x00A1;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kDbCell = 0x00D7;
constexpr uint16_t kMergedCells = 0x00E5;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t k021D = 0x021D;
constexpr uint16_t kDefaultRowHeight = 0x0225;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kShrFmla = 0x04BC;
}  // namespace rec

// The columns of a BIFF8 worksheet; COLINFO and MERGEDCELLS reach no further.
constexpr int32_t kXlsColumns = 256;
// Covered cells MERGEDCELLS makes in one sheet: past them merges keep their spans only.
constexpr int64_t kMaxCoveredCells = int64_t{1} << 20;
// The margins of a worksheet without margin records, in inches (top, right, bottom,
// left), as spreadsheets print it.
constexpr std::array<double, 4> kXlsMargins{1, 0.75, 1, 0.75};
// The tallest row the format allows, in twips.
constexpr uint16_t kMaxRowTwips = 8192;

double Float64At(const TExcelRecord& R, size_t At) {
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(R.Byte(At + i)) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A Boolean as the sheet shows it (and the XLSX and XLSB readers write it).
String BooleanText(uint8_t Value) { return Value != 0 ? u"TRUE" : u"FALSE"; }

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

// Count UTF-16LE characters from Start, fewer at the end of the body.
String Utf16At(const TExcelRecord& R, size_t Start, size_t Count) {
  String s;
  for (size_t i = 0; i < Count && Start + 2 * i + 1 < R.Data.size(); ++i)
    s += static_cast<char16_t>(R.Word(Start + 2 * i));
  return s;
}

class TSheetWalk {
 public:
  explicit TSheetWalk(TExcelDocument& ADoc) : D(ADoc), R(ADoc.FRecords) {}

  void Run() {
    D.FCodePage = 0;
    if (!D.FIsBiff8) {
      D.FCodePage = D.FRecords.CodePage();
      if (D.FCodePage == 0) D.FCodePage = D.FRecords.FontCodePage();
    }
    FNames = CollectSheetNames(R, D.FIsBiff8, D.FCodePage);
    // Without a DEFCOLWIDTH a column is 8 characters wide, the format's default: left at 0
    // the columns took their widths from their texts and a sheet outgrew its page.
    if (D.FDefColWidth == 0) {
      constexpr int32_t kDefaultColumnChars = 8;
      D.FDefColWidth = static_cast<int32_t>(kDefaultColumnChars * (D.DigitWidthPx() + 1));
    }
    D.FSheet->FDefColWidth = D.FDefColWidth;
    // A name's sheet is its place among the BOUNDSHEET records of the globals, chart
    // sheets included; a worksheet is found by its BOUNDSHEET's stream position.
    for (int32_t i = 0; i < R.Count(); ++i) {
      const TExcelRecord& r = RecordAt(R, i);
      if (r.Id == xlsrec::kEof) break;
      if (r.Id == xlsrec::kBoundSheet) {
        FTabByPosition.emplace(r.Long(0), FTabCount);
        ++FTabCount;
      }
    }
    for (FPos = 0; FPos < R.Count(); ++FPos) {
      const TExcelRecord& r = RecordAt(R, FPos);
      if (r.Id == xlsrec::kBof) {
        SubstreamBof(r);
      } else if (r.Id == xlsrec::kEof) {
        if (!FApart.empty()) FApart.pop_back();
        FKeptApart = !FApart.empty() && FApart.back();
        continue;
      } else if (FKeptApart && (IsSheetCellRecord(r.Id) || r.Id == rec::kSetup || r.Id == rec::kWsBool ||
                              r.Id == rec::kHorizontalPageBreaks ||
                              (r.Id >= rec::kLeftMargin && r.Id <= rec::kBottomMargin))) {
        continue;
      }
      if (CapSkips(r)) continue;
      Dispatch(r);
    }
    if (!FNames.Offsets.empty())
      for (size_t i = 1; i < D.FSheets.size(); ++i)
        if (D.FSheets[i]->FRows.Count() == 0) D.FSheets[i]->FName.clear();
  }

 private:
  // A BOF opens a substream; the cells of a chart, a macro sheet or a module
  // ([MS-XLS] 2.4.21 dt 0x0020, 0x0040, 0x0006) are kept out of the worksheets: the
  // macro sheet's would otherwise land in the worksheet before it.
  void SubstreamBof(const TExcelRecord& r) {
    constexpr uint16_t kChartSubstream = 0x0020, kMacroSubstream = 0x0040, kModuleSubstream = 0x0006;
    const uint16_t dt = r.Data.size() >= 4 ? r.Word(2) : r.Data.size() == 3 ? r.Byte(2) : 0;
    if (dt != kChartSubstream) FApart.clear();
    FApart.push_back(dt == kChartSubstream || dt == kMacroSubstream || dt == kModuleSubstream);
    FKeptApart = FApart.back();
  }

  bool IsCapped(const TExcelRecord& r) const {
    switch (r.Id) {
      case rec::kRString:
        return !D.FIsBiff8;
      case rec::kNumber2: case rec::kLabel2: case rec::kFormula: case rec::kMulRk: case rec::kMulBlank:
      case rec::kLabelSst: case rec::kBlank: case rec::kNumber: case rec::kLabel: case rec::kBoolErr:
      case rec::kRow: case rec::kRk:
        return true;
      default:
        return false;
    }
  }

  // The row-cap test: true when the record is to be skipped.
  bool CapSkips(const TExcelRecord& r) {
    if (r.Data.size() < 2 || !IsCapped(r)) return false;
    const int32_t row = r.Word(0);
    if (FCapSheet != D.FSheet) {
      FCapSheet = D.FSheet;
      FCapRow = INT32_MAX;
      FHiddenRows = 0;
      FVisibleRows = 0;
    }
    if (row < FCapRow) {
      bool hidden;
      if (r.Id == rec::kRow) {
        hidden = r.Data.size() >= 14 && (r.Word(12) & 0x20) != 0;
      } else {
        const TExcelRow* existing = D.FSheet->FRows.Find(row);
        if (existing && existing->Defined) return existing->Hidden() && row >= D.MaxRows;
        hidden = D.FSheet->FRowsHidden;
        if (hidden) return row >= D.MaxRows;
      }
      if (RowPastCap(row, D.MaxRows, FHiddenRows, FVisibleRows, hidden, D.FSheet->FRowsHidden)) FCapRow = row;
    }
    if (row < FCapRow) return false;
    D.Truncated = true;
    return true;
  }

  TExcelCell& BeginCell(const TExcelRecord& r) {
    TExcelCell& cell = D.FSheet->Cell(r.Word(0), r.Word(2));
    cell.XF = r.Word(4);
    // A cell given again is what its last record says.
    cell.Numeric = false;
    cell.SetFill(-1, 0);
    return cell;
  }

  // The built-in format of XF (lower-cased when asked) and its kind; Found is false
  // when the workbook has no such XF.
  String XFFormat(int32_t XF, bool Lower, uint8_t& Kind, bool& Found) const {
    const TExcelRecord* xf = D.XFRecord(XF);
    Found = xf != nullptr;
    if (!xf) return {};
    const uint16_t id = xf->Word(2);
    Kind = BuiltinNumberFormatKind(id);
    // Ids 38 and 40 keep their red negative section.
    const String f = BuiltinFormatOverride(BuiltinNumberFormat(id), id, false);
    return Lower ? platform::LowerCase(f) : f;
  }

  // The code of XF's FORMAT record when its id has no built-in code and it is not
  // General, else null. Ids 5 to 8, 23 to 26 and 41 to 44 are the writer's currency and
  // accounting formats, which only the file spells out.
  const String* CustomFormat(int32_t XF) const {
    const TExcelRecord* xf = D.XFRecord(XF);
    if (!xf || !BuiltinNumberFormat(xf->Word(2)).empty()) return nullptr;
    const auto found = D.FFormats.find(xf->Word(2));
    if (found == D.FFormats.end()) return nullptr;
    // General in any spelling shows the plain number.
    const String& code = found->second;
    return IsGeneralFormat(code) || IsBracketedGeneral(code) ? nullptr : &code;
  }

  void NumberCell(TExcelCell& Cell, int32_t XF, const String& Format, uint8_t Kind, double Value) {
    if (const String* custom = CustomFormat(XF)) {
      if (D.FDate1904 && FormatShowsDate(*custom, Value)) Value += k1904Shift;
      TSheetFill fill;
      Cell.Text = FormatNumberBySections(*custom, SheetNumberText(u"", Value), Value, &fill);
      Cell.SetFill(fill.At, fill.Char, fill.Padded);
      Cell.Numeric = true;
      Cell.Format = *custom;
      Cell.Value = Value;
      Cell.Kind = Kind;
      return;
    }
    // Dates only: a time of day is the same in both systems, and elapsed hours ("[h]")
    // count no epoch.
    if (D.FDate1904 && (Kind == kFormatDate || Kind == kFormatDateTime)) Value += k1904Shift;
    // A number format's sections, padding and literals are read as a custom code's
    // are; the value kept is the one written (a percentage scaled).
    double plain = Value;
    const String general = SheetNumberText(u"", plain);
    Cell.Text = SheetNumberText(Format, Value);
    TSheetFill fill;
    if (Kind == kFormatNumber && !Format.empty()) Cell.Text = FormatNumberBySections(Format, general, plain, &fill);
    Cell.SetFill(fill.At, fill.Char, fill.Padded);
    Cell.Numeric = true;
    Cell.Format = Format;
    Cell.Value = Value;
    Cell.Kind = Kind;
  }

  void RkOrNumber(TExcelCell& Cell, double Value) {
    uint8_t kind = kFormatNumber;
    bool found;
    const String f = XFFormat(Cell.XF, false, kind, found);
    NumberCell(Cell, Cell.XF, f, found ? kind : kFormatNumber, Value);
  }

  void Dispatch(const TExcelRecord& r) {
    TExcelSheet& s = *D.FSheet;
    switch (r.Id) {
      case rec::kNumber2: {
        TExcelCell& cell = BeginCell(r);
        cell.Text = SheetGeneralText(Float64At(r, 7));
        cell.Numeric = true;
        break;
      }
      case rec::kLabel2: {
        TExcelCell& cell = BeginCell(r);
        const size_t n = std::min<size_t>(r.Byte(7), r.Data.size() > 8 ? r.Data.size() - 8 : 0);
        const std::span<const uint8_t> bytes(r.Data.data() + std::min<size_t>(8, r.Data.size()), n);
        if (D.FCodePage != 0) cell.Text = DecodeXlsBytes(bytes, D.FCodePage);
        else if (D.FStringCodePage == 0) cell.Text = AsciiBytesToString(bytes, 0, static_cast<int32_t>(n));
        else cell.Text = platform::DecodeCodePage(D.FStringCodePage,
                                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
        break;
      }
      case rec::kFormula:
        Formula(r);
        break;
      case rec::kName:
        Name(r);
        break;
      case rec::kDateMode:
        D.FDate1904 = r.Word(0) == 1;
        break;
      case rec::kLeftMargin: case rec::kLeftMargin + 1: case rec::kLeftMargin + 2: case rec::kBottomMargin:
        Margin(r);
        break;
      case rec::kPrintHeaders:
        s.FShowHeaders = r.Byte(0) != 0;
        break;
      case rec::kPrintGridLines:
        s.FGridLines = r.Byte(0) != 0;
        break;
      case rec::kDefColWidth:
        // Characters of the Normal font, each with a pixel of the cell's padding.
        D.FDefColWidth = static_cast<int32_t>(r.Word(0) * (D.DigitWidthPx() + 1));
        s.FDefColWidth = D.FDefColWidth;
        break;
      case rec::kColInfo:
        ColInfo(r);
        break;
      case xlsrec::kBoundSheet:
        s.FName = BoundSheetName(r, D.FIsBiff8, D.FCodePage);
        break;
      case xlsrec::kPalette: {
        const size_t n = std::min<size_t>(r.Word(0), r.Data.size() >= 2 ? (r.Data.size() - 2) / 4 : 0);
        D.FPalette.clear();
        for (size_t i = 0; i < n; ++i) D.FPalette.push_back(HtSwapRB(r.Long(2 + 4 * i) & 0xFFFFFF) | 0xFF000000u);
        break;
      }
      case rec::kSetup:
        Setup(r);
        break;
      case rec::kWsBool:
        s.FFitToPage = (r.Word(0) & 0x0100) != 0;
        break;
      case rec::kHorizontalPageBreaks: {
        // A count, then per break the row below it: with its columns (6 bytes) in
        // BIFF8, alone (2 bytes) before.
        const size_t step = D.FIsBiff8 ? 6 : 2;
        const size_t n = std::min<size_t>(r.Word(0), r.Data.size() >= 2 ? (r.Data.size() - 2) / step : 0);
        for (size_t i = 0; i < n; ++i) s.AddRowBreak(r.Word(2 + step * i));
        break;
      }
      case rec::kMulRk:
        MulRk(r);
        break;
      case rec::kMulBlank: {
        const size_t n = r.Data.size() >= 6 ? (r.Data.size() - 6) / 2 : 0;
        for (size_t i = 0; i < n; ++i) s.Cell(r.Word(0), r.Word(2) + static_cast<int32_t>(i)).XF = r.Word(4 + 2 * i);
        break;
      }
      case rec::kRString:
        if (!D.FIsBiff8 && r.Data.size() > 7) BeginCell(r).Text = XlsByteString(r.Data, 8, r.Word(6), false, D.FCodePage);
        break;
      case rec::kMergedCells:
        MergedCells(r);
        break;
      case rec::kLabelSst: {
        TExcelCell& cell = BeginCell(r);
        const uint32_t i = r.Long(6);
        if (i < D.FSST.size()) {
          cell.Text = D.FSST[i].Text;
          cell.IsHtml = D.FSST[i].IsHtml;
        }
        break;
      }
      case rec::kBlank:
        s.Cell(r.Word(0), r.Word(2)).XF = r.Word(4);
        break;
      case rec::kNumber:
        // Deliberately in the cell's number format, as RK values are: writers store
        // every number that is not a small integer or a short decimal (LibreOffice all
        // of them) as NUMBER, so dates and percentages would show as bare values.
        RkOrNumber(BeginCell(r), Float64At(r, 6));
        break;
      case rec::kLabel:
        Label(r);
        break;
      case rec::kBoolErr: {
        TExcelCell& cell = BeginCell(r);
        if (r.Byte(7) == 0) cell.Text = BooleanText(r.Byte(6));
        else cell.Text = ErrorText(r.Byte(6));
        break;
      }
      case rec::kRow:
        RowBlock();
        break;
      case rec::kDefaultRowHeight:
        if (r.Data.size() >= 2) s.FRowsHidden = (r.Byte(0) & 0x02) != 0;
        // The rows without a ROW record are this tall; with rows hidden by default the
        // field holds the hidden rows' height instead.
        if (r.Data.size() >= 4 && !s.FRowsHidden) s.FDefRowHeight = TwipsToPx(std::min<uint16_t>(r.Word(2), kMaxRowTwips));
        break;
      case rec::kRk:
        RkOrNumber(BeginCell(r), RkValue(r.Long(6)));
        break;
      case rec::kFormat:
        Format(r);
        break;
      case xlsrec::kBof:
        if (r.Byte(2) == 0x10) WorksheetBof(r);
        break;
      default:
        break;
    }
  }

  void WorksheetBof(const TExcelRecord& r) {
    if (D.FSheet->FRows.Count() > 0) {
      if (FFirstWorksheet && !FNames.Offsets.empty()) D.FSheet->FName.clear();
      D.FSheets.push_back(std::make_unique<TExcelSheet>(&D));
      D.FSheet = D.FSheets.back().get();
    }
    FFirstWorksheet = false;
    // Until its own DEFCOLWIDTH, as wide as the sheet before.
    D.FSheet->FDefColWidth = D.FDefColWidth;
    while (FName < FNames.Offsets.size() && FNames.Offsets[FName] < r.Offset) ++FName;
    if (FName < FNames.Offsets.size() && FNames.Offsets[FName] == r.Offset) D.FSheet->FName = FNames.Names[FName];
    // An empty sheet before is reused: it keeps no area, titles or breaks of its own, and
    // starts from the margins and the row height a worksheet has without their records.
    D.FSheet->FMargins = kXlsMargins;
    D.FSheet->FDefRowHeight = kPlainRowPx;
    D.FSheet->FPrintAreas.clear();
    D.FSheet->FRowBreaks.clear();
    SetPrintTitles(*D.FSheet, {});
    if (const auto tab = FTabByPosition.find(static_cast<uint32_t>(r.Offset)); tab != FTabByPosition.end()) {
      if (const auto areas = FTabAreas.find(tab->second); areas != FTabAreas.end()) D.FSheet->FPrintAreas = areas->second;
      if (const auto titles = FTabTitles.find(tab->second); titles != FTabTitles.end())
        SetPrintTitles(*D.FSheet, titles->second);
    }
  }

  // LEFTMARGIN, RIGHTMARGIN, TOPMARGIN and BOTTOMMARGIN: a page margin in inches.
  void Margin(const TExcelRecord& r) {
    if (r.Data.size() < 8) return;
    const double inches = Float64At(r, 0);
    if (!std::isfinite(inches)) return;
    // The sheet's margins run top, right, bottom, left.
    static constexpr size_t kSide[4] = {3, 1, 0, 2};
    D.FSheet->FMargins[kSide[r.Id - rec::kLeftMargin]] = std::clamp(inches, 0.0, kMaxSheetMarginInches);
  }

  // NAME (Lbl, [MS-XLS] 2.4.150) of BIFF8: the built-in print area (the name's one
  // character 0x06) and print titles (0x07) of the sheet in itab, from 1, by the areas
  // their formulas name.
  void Name(const TExcelRecord& r) {
    if (!D.FIsBiff8 || r.Data.size() < 16) return;
    const bool builtin = (r.Word(0) & 0x0020) != 0;
    const size_t chars = r.Byte(3);
    const size_t tokens = r.Word(4);
    const uint16_t itab = r.Word(8);
    const bool wide = (r.Byte(14) & 1) != 0;
    const uint8_t kind = r.Byte(15);
    if (!builtin || chars != 1 || itab == 0 || itab > FTabCount || (kind != 0x06 && kind != 0x07)) return;
    const size_t start = 15 + (wide ? 2 : 1);
    if (start >= r.Data.size()) return;
    std::vector<TSheetArea>& areas = (kind == 0x06 ? FTabAreas : FTabTitles)[size_t{itab} - 1];
    ReadFormulaAreas(std::span<const uint8_t>(r.Data).subspan(start, std::min(tokens, r.Data.size() - start)), 2, areas);
  }

  void Formula(const TExcelRecord& r) {
    TExcelCell& cell = BeginCell(r);
    if (r.Byte(12) == 0xFF && r.Byte(13) == 0xFF) {
      cell.Kind = kFormatGeneral;
      cell.Value = 0;
      // Deliberately shown, as BOOLERR cells are: a Boolean or error result left empty
      // would lose what the cell says.
      if (r.Byte(6) == 1) cell.Text = BooleanText(r.Byte(8));
      if (r.Byte(6) == 2) cell.Text = ErrorText(r.Byte(8));
      if (r.Byte(6) != 0) return;
      for (int32_t k = FPos + 1; k <= FPos + 2 && k < R.Count(); ++k) {
        const TExcelRecord& next = RecordAt(R, k);
        if (next.Id != xlsrec::kString) continue;
        cell.Text = D.FIsBiff8 ? StringRecordText(next) : BiffStringRecord5(next, D.FCodePage);
        return;
      }
      return;
    }
    uint8_t kind = kFormatGeneral;
    bool found;
    const String f = XFFormat(cell.XF, true, kind, found);
    NumberCell(cell, cell.XF, f, found ? kind : kFormatGeneral, Float64At(r, 6));
  }

  void MulRk(const TExcelRecord& r) {
    const size_t n = r.Data.size() >= 6 ? (r.Data.size() - 6) / 6 : 0;
    uint8_t kind = kFormatGeneral;
    for (size_t i = 0; i < n; ++i) {
      const uint16_t xf = r.Word(4 + 6 * i);
      TExcelCell& cell = D.FSheet->Cell(r.Word(0), r.Word(2) + static_cast<int32_t>(i));
      bool found;
      uint8_t k = kind;
      const String f = XFFormat(xf, true, k, found);
      if (found) kind = k;
      NumberCell(cell, xf, f, kind, RkValue(r.Long(6 + 6 * i)));
      cell.XF = xf;
    }
  }

  void Label(const TExcelRecord& r) {
    TExcelCell& cell = BeginCell(r);
    const size_t n = r.Word(6);
    if (!D.FIsBiff8) {
      cell.Text = XlsByteString(r.Data, 8, static_cast<int64_t>(n), false, D.FCodePage);
    } else if (r.Byte(8) & 1) {
      cell.Text = Utf16At(r, 9, n);
    } else {
      cell.Text = XlsByteString(r.Data, 9, static_cast<int64_t>(n), true, 0);
    }
  }

  void ColInfo(const TExcelRecord& r) {
    TExcelSheet& s = *D.FSheet;
    const int32_t first = r.Word(0);
    const int32_t last = std::min<int32_t>(r.Word(2), kXlsColumns - 1);
    if (s.FCols.size() < static_cast<size_t>(last) + 1)
      s.FCols.resize(static_cast<size_t>(last) + 1, TExcelCol{static_cast<float>(D.FDefColWidth), false, 0});
    for (int32_t c = first; c <= last; ++c) {
      TExcelCol& col = s.FCols[static_cast<size_t>(c)];
      col.Width = static_cast<float>(r.Word(4)) / 256.0f * D.DigitWidthPx();
      col.Hidden = (r.Word(8) & 1) != 0;
      col.XF = r.Word(6);
    }
  }

  void Setup(const TExcelRecord& r) {
    const uint16_t paper = r.Word(0);
    const uint16_t flags = r.Word(10);
    TExcelSheet& s = *D.FSheet;
    // The pages to fit to hold whatever fNoPls says of the printer fields.
    s.FFitWidth = r.Word(6);
    s.FFitHeight = r.Word(8);
    if (flags & 0x04) return;
    if (r.Word(2) != 0) s.FPrintScale = r.Word(2);
    if (paper >= 1 && paper <= 36) s.FPageSize = SheetPaperSize(paper);
    s.FPageSize += (flags & 0x40) || (flags & 0x02) ? u" portrait" : u" landscape";
  }

  // A merge spans its first cell's rows and columns; the cells inside it that are made
  // are marked covered, within the sheet's rows, the format's columns and a budget, so
  // that one entry cannot ask for the whole grid.
  void MergedCells(const TExcelRecord& r) {
    TExcelSheet& s = *D.FSheet;
    const int32_t cap = FCapSheet == D.FSheet ? FCapRow : INT32_MAX;
    const size_t n = r.Data.size() >= 2 ? (r.Data.size() - 2) / 8 : 0;
    for (size_t i = 0; i < n; ++i) {
      const size_t at = 2 + 8 * i;
      const int32_t rwFirst = r.Word(at), colFirst = r.Word(at + 4);
      int32_t rwLast = r.Word(at + 2);
      const int32_t colLast = std::min<int32_t>(r.Word(at + 6), kXlsColumns - 1);
      if (rwFirst >= cap || colFirst > colLast) continue;
      if (rwLast >= cap) rwLast = cap - 1;
      TExcelCell& first = s.Cell(rwFirst, colFirst);
      first.ColSpan = static_cast<uint16_t>(colLast - colFirst + 1);
      first.RowSpan = rwLast - rwFirst + 1;
      if (rwLast < rwFirst) continue;
      const int32_t lastRow = std::min(rwLast, std::max(s.RowExtent(), rwFirst + 1) - 1);
      const int64_t cells = (int64_t{lastRow} - rwFirst + 1) * (colLast - colFirst + 1);
      if (FCoveredCells + cells > kMaxCoveredCells) continue;
      FCoveredCells += cells;
      for (int32_t row = rwFirst; row <= lastRow; ++row)
        for (int32_t c = colFirst; c <= colLast; ++c)
          if (row != rwFirst || c != colFirst) s.Cell(row, c).Covered = true;
    }
  }

  void RowBlock() {
    for (; FPos < R.Count() && RecordAt(R, FPos).Id == rec::kRow; ++FPos) {
      const TExcelRecord& r = RecordAt(R, FPos);
      if (CapSkips(r)) continue;
      TExcelSheet& s = *D.FSheet;
      const int32_t rw = r.Word(0);
      TExcelRow& row = s.FRows.Ensure(rw);
      s.FRowCount = std::max(s.FRowCount, rw + 1);
      // Bit 15 of the height marks a row of the default height in older writers; the
      // format's heights end at 8192 twips, and a taller row leaves the page no room.
      const uint16_t height = r.Word(6);
      row.Height = height & 0x8000 ? 0 : std::min<uint16_t>(height, kMaxRowTwips);
      row.XFRaw = r.Word(14);
      row.HasXF = (r.Word(12) & 0x80) != 0;
      row.XF = r.Word(14) & 0x0FFF;
      // The column limit is kept, not filled with cells: cells come from cell records.
      row.FirstCol = r.Word(2);
      row.LastCol = r.Word(4);
      if (r.Data.size() >= 14) row.Flags = r.Word(12);
      row.Defined = true;
      if (row.Hidden()) {
        ++FHiddenRows;
        if (rw >= D.MaxRows) row.Cells.Clear();
      } else {
        ++FVisibleRows;
      }
    }
    for (; FPos < R.Count(); ++FPos) {
      const TExcelRecord& r = RecordAt(R, FPos);
      if (r.Id == rec::kDbCell) break;
      if (CapSkips(r)) continue;
      switch (r.Id) {
        case rec::kFormula: case rec::kMulRk: case rec::kMulBlank: case rec::kLabelSst: case rec::kBlank:
        case rec::kNumber: case rec::kLabel: case rec::kBoolErr: case rec::kRk:
          Dispatch(r);
          break;
        case xlsrec::kString: case rec::k021D: case rec::kShrFmla:
          break;
        default:
          // The walk dispatches the record that ends the block.
          --FPos;
          return;
      }
    }
    // Leaves the DBCELL (or the end) to the walk.
    --FPos;
  }

  // FORMAT ([MS-XLS] 2.4.126): the code of a number format by its id.
  void Format(const TExcelRecord& r) {
    const uint16_t id = r.Word(0);
    String code;
    if (D.FIsBiff8) {
      const size_t n = r.Word(2);
      code = r.Byte(4) & 1 ? Utf16At(r, 5, n) : XlsByteString(r.Data, 5, static_cast<int64_t>(n), true, 0);
    } else {
      code = XlsByteString(r.Data, 3, r.Byte(2), false, D.FCodePage);
    }
    D.FFormats[id] = std::move(code);
  }

  static double RkValue(uint32_t X) {
    double v;
    if (X & 2) {
      v = static_cast<double>(static_cast<int32_t>(X) >> 2);
    } else {
      const uint64_t bits = static_cast<uint64_t>(X & 0xFFFFFFFCu) << 32;
      std::memcpy(&v, &bits, sizeof v);
    }
    return X & 1 ? v / 100 : v;
  }

  TExcelDocument& D;
  TExcelRecords& R;
  TExcelSheetNames FNames;
  size_t FName = 0;
  // The place of the first BOUNDSHEET of each stream position, the count of them, and
  // the print areas and print titles of the sheets that have them, by that place.
  std::unordered_map<uint32_t, size_t> FTabByPosition;
  size_t FTabCount = 0;
  std::unordered_map<size_t, std::vector<TSheetArea>> FTabAreas;
  std::unordered_map<size_t, std::vector<TSheetArea>> FTabTitles;
  int32_t FPos = 0;
  std::vector<bool> FApart;
  bool FKeptApart = false;
  bool FFirstWorksheet = true;
  const TExcelSheet* FCapSheet = nullptr;
  int32_t FCapRow = INT32_MAX;
  int32_t FHiddenRows = 0;
  int32_t FVisibleRows = 0;
  int64_t FCoveredCells = 0;
};

}  // namespace

bool IsSheetCellRecord(uint16_t Id) {
  switch (Id) {
    case 0x0003: case 0x0004: case 0x0006: case 0x002A: case 0x002B: case 0x0055: case 0x007D:
    case 0x00BD: case 0x00BE: case 0x00D6: case 0x00E5: case 0x00FD: case 0x0201: case 0x0203:
    case 0x0204: case 0x0205: case 0x0208: case 0x0225: case 0x027E: case 0x04BC:
      return true;
    default:
      return false;
  }
}

void TExcelDocument::ReadSheets() {
  FDate1904 = false;
  FFormats.clear();
  TSheetWalk(*this).Run();
}

String TExcelDocument::NumberFormatCode(int32_t XF) const {
  const TExcelRecord* xf = XFRecord(XF);
  if (!xf) return {};
  const uint16_t id = xf->Word(2);
  const auto found = FFormats.find(id);
  return found != FFormats.end() ? found->second : BuiltinNumberFormat(id);
}

}  // namespace vyk
