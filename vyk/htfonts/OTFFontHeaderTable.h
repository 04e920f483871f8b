// The head table.
#pragma once

#include <cstdint>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

#pragma pack(push, 1)
// The 54-byte record as it lies in the file.
struct TOTFHeadRecord {
  uint16_t majorVersion;
  uint16_t minorVersion;
  uint32_t fontRevision;  // 16.16 fixed
  uint32_t checksumAdjustment;
  uint32_t magicNumber;
  uint16_t flags;
  uint16_t unitsPerEm;
  int64_t created;  // seconds since 1904-01-01 00:00
  int64_t modified;
  int16_t xMin;
  int16_t yMin;
  int16_t xMax;
  int16_t yMax;
  uint16_t macStyle;
  uint16_t lowestRecPPEM;
  int16_t fontDirectionHint;
  int16_t indexToLocFormat;
  int16_t glyphDataFormat;
};
#pragma pack(pop)
static_assert(sizeof(TOTFHeadRecord) == 54);

// The clock of head's time stamps: local time in whole seconds since 1904-01-01.
using TOTFClock = int64_t (*)();
int64_t OTFLocalTimeSince1904();

class TOTFFontHeaderTable : public TOTFTable, public TOTFHeadRecord {
 public:
  // A head made from nothing is stamped with the clock; a head read keeps its dates.
  explicit TOTFFontHeaderTable(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Takes the bounding box and the loca format from glyf when the font has one. The
  // dates are written as held, so that saving a font twice gives the same bytes; the
  // font writer fills checksumAdjustment in the bytes it writes.
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;

  // Replaces the clock (null restores local time); for writers that must repeat.
  static void SetClock(TOTFClock AClock);
};

}  // namespace vyk
