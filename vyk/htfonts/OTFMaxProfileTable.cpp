#include "vyk/htfonts/OTFMaxProfileTable.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFGlyphTable.h"

namespace vyk {

TOTFMaxProfileTable::TOTFMaxProfileTable(TOTFFont* AFont)
    : TOTFTable(AFont, OTFTag("maxp")), TOTFMaxProfileRecord{} {}

void TOTFMaxProfileTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  auto* rec = reinterpret_cast<uint8_t*>(static_cast<TOTFMaxProfileRecord*>(this));
  std::memset(rec, 0, sizeof(TOTFMaxProfileRecord));
  Stream.ReadPadded(rec, 6);
  if (rec[0] == 0 && rec[1] == 1 && rec[2] == 0 && rec[3] == 0) Stream.ReadPadded(rec + 6, 26);
  SwapByteOrder();
}

void TOTFMaxProfileTable::SwapByteOrder() {
  version = SwapU32(version);
  numGlyphs = SwapU16(numGlyphs);
  maxPoints = SwapU16(maxPoints);
  maxContours = SwapU16(maxContours);
  maxCompositePoints = SwapU16(maxCompositePoints);
  maxCompositeContours = SwapU16(maxCompositeContours);
  maxZones = SwapU16(maxZones);
  maxTwilightPoints = SwapU16(maxTwilightPoints);
  maxStorage = SwapU16(maxStorage);
  maxFunctionDefs = SwapU16(maxFunctionDefs);
  maxInstructionDefs = SwapU16(maxInstructionDefs);
  maxStackElements = SwapU16(maxStackElements);
  maxSizeOfInstructions = SwapU16(maxSizeOfInstructions);
  maxComponentElements = SwapU16(maxComponentElements);
  maxComponentDepth = SwapU16(maxComponentDepth);
}

void TOTFMaxProfileTable::SaveToStream(platform::TStream& Stream) {
  if (Font && Font->glyf) {
    const auto& glyphs = Font->glyf->Glyphs;
    numGlyphs = static_cast<uint16_t>(glyphs.size());
    // Signed: composites (-1) never raise it.
    int32_t contours = 0;
    int32_t points = maxPoints;
    for (const TOTFGlyph& g : glyphs) {
      contours = std::max<int32_t>(contours, g.numberOfContours);
      if (g.numberOfContours > 0) points = std::max<int32_t>(points, g.LastEndPoint() + 1);
    }
    maxContours = static_cast<uint16_t>(contours);
    maxPoints = static_cast<uint16_t>(points);
  }
  const size_t size = version == 0x00005000 ? 6 : sizeof(TOTFMaxProfileRecord);
  SwapByteOrder();
  uint8_t bytes[sizeof(TOTFMaxProfileRecord)];
  std::memcpy(bytes, static_cast<TOTFMaxProfileRecord*>(this), sizeof bytes);
  SwapByteOrder();
  WriteBytes(Stream, bytes, size);
}

}  // namespace vyk
