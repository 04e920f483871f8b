// Writing a TOTFFont: sfnt, WOFF 1.0 and @font-face rules.
#include <algorithm>
#include <cstring>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/OTFLocaTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"
#include "vyk/htfonts/OTFTable.h"
#include "vyk/htfonts/WOFFHeader.h"
#include "vyk/htutils/Digests.h"
#include "vyk/htutils/FastString.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

// WOFF tables below this size are stored as they are.
constexpr size_t kWOFFMinCompressed = 256;

void SortByTag(std::vector<TOTFTableRec>& Directory) {
  std::stable_sort(Directory.begin(), Directory.end(),
                   [](const TOTFTableRec& a, const TOTFTableRec& b) { return a.tag < b.tag; });
}

}  // namespace

void TOTFFont::UpdateTables() {
  for (const auto& t : Tables) t->Update();
}

std::vector<TOTFTable*> TOTFFont::WritingOrder() const {
  // head goes before glyf and loca: it picks the loca format as it writes itself, and
  // glyf then fills loca in that format.
  TOTFTable* const known[] = {OS2, cmap, head, hhea, maxp, name, hmtx, glyf, loca, post, GPOS, GSUB};
  std::vector<TOTFTable*> order;
  // Unlike writing every object of the list, one table per tag is written: the one
  // the font refers to, else the first in the list.
  auto taken = [&](uint32_t Tag) {
    return std::any_of(order.begin(), order.end(), [Tag](const TOTFTable* t) { return t->Tag == Tag; });
  };
  for (TOTFTable* t : known)
    if (t && !taken(t->Tag)) order.push_back(t);
  for (const auto& t : Tables)
    if (!taken(t->Tag)) order.push_back(t.get());
  return order;
}

// https://learn.microsoft.com/typography/opentype/spec/otff#table-directory
void TOTFFont::SaveToStream(platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  const std::vector<TOTFTable*> order = WritingOrder();
  if (order.size() > 0xFFFF) throw EHtFontException(std::string_view("Too many font tables"));
  const uint16_t count = static_cast<uint16_t>(order.size());
  OTFSetSearchFields(Header, count);
  WriteU32(Stream, Header.sfntVersion);
  WriteU16(Stream, Header.numTables);
  WriteU16(Stream, Header.searchRange);
  WriteU16(Stream, Header.entrySelector);
  WriteU16(Stream, Header.rangeShift);
  const std::vector<uint8_t> placeholder(size_t{count} * 16);
  WriteBytes(Stream, placeholder.data(), placeholder.size());

  for (const auto& t : Tables) t->Saved = false;
  Directory.clear();
  for (TOTFTable* t : order) {
    PadToFour(Stream, start);
    const int64_t at = Stream.Position() - start;
    t->SaveToStream(Stream);
    const int64_t length = Stream.Position() - start - at;
    if (Stream.Position() - start > int64_t{UINT32_MAX})
      throw EHtFontException(std::string_view("Font outgrows the 4 GB of an sfnt file"));
    Directory.push_back({t->Tag, 0, static_cast<uint32_t>(at), static_cast<uint32_t>(length)});
    t->Saved = true;
  }
  const int64_t end = Stream.Position();
  SortByTag(Directory);
  std::vector<uint8_t> bytes;
  for (const TOTFTableRec& d : Directory)
    for (uint32_t v : {d.tag, d.checkSum, d.offset, d.length})
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (24 - 8 * k)));
  WriteBlockAt(Stream, start + 12, bytes.data(), bytes.size());
  Stream.Seek(end, platform::SeekOrigin::Beginning);
}

// https://www.w3.org/TR/WOFF/
void TOTFFont::SaveToWOFF(platform::TStream& Stream) {
  const int64_t start = Stream.Position();
  const std::vector<TOTFTable*> order = WritingOrder();
  if (order.size() > 0xFFFF) throw EHtFontException(std::string_view("Too many font tables"));
  TWOFFHeader header{};
  header.signature = OTFTag("wOFF");
  header.flavor = Header.sfntVersion;
  header.numTables = static_cast<uint16_t>(order.size());
  header.majorVersion = 1;
  header.minorVersion = 0;
  Header.numTables = header.numTables;
  const std::vector<uint8_t> zeros(sizeof(TWOFFHeader) + 20 * order.size());
  WriteBytes(Stream, zeros.data(), zeros.size());

  for (const auto& t : Tables) t->Saved = false;
  std::vector<TWOFFTableEntry> entries;
  uint64_t sfntSum = 0;
  THtBytes packed;
  for (TOTFTable* t : order) {
    PadToFour(Stream, start);
    TWOFFTableEntry e{};
    e.tag = t->Tag;
    e.offset = static_cast<uint32_t>(Stream.Position() - start);
    platform::TMemoryStream buffer;
    t->SaveToStream(buffer);
    const std::vector<uint8_t>& raw = buffer.Bytes();
    e.origLength = static_cast<uint32_t>(raw.size());
    sfntSum += (uint64_t{e.origLength} + 3) & ~uint64_t{3};
    t->Saved = true;
    const std::vector<uint8_t>* stored = &raw;
    if (raw.size() >= kWOFFMinCompressed) {
      packed.clear();
      THtZIP::Compress(raw, packed, true);
      if (packed.size() < raw.size()) stored = &packed;
    }
    e.compLength = static_cast<uint32_t>(stored->size());
    WriteBytes(Stream, stored->data(), stored->size());
    entries.push_back(e);
  }
  PadToFour(Stream, start);
  const int64_t end = Stream.Position();
  if (end - start > int64_t{UINT32_MAX} || 12 + 16 * uint64_t{header.numTables} + sfntSum > UINT32_MAX)
    throw EHtFontException(std::string_view("Font outgrows the 4 GB of a WOFF file"));
  header.length = static_cast<uint32_t>(Stream.Size() - start);
  header.totalSfntSize = static_cast<uint32_t>(12 + 16 * uint64_t{header.numTables} + sfntSum);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TWOFFTableEntry& a, const TWOFFTableEntry& b) { return a.tag < b.tag; });
  std::vector<uint8_t> bytes(sizeof(TWOFFHeader));
  SwapWOFFHeader(header);
  std::memcpy(bytes.data(), &header, sizeof header);
  for (const TWOFFTableEntry& e : entries)
    for (uint32_t v : {e.tag, e.offset, e.compLength, e.origLength, e.origChecksum})
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (24 - 8 * k)));
  WriteBlockAt(Stream, start, bytes.data(), bytes.size());
  Stream.Seek(0, platform::SeekOrigin::End);
}

namespace {

String WOFFBase64(TOTFFont& Font) {
  platform::TMemoryStream woff;
  Font.SaveToWOFF(woff);
  return HtBase64Encode(woff.Bytes());
}

}  // namespace

String TOTFFont::AsWOFFFontFace(std::u16string_view FamilyName) {
  String rule = u"@font-face {font-family: '";
  rule += FamilyName;
  rule += u"'; src:url('data:font/woff;base64,";
  rule += WOFFBase64(*this);
  rule += u"') format('woff');}";
  return rule;
}

void TOTFFont::AddWOFFFontFace(std::u16string_view FamilyName, TFastString& Builder) {
  Builder.Add(u"@font-face {font-family: '")
      .Add(FamilyName)
      .Add(u"';src:url('data:font/woff;base64,")
      .Add(WOFFBase64(*this))
      .Add(u"') format('woff');}");
}

}  // namespace vyk
