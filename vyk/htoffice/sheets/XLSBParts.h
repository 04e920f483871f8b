// The binary parts of an XLSB workbook: a stream of records, each a type, a size and
// that many bytes. The workbook and style parts become trees with the element and
// attribute names of their XML counterparts, so the XLSX reader reads them as it reads
// those; the shared strings and worksheets go straight into the reader's tables
// (XLSBSheet.cpp).
//
// Every length and count a record gives is held to the bytes of its record and of its
// part: a record that claims more than its part has, or a field read past its record's
// end, refuses the part as damaged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/String.h"

namespace platform {
class TStream;
}  // namespace platform

namespace vyk {

using platform::String;

class THtXMLNode;

// Reads the bytes of a part or of one record's body, little-endian.
class TXlsbCursor {
 public:
  TXlsbCursor(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  size_t Position() const { return FPos; }
  size_t Size() const { return FSize; }
  size_t Left() const { return FSize - FPos; }
  bool AtEnd() const { return FPos >= FSize; }
  // Each raises the damaged-part error past the end.
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  double F64();
  void Skip(size_t Count);
  // The next Count bytes as a cursor of their own (Count within what is left).
  TXlsbCursor Sub(size_t Count);
  const uint8_t* Here() const { return FData + FPos; }

 private:
  void Need(size_t Count) const;
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// Raises EHtOfficeFileCorrupted for a binary part that does not read.
[[noreturn]] void RaiseDamagedBinaryPart(std::string_view Why);

// One record header: a type of one or two bytes, a size of one to four 7-bit bytes.
// False at the end of the part; a header cut off by the end raises.
bool XlsbReadRecordHeader(TXlsbCursor& Stream, int32_t& Type, uint32_t& Size);
// One XLWideString. A count past the code units left in Stream reads nothing and leaves
// Stream at its end: no count is trusted before the bytes are there.
String XlsbReadWideString(TXlsbCursor& Stream);
// Calls Handle(Type, Body) for every record of Part in order. A record whose size
// passes the end of Part raises.
template <class F>
void XlsbForEachRecord(TXlsbCursor& Part, F&& Handle) {
  int32_t type;
  uint32_t size;
  while (XlsbReadRecordHeader(Part, type, size)) {
    if (size > Part.Left()) RaiseDamagedBinaryPart("a record runs past the end of its part");
    TXlsbCursor body = Part.Sub(size);
    Handle(type, body);
  }
}
// The stream's bytes from its position to its end.
std::vector<uint8_t> XlsbReadAll(platform::TStream& Stream);

// The builders LoadBinaryPart calls: the "workbook" tree with its "sheets", and the
// "styleSheet" tree.
std::unique_ptr<THtXMLNode> XlsbWorkbookToXml(platform::TStream& Stream);
std::unique_ptr<THtXMLNode> XlsbStylesToXml(platform::TStream& Stream);
// A BrtColor (8 bytes at Color) as "indexed", "rgb", "theme" and "tint" attributes.
void XlsbColorAttrs(THtXMLNode& Element, TXlsbCursor Color);

}  // namespace vyk
