#include "vyk/htfonts/OTFLocaTable.h"

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"

namespace vyk {

TOTFLocaTable::TOTFLocaTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("loca")) {}

void TOTFLocaTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  IsShort = !(Font && Font->head && Font->head->indexToLocFormat != 0);
  const size_t entries = size_t{Font && Font->maxp ? Font->maxp->numGlyphs : 0u} + 1;
  Stream.Require(entries * (IsShort ? 2 : 4), "the glyph offsets");
  Resize(entries);
  if (IsShort)
    for (auto& v : ShortOffsets) v = Stream.U16();
  else
    for (auto& v : LongOffsets) v = Stream.U32();
}

void TOTFLocaTable::Resize(size_t Count) {
  if (IsShort)
    ShortOffsets.assign(Count, 0);
  else
    LongOffsets.assign(Count, 0);
}

void TOTFLocaTable::SetOffset(size_t Index, uint32_t ByteOffset) {
  if (IsShort)
    ShortOffsets[Index] = static_cast<uint16_t>(ByteOffset / 2);
  else
    LongOffsets[Index] = ByteOffset;
}

void TOTFLocaTable::SaveToStream(platform::TStream& Stream) {
  if (IsShort) {
    WriteWords(Stream, ShortOffsets);
    return;
  }
  std::vector<uint8_t> bytes(LongOffsets.size() * 4);
  for (size_t i = 0; i < LongOffsets.size(); ++i) {
    const uint32_t v = LongOffsets[i];
    bytes[4 * i] = uint8_t(v >> 24);
    bytes[4 * i + 1] = uint8_t(v >> 16);
    bytes[4 * i + 2] = uint8_t(v >> 8);
    bytes[4 * i + 3] = uint8_t(v);
  }
  WriteBytes(Stream, bytes.data(), bytes.size());
}

}  // namespace vyk
