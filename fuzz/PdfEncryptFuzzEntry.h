// The fuzz entry of the PDF standard security handler, shared by the libFuzzer target
// and the test that replays its corpus. Header-only. The input is laid out as
//   bytes 0 to 2  the object number (big-endian 16 bits) and the generation
//   byte 3        the password's length n (its value modulo 64), then n bytes of it,
//                 each one character
//   then          the Encrypt dictionary's text up to the first NUL byte, and after
//                 it the data, as stored in the file, decrypted as a string and as a
//                 stream
// and the ID is the dictionary's own "ID" string when it has one. Answers the first
// broken invariant, empty when none: reading the dictionary and checking the password
// never raise; a matched key has the length of its method; decrypting raises nothing
// but the reader's encrypted-file error, never lengthens the data (RC4 keeps their
// length) and gives the same bytes twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDictionary.h"
#include "vyk/htoffice/pdf/PDFEncryption.h"
#include "vyk/htoffice/pdf/PDFObjectParser.h"
#include "vyk/htoffice/pdf/PDFTokenizer.h"
#include "vyk/htoffice/pdf/PDFWarnings.h"

namespace fuzz {

// Longer inputs are cut: one input must stay cheap to run.
inline constexpr size_t kPdfEncryptFuzzMaxLength = 64 * 1024;

inline void PdfEncryptFuzzIgnoreWarning(const platform::String&) {}

inline std::string PdfEncryptionForFuzzing(const uint8_t* Data, size_t Size) {
  using namespace vyk;
  const size_t size = std::min(Size, kPdfEncryptFuzzMaxLength);
  if (size < 4) return {};
  const uint32_t number = static_cast<uint32_t>(Data[0]) << 8 | Data[1];
  const uint32_t generation = Data[2];
  size_t at = 4;
  const size_t passwordLength = std::min<size_t>(Data[3] % 64, size - at);
  platform::String password(Data + at, Data + at + passwordLength);
  at += passwordLength;
  size_t end = at;
  while (end < size && Data[end] != 0) ++end;
  const THtBytes text(Data + at, Data + end);
  const THtBytes data(Data + std::min(end + 1, size), Data + size);

  const TPdfWarningProc savedSink = PdfWarningSink;
  PdfWarningSink = PdfEncryptFuzzIgnoreWarning;
  std::string fault;
  try {
    TPDFTokenizer tokenizer{std::span<const uint8_t>(text)};
    std::unique_ptr<TPDFObject> object;
    try {
      // Read as the object reader reads a value: the current token first.
      tokenizer.NextToken();
      object = ParsePDFObject(tokenizer, nullptr);
    } catch (const EHtOfficeFileCorrupted&) {
      object.reset();
    }
    auto* dictionary = PdfCast<TPDFDictionary>(object.get());
    if (dictionary) {
      const std::span<const uint8_t> id = dictionary->GetBytes("ID");
      const THtBytes idBytes(id.begin(), id.end());
      std::unique_ptr<TPDFEncryption> handler = TPDFEncryption::Create(*dictionary, idBytes);
      const bool matched = handler->ComputeKey(password);
      const size_t key = handler->Key.size();
      if (matched && handler->Supported && !(handler->V == 5 ? key == 32 : key >= 5 && key <= 16))
        fault = "a key of " + std::to_string(key) + " bytes for V " + std::to_string(handler->V);
      for (const TPDFCryptTarget target : {TPDFCryptTarget::String, TPDFCryptTarget::Stream}) {
        const TPDFCryptMethod method = target == TPDFCryptTarget::String ? handler->StrMethod : handler->StmMethod;
        THtBytes first = data, second = data;
        try {
          handler->Decrypt(first, number, generation, target);
        } catch (const EHtOfficeFileEncrypted&) {
          continue;
        }
        handler->Decrypt(second, number, generation, target);
        if (first.size() > data.size()) fault = "decrypting lengthened the data";
        else if (method == TPDFCryptMethod::RC4 && first.size() != data.size()) fault = "RC4 changed the length";
        else if (first != second) fault = "two decryptions differ";
        if (!fault.empty()) break;
      }
    }
  } catch (const std::exception& e) {
    fault = std::string("raised: ") + DescribeException(e);
  }
  PdfWarningSink = savedSink;
  return fault;
}

}  // namespace fuzz
