#include "vyk/htfonts/OTFHHeaderTable.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"

namespace vyk {

TOTFHHeaderTable::TOTFHHeaderTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("hhea")), TOTFHHeaderRecord{} {}

void TOTFHHeaderTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  Stream.ReadPadded(static_cast<TOTFHHeaderRecord*>(this), sizeof(TOTFHHeaderRecord));
  SwapByteOrder();
}

void TOTFHHeaderTable::SwapByteOrder() {
  majorVersion = SwapU16(majorVersion);
  minorVersion = SwapU16(minorVersion);
  ascender = SwapI16(ascender);
  descender = SwapI16(descender);
  lineGap = SwapI16(lineGap);
  advanceWidthMax = SwapU16(advanceWidthMax);
  minLeftSideBearing = SwapI16(minLeftSideBearing);
  minRightSideBearing = SwapI16(minRightSideBearing);
  xMaxExtent = SwapI16(xMaxExtent);
  caretSlopeRise = SwapI16(caretSlopeRise);
  caretSlopeRun = SwapI16(caretSlopeRun);
  caretOffset = SwapI16(caretOffset);
  for (int i = 0; i < 4; ++i) reserved[i] = SwapI16(reserved[i]);
  metricDataFormat = SwapI16(metricDataFormat);
  numberOfHMetrics = SwapU16(numberOfHMetrics);
}

void TOTFHHeaderTable::SaveToStream(platform::TStream& Stream) {
  const TOTFHMetricsTable* hmtx = Font ? Font->hmtx : nullptr;
  const TOTFGlyphTable* glyf = Font ? Font->glyf : nullptr;
  if (!hmtx) {
    numberOfHMetrics = 0;
    advanceWidthMax = 0;
    minLeftSideBearing = 0x7FFF;
    minRightSideBearing = 0x7FFF;
    xMaxExtent = 0;
  } else if (!glyf) {
    // Deliberately keeps the outline extremes as read when there are no TrueType
    // outlines to take them from (CFF fonts); the advances still come from hmtx.
    int32_t advanceMax = 0, lsbMin = 0x7FFF;
    for (const TOTFHMetricsRec& m : hmtx->Metrics) {
      advanceMax = std::max<int32_t>(advanceMax, m.advanceWidth);
      lsbMin = std::min<int32_t>(lsbMin, m.lsb);
    }
    advanceWidthMax = static_cast<uint16_t>(advanceMax);
    minLeftSideBearing = static_cast<int16_t>(lsbMin);
    numberOfHMetrics = static_cast<uint16_t>(hmtx->Metrics.size());
  } else {
    int32_t advanceMax = 0, lsbMin = 0x7FFF, rsbMin = 0x7FFF, extentMax = 0;
    const size_t n = std::min(hmtx->Metrics.size(), glyf->Glyphs.size());
    for (size_t i = 0; i < n; ++i) {
      const TOTFHMetricsRec& m = hmtx->Metrics[i];
      const TOTFGlyph& g = glyf->Glyphs[i];
      const int32_t x0 = g.Empty ? 0 : g.xMin, x1 = g.Empty ? 0 : g.xMax;
      advanceMax = std::max<int32_t>(advanceMax, m.advanceWidth);
      lsbMin = std::min<int32_t>(lsbMin, m.lsb);
      rsbMin = std::min<int32_t>(rsbMin, m.advanceWidth + x0 - m.lsb - x1);
      extentMax = std::max<int32_t>(extentMax, m.lsb + x1 - x0);
    }
    advanceWidthMax = static_cast<uint16_t>(advanceMax);
    minLeftSideBearing = static_cast<int16_t>(lsbMin);
    minRightSideBearing = static_cast<int16_t>(rsbMin);
    xMaxExtent = static_cast<int16_t>(extentMax);
    numberOfHMetrics = static_cast<uint16_t>(hmtx->Metrics.size());
  }
  SwapByteOrder();
  uint8_t bytes[sizeof(TOTFHHeaderRecord)];
  std::memcpy(bytes, static_cast<TOTFHHeaderRecord*>(this), sizeof bytes);
  SwapByteOrder();
  WriteBytes(Stream, bytes, sizeof bytes);
}

}  // namespace vyk
