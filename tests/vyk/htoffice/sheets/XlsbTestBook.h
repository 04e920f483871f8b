// Small XLSB packages for the reader's tests: records written as the binary parts hold
// them (a type, a 7-bit size, the body), and a workbook of one sheet around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ZipWriter.h"

namespace tests::sheets {

// Little-endian fields of a record body.
struct TXlsbBody {
  std::string Bytes;
  TXlsbBody& U8(uint8_t V) {
    Bytes += static_cast<char>(V);
    return *this;
  }
  TXlsbBody& U16(uint16_t V) { return U8(V & 0xFF).U8(V >> 8); }
  TXlsbBody& U32(uint32_t V) { return U16(V & 0xFFFF).U16(V >> 16); }
  TXlsbBody& F64(double V) {
    uint64_t bits;
    std::memcpy(&bits, &V, sizeof bits);
    return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
  }
  // An XLWideString of UTF-16 code units.
  TXlsbBody& Wide(const std::u16string& S) {
    U32(static_cast<uint32_t>(S.size()));
    for (char16_t c : S) U16(c);
    return *this;
  }
  // A BrtColor: type, index, tint, red, green, blue, alpha.
  TXlsbBody& Color(uint8_t Type, uint8_t Index, int16_t Tint = 0, uint32_t Argb = 0) {
    return U8(static_cast<uint8_t>(Type << 1 | 1))
        .U8(Index)
        .U16(static_cast<uint16_t>(Tint))
        .U8((Argb >> 16) & 0xFF)
        .U8((Argb >> 8) & 0xFF)
        .U8(Argb & 0xFF)
        .U8(Argb >> 24);
  }
};

// One record: the type in one or two bytes, the size in 7-bit groups.
inline std::string XlsbRecord(int32_t Type, const std::string& Body) {
  std::string out;
  if (Type < 128) {
    out += static_cast<char>(Type);
  } else {
    out += static_cast<char>((Type & 0x7F) | 0x80);
    out += static_cast<char>(Type >> 7);
  }
  uint32_t size = static_cast<uint32_t>(Body.size());
  do {
    uint8_t b = size & 0x7F;
    size >>= 7;
    if (size) b |= 0x80;
    out += static_cast<char>(b);
  } while (size);
  return out + Body;
}
inline std::string XlsbRecord(int32_t Type, const TXlsbBody& Body) { return XlsbRecord(Type, Body.Bytes); }

// A row header: row, xf, height in twips, flags (0x1000 hidden).
inline std::string XlsbRow(uint32_t Row, uint16_t Flags = 0, uint16_t Twips = 300) {
  return XlsbRecord(0, TXlsbBody{}.U32(Row).U32(0).U16(Twips).U16(Flags).U8(0).U32(0));
}
// A cell header for column Col with style Xf.
inline TXlsbBody XlsbCell(uint32_t Col, uint32_t Xf = 0) { return TXlsbBody{}.U32(Col).U32(Xf); }

// A package of one sheet "S" with the worksheet records Sheet, and the style and
// string parts when given.
inline std::vector<TZipTestEntry> XlsbBook(const std::string& Sheet, const std::string& Styles = "",
                                           const std::string& Strings = "") {
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<TZipTestEntry> out = {
      {"xl/workbook.bin", XlsbRecord(156, TXlsbBody{}.U32(0).U32(1).Wide(u"rId1").Wide(u"S"))},
      {"xl/_rels/workbook.bin.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
       "Id=\"rId1\" Type=\"" +
           rels + "/worksheet\" Target=\"worksheets/sheet1.bin\"/></Relationships>"},
      {"xl/worksheets/sheet1.bin", Sheet},
  };
  if (!Styles.empty()) out.push_back({"xl/styles.bin", Styles});
  if (!Strings.empty()) out.push_back({"xl/sharedStrings.bin", Strings});
  return out;
}

}  // namespace tests::sheets
