// The fuzz entry of the library's own PDF exporter, shared by the libFuzzer target and
// the test that replays its corpus (the recorded page streams). Header-only so both can
// compile it without a library of their own. Answers the first broken invariant, empty
// when none: bytes the page-stream reader reads are drawn as one page through
// THtPDFExport without an error escaping, the file written is framed as a PDF file, and
// the PDF reader opens it again with that one page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/PageStreamFuzzEntry.h"
#include "fuzz/PdfFuzzWarnings.h"
#include "platform/rtl/BinaryStream.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFExport.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htpdf/PDFFontCollection.h"

namespace fuzz {

// One face for every family: the input's names then cost no font lookup.
inline vyk::THtFontFile PdfExportFuzzFont(std::u16string_view, vyk::THtFontStyles) {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return vyk::THtFontFile(bytes);
}

inline std::string PdfExportForFuzzing(const uint8_t* Data, size_t Size) {
  vyk::InitPdfCharClasses();
  const TPdfFuzzWarningsOff quiet;
  try {
    if (Size > kPageStreamFuzzMaxLength) Size = kPageStreamFuzzMaxLength;
    vyk::THtFontCollection fonts(&kPageStreamFuzzCanvasClass, false);
    vyk::THtMetaList list(true);
    if (!ReadPageStream(std::vector<uint8_t>(Data, Data + Size), list, fonts)) return {};
    vyk::THtPDFExport exporter;
    exporter.Document->FFontCollection->FontFileSource = PdfExportFuzzFont;
    exporter.BeginDocument();
    exporter.RenderPage(&list, 800, 1000);
    exporter.EndDocument();
    platform::TMemoryStream out;
    exporter.SavetoStream(out);
    const std::vector<uint8_t> pdf = out.Bytes();
    const std::string text(pdf.begin(), pdf.end());
    if (text.rfind("%PDF-1.4", 0) != 0) return "the file starts without its header";
    if (text.find("%%EOF") == std::string::npos) return "the file has no end marker";
    vyk::TPDFDocument back;
    back.TextMode = true;
    back.LoadFromBytes(pdf);
    if (back.PageCount() != 1) return "the written file reads back with " + std::to_string(back.PageCount()) + " pages";
  } catch (const std::exception& e) {
    return std::string("raised: ") + vyk::DescribeException(e);
  }
  return {};
}

}  // namespace fuzz
