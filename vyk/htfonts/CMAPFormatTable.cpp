#include "vyk/htfonts/CMAPFormatTable.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/CMAPFormat12Table.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

// --- TCMAPFormatTable ---

void TCMAPFormatTable::LoadFromStream(TOTFReader&) {}
void TCMAPFormatTable::SaveToStream(platform::TStream&) {}
uint32_t TCMAPFormatTable::LastCode() const { return 0; }
void TCMAPFormatTable::BuildFrom(const TCMAPFormatTable&, const TCMAPCodeDecoder&) {}
void TCMAPFormatTable::ShiftGlyphs() {}
uint16_t TCMAPFormatTable::CharToGlyph(uint32_t) const { return 0; }
uint32_t TCMAPFormatTable::GlyphToChar(uint16_t) const { return 0; }
void TCMAPFormatTable::AddRange(uint32_t, uint32_t, int32_t) {}
void TCMAPFormatTable::Sort() {}
uint32_t TCMAPFormatTable::SavedLength16() { return 0; }

std::unique_ptr<TCMAPFormatTable> CreateCMAPFormatTable(uint16_t Format) {
  std::unique_ptr<TCMAPFormatTable> t;
  switch (Format) {
    case 0: t = std::make_unique<TCMAPFormat0Table>(); break;
    case 4: t = std::make_unique<TCMAPFormat4Table>(); break;
    case 6: t = std::make_unique<TCMAPFormat6Table>(); break;
    case 8: t = std::make_unique<TCMAPFormat8Table>(); break;
    case 10: t = std::make_unique<TCMAPFormat10Table>(); break;
    case 12:
    case 13: t = std::make_unique<TCMAPFormat12Table>(); break;
    case 14: t = std::make_unique<TCMAPFormat14Table>(); break;
    default: t = std::make_unique<TCMAPFormatUnknownTable>(); break;
  }
  t->Format = Format;
  return t;
}

// --- format 0 ---

void TCMAPFormat0Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();  // format
  length = Stream.U16();
  language = Stream.U16();
  const size_t ids = length < 6 ? 0 : std::min<size_t>(length - 6, 256);
  std::memset(glyphIdArray, 0, sizeof glyphIdArray);
  Stream.Read(glyphIdArray, ids);
}

void TCMAPFormat0Table::SaveToStream(platform::TStream& Stream) {
  WriteU16(Stream, 0);
  WriteU16(Stream, 262);
  WriteU16(Stream, language);
  WriteBytes(Stream, glyphIdArray, sizeof glyphIdArray);
}

uint16_t TCMAPFormat0Table::CharToGlyph(uint32_t Code) const { return Code > 255 ? 0 : glyphIdArray[Code]; }

uint32_t TCMAPFormat0Table::GlyphToChar(uint16_t Glyph) const {
  for (uint32_t c = 0; c < 256; ++c)
    if (glyphIdArray[c] == Glyph) return c;
  return 0;
}

void TCMAPFormat0Table::AddRange(uint32_t First, uint32_t Last, int32_t Glyph) {
  Last = std::min<uint32_t>(Last, 255);
  for (uint32_t c = First; c <= Last; ++c) glyphIdArray[c] = static_cast<uint8_t>(Glyph + int32_t(c - First));
}

// --- format 6 ---

void TCMAPFormat6Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();
  length = Stream.U16();
  language = Stream.U16();
  firstCode = Stream.U16();
  entryCount = Stream.U16();
  glyphIdArray.clear();
  ReadWords(Stream, glyphIdArray, entryCount);
}

void TCMAPFormat6Table::SaveToStream(platform::TStream& Stream) {
  entryCount = static_cast<uint16_t>(glyphIdArray.size());
  length = static_cast<uint16_t>(SavedLength16());
  WriteU16(Stream, 6);
  WriteU16(Stream, length);
  WriteU16(Stream, language);
  WriteU16(Stream, firstCode);
  WriteU16(Stream, entryCount);
  WriteWords(Stream, glyphIdArray);
}

uint32_t TCMAPFormat6Table::LastCode() const {
  const int64_t last = int64_t{firstCode} + int64_t(glyphIdArray.size()) - 1;
  return last < 0 ? 0 : static_cast<uint32_t>(last);
}

uint16_t TCMAPFormat6Table::CharToGlyph(uint32_t Code) const {
  if (Code < firstCode || Code - firstCode >= glyphIdArray.size()) return 0;
  return glyphIdArray[Code - firstCode];
}

// --- format 8 ---

void TCMAPFormat8Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();
  reserved = Stream.U16();
  length = Stream.U32();
  language = Stream.U32();
  Stream.Read(is32, sizeof is32);
  const uint32_t numGroups = Stream.U32();
  Stream.Require(size_t{numGroups} * 12, "the format 8 groups");
  Groups.resize(numGroups);
  for (auto& g : Groups) g = {Stream.U32(), Stream.U32(), Stream.U32()};
}

void TCMAPFormat8Table::SaveToStream(platform::TStream& Stream) {
  WriteU16(Stream, 8);
  WriteU16(Stream, reserved);
  WriteU32(Stream, length);
  WriteU32(Stream, language);
  WriteBytes(Stream, is32, sizeof is32);
  WriteU32(Stream, static_cast<uint32_t>(Groups.size()));
  for (const auto& g : Groups) {
    WriteU32(Stream, g.startCharCode);
    WriteU32(Stream, g.endCharCode);
    WriteU32(Stream, g.startGlyphID);
  }
}

// --- format 10 ---

void TCMAPFormat10Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();
  reserved = Stream.U16();
  length = Stream.U32();
  language = Stream.U32();
  startCharCode = Stream.U32();
  numChars = Stream.U32();
  glyphs.clear();
  ReadWords(Stream, glyphs, numChars);
}

void TCMAPFormat10Table::SaveToStream(platform::TStream& Stream) {
  numChars = static_cast<uint32_t>(glyphs.size());
  WriteU16(Stream, 10);
  WriteU16(Stream, reserved);
  WriteU32(Stream, length);
  WriteU32(Stream, language);
  WriteU32(Stream, startCharCode);
  WriteU32(Stream, numChars);
  WriteWords(Stream, glyphs);
}

uint16_t TCMAPFormat10Table::CharToGlyph(uint32_t Code) const {
  if (Code < startCharCode || Code - startCharCode >= glyphs.size()) return 0;
  return glyphs[Code - startCharCode];
}

// --- format 14 ---

void TCMAPFormat14Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();
  length = Stream.U32();
  numVarSelectorRecords = Stream.U32();
  Stream.Require(size_t{numVarSelectorRecords} * 11, "the variation selector records");
  const uint64_t header = 10 + uint64_t{numVarSelectorRecords} * 11;
  if (length < header) Stream.Fail("a format 14 length shorter than its records");
  Stream.ReadBytes(Records, size_t{numVarSelectorRecords} * 11);
  Stream.ReadBytes(Rest, static_cast<size_t>(length - header));
}

void TCMAPFormat14Table::SaveToStream(platform::TStream& Stream) {
  numVarSelectorRecords = static_cast<uint32_t>(Records.size() / 11);
  WriteU16(Stream, 14);
  WriteU32(Stream, length);
  WriteU32(Stream, numVarSelectorRecords);
  WriteBytes(Stream, Records.data(), Records.size());
  WriteBytes(Stream, Rest.data(), Rest.size());
}

// --- other formats ---

void TCMAPFormatUnknownTable::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();
  const uint16_t length = Stream.U16();
  Data.clear();
  if (length > 4) Stream.ReadBytes(Data, length - 4u);
}

void TCMAPFormatUnknownTable::SaveToStream(platform::TStream& Stream) {
  WriteU16(Stream, Format);
  WriteU16(Stream, static_cast<uint16_t>(SavedLength16()));
  WriteBytes(Stream, Data.data(), Data.size());
}

}  // namespace vyk
