// The fuzz entry of the PDF writer's reader of a TrueType face's format 4 character map,
// shared by the libFuzzer target and the test that replays its corpus. Answers the
// first broken invariant, empty when none.
//
// The input is the subtable itself. The characters read must be ascending, each once,
// and exactly those some segment covers (counted here on their own from the segments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tarnel/PdfFontTrueType.h"
#include "tarnel/SfntBytes.h"

namespace fuzz {

inline std::string CmapFormat4ForFuzzing(const uint8_t* Data, size_t Size) {
  const std::span<const uint8_t> bytes(Data, Size);
  const std::vector<tarnel::TFormat4Entry> entries = tarnel::Format4Characters(bytes, 0);
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].Code <= entries[i - 1].Code) return "characters not ascending or not each once";
  // The characters the segments cover, when the subtable is whole.
  std::vector<bool> covered(0x10000);
  size_t expected = 0;
  if (Size >= 14 && tarnel::Get16(bytes, 0) == 4) {
    const size_t segX2 = tarnel::Get16(bytes, 6);
    if (14 + 4 * segX2 + 2 <= Size)
      for (size_t s = 0; s < segX2; s += 2) {
        const uint16_t end = tarnel::Get16(bytes, 14 + s), start = tarnel::Get16(bytes, 14 + segX2 + 2 + s);
        for (uint32_t c = start; c <= end; ++c)
          if (!covered[c]) covered[c] = true, ++expected;
      }
  }
  if (entries.size() != expected) return "not every covered character read once";
  for (const tarnel::TFormat4Entry& e : entries)
    if (!covered[e.Code]) return "a character no segment covers";
  return {};
}

}  // namespace fuzz
