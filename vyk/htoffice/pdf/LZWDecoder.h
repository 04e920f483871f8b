// TLZWDecoder: the PDF LZWDecode filter (ISO 32000-1, 7.4.4) with early change always
// on (the EarlyChange entry is not read). The GIF codec has a decoder of the same name
// of its own, in its own file and namespace; they share nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vyk/htoffice/pdf/PDFFilters.h"

namespace vyk {

class TLZWDecoder {
 public:
  // Codes most significant bit first, 9 to 12 bits wide; 256 clears the table, 257
  // ends the data, and a code cut off by the end of the data is dropped. A code the
  // table cannot have right after a clear fails the whole filter.
  TPDFFilterResult Decode(std::span<const uint8_t> Input, THtBytes& Output, size_t Limit);

 private:
  static constexpr int32_t kTableSize = 4096;

  void Clear();

  int32_t FWidth = 9;
  int32_t FThreshold = 511;
  int32_t FNextCode = 258;
  // The string of a code: its last byte, the code of the string before it, its first
  // byte and its length.
  std::array<uint8_t, kTableSize> FSuffix{};
  std::array<uint16_t, kTableSize> FPrefix{};
  std::array<uint8_t, kTableSize> FFirst{};
  std::array<uint32_t, kTableSize> FLength{};
};

}  // namespace vyk
