// The post table. Glyph names are read and kept, but the table is always written as
// version 3.0, without them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

#pragma pack(push, 1)
struct TOTFPostRecord {
  uint32_t version;
  int32_t italicAngle;  // 16.16 fixed
  int16_t underlinePosition;
  int16_t underlineThickness;
  uint32_t isFixedPitch;
  uint32_t minMemType42;
  uint32_t maxMemType42;
  uint32_t minMemType1;
  uint32_t maxMemType1;
};
#pragma pack(pop)
static_assert(sizeof(TOTFPostRecord) == 32);

class TOTFPostScriptTable : public TOTFTable, public TOTFPostRecord {
 public:
  explicit TOTFPostScriptTable(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;

  // Version 2.0 data, read or built.
  uint16_t numGlyphs = 0;
  std::vector<uint16_t> GlyphNameIndex;
  std::vector<std::string> ExtraNames;  // the names of index 258 and up, in order
};

}  // namespace vyk
