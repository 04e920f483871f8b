// The fuzz entry of the XLS workbook reader, shared by the libFuzzer target and the test
// that replays its corpus. It answers the first broken invariant, empty when none.
//
// XlsForFuzzing: bytes (a compound file or a bare BIFF stream) to a TExcelDocument, in
// text mode for inputs of odd length; it loads or raises an input error (the office
// readers' family); a loaded workbook numbers its sheets by position, chains every
// CONTINUE record to the record before it, holds no more shared strings than its
// stream has bytes, and writes its HTML, text and styles without any other error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelDocument.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"

namespace fuzz {

inline constexpr size_t kXlsFuzzMaxLength = 256 * 1024;

inline std::string XlsWorkbookHolds(vyk::TExcelDocument& Doc) {
  for (int32_t i = 0; i < Doc.SheetCount(); ++i) {
    if (Doc.Sheets(i).FIndex != i) return "sheet " + std::to_string(i) + " has index " + std::to_string(Doc.Sheets(i).FIndex);
    if (Doc.GetPart(i) != &Doc.Sheets(i)) return "part " + std::to_string(i) + " is not its sheet";
  }
  for (int32_t i = 0; i < Doc.FRecords.Count(); ++i) {
    const vyk::TExcelRecord& r = vyk::RecordAt(Doc.FRecords, i);
    if (r.Index != i) return "record " + std::to_string(i) + " has index " + std::to_string(r.Index);
    if (r.Size != r.Data.size()) return "record " + std::to_string(i) + " holds other than its size";
    if (r.Continue && (r.Continue->Index != i + 1 || r.Continue->Id != vyk::xlsrec::kContinue))
      return "record " + std::to_string(i) + " is continued by a record that does not follow it";
  }
  if (Doc.FSST.size() > Doc.FWorkbook.size()) return "more shared strings than stream bytes";
  try {
    Doc.GetHTML();
    Doc.AsText(nullptr);
    Doc.GetStyles();
  } catch (const vyk::EHtOfficeTooLarge&) {
  } catch (const std::exception& e) {
    return std::string("writing raised: ") + e.what();
  }
  return {};
}

inline std::string XlsForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kXlsFuzzMaxLength);
  vyk::TExcelDocument doc;
  doc.SetTextMode(Size % 2 == 1);
  try {
    doc.LoadFromBytes(std::vector<uint8_t>(Data, Data + size));
  } catch (const platform::EInOutError&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("load raised: ") + e.what();
  }
  return XlsWorkbookHolds(doc);
}

}  // namespace fuzz
