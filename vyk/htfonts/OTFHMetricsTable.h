// The hmtx table.
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

struct TOTFHMetricsRec {
  uint16_t advanceWidth;
  int16_t lsb;
};

class TOTFHMetricsTable : public TOTFTable {
 public:
  explicit TOTFHMetricsTable(TOTFFont* AFont);

  // Sized from hhea's numberOfHMetrics and maxp's numGlyphs, which load first.
  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;

  std::vector<TOTFHMetricsRec> Metrics;
  std::vector<int16_t> LeftSideBearings;
};

}  // namespace vyk
