// The fuzz entry of the PDF reader's JBIG2 decoder, shared by the libFuzzer target and
// the test that replays its corpus. Header-only. The first byte chooses the globals:
//   bit 0 clear: no globals, the rest is the page's segments;
//   bit 0 set:   the next two bytes (big-endian) are the globals' length, taken modulo
//                the bytes left; the globals' segments follow, then the page's.
// Answers the first broken invariant, empty when none: decoding ends with the page's
// bytes, rows padded to 4 bytes within the pixel bound, or with the damaged-image
// error "Invalid JBIG2 image"; decoding twice gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFJBIG2Image.h"

namespace fuzz {

inline constexpr size_t kPdfJbig2FuzzMaxLength = 64 * 1024;

inline std::string PdfJbig2ForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size == 0) return "";
  Size = std::min(Size, kPdfJbig2FuzzMaxLength);
  size_t at = 1;
  vyk::THtBytes globals;
  const bool withGlobals = Data[0] & 1;
  if (withGlobals && Size >= 3) {
    const size_t left = Size - 3;
    const size_t length = left == 0 ? 0 : (size_t{Data[1]} << 8 | Data[2]) % (left + 1);
    globals.assign(Data + 3, Data + 3 + length);
    at = 3 + length;
  }
  const vyk::THtBytes page(Data + std::min(at, Size), Data + Size);
  auto decode = [&](std::string& Fault) -> vyk::THtBytes {
    try {
      return vyk::TJBIG2Image::DecodeToBytes(page, withGlobals ? &globals : nullptr);
    } catch (const vyk::EHtOfficeFileCorrupted& e) {
      if (std::string(e.what()) != "Invalid JBIG2 image") Fault = std::string("raised: ") + e.what();
    } catch (const std::exception& e) {
      Fault = std::string("raised: ") + e.what();
    }
    return {};
  };
  std::string fault;
  const vyk::THtBytes first = decode(fault);
  if (!fault.empty()) return fault;
  if (first.size() % 4 != 0) return "rows not padded to 4 bytes: " + std::to_string(first.size());
  if (static_cast<int64_t>(first.size()) > vyk::kJBig2MaxPixels / 8 + 4 * 65536)
    return "page beyond the pixel bound: " + std::to_string(first.size());
  if (decode(fault) != first) return "two decodings differ";
  return fault;
}

}  // namespace fuzz
