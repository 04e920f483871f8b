#include "vyk/htfonts/OTFFontHeaderTable.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace vyk {

namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kMacEpochOffset = 2082844800;

TOTFClock gClock = nullptr;

}  // namespace

int64_t OTFLocalTimeSince1904() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int64_t>(now) + local.tm_gmtoff + kMacEpochOffset;
}

void TOTFFontHeaderTable::SetClock(TOTFClock AClock) { gClock = AClock; }

TOTFFontHeaderTable::TOTFFontHeaderTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("head")), TOTFHeadRecord{} {
  created = modified = gClock ? gClock() : OTFLocalTimeSince1904();
}

void TOTFFontHeaderTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  Stream.ReadPadded(static_cast<TOTFHeadRecord*>(this), sizeof(TOTFHeadRecord));
  SwapByteOrder();
}

void TOTFFontHeaderTable::SwapByteOrder() {
  majorVersion = SwapU16(majorVersion);
  minorVersion = SwapU16(minorVersion);
  fontRevision = SwapU32(fontRevision);
  checksumAdjustment = SwapU32(checksumAdjustment);
  magicNumber = SwapU32(magicNumber);
  flags = SwapU16(flags);
  unitsPerEm = SwapU16(unitsPerEm);
  created = SwapI64(created);
  modified = SwapI64(modified);
  xMin = SwapI16(xMin);
  yMin = SwapI16(yMin);
  xMax = SwapI16(xMax);
  yMax = SwapI16(yMax);
  macStyle = SwapU16(macStyle);
  lowestRecPPEM = SwapU16(lowestRecPPEM);
  fontDirectionHint = SwapI16(fontDirectionHint);
  indexToLocFormat = SwapI16(indexToLocFormat);
  glyphDataFormat = SwapI16(glyphDataFormat);
}

void TOTFFontHeaderTable::SaveToStream(platform::TStream& Stream) {
  if (Font && Font->glyf) {
    // Deliberately starts the maxima at 0: a font drawn wholly below and left of the
    // origin still reports 0 there.
    int16_t x0 = 32767, y0 = 32767, x1 = 0, y1 = 0;
    for (const TOTFGlyph& g : Font->glyf->Glyphs) {
      x0 = std::min(x0, g.xMin);
      y0 = std::min(y0, g.yMin);
      x1 = std::max(x1, g.xMax);
      y1 = std::max(y1, g.yMax);
    }
    xMin = x0;
    yMin = y0;
    xMax = x1;
    yMax = y1;
    indexToLocFormat = Font->glyf->FitsShortLoca() ? 0 : 1;
  }
  // Deliberately unlike stamping the time of writing: the dates stay as read (or as
  // stamped when the table was made), so the same font written twice is the same file.
  SwapByteOrder();
  uint8_t bytes[sizeof(TOTFHeadRecord)];
  std::memcpy(bytes, static_cast<TOTFHeadRecord*>(this), sizeof bytes);
  SwapByteOrder();
  WriteBytes(Stream, bytes, sizeof bytes);
}

}  // namespace vyk
