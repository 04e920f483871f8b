// The hhea table.
#pragma once

#include <cstdint>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

#pragma pack(push, 1)
struct TOTFHHeaderRecord {
  uint16_t majorVersion;
  uint16_t minorVersion;
  int16_t ascender;
  int16_t descender;
  int16_t lineGap;
  uint16_t advanceWidthMax;
  int16_t minLeftSideBearing;
  int16_t minRightSideBearing;
  int16_t xMaxExtent;
  int16_t caretSlopeRise;
  int16_t caretSlopeRun;
  int16_t caretOffset;
  int16_t reserved[4];
  int16_t metricDataFormat;
  uint16_t numberOfHMetrics;
};
#pragma pack(pop)
static_assert(sizeof(TOTFHHeaderRecord) == 36);

class TOTFHHeaderTable : public TOTFTable, public TOTFHHeaderRecord {
 public:
  explicit TOTFHHeaderTable(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Recomputes the extremes and numberOfHMetrics from hmtx and glyf first.
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;
};

}  // namespace vyk
