// The fuzz entry of the XLSB part builders, shared by the libFuzzer target and the test
// that replays its corpus. XlsbForFuzzing hands the same bytes to the workbook and style
// builders, then to a workbook that reads them as its style part, its shared strings and
// its one worksheet (no zip), and writes it. Each step reads or raises the reader's
// input error; the answer is the first broken invariant, empty when none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/XlsxFuzzEntry.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/XLSBParts.h"
#include "vyk/htoffice/sheets/XLSXDocument.h"
#include "vyk/htxml/XMLNode.h"

namespace fuzz {

// A workbook whose style part, shared strings and only sheet are the same binary bytes.
class TFuzzXlsbWorkbook : public vyk::TXLSXDocument {
 public:
  std::string Part;

 protected:
  void ParseDocument() override {
    const std::vector<uint8_t> bytes(Part.begin(), Part.end());
    platform::TMemoryStream styles(bytes);
    StylesXml = vyk::XlsbStylesToXml(styles);
    FCellXfs = StylesXml->NodebyNameNS(u"cellXfs");
    FNumFmts = StylesXml->NodebyNameNS(u"numFmts");
    FFonts = StylesXml->NodebyNameNS(u"fonts");
    FFills = StylesXml->NodebyNameNS(u"fills");
    platform::TMemoryStream strings(bytes);
    ReadBinarySharedStrings(strings);
    FSheets.push_back(std::make_unique<vyk::TExcelSheet>(this));
    FSheet = FSheets.back().get();
    platform::TMemoryStream sheet(bytes);
    XlsbReadSheet(sheet);
    FSheet->ApplyColRanges();
    FSheet->LiftMergedCells();
  }
};

inline std::string XlsbForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kXlsxFuzzMaxLength);
  const std::string bytes(reinterpret_cast<const char*>(Data), size);
  try {
    platform::TMemoryStream workbook(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    const auto tree = vyk::XlsbWorkbookToXml(workbook);
    if (!tree->NodebyName(u"sheets")) return "the workbook tree has no sheets";
    tree->Code();
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  } catch (const std::exception& e) {
    return std::string("the workbook builder raised: ") + e.what();
  }
  TFuzzXlsbWorkbook doc;
  doc.Part = bytes;
  doc.SetTextMode(Size % 2 == 1);
  doc.MaxRows = kXlsxFuzzMaxRows;
  try {
    doc.LoadFromBytes({0});
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    return {};
  } catch (const vyk::EHtOfficeTooLarge&) {
    return {};
  } catch (const std::exception& e) {
    return std::string("load raised: ") + e.what();
  }
  return XlsxSheetsHold(doc);
}

}  // namespace fuzz
