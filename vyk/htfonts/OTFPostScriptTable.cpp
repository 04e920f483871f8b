#include "vyk/htfonts/OTFPostScriptTable.h"

#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

TOTFPostScriptTable::TOTFPostScriptTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("post")), TOTFPostRecord{} {}

void TOTFPostScriptTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  Stream.ReadPadded(static_cast<TOTFPostRecord*>(this), sizeof(TOTFPostRecord));
  SwapByteOrder();
  if (version != 0x00020000 || !Stream.Has(2)) return;
  numGlyphs = Stream.U16();
  ReadWords(Stream, GlyphNameIndex, numGlyphs);
  // One name for each glyph whose index is past the standard names. The names are
  // never written back, so a table that ends early just has fewer of them.
  for (uint16_t index : GlyphNameIndex) {
    if (index <= 257) continue;
    if (!Stream.Has(1)) break;
    const uint8_t length = Stream.U8();
    if (!Stream.Has(length)) break;
    std::string name(length, '\0');
    Stream.Read(name.data(), length);
    ExtraNames.push_back(std::move(name));
  }
}

void TOTFPostScriptTable::SwapByteOrder() {
  version = SwapU32(version);
  italicAngle = SwapI32(italicAngle);
  underlinePosition = SwapI16(underlinePosition);
  underlineThickness = SwapI16(underlineThickness);
  isFixedPitch = SwapU32(isFixedPitch);
  minMemType42 = SwapU32(minMemType42);
  maxMemType42 = SwapU32(maxMemType42);
  minMemType1 = SwapU32(minMemType1);
  maxMemType1 = SwapU32(maxMemType1);
}

void TOTFPostScriptTable::SaveToStream(platform::TStream& Stream) {
  const uint32_t held = version;
  version = 0x00030000;
  SwapByteOrder();
  uint8_t bytes[sizeof(TOTFPostRecord)];
  std::memcpy(bytes, static_cast<TOTFPostRecord*>(this), sizeof bytes);
  SwapByteOrder();
  version = held;
  WriteBytes(Stream, bytes, sizeof bytes);
}

}  // namespace vyk
