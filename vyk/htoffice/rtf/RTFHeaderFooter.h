// Running headers and footers of RTF sections: each header or footer group becomes a
// destination written once as a running block, and each section that defines some
// gets a doc-section element in the body naming the blocks that serve its pages.
#pragma once

#include <array>
#include <cstdint>

namespace vyk {

class TRTFDestination;
class TRTFPara;

// Slot = kind * 3 + variant: kind 0 headers, 1 footers; variant 0 all pages (odd ones
// with facing pages), 1 even pages, 2 the title page.
inline constexpr int32_t kRTFHFSlots = 6;

// Header and footer groups read as running blocks; later ones are read and dropped,
// so that a file of a million header groups makes no more blocks than this.
inline constexpr int32_t kRTFMaxHeaderFooters = 16384;

using TRTFHFSlots = std::array<TRTFDestination*, kRTFHFSlots>;

struct TRTFHFRec {
  // The raw body paragraph that carries the section's doc-section element.
  TRTFPara* SectionPara = nullptr;
  // The tokenizer's section number when the record was made.
  int32_t Section = 0;
  TRTFHFSlots Slots{};
};

}  // namespace vyk
