// Recorded pages as readable text, one line per record, for tests that compare what a
// recording canvas kept or what a page stream read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vyk/htcanvas/MetaList.h"

namespace tests {

// One line per record: its kind and the fields that decide how it draws.
std::string MetaRecText(const vyk::THtMetaCanvasRec* Rec);
std::string MetaListText(const vyk::THtMetaList& List);

// Bytes as lower-case hex pairs separated by spaces.
std::string HexBytes(const std::vector<uint8_t>& Bytes);

// Builds expected page-stream bytes field by field, independent of the writer under
// test: little-endian numbers, singles as their bits, strings as a count and units.
class TStreamBytes {
 public:
  TStreamBytes& U8(uint8_t V);
  TStreamBytes& U16(uint16_t V);
  TStreamBytes& U32(uint32_t V);
  TStreamBytes& I32(int32_t V) { return U32(static_cast<uint32_t>(V)); }
  TStreamBytes& F32(float V);
  TStreamBytes& F32s(std::initializer_list<float> Vs);
  TStreamBytes& Str(std::u16string_view S);
  TStreamBytes& Zeros(size_t Count);
  // The identity matrix block: 1 0 0 1 0 0, kind 0, padding.
  TStreamBytes& Identity();
  // A solid brush block of the colour, as a fresh brush writes it.
  TStreamBytes& SolidBrush(uint32_t Color);

  std::vector<uint8_t> Bytes;
};

}  // namespace tests
