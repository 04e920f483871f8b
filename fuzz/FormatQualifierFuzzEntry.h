// The fuzz entry of the format qualifier, shared by the libFuzzer target and the test
// that replays its corpus. Answers the first broken invariant, empty when none: whatever
// the bytes (compound files and zip packages among them), the qualifier never raises,
// answers one of its names or nothing, and leaves the stream where it stood.
//
// Input: one byte, the number of bytes the stream is read from (0 to 255), then the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/FormatQualifier.h"

namespace fuzz {

inline constexpr size_t kQualifierFuzzMaxLength = 256 * 1024;

inline std::string FormatQualifierForFuzzing(const uint8_t* Data, size_t Size) {
  if (Size < 1) return {};
  const size_t size = std::min(Size - 1, kQualifierFuzzMaxLength);
  platform::TMemoryStream input(std::vector<uint8_t>(Data + 1, Data + 1 + size));
  const int64_t start = std::min<int64_t>(Data[0], static_cast<int64_t>(size));
  input.Seek(start, platform::SeekOrigin::Beginning);
  std::string format;
  try {
    format = platform::StringToUtf8(vyk::THtFormatQualifier().GetFormat(input));
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  if (input.Position() != start) return "the stream is not back at " + std::to_string(start);
  static const char* const kNames[] = {"",     "DOC", "XLS",  "PPT", "MSG", "RTF",  "XLSX", "PPTX",
                                       "DOCX", "EPUB", "SXC", "PDF", "HTML", "TXT", "EML"};
  for (const char* name : kNames)
    if (format == name) return {};
  return "answered " + format;
}

}  // namespace fuzz
