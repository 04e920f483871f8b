// The loca table: where each glyph of glyf starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

class TOTFLocaTable : public TOTFTable {
 public:
  explicit TOTFLocaTable(TOTFFont* AFont);

  // numGlyphs + 1 entries in head's format (short unless indexToLocFormat says 1).
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Writes the active array as held; glyf fills it first.
  void SaveToStream(platform::TStream& Stream) override;

  // Byte offset of entry Index.
  uint32_t GetOffset(size_t Index) const { return IsShort ? uint32_t{ShortOffsets[Index]} * 2 : LongOffsets[Index]; }
  size_t Count() const { return IsShort ? ShortOffsets.size() : LongOffsets.size(); }
  // Sizes the active array to Count entries.
  void Resize(size_t Count);
  void SetOffset(size_t Index, uint32_t ByteOffset);

  std::vector<uint16_t> ShortOffsets;  // offset / 2
  std::vector<uint32_t> LongOffsets;
  bool IsShort = true;
};

}  // namespace vyk
