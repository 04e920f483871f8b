// The fuzz entries of the XLSX workbook reader, shared by the libFuzzer targets and the
// test that replays their corpora. Each answers the first broken invariant, empty when
// none.
//
// XlsxForFuzzing: package bytes to a TXLSXDocument, in text mode and then with its HTML;
// each load reads or raises an input error (the office readers', the zip layer's, the
// conversion error of a number in the part that is no integer); a loaded workbook
// numbers its sheets by position, keeps every sheet within the grid, and writes its
// HTML, text and (with HTML) its style sheet without any other error than that
// conversion error of its style part.
//
// XlsxSheetForFuzzing: bytes up to the first NUL as the shared-string XML, the rest as
// worksheet XML, both read straight into the sheet model (no zip), then written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"

namespace fuzz {

inline constexpr size_t kXlsxFuzzMaxLength = 256 * 1024;
// A small cap keeps a sheet of a million rows from taking the fuzzer's time.
inline constexpr int32_t kXlsxFuzzMaxRows = 2000;

// The sheets' invariants, then their HTML and text.
inline std::string XlsxSheetsHold(vyk::TXLSXDocument& Doc) {
  for (int32_t i = 0; i < Doc.SheetCount(); ++i) {
    const vyk::TExcelSheet& sheet = Doc.Sheet(i);
    if (sheet.FIndex != i) return "sheet " + std::to_string(i) + " has index " + std::to_string(sheet.FIndex);
    if (sheet.FRowCount < 0 || sheet.FRowCount > vyk::kSheetRowLimit) return "row count outside the grid";
    if (sheet.FCols.size() > static_cast<size_t>(vyk::kSheetColumnLimit)) return "columns outside the grid";
    if (Doc.GetPart(i) != &sheet) return "part " + std::to_string(i) + " is not its sheet";
  }
  try {
    Doc.GetHTML();
    Doc.AsText(nullptr);
    if (!Doc.TextMode) Doc.GetStyles();
  } catch (const vyk::EHtOfficeTooLarge&) {
  } catch (const platform::EConvertError&) {
    // A number of the style part that is no integer: the reader's input error.
  } catch (const std::exception& e) {
    return std::string("writing raised: ") + e.what();
  }
  return {};
}

inline std::string XlsxForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kXlsxFuzzMaxLength);
  for (const bool textMode : {true, false}) {
    vyk::TXLSXDocument doc;
    doc.SetTextMode(textMode);
    doc.MaxRows = kXlsxFuzzMaxRows;
    try {
      doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
    } catch (const platform::EInOutError&) {
      continue;
    } catch (const platform::EConvertError&) {
      continue;
    } catch (const std::exception& e) {
      return std::string("load raised: ") + e.what();
    }
    if (std::string broken = XlsxSheetsHold(doc); !broken.empty()) return broken;
  }
  return {};
}

// A workbook whose one sheet is read from bytes.
class TFuzzWorkbook : public vyk::TXLSXDocument {
 public:
  std::string Strings, Sheet;

 protected:
  void ParseDocument() override {
    platform::TMemoryStream strings(std::vector<uint8_t>(Strings.begin(), Strings.end()));
    ReadSharedStrings(strings, static_cast<int64_t>(Strings.size()));
    FSheets.push_back(std::make_unique<vyk::TExcelSheet>(this));
    FSheet = FSheets.back().get();
    platform::TMemoryStream sheet(std::vector<uint8_t>(Sheet.begin(), Sheet.end()));
    ReadWorksheetStream(sheet);
    FSheet->ApplyColRanges();
    FSheet->LiftMergedCells();
  }
};

inline std::string XlsxSheetForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kXlsxFuzzMaxLength);
  const std::string bytes(reinterpret_cast<const char*>(Data), size);
  const size_t nul = bytes.find('\0');
  TFuzzWorkbook doc;
  doc.Strings = nul == std::string::npos ? std::string() : bytes.substr(0, nul);
  doc.Sheet = nul == std::string::npos ? bytes : bytes.substr(nul + 1);
  doc.SetTextMode(Size % 2 == 1);
  doc.MaxRows = kXlsxFuzzMaxRows;
  try {
    doc.LoadFromBytes({0});
  } catch (const platform::EInOutError&) {
    return {};
  } catch (const platform::EConvertError&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("load raised: ") + e.what();
  }
  return XlsxSheetsHold(doc);
}

}  // namespace fuzz
