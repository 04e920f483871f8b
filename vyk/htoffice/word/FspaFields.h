// The floating-shape anchors of a Word binary document (FSPA records, [MS-DOC] 2.9.81):
// 26 bytes each, the shape id, the four 32-bit coordinates of the anchor rectangle, a
// 16-bit flags word and the text-box count. The accessors read the layout facts packed
// into the flags word; bit 0 is the word's least significant bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyk {

struct TFspa {
  static constexpr size_t kSize = 26;
  int32_t Spid = 0;
  int32_t XaLeft = 0;
  int32_t YaTop = 0;
  int32_t XaRight = 0;
  int32_t YaBottom = 0;
  uint16_t Flags = 0;
  int32_t CTxbx = 0;
};

// A record from its 26 little-endian bytes; false when fewer are given.
bool ReadFspa(const uint8_t* Bytes, size_t Count, TFspa& Fspa);

// bx, bits 1-2: 0 margin, 1 page, 2 text column (3 as it is).
int32_t FspaHorzRelation(const TFspa& Fspa);
// by, bits 3-4: the same values for the vertical position.
int32_t FspaVertRelation(const TFspa& Fspa);
// wr, bits 5-8: 1, 2 and 3 as they are; every other value 0.
int32_t FspaWrapType(const TFspa& Fspa);
// wrk, bits 9-12, in the reader's order: 0 -> 0, 1 -> 2, 2 -> 1, every other value 3.
int32_t FspaWrapSide(const TFspa& Fspa);
// fBelowText, bit 14.
bool FspaBelowText(const TFspa& Fspa);

}  // namespace vyk
