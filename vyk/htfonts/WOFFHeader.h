// The WOFF 1.0 header and table directory entries (https://www.w3.org/TR/WOFF/).
#pragma once

#include <cstdint>

namespace vyk {

#pragma pack(push, 1)
struct TWOFFHeader {
  uint32_t signature;  // 'wOFF'
  uint32_t flavor;     // the sfnt version of the font inside
  uint32_t length;
  uint16_t numTables;
  uint16_t reserved;
  uint32_t totalSfntSize;
  uint16_t majorVersion;
  uint16_t minorVersion;
  uint32_t metaOffset;
  uint32_t metaLength;
  uint32_t metaOrigLength;
  uint32_t privOffset;
  uint32_t privLength;
};
#pragma pack(pop)
static_assert(sizeof(TWOFFHeader) == 44);

struct TWOFFTableEntry {
  uint32_t tag;
  uint32_t offset;
  uint32_t compLength;
  uint32_t origLength;
  uint32_t origChecksum;
};

// Turns the header's fields between file and machine order, both ways.
void SwapWOFFHeader(TWOFFHeader& Header);

}  // namespace vyk
