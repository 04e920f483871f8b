// The fuzz entry of the PDF reader's pictures, shared by the libFuzzer target and the
// test that replays its corpus. Header-only so both can compile it without a library
// of their own. The first byte chooses what the rest is:
//   even: the fax decoder; the rest up to the first line feed is the DecodeParms
//         object, the bytes after it the coded data;
//   odd:  a page's content stream that paints inline images, on the content entry's
//         page (its colour spaces, an Indexed one among them, are the resources).
// Answers the first broken invariant, empty when none: the fax decoder ends with rows
// of whole bytes within its pixel bound or with its damaged-image error; the content
// runs to its end or stops with the reader's damaged-input or cast errors, and every
// image it writes holds a PNG or JPEG picture, or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/PdfContentFuzzEntry.h"
#include "vyk/htcanvas/CanvasErrors.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFCCITTFaxDecoder.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFOutput.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFProcessor.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"
#include "vyk/htutils/Digests.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPdfImageFuzzMaxLength = 64 * 1024;


inline std::string PdfFaxRun(const uint8_t* Data, size_t Size) {
  size_t eol = 0;
  while (eol < Size && Data[eol] != '\n') ++eol;
  vyk::TPDFTokenizer tokenizer(std::span<const uint8_t>(Data, eol));
  std::unique_ptr<vyk::TPDFObject> parms;
  try {
    tokenizer.NextToken();
    parms = vyk::ParsePDFObject(tokenizer, nullptr);
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  }
  std::unique_ptr<vyk::TPDFCCITTFaxDecoder> decoder;
  vyk::THtBytes data(Data + std::min(eol + 1, Size), Data + Size);
  try {
    decoder = std::make_unique<vyk::TPDFCCITTFaxDecoder>(parms.get());
    decoder->Decode(data);
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    return {};
  }
  const int64_t rowBytes = (int64_t{decoder->FColumns} + 7) / 8;
  if (rowBytes <= 0 || static_cast<int64_t>(data.size()) % rowBytes != 0) return "rows of broken length";
  if (static_cast<int64_t>(data.size()) * 8 > vyk::kPdfMaxFaxPixels + 16 * rowBytes) return "past the pixel bound";
  return {};
}

inline std::string PdfInlineImageRun(const uint8_t* Data, size_t Size) {
  const std::string file = PdfContentFuzzPage();
  vyk::TPDFDocument document;
  // Read in text mode, which needs no image service; the run then paints.
  document.SetTextMode(true);
  document.LoadFromBytes(vyk::THtBytes(file.begin(), file.end()));
  if (document.PageCount() != 1) return "the page of the entry does not open";
  document.TextMode = false;
  document.SetImages(true);
  vyk::TPDFPage& page = *document.Pages(0);
  vyk::TPDFOutput output(&document, &page);
  output.HTMLMode = true;
  {
    vyk::TPDFProcessor processor(std::span<const uint8_t>(Data, Size), &page, page.GetResources(), &output);
    try {
      processor.Execute(page.PageMatrix);
    } catch (const vyk::EHtOfficeFileCorrupted&) {
    } catch (const vyk::EInvalidCast&) {
    } catch (const vyk::EHtOfficeTooLarge&) {
      return {};
    }
  }
  output.Finish();
  const std::string svg = platform::StringToUtf8(output.SVGBuffer.AsString());
  const std::string mark = "data:image/bitmap;base64,";
  for (size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const size_t start = at + mark.size(), end = svg.find('"', start);
    if (end == std::string::npos) return "an image reference without its end";
    const vyk::THtBytes picture = vyk::HtBase64Decode(platform::Utf8ToString(svg.substr(start, end - start)));
    const bool png = picture.size() > 8 && picture[0] == 0x89 && picture[1] == 'P';
    const bool jpeg = picture.size() > 2 && picture[0] == 0xFF && picture[1] == 0xD8;
    if (!picture.empty() && !png && !jpeg) return "an image that is no PNG or JPEG";
  }
  return {};
}

inline std::string PdfImagesForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size == 0) return {};
  vyk::InitPdfCharClasses();
  const size_t size = std::min(Size, kPdfImageFuzzMaxLength);
  const TPdfFuzzWarningsOff quiet;
  std::string fault;
  try {
    fault = Data[0] % 2 == 0 ? PdfFaxRun(Data + 1, size - 1) : PdfInlineImageRun(Data + 1, size - 1);
  } catch (const std::exception& e) {
    fault = std::string("escaped: ") + vyk::DescribeException(e);
  }
  return fault;
}

}  // namespace fuzz
