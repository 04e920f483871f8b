// Little-endian byte tables for the OfficeArt and PowerPoint record tests: values and
// whole records (8-byte header, then the body) appended in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/String.h"

namespace tests::office {

class TOfficeArtBytes {
 public:
  std::vector<uint8_t> Bytes;

  TOfficeArtBytes& U8(uint8_t V) {
    Bytes.push_back(V);
    return *this;
  }
  TOfficeArtBytes& U16(uint16_t V) { return U8(V & 0xFF).U8(V >> 8); }
  TOfficeArtBytes& I16(int16_t V) { return U16(static_cast<uint16_t>(V)); }
  TOfficeArtBytes& U32(uint32_t V) { return U16(V & 0xFFFF).U16(V >> 16); }
  TOfficeArtBytes& I32(int32_t V) { return U32(static_cast<uint32_t>(V)); }
  TOfficeArtBytes& Append(const TOfficeArtBytes& Other) {
    Bytes.insert(Bytes.end(), Other.Bytes.begin(), Other.Bytes.end());
    return *this;
  }
  TOfficeArtBytes& Utf16(std::u16string_view Text) {
    for (char16_t c : Text) U16(c);
    return *this;
  }
  TOfficeArtBytes& Ascii(std::string_view Text) {
    for (char c : Text) U8(static_cast<uint8_t>(c));
    return *this;
  }
  // A record: version in the low 4 bits, instance above, then type and body length.
  TOfficeArtBytes& Record(uint16_t Type, uint16_t Instance, uint8_t Version, const TOfficeArtBytes& Body) {
    U16(static_cast<uint16_t>(Instance << 4 | (Version & 0xF))).U16(Type).U32(static_cast<uint32_t>(Body.Bytes.size()));
    return Append(Body);
  }
  TOfficeArtBytes& Atom(uint16_t Type, const TOfficeArtBytes& Body) { return Record(Type, 0, 0, Body); }
  TOfficeArtBytes& Container(uint16_t Type, const TOfficeArtBytes& Body) { return Record(Type, 0, 0xF, Body); }

  std::unique_ptr<platform::TMemoryStream> Stream() const {
    return std::make_unique<platform::TMemoryStream>(std::vector<uint8_t>(Bytes));
  }
  int64_t Size() const { return static_cast<int64_t>(Bytes.size()); }
};

inline TOfficeArtBytes B() { return {}; }

}  // namespace tests::office
