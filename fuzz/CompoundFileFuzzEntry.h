// The fuzz entry of the compound-file container, shared by the libFuzzer target and the
// test that replays its corpus. Answers the first broken invariant, empty when none:
// whatever the bytes, the container opens or raises its damaged-file error, every
// stream it hands out reads or raises that error, and no stream is larger than the
// file could hold (so a declared size never makes an allocation of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/CDFContainer.h"
#include "vyk/htoffice/OfficeErrors.h"

namespace fuzz {

inline constexpr size_t kCompoundFuzzMaxLength = 256 * 1024;

inline std::string CompoundFileForFuzzing(const uint8_t* Data, size_t Size) {
  const size_t size = std::min(Size, kCompoundFuzzMaxLength);
  platform::TMemoryStream input(std::vector<uint8_t>(Data, Data + size));
  try {
    vyk::TCDFContainer cdf(&input);
    // A mini stream is at most one mini sector per mini FAT entry, which the file holds.
    const size_t bound = 64 * size + 4096;
    for (size_t i = 0; i < cdf.Entries().size(); ++i) {
      try {
        const auto stream = cdf.GetStream(static_cast<int32_t>(i));
        if (stream->Bytes().size() > bound)
          return "stream " + std::to_string(i) + " of " + std::to_string(stream->Bytes().size()) + " bytes";
        if (stream->Position() != 0) return "stream not at its start";
      } catch (const vyk::EHtOfficeFileCorrupted&) {
      }
      cdf.IndexOf(cdf.Entries()[i].Name);
      cdf.IndexOfChild(cdf.Entries()[i].Name, static_cast<int32_t>(i));
    }
  } catch (const vyk::EHtOfficeFileCorrupted&) {
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  return {};
}

}  // namespace fuzz
