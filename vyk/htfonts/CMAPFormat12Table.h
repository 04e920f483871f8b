// cmap formats 12 (segmented coverage) and 13 (many-to-one range mappings), for the
// whole code space.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/CMAPFormatTable.h"

namespace vyk {

// Groups do not overlap, so no more of them fit the code space (U+0000 to U+10FFFF).
inline constexpr uint32_t kCMAPMaxGroups = 0x110000;
// A format 12 group maps codes to glyphs one to one: a subtable with more groups than
// this many per glyph of the font (counting at least kCMAPMinGroupGlyphs glyphs) maps
// codes to the same glyphs over and over, and is refused before its groups are read.
inline constexpr uint32_t kCMAPMaxGroupsPerGlyph = 16;
inline constexpr uint32_t kCMAPMinGroupGlyphs = 256;

class TCMAPFormat12Table : public TCMAPFormatTable {
 public:
  // A new subtable is format 12 under platform 0, encoding 4.
  TCMAPFormat12Table() {
    Format = 12;
    EncodingID = 4;
  }

  void LoadFromStream(TOTFReader& Stream) override;
  void SaveToStream(platform::TStream& Stream) override;
  uint16_t CharToGlyph(uint32_t Code) const override;
  uint32_t GlyphToChar(uint16_t Glyph) const override;
  // Nothing when a group already holds the whole range; else a new group.
  void AddRange(uint32_t First, uint32_t Last, int32_t Glyph) override;
  void Sort() override;

  uint32_t numGroups() const { return static_cast<uint32_t>(Groups.size()); }

  uint16_t reserved = 0;
  uint32_t length = 0;
  uint32_t language = 0;
  std::vector<TCMAPSequentialMapGroup> Groups;
  uint32_t MaxCode = 0;  // the largest end code added so far
  // The font's glyph count, set before loading; 0 when it is not known.
  uint32_t GlyphCount = 0;
};

}  // namespace vyk
