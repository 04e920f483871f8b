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
  EnsureOutlines();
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

namespace {

// The tables' bytes in writing order. Each table writes itself into its own buffer, in
// the order that lets head pick the loca format before glyf fills loca.
struct TWrittenTable {
  uint32_t Tag;
  std::vector<uint8_t> Bytes;
  uint32_t Checksum = 0;
};

// One table's bytes and checksum; head's checksum counts checksumAdjustment as 0 (the
// adjustment is set last).
TWrittenTable WriteTable(TOTFTable& Table) {
  platform::TMemoryStream buffer;
  Table.SaveToStream(buffer);
  Table.Saved = true;
  TWrittenTable w{Table.Tag, buffer.TakeBytes()};
  if (w.Tag == OTFTag("head") && w.Bytes.size() >= 12) std::fill(w.Bytes.begin() + 8, w.Bytes.begin() + 12, 0);
  w.Checksum = OTFChecksum(w.Bytes.data(), w.Bytes.size());
  return w;
}

void ClearSaved(const TOTFFont& Font) {
  for (const auto& t : Font.Tables) t->Saved = false;
}

std::vector<TWrittenTable> WriteTables(const std::vector<TOTFTable*>& Order, const TOTFFont& Font) {
  ClearSaved(Font);
  std::vector<TWrittenTable> out;
  out.reserve(Order.size());
  for (TOTFTable* t : Order) out.push_back(WriteTable(*t));
  return out;
}

// What the sfnt header and head's checksumAdjustment need of a table.
struct TTableSum {
  uint32_t Tag;
  uint32_t Checksum;
  size_t Length;
};

std::vector<TTableSum> SumsOf(const std::vector<TWrittenTable>& Tables) {
  std::vector<TTableSum> sums;
  sums.reserve(Tables.size());
  for (const TWrittenTable& t : Tables) sums.push_back({t.Tag, t.Checksum, t.Bytes.size()});
  return sums;
}

void PutU32(std::vector<uint8_t>& B, size_t At, uint32_t V) {
  for (int k = 0; k < 4; ++k) B[At + k] = uint8_t(V >> (24 - 8 * k));
}

// The 12-byte offset table and the directory (sorted by tag) of an sfnt holding the
// tables one after the other, each padded to four bytes, in the order given.
std::vector<uint8_t> SfntHeader(uint32_t Version, const std::vector<TTableSum>& Tables,
                                std::vector<TOTFTableRec>& Directory) {
  TOTFOffsetTable header{};
  header.sfntVersion = Version;
  OTFSetSearchFields(header, static_cast<uint16_t>(Tables.size()));
  uint64_t at = 12 + 16 * uint64_t{Tables.size()};
  Directory.clear();
  for (const TTableSum& t : Tables) {
    if (at > UINT32_MAX || t.Length > UINT32_MAX)
      throw EHtFontException(std::string_view("Font outgrows the 4 GB of an sfnt file"));
    Directory.push_back({t.Tag, t.Checksum, static_cast<uint32_t>(at), static_cast<uint32_t>(t.Length)});
    at += (t.Length + 3) & ~size_t{3};
  }
  if (at > UINT32_MAX) throw EHtFontException(std::string_view("Font outgrows the 4 GB of an sfnt file"));
  SortByTag(Directory);
  std::vector<uint8_t> bytes(12 + 16 * Directory.size());
  PutU32(bytes, 0, header.sfntVersion);
  bytes[4] = uint8_t(header.numTables >> 8), bytes[5] = uint8_t(header.numTables);
  bytes[6] = uint8_t(header.searchRange >> 8), bytes[7] = uint8_t(header.searchRange);
  bytes[8] = uint8_t(header.entrySelector >> 8), bytes[9] = uint8_t(header.entrySelector);
  bytes[10] = uint8_t(header.rangeShift >> 8), bytes[11] = uint8_t(header.rangeShift);
  for (size_t i = 0; i < Directory.size(); ++i) {
    const TOTFTableRec& d = Directory[i];
    PutU32(bytes, 12 + 16 * i, d.tag);
    PutU32(bytes, 16 + 16 * i, d.checkSum);
    PutU32(bytes, 20 + 16 * i, d.offset);
    PutU32(bytes, 24 + 16 * i, d.length);
  }
  return bytes;
}

// head's checksumAdjustment for the sfnt file made of Header and Tables: the whole
// file's words then sum to 0xB1B0AFBA.
uint32_t HeadAdjustment(const std::vector<uint8_t>& Header, const std::vector<TTableSum>& Tables) {
  uint32_t sum = OTFChecksum(Header.data(), Header.size());
  for (const TTableSum& t : Tables) sum += t.Checksum;
  return kOTFChecksumMagic - sum;
}

bool HoldsAdjustment(uint32_t Tag, size_t Length) { return Tag == OTFTag("head") && Length >= 12; }

// Fills head's checksumAdjustment (in the bytes and in the table) for the sfnt file
// made of Header and Tables.
void AdjustHeadChecksum(const std::vector<uint8_t>& Header, std::vector<TWrittenTable>& Tables,
                        TOTFFontHeaderTable* Head) {
  TWrittenTable* head = nullptr;
  for (TWrittenTable& t : Tables)
    if (HoldsAdjustment(t.Tag, t.Bytes.size())) head = &t;
  if (!head) return;
  const uint32_t adjustment = HeadAdjustment(Header, SumsOf(Tables));
  PutU32(head->Bytes, 8, adjustment);
  if (Head) Head->checksumAdjustment = adjustment;
}

}  // namespace

// https://learn.microsoft.com/typography/opentype/spec/otff#table-directory
// Unlike leaving every checksum 0, the directory's checksums and head's
// checksumAdjustment are computed, as font validators and some readers expect.
void TOTFFont::SaveToStream(platform::TStream& Stream) {
  EnsureOutlines();
  const std::vector<TOTFTable*> order = WritingOrder();
  if (order.size() > 0xFFFF) throw EHtFontException(std::string_view("Too many font tables"));
  std::vector<TWrittenTable> tables = WriteTables(order, *this);
  const std::vector<uint8_t> header = SfntHeader(Header.sfntVersion, SumsOf(tables), Directory);
  OTFSetSearchFields(Header, static_cast<uint16_t>(tables.size()));
  AdjustHeadChecksum(header, tables, head);
  const int64_t start = Stream.Position();
  WriteBytes(Stream, header.data(), header.size());
  for (const TWrittenTable& t : tables) {
    PadToFour(Stream, start);
    WriteBytes(Stream, t.Bytes.data(), t.Bytes.size());
  }
}

// https://www.w3.org/TR/WOFF/
// Unlike leaving them 0, each table's origChecksum is its checksum, and head's
// checksumAdjustment is that of the sfnt a reader rebuilds with the tables in the
// directory's order.
void TOTFFont::SaveToWOFF(platform::TStream& Stream) {
  EnsureOutlines();
  const int64_t start = Stream.Position();
  const std::vector<TOTFTable*> order = WritingOrder();
  if (order.size() > 0xFFFF) throw EHtFontException(std::string_view("Too many font tables"));
  TWOFFHeader wheader{};
  wheader.signature = OTFTag("wOFF");
  wheader.flavor = Header.sfntVersion;
  wheader.numTables = static_cast<uint16_t>(order.size());
  wheader.majorVersion = 1;
  wheader.minorVersion = 0;
  Header.numTables = wheader.numTables;
  const std::vector<uint8_t> zeros(sizeof(TWOFFHeader) + 20 * order.size());
  WriteBytes(Stream, zeros.data(), zeros.size());

  // Each table is written, compressed and let go before the next: only its checksum
  // and length stay. head is stored as it is, so that its checksumAdjustment, known
  // once every table is summed, is written into place at the end.
  ClearSaved(*this);
  std::vector<TWOFFTableEntry> entries;
  std::vector<TTableSum> sums;
  entries.reserve(order.size());
  sums.reserve(order.size());
  uint64_t sfntSum = 0;
  int64_t headAt = -1;
  THtBytes packed;
  for (TOTFTable* table : order) {
    PadToFour(Stream, start);
    TWrittenTable t = WriteTable(*table);
    TWOFFTableEntry e{};
    e.tag = t.Tag;
    e.offset = static_cast<uint32_t>(Stream.Position() - start);
    const std::vector<uint8_t>& raw = t.Bytes;
    e.origLength = static_cast<uint32_t>(raw.size());
    e.origChecksum = t.Checksum;
    sfntSum += (uint64_t{e.origLength} + 3) & ~uint64_t{3};
    const std::vector<uint8_t>* stored = &raw;
    if (HoldsAdjustment(t.Tag, raw.size())) {
      headAt = Stream.Position();
    } else if (raw.size() >= kWOFFMinCompressed) {
      THtZIP::Compress(raw, packed, true);
      if (packed.size() < raw.size()) stored = &packed;
    }
    e.compLength = static_cast<uint32_t>(stored->size());
    WriteBytes(Stream, stored->data(), stored->size());
    entries.push_back(e);
    sums.push_back({t.Tag, t.Checksum, raw.size()});
  }
  packed = THtBytes();
  PadToFour(Stream, start);
  const int64_t end = Stream.Position();
  if (end - start > int64_t{UINT32_MAX} || 12 + 16 * uint64_t{wheader.numTables} + sfntSum > UINT32_MAX)
    throw EHtFontException(std::string_view("Font outgrows the 4 GB of a WOFF file"));
  if (headAt >= 0) {
    // The sfnt a reader rebuilds holds the tables in the directory's order; its header
    // sums the same whatever the offsets.
    std::vector<TTableSum> byTag = sums;
    std::stable_sort(byTag.begin(), byTag.end(), [](const TTableSum& a, const TTableSum& b) { return a.Tag < b.Tag; });
    std::vector<TOTFTableRec> directory;
    const uint32_t adjustment = HeadAdjustment(SfntHeader(Header.sfntVersion, byTag, directory), sums);
    const uint8_t bytes[4] = {uint8_t(adjustment >> 24), uint8_t(adjustment >> 16), uint8_t(adjustment >> 8),
                              uint8_t(adjustment)};
    WriteBlockAt(Stream, headAt + 8, bytes, sizeof bytes);
    if (head) head->checksumAdjustment = adjustment;
  }
  wheader.length = static_cast<uint32_t>(Stream.Size() - start);
  wheader.totalSfntSize = static_cast<uint32_t>(12 + 16 * uint64_t{wheader.numTables} + sfntSum);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TWOFFTableEntry& a, const TWOFFTableEntry& b) { return a.tag < b.tag; });
  std::vector<uint8_t> bytes(sizeof(TWOFFHeader));
  SwapWOFFHeader(wheader);
  std::memcpy(bytes.data(), &wheader, sizeof wheader);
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
  platform::TMemoryStream woff;
  SaveToWOFF(woff);
  Builder.Add(u"@font-face {font-family: '").Add(FamilyName).Add(u"';src:url('data:font/woff;base64,");
  // In pieces of whole 3-byte groups, which join to the whole text: the file's text is
  // not held twice.
  constexpr size_t kPiece = 3 * 1024;
  const THtBytes& bytes = woff.Bytes();
  THtBytes piece;
  for (size_t i = 0; i < bytes.size(); i += kPiece) {
    piece.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), i + kPiece)));
    Builder.Add(HtBase64Encode(piece));
  }
  Builder.Add(u"') format('woff');}");
}

void TOTFFont::AddWOFFFontFace(std::u16string_view FamilyName, std::string& Utf8) {
  platform::TMemoryStream woff;
  SaveToWOFF(woff);
  const std::string family = platform::StringToUtf8(FamilyName);
  constexpr std::string_view head = "@font-face {font-family: '", source = "';src:url('data:font/woff;base64,",
                             tail = "') format('woff');}";
  // Sized once: a string grown by doubling holds its old and new text as it grows.
  Utf8.reserve(Utf8.size() + head.size() + family.size() + source.size() + (woff.Bytes().size() + 2) / 3 * 4 +
               tail.size());
  Utf8.append(head).append(family).append(source);
  HtBase64EncodeAppend(woff.TakeBytes(), Utf8);
  Utf8.append(tail);
}

}  // namespace vyk
