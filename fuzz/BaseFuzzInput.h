// Input bytes as text for the fuzz entries of base/ and the command-line helpers,
// shared by the libFuzzer targets and the tests that replay their corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/String.h"

namespace fuzz {

// After a UTF-16LE byte-order mark the rest is read as UTF-16LE code units (so NULs
// and lone surrogates get through), else as UTF-8.
inline platform::String BaseFuzzText(const uint8_t* Data, size_t Size) {
  if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xFE) {
    platform::String s;
    for (size_t i = 2; i + 1 < Size; i += 2) s += static_cast<char16_t>(Data[i] | (Data[i + 1] << 8));
    return s;
  }
  return platform::Utf8ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
}

// Documents longer than this add nothing new for the fuzzer but time.
inline constexpr size_t kMaxFuzzDocumentText = 16384;

// BaseFuzzText cut to the length of document the document targets read.
inline platform::String FuzzDocumentText(const uint8_t* Data, size_t Size) {
  platform::String text = BaseFuzzText(Data, Size);
  if (text.size() > kMaxFuzzDocumentText) text.resize(kMaxFuzzDocumentText);
  return text;
}

}  // namespace fuzz
