#include "vyk/htfonts/WOFFHeader.h"

#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

void SwapWOFFHeader(TWOFFHeader& Header) {
  Header.signature = SwapU32(Header.signature);
  Header.flavor = SwapU32(Header.flavor);
  Header.length = SwapU32(Header.length);
  Header.numTables = SwapU16(Header.numTables);
  Header.reserved = SwapU16(Header.reserved);
  Header.totalSfntSize = SwapU32(Header.totalSfntSize);
  Header.majorVersion = SwapU16(Header.majorVersion);
  Header.minorVersion = SwapU16(Header.minorVersion);
  Header.metaOffset = SwapU32(Header.metaOffset);
  Header.metaLength = SwapU32(Header.metaLength);
  Header.metaOrigLength = SwapU32(Header.metaOrigLength);
  Header.privOffset = SwapU32(Header.privOffset);
  Header.privLength = SwapU32(Header.privLength);
}

}  // namespace vyk
