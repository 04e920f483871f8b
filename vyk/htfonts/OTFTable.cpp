#include "vyk/htfonts/OTFTable.h"

#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

void TOTFTable::LoadFromStream(TOTFReader&, int32_t, uint32_t ATag) {
  Tag = ATag;
  Loaded = true;
}

void TOTFTable::SaveToStream(platform::TStream&) {}

void TOTFTable::SwapByteOrder() {}

void TOTFTable::Update() {}

void TOTFUnknownTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  Stream.ReadBytes(Data, static_cast<size_t>(ALength));
}

void TOTFUnknownTable::SaveToStream(platform::TStream& Stream) {
  const std::span<const uint8_t> bytes = Bytes();
  WriteBytes(Stream, bytes.data(), bytes.size());
}

void TOTFUnknownTable::Borrow(std::span<const uint8_t> ABytes) {
  Loaded = true;
  Data.clear();
  FBorrowed = ABytes;
}

}  // namespace vyk
