// The characters of a Word document: one block per piece of the piece table, each with
// its byte range in the WordDocument stream (FCs) and its first character position.
// Character positions here are 1-based; each block's own CpStart (0-based, from the
// piece table) places it, so a fast-saved file's later pieces at higher FCs count right.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/rtl/String.h"

namespace vyk {

using platform::String;

// A piece descriptor of the piece table ([MS-DOC] Pcd), 8 bytes.
struct TPCD {
  static constexpr size_t kSize = 8;
  uint16_t Flags = 0;
  // Bits 0-29 the FC, bit 30 fCompressed.
  uint32_t FcCompressed = 0;
  uint16_t Prm = 0;
  // The 8 bytes at Position; what the bytes lack reads as 0.
  void Read(std::span<const uint8_t> Bytes, int64_t Position);
};

struct TWordTextBlock {
  int32_t FcStart = 0;
  int32_t FcEnd = 0;
  int32_t CpStart = 0;
  String Text;
  bool Compressed = false;
  uint16_t Prm = 0;
  // 0 for 8-bit text, 1 for UTF-16.
  int32_t Shift = 1;
  int32_t Length = 0;
  // The next block in CP order.
  TWordTextBlock* Next = nullptr;
};

class TWordText {
 public:
  // Sorted by FcEnd.
  std::vector<std::unique_ptr<TWordTextBlock>> Blocks;
  TWordTextBlock* First = nullptr;
  TWordTextBlock* Last = nullptr;

  // Length below 0: (FcEnd - FcStart + 1) >> Shift.
  TWordTextBlock* AddBlock(int32_t FcStart, int32_t FcEnd, int32_t CpStart, const String& Text, bool Compressed,
                           uint16_t Prm, int32_t Length);
  // AddBlock for many blocks: each appended unsorted, then SortBlocks once gives the
  // order that adding them one by one gives, in n log n steps.
  TWordTextBlock* AppendBlock(int32_t FcStart, int32_t FcEnd, int32_t CpStart, const String& Text, bool Compressed,
                              uint16_t Prm, int32_t Length);
  void SortBlocks();
  // Both ends inclusive.
  String TextByFc(int32_t FcFrom, int32_t FcTo) const;
  String TextByCp(int32_t From, int32_t To) const;
  int32_t FcToCp(int32_t Fc) const;
  // False when the whole range lies in a hole before a block.
  bool FcRangeToCp(int32_t FcFrom, int32_t FcTo, int32_t& CpFrom, int32_t& CpTo) const;
  void DisposeBlocks();
  // The index of the first block (by FcEnd) whose FcEnd is at least Fc; Blocks.size() when none.
  size_t FirstEndingAtOrAfter(int32_t Fc) const;
};

}  // namespace vyk
