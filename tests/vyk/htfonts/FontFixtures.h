// Small fonts made in memory for the font toolkit's tests: big-endian byte builders,
// sfnt and collection assembly, and the few tables most fonts need.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk::tests {

using TBytes = std::vector<uint8_t>;

// A copy of a field, so that a check never binds a reference to a packed record's
// unaligned member.
template <class T>
T Val(T Value) {
  return Value;
}

struct TBytesBuilder {
  TBytes B;
  TBytesBuilder& U8(uint32_t V) {
    B.push_back(uint8_t(V));
    return *this;
  }
  TBytesBuilder& U16(uint32_t V) {
    B.push_back(uint8_t(V >> 8));
    B.push_back(uint8_t(V));
    return *this;
  }
  TBytesBuilder& U32(uint32_t V) {
    for (int k = 0; k < 4; ++k) B.push_back(uint8_t(V >> (24 - 8 * k)));
    return *this;
  }
  TBytesBuilder& Tag(const std::string& T) {
    B.insert(B.end(), T.begin(), T.end());
    return *this;
  }
  TBytesBuilder& Bytes(const TBytes& V) {
    B.insert(B.end(), V.begin(), V.end());
    return *this;
  }
  TBytesBuilder& Zeros(size_t N) {
    B.insert(B.end(), N, 0);
    return *this;
  }
};

inline uint16_t U16At(const TBytes& B, size_t Pos) { return uint16_t((B[Pos] << 8) | B[Pos + 1]); }
inline uint32_t U32At(const TBytes& B, size_t Pos) {
  return (uint32_t(B[Pos]) << 24) | (uint32_t(B[Pos + 1]) << 16) | (uint32_t(B[Pos + 2]) << 8) | B[Pos + 3];
}

using TTableList = std::vector<std::pair<std::string, TBytes>>;

// Tables laid out from Base on, each padded to four bytes; directory entries in the
// order given (checksums 0).
inline void AppendFont(TBytes& File, size_t At, uint32_t Version, const TTableList& Tables) {
  TBytesBuilder h;
  h.U32(Version).U16(uint32_t(Tables.size())).U16(0).U16(0).U16(0);
  size_t offset = At + 12 + 16 * Tables.size();
  TBytesBuilder data;
  for (const auto& [tag, bytes] : Tables) {
    h.Tag(tag).U32(0).U32(uint32_t(offset + data.B.size())).U32(uint32_t(bytes.size()));
    data.Bytes(bytes);
    while (data.B.size() % 4) data.U8(0);
  }
  if (File.size() < At) File.resize(At);
  File.insert(File.end(), h.B.begin(), h.B.end());
  File.insert(File.end(), data.B.begin(), data.B.end());
}

inline TBytes MakeSfnt(const TTableList& Tables, uint32_t Version = 0x00010000) {
  TBytes file;
  AppendFont(file, 0, Version, Tables);
  return file;
}

// A TrueType collection (version 1.0) of the fonts given.
inline TBytes MakeCollection(const std::vector<TTableList>& Fonts) {
  TBytesBuilder h;
  h.Tag("ttcf").U32(0x00010000).U32(uint32_t(Fonts.size()));
  const size_t offsetsAt = h.B.size();
  h.Zeros(4 * Fonts.size());
  TBytes file = h.B;
  for (size_t i = 0; i < Fonts.size(); ++i) {
    while (file.size() % 4) file.push_back(0);
    const size_t at = file.size();
    for (int k = 0; k < 4; ++k) file[offsetsAt + 4 * i + k] = uint8_t(at >> (24 - 8 * k));
    AppendFont(file, at, 0x00010000, Fonts[i]);
  }
  return file;
}

inline TBytes HeadTable(uint16_t UnitsPerEm = 1000, int16_t IndexToLocFormat = 0) {
  TBytesBuilder b;
  b.U16(1).U16(0).U32(0x00010000).U32(0).U32(0x5F0F3CF5).U16(3).U16(UnitsPerEm);
  b.Zeros(16).Zeros(8).U16(0).U16(8).U16(2).U16(uint16_t(IndexToLocFormat)).U16(0);
  return b.B;
}

inline TBytes HheaTable(uint16_t NumberOfHMetrics) {
  TBytesBuilder b;
  b.U16(1).U16(0).U16(800).U16(uint16_t(-200)).U16(0).Zeros(22).U16(0).U16(NumberOfHMetrics);
  return b.B;
}

inline TBytes MaxpTable(uint16_t NumGlyphs, bool Version1 = true) {
  TBytesBuilder b;
  b.U32(Version1 ? 0x00010000 : 0x00005000).U16(NumGlyphs);
  if (Version1) b.Zeros(26);
  return b.B;
}

// A simple glyph header and data: numberOfContours, bounding box, then Data.
inline TBytes GlyphBytes(int16_t Contours, int16_t XMin, int16_t YMin, int16_t XMax, int16_t YMax, const TBytes& Data) {
  TBytesBuilder b;
  b.U16(uint16_t(Contours)).U16(uint16_t(XMin)).U16(uint16_t(YMin)).U16(uint16_t(XMax)).U16(uint16_t(YMax)).Bytes(Data);
  return b.B;
}

// A triangle: one contour of three on-curve points.
inline TBytes Triangle(int16_t Size) {
  TBytesBuilder d;
  d.U16(2).U16(0);         // end point 2, no instructions
  d.U8(0x01).U8(0x01).U8(0x01);  // three on-curve points, word coordinates
  d.U16(0).U16(uint16_t(Size)).U16(uint16_t(-Size));  // x deltas
  d.U16(0).U16(0).U16(uint16_t(Size));                 // y deltas
  return GlyphBytes(1, 0, 0, Size, Size, d.B);
}

// A composite of the glyphs given, each at (0, 0) with byte arguments.
inline TBytes Composite(const std::vector<uint16_t>& Components) {
  TBytesBuilder d;
  for (size_t i = 0; i < Components.size(); ++i)
    d.U16(i + 1 < Components.size() ? 0x0022 : 0x0002).U16(Components[i]).U8(0).U8(0);
  return GlyphBytes(-1, 0, 0, 100, 100, d.B);
}

// glyf and long loca for the glyphs given (empty entries are empty glyphs), each glyph
// padded to four bytes unless told otherwise.
inline std::pair<TBytes, TBytes> GlyfAndLoca(const std::vector<TBytes>& Glyphs, bool Pad = true) {
  TBytesBuilder glyf, loca;
  for (const TBytes& g : Glyphs) {
    loca.U32(uint32_t(glyf.B.size()));
    glyf.Bytes(g);
    while (Pad && glyf.B.size() % 4) glyf.U8(0);
  }
  loca.U32(uint32_t(glyf.B.size()));
  return {glyf.B, loca.B};
}

// hmtx with one long metric per glyph (advance 500 + 10 × gid).
inline TBytes HmtxTable(size_t Glyphs) {
  TBytesBuilder b;
  for (size_t i = 0; i < Glyphs; ++i) b.U16(uint32_t(500 + 10 * i)).U16(0);
  return b.B;
}

// A TrueType font with the glyphs given: head (long loca), hhea, maxp, hmtx, loca, glyf
// and the extra tables.
inline TBytes TrueTypeFont(const std::vector<TBytes>& Glyphs, const TTableList& Extra = {}, bool Pad = true) {
  auto [glyf, loca] = GlyfAndLoca(Glyphs, Pad);
  TTableList tables = {{"head", HeadTable(1000, 1)},
                       {"hhea", HheaTable(uint16_t(Glyphs.size()))},
                       {"maxp", MaxpTable(uint16_t(Glyphs.size()))},
                       {"hmtx", HmtxTable(Glyphs.size())},
                       {"loca", loca},
                       {"glyf", glyf}};
  tables.insert(tables.end(), Extra.begin(), Extra.end());
  return MakeSfnt(tables);
}

// An OpenType font's header tables (head, hhea, maxp 0.5) and More, without outlines.
inline TTableList OpenTypeTables(const TTableList& More = {}) {
  TTableList t = {{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0, false)}};
  t.insert(t.end(), More.begin(), More.end());
  return t;
}

// A CFF-flavoured font's tables (head, hhea, maxp 0.5 and a stub CFF program) and More.
inline TTableList CFFTables(const TTableList& More = {}) {
  TTableList t = {{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0, false)}, {"CFF ", {1, 0, 4, 1}}};
  t.insert(t.end(), More.begin(), More.end());
  return t;
}

inline TBytes SavedSfnt(TOTFFont& Font) {
  platform::TMemoryStream out;
  Font.SaveToStream(out);
  return out.Bytes();
}

inline TBytes SavedWOFF(TOTFFont& Font) {
  platform::TMemoryStream out;
  Font.SaveToWOFF(out);
  return out.Bytes();
}

// The checksum of a table's bytes (head's counted with checksumAdjustment 0).
inline uint32_t TableChecksum(const TBytes& File, size_t Offset, size_t Length, bool Head) {
  uint32_t sum = 0;
  for (size_t i = 0; i < Length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < Length && !(Head && i == 8) ? File[Offset + i + k] : 0);
    sum += word;
  }
  return sum;
}

// The table directory of an sfnt file as "tag offset length" lines; a line ends in
// " bad checksum" when the directory's checksum is not that of the table's bytes.
inline std::string DirectoryText(const TBytes& File) {
  std::string s;
  const uint16_t n = U16At(File, 4);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 12 + 16 * i;
    const std::string tag(File.begin() + at, File.begin() + at + 4);
    const bool good = TableChecksum(File, U32At(File, at + 8), U32At(File, at + 12), tag == "head") == U32At(File, at + 4);
    s += tag + " " + std::to_string(U32At(File, at + 8)) + " " + std::to_string(U32At(File, at + 12)) +
         (good ? "" : " bad checksum") + "\n";
  }
  return s;
}

// The words of a whole sfnt file summed: 0xB1B0AFBA when head's checksumAdjustment is right.
inline uint32_t FileChecksum(const TBytes& File) { return TableChecksum(File, 0, File.size(), false); }

// The bytes of one table of an sfnt file; empty when it has none.
inline TBytes TableBytes(const TBytes& File, const std::string& Tag) {
  const uint16_t n = U16At(File, 4);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 12 + 16 * i;
    if (std::string(File.begin() + at, File.begin() + at + 4) == Tag)
      return TBytes(File.begin() + U32At(File, at + 8), File.begin() + U32At(File, at + 8) + U32At(File, at + 12));
  }
  return {};
}

}  // namespace vyk::tests
