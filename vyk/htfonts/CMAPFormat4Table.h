// cmap format 4: segment mapping to delta values, for codes up to U+FFFF.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/CMAPFormatTable.h"

namespace vyk {

class TCMAPFormat4Table : public TCMAPFormatTable {
 public:
  TCMAPFormat4Table() { Format = 4; }

  void LoadFromStream(TOTFReader& Stream) override;
  // Sorts and merges the segments first unless some segment uses a range offset.
  void SaveToStream(platform::TStream& Stream) override;
  // The end of the segment before the closing 0xFFFF one.
  uint32_t LastCode() const override;
  void BuildFrom(const TCMAPFormatTable& Source, const TCMAPCodeDecoder& Map) override;
  void ShiftGlyphs() override;
  uint16_t CharToGlyph(uint32_t Code) const override;
  uint32_t GlyphToChar(uint16_t Glyph) const override;
  // A range inside an existing segment changes only an exactly equal segment's
  // delta; otherwise the segments it covers go and a new one is appended.
  void AddRange(uint32_t First, uint32_t Last, int32_t Glyph) override;
  void Sort() override;
  uint32_t SavedLength16() override;

  // The glyph Segment gives Code through glyphIdArray.
  uint16_t RangeGlyph(size_t Segment, uint32_t Code) const;
  size_t SegCount() const { return endCode.size(); }

  uint16_t length = 0;
  uint16_t language = 0;
  uint16_t segCountX2 = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
  std::vector<uint16_t> endCode;
  uint16_t reservedPad = 0;
  std::vector<uint16_t> startCode;
  std::vector<int16_t> idDelta;
  std::vector<uint16_t> idRangeOffset;
  std::vector<uint16_t> glyphIdArray;

 private:
  bool HasRangeOffsets() const;
  void RemoveSegment(size_t Index);
  // Sorts and merges neighbouring segments of one delta (only without range offsets).
  void Compact();
};

}  // namespace vyk
