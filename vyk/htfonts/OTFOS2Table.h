// The OS/2 table, read up to version 5.
#pragma once

#include <cstdint>

#include "vyk/htfonts/OTFTable.h"

namespace vyk {

#pragma pack(push, 1)
struct TOTFOS2Record {
  uint16_t version;
  int16_t xAvgCharWidth;
  uint16_t usWeightClass;
  uint16_t usWidthClass;
  uint16_t fsType;
  int16_t ySubscriptXSize;
  int16_t ySubscriptYSize;
  int16_t ySubscriptXOffset;
  int16_t ySubscriptYOffset;
  int16_t ySuperscriptXSize;
  int16_t ySuperscriptYSize;
  int16_t ySuperscriptXOffset;
  int16_t ySuperscriptYOffset;
  int16_t yStrikeoutSize;
  int16_t yStrikeoutPosition;
  int16_t sFamilyClass;
  uint8_t panose[10];
  uint32_t ulUnicodeRange1;
  uint32_t ulUnicodeRange2;
  uint32_t ulUnicodeRange3;
  uint32_t ulUnicodeRange4;
  uint8_t achVendID[4];
  uint16_t fsSelection;
  uint16_t usFirstCharIndex;
  uint16_t usLastCharIndex;
  int16_t sTypoAscender;
  int16_t sTypoDescender;
  int16_t sTypoLineGap;
  uint16_t usWinAscent;
  uint16_t usWinDescent;
  // version 1
  uint32_t ulCodePageRange1;
  uint32_t ulCodePageRange2;
  // version 2
  int16_t sxHeight;
  int16_t sCapHeight;
  uint16_t usDefaultChar;
  uint16_t usBreakChar;
  uint16_t usMaxContext;
  // version 5
  uint16_t usLowerOpticalPointSize;
  uint16_t usUpperOpticalPointSize;
};
#pragma pack(pop)
static_assert(sizeof(TOTFOS2Record) == 100);

class TOTFOS2Table : public TOTFTable, public TOTFOS2Record {
 public:
  explicit TOTFOS2Table(TOTFFont* AFont);

  void LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) override;
  // Fills a zero xAvgCharWidth from hmtx first; 86 bytes for version 1, 100 from
  // version 5, else 96.
  void SaveToStream(platform::TStream& Stream) override;
  void SwapByteOrder() override;

  bool UseTypoMetrics() const { return version > 3 && (fsSelection & 0x80) != 0; }
};

}  // namespace vyk
