// The fuzz entry of the PDF stream filters with their predictor, shared by the
// libFuzzer target and the test that replays its corpus. Header-only. The first bytes
// choose the chain and the decode parameters:
//   byte 0        the number of filters (its value modulo 4)
//   next n bytes  each filter, from kPdfFuzzFilters (modulo its size)
//   next 5 bytes  the predictor (from kPdfFuzzPredictors), the colours (1 to 4, or
//                 the byte itself above 250), the bits per component (from
//                 kPdfFuzzBits), the columns as a big-endian 16-bit number shifted
//                 left by the low 5 bits of the next byte
// and the rest is the stream's data. Answers the first broken invariant, empty when
// none: decoding never raises, stays within twice the stream's limit (the predictor's
// zero-filled last row), and gives the same bytes twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "vyk/htoffice/pdf/PDFArray.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFFilters.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace fuzz {

inline constexpr size_t kPdfFilterFuzzMaxLength = 64 * 1024;
inline constexpr const char* kPdfFuzzFilters[] = {"ASCIIHexDecode", "AHx",        "ASCII85Decode", "FlateDecode",
                                                  "LZWDecode",      "RunLengthDecode", "DCTDecode",  "Crypt"};
inline constexpr int kPdfFuzzPredictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 16};
inline constexpr int kPdfFuzzBits[] = {1, 2, 4, 8, 16, 3};

inline void PdfFilterFuzzIgnoreWarning(const platform::String&) {}

// The stream the input describes.
inline std::unique_ptr<vyk::TPDFStreamObject> PdfFuzzStream(const uint8_t* Data, size_t Size) {
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < Size ? Data[at++] : 0; };
  auto dictionary = std::make_unique<vyk::TPDFDictionary>(nullptr);
  auto filters = std::make_unique<vyk::TPDFArray>(nullptr);
  const int count = next() % 4;
  for (int i = 0; i < count; ++i) filters->AddName(kPdfFuzzFilters[next() % std::size(kPdfFuzzFilters)]);
  dictionary->Add("Filter", std::move(filters));
  auto parms = std::make_unique<vyk::TPDFDictionary>(nullptr);
  parms->SetInt("Predictor", kPdfFuzzPredictors[next() % std::size(kPdfFuzzPredictors)]);
  const uint8_t colors = next();
  parms->SetInt("Colors", colors > 250 ? colors : 1 + colors % 4);
  parms->SetInt("BitsPerComponent", kPdfFuzzBits[next() % std::size(kPdfFuzzBits)]);
  const int64_t columns = next() << 8;
  const int64_t low = next();
  parms->SetInt("Columns", (columns | low) << (next() & 31));
  dictionary->Add("DecodeParms", std::move(parms));
  auto stream = std::make_unique<vyk::TPDFStreamObject>(nullptr, std::move(dictionary));
  stream->FData.assign(Data + std::min(at, Size), Data + Size);
  return stream;
}

inline std::string PdfFiltersForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kPdfFilterFuzzMaxLength);
  const vyk::TPdfWarningProc savedSink = vyk::PdfWarningSink;
  vyk::PdfWarningSink = PdfFilterFuzzIgnoreWarning;
  std::string fault;
  try {
    auto first = PdfFuzzStream(Data, size);
    auto second = PdfFuzzStream(Data, size);
    const size_t limit = 2 * vyk::PdfStreamDataLimit(first->FData.size());
    const vyk::THtBytes& decoded = first->GetDecodedBytes();
    if (decoded.size() > limit) fault = "decoded past the limit: " + std::to_string(decoded.size());
    else if (second->GetDecodedBytes() != decoded) fault = "two decodings differ";
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + vyk::DescribeException(e);
  }
  vyk::PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
