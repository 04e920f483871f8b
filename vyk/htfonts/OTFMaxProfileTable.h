// The maxp table.
#pragma once

#include <cstdint>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

#pragma pack(push, 1)
struct TOTFMaxProfileRecord {
  uint32_t version;  // 0x00005000 (0.5, 6 bytes) or 0x00010000 (1.0, 32 bytes)
  uint16_t numGlyphs;
  uint16_t maxPoints;
  uint16_t maxContours;
  uint16_t maxCompositePoints;
  uint16_t maxCompositeContours;
  uint16_t maxZones;
  uint16_t maxTwilightPoints;
  uint16_t maxStorage;
  uint16_t maxFunctionDefs;
  uint16_t maxInstructionDefs;
  uint16_t maxStackElements;
  uint16_t maxSizeOfInstructions;
  uint16_t maxComponentElements;
  uint16_t maxComponentDepth;
};
#pragma pack(pop)
static_assert(sizeof(TOTFMaxProfileRecord) == 32);

class TOTFMaxProfileTable : public TOTFTable, public TOTFMaxProfileRecord {
 public:
  explicit TOTFMaxProfileTable(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Takes numGlyphs, maxContours and maxPoints from glyf when the font has one.
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;
};

}  // namespace vyk
