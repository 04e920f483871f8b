#include "vyk/htfonts/OTFOS2Table.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"

namespace vyk {

TOTFOS2Table::TOTFOS2Table(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("OS/2")), TOTFOS2Record{} {}

void TOTFOS2Table::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  auto* rec = reinterpret_cast<uint8_t*>(static_cast<TOTFOS2Record*>(this));
  std::memset(rec, 0, sizeof(TOTFOS2Record));
  // Old fonts carry shorter tables than their version implies: missing fields read 0.
  Stream.ReadPadded(rec, 78);
  const uint16_t v = static_cast<uint16_t>((rec[0] << 8) | rec[1]);
  if (v != 0) Stream.ReadPadded(rec + 78, 8);
  if (v != 0 && v != 1) Stream.ReadPadded(rec + 86, 10);
  if (v > 4) Stream.ReadPadded(rec + 96, 4);
  SwapByteOrder();
}

void TOTFOS2Table::SwapByteOrder() {
  version = SwapU16(version);
  xAvgCharWidth = SwapI16(xAvgCharWidth);
  usWeightClass = SwapU16(usWeightClass);
  usWidthClass = SwapU16(usWidthClass);
  fsType = SwapU16(fsType);
  ySubscriptXSize = SwapI16(ySubscriptXSize);
  ySubscriptYSize = SwapI16(ySubscriptYSize);
  ySubscriptXOffset = SwapI16(ySubscriptXOffset);
  ySubscriptYOffset = SwapI16(ySubscriptYOffset);
  ySuperscriptXSize = SwapI16(ySuperscriptXSize);
  ySuperscriptYSize = SwapI16(ySuperscriptYSize);
  ySuperscriptXOffset = SwapI16(ySuperscriptXOffset);
  ySuperscriptYOffset = SwapI16(ySuperscriptYOffset);
  yStrikeoutSize = SwapI16(yStrikeoutSize);
  yStrikeoutPosition = SwapI16(yStrikeoutPosition);
  sFamilyClass = SwapI16(sFamilyClass);
  ulUnicodeRange1 = SwapU32(ulUnicodeRange1);
  ulUnicodeRange2 = SwapU32(ulUnicodeRange2);
  ulUnicodeRange3 = SwapU32(ulUnicodeRange3);
  ulUnicodeRange4 = SwapU32(ulUnicodeRange4);
  fsSelection = SwapU16(fsSelection);
  usFirstCharIndex = SwapU16(usFirstCharIndex);
  usLastCharIndex = SwapU16(usLastCharIndex);
  sTypoAscender = SwapI16(sTypoAscender);
  sTypoDescender = SwapI16(sTypoDescender);
  sTypoLineGap = SwapI16(sTypoLineGap);
  usWinAscent = SwapU16(usWinAscent);
  usWinDescent = SwapU16(usWinDescent);
  ulCodePageRange1 = SwapU32(ulCodePageRange1);
  ulCodePageRange2 = SwapU32(ulCodePageRange2);
  sxHeight = SwapI16(sxHeight);
  sCapHeight = SwapI16(sCapHeight);
  usDefaultChar = SwapU16(usDefaultChar);
  usBreakChar = SwapU16(usBreakChar);
  usMaxContext = SwapU16(usMaxContext);
  usLowerOpticalPointSize = SwapU16(usLowerOpticalPointSize);
  usUpperOpticalPointSize = SwapU16(usUpperOpticalPointSize);
}

void TOTFOS2Table::SaveToStream(platform::TStream& Stream) {
  const TOTFHMetricsTable* hmtx = Font ? Font->hmtx : nullptr;
  const TOTFGlyphTable* glyf = Font ? Font->glyf : nullptr;
  if (hmtx && glyf && xAvgCharWidth == 0) {
    int64_t sum = 0, count = 0;
    const size_t n = std::min(hmtx->Metrics.size(), glyf->Glyphs.size());
    for (size_t i = 0; i < n; ++i)
      if (!glyf->Glyphs[i].Empty) {
        sum += hmtx->Metrics[i].advanceWidth;
        ++count;
      }
    if (count) xAvgCharWidth = static_cast<int16_t>(sum / count);
  }
  const size_t size = version == 1 ? 86 : version >= 5 ? 100 : 96;
  SwapByteOrder();
  uint8_t bytes[sizeof(TOTFOS2Record)];
  std::memcpy(bytes, static_cast<TOTFOS2Record*>(this), sizeof bytes);
  SwapByteOrder();
  WriteBytes(Stream, bytes, size);
}

}  // namespace vyk
