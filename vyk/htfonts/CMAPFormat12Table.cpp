#include "vyk/htfonts/CMAPFormat12Table.h"

#include <algorithm>
#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

// https://learn.microsoft.com/typography/opentype/spec/cmap#format-12-segmented-coverage
void TCMAPFormat12Table::LoadFromStream(TOTFReader& Stream) {
  Stream.U16();  // format, kept in Format
  reserved = Stream.U16();
  length = Stream.U32();
  language = Stream.U32();
  const uint32_t count = Stream.U32();
  // Bounded before the groups are allocated or read: by the code space, by the font's
  // glyphs (format 13 maps many codes to one glyph by design), then by the bytes there.
  uint64_t limit = kCMAPMaxGroups;
  if (Format == 12 && GlyphCount != 0)
    limit = std::min<uint64_t>(limit, uint64_t{std::max(GlyphCount, kCMAPMinGroupGlyphs)} * kCMAPMaxGroupsPerGlyph);
  if (count > limit)
    Stream.Fail("a format " + std::to_string(Format) + " subtable of " + std::to_string(count) +
                " groups, past its limit of " + std::to_string(limit));
  Stream.Require(size_t{count} * 12, "the sequential map groups");
  Groups.resize(count);
  for (auto& g : Groups) g = {Stream.U32(), Stream.U32(), Stream.U32()};
  MaxCode = Groups.empty() ? 0 : Groups.back().endCharCode;
}

void TCMAPFormat12Table::SaveToStream(platform::TStream& Stream) {
  length = 16 + 12 * numGroups();
  WriteU16(Stream, Format);
  WriteU16(Stream, reserved);
  WriteU32(Stream, length);
  WriteU32(Stream, language);
  WriteU32(Stream, numGroups());
  std::vector<uint8_t> bytes(Groups.size() * 12);
  uint8_t* p = bytes.data();
  for (const auto& g : Groups)
    for (uint32_t v : {g.startCharCode, g.endCharCode, g.startGlyphID}) {
      p[0] = uint8_t(v >> 24);
      p[1] = uint8_t(v >> 16);
      p[2] = uint8_t(v >> 8);
      p[3] = uint8_t(v);
      p += 4;
    }
  WriteBytes(Stream, bytes.data(), bytes.size());
}

uint16_t TCMAPFormat12Table::CharToGlyph(uint32_t Code) const {
  int64_t low = 0, high = int64_t(Groups.size()) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const TCMAPSequentialMapGroup& g = Groups[mid];
    if (g.endCharCode < Code) {
      low = mid + 1;
    } else if (Code >= g.startCharCode) {
      // Format 13 gives every code of a group the group's glyph.
      if (Format == 13) return static_cast<uint16_t>(g.startGlyphID);
      return static_cast<uint16_t>(g.startGlyphID + (Code - g.startCharCode));
    } else {
      high = mid - 1;
    }
  }
  return 0;
}

uint32_t TCMAPFormat12Table::GlyphToChar(uint16_t Glyph) const {
  for (const auto& g : Groups) {
    const int64_t d = int64_t{Glyph} - int64_t{g.startGlyphID};
    if (Format == 13 ? d == 0 : d >= 0 && d <= int64_t{g.endCharCode} - int64_t{g.startCharCode})
      return g.startCharCode + static_cast<uint32_t>(d);
  }
  return 0;
}

void TCMAPFormat12Table::AddRange(uint32_t First, uint32_t Last, int32_t Glyph) {
  if (First <= MaxCode)
    for (const auto& g : Groups)
      if (g.startCharCode <= First && Last <= g.endCharCode) return;
  Groups.push_back({First, Last, static_cast<uint32_t>(Glyph)});
  MaxCode = std::max(MaxCode, Last);
}

void TCMAPFormat12Table::Sort() {
  if (Groups.size() < 2) return;
  std::stable_sort(Groups.begin(), Groups.end(),
                   [](const TCMAPSequentialMapGroup& a, const TCMAPSequentialMapGroup& b) {
                     return a.endCharCode < b.endCharCode;
                   });
}

}  // namespace vyk
