#include "vyk/htfonts/OTFCMAPTable.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/CMAPFormat12Table.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/CMAPFormatTable.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

TOTFCMAPTable::TOTFCMAPTable(TOTFFont* AFont) : TOTFTable(AFont, OTFTag("cmap")) {}

TOTFCMAPTable::~TOTFCMAPTable() = default;

// https://learn.microsoft.com/typography/opentype/spec/cmap
void TOTFCMAPTable::LoadFromStream(TOTFReader& Stream, int32_t ALength, uint32_t ATag) {
  TOTFTable::LoadFromStream(Stream, ALength, ATag);
  version = Stream.U16();
  numTables = Stream.U16();
  Stream.Require(size_t{numTables} * 8, "the encoding records");
  Encodings.resize(numTables);
  for (auto& e : Encodings) e = {Stream.U16(), Stream.U16(), Stream.U32()};
  for (size_t i = 0; i < Encodings.size(); ++i) {
    const TCMAPEncodingRec& e = Encodings[i];
    const bool shared = std::any_of(Encodings.begin(), Encodings.begin() + i,
                                    [&](const TCMAPEncodingRec& o) { return o.offset == e.offset; });
    if (shared) continue;
    TOTFReader sub = Stream.Sub(e.offset, Stream.Size() - std::min<size_t>(e.offset, Stream.Size()), "a subtable");
    const uint16_t format = sub.U16();
    sub.Seek(0);
    auto table = CreateCMAPFormatTable(format);
    table->PlatformID = e.platformID;
    table->EncodingID = e.encodingID;
    if (auto* groups = dynamic_cast<TCMAPFormat12Table*>(table.get())) groups->GlyphCount = Font ? Font->GlyphCount() : 0;
    table->LoadFromStream(sub);
    Subtables.push_back(std::move(table));
  }
  ChooseTables();
}

namespace {

// Where a subtable stands among the Unicode subtables a lookup asks first; -1 for a
// subtable of another encoding. Format 14 holds variation sequences, no character map.
// https://learn.microsoft.com/typography/opentype/spec/cmap#platform-ids
int UnicodeRank(const TCMAPFormatTable& T) {
  if (T.Format == 14) return -1;
  if (T.PlatformID == 3) return T.EncodingID == 10 ? 0 : T.EncodingID == 1 ? 1 : -1;
  if (T.PlatformID == 0 && T.EncodingID != 5) return 2 + (6 - std::min<int>(T.EncodingID, 6));
  return -1;
}

}  // namespace

void TOTFCMAPTable::ChooseTables() {
  // Deliberately unlike asking every subtable from the last to the first: a Macintosh
  // Roman subtable listed after the Unicode one would answer U+0080-U+00FF with the
  // glyphs of other letters (its code 0xE9 is "È", not "é").
  FLookupOrder.clear();
  for (const auto& t : Subtables)
    if (UnicodeRank(*t) >= 0) FLookupOrder.push_back(t.get());
  std::stable_sort(FLookupOrder.begin(), FLookupOrder.end(),
                   [](const TCMAPFormatTable* a, const TCMAPFormatTable* b) { return UnicodeRank(*a) < UnicodeRank(*b); });
  if (FLookupOrder.empty())
    for (size_t i = Subtables.size(); i-- > 0;) FLookupOrder.push_back(Subtables[i].get());

  Format0Table = nullptr;
  Format4Table = nullptr;
  Format6Table = nullptr;
  Format12Table = nullptr;
  for (const auto& t : Subtables) {
    if (t->Format == 12 && !Format12Table) Format12Table = static_cast<TCMAPFormat12Table*>(t.get());
    if (t->Format == 0 && !Format0Table) Format0Table = static_cast<TCMAPFormat0Table*>(t.get());
    if (t->Format == 6 && !Format6Table) Format6Table = static_cast<TCMAPFormat6Table*>(t.get());
  }
  for (const auto& t : Subtables)
    if (t->Format == 4 && t->PlatformID == 3) {
      Format4Table = static_cast<TCMAPFormat4Table*>(t.get());
      break;
    }
  if (!Format4Table) Format4Table = static_cast<TCMAPFormat4Table*>(FindFormat(4));
}

TCMAPFormatTable* TOTFCMAPTable::AddTable(std::unique_ptr<TCMAPFormatTable> Subtable) {
  TCMAPFormatTable* t = Subtable.get();
  Subtables.push_back(std::move(Subtable));
  ChooseTables();
  return t;
}

TCMAPFormatTable* TOTFCMAPTable::FindFormat(uint16_t Format) const {
  for (const auto& t : Subtables)
    if (t->Format == Format) return t.get();
  return nullptr;
}

void TOTFCMAPTable::DeleteFormat(uint16_t Format) {
  for (size_t i = Subtables.size(); i-- > 0;)
    if (Subtables[i]->Format == Format) Subtables.erase(Subtables.begin() + i);
  ChooseTables();
}

void TOTFCMAPTable::KeepFormat(uint16_t Format) {
  for (size_t i = Subtables.size(); i-- > 0;)
    if (Subtables[i]->Format != Format) Subtables.erase(Subtables.begin() + i);
  ChooseTables();
}

uint16_t TOTFCMAPTable::CharToGlyph(uint32_t Code) const {
  for (const TCMAPFormatTable* t : FLookupOrder)
    if (const uint16_t g = t->CharToGlyph(Code)) return g;
  return 0;
}

uint32_t TOTFCMAPTable::LastCode() const {
  for (const auto& t : Subtables)
    if (const uint32_t c = t->LastCode()) return c;
  return 0;
}

void TOTFCMAPTable::MapText(std::u16string_view Text, int32_t Start, int32_t Count, THtLayout& Layout) const {
  // Unlike asking one subtable (format 12, else format 4), every character is looked up
  // as CharToGlyph does, so text and single characters agree.
  if (Subtables.empty()) throw EHtFontException(std::string_view("The cmap table holds no subtable to map text with"));
  Layout.Glyphs.assign(static_cast<size_t>(std::max(Count, 0)), THtLayoutGlyph{});
  size_t written = 0;
  const int64_t first = int64_t{Start} - 1;
  const int64_t end = std::min<int64_t>(first + Count, int64_t(Text.size()));
  for (int64_t i = std::max<int64_t>(first, 0); i < end; ++i) {
    uint32_t code = Text[i];
    // Unlike a bare high-byte test, a pair needs its low half: a lone high surrogate
    // maps on its own and the next unit keeps its own record.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < end && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
      ++i;
    }
    THtLayoutGlyph& g = Layout.Glyphs[written++];
    g.Code = code;
    g.Cluster = static_cast<uint32_t>(code >= 0x10000 ? i - 1 : i);
    g.Glyph = CharToGlyph(code);
  }
  Layout.Glyphs.resize(written);
}

void TOTFCMAPTable::WidenLongSubtables() {
  for (auto& t : Subtables) {
    if (t->SavedLength16() <= 0xFFFF) continue;
    auto wide = std::make_unique<TCMAPFormat12Table>();
    wide->PlatformID = t->PlatformID;
    wide->EncodingID = t->PlatformID == 3 ? 10 : t->PlatformID == 0 ? 4 : t->EncodingID;
    uint32_t runStart = 0, runGlyph = 0, previous = 0;
    bool inRun = false;
    for (uint32_t code = 0; code <= 0x10000; ++code) {
      const uint16_t glyph = code <= 0xFFFF ? t->CharToGlyph(code) : 0;
      if (inRun && glyph != 0 && code == previous + 1 && glyph == runGlyph + (code - runStart)) {
        previous = code;
        continue;
      }
      if (inRun) wide->AddRange(runStart, previous, static_cast<int32_t>(runGlyph));
      inRun = glyph != 0;
      runStart = previous = code;
      runGlyph = glyph;
    }
    t = std::move(wide);
  }
  ChooseTables();
}

void TOTFCMAPTable::SaveToStream(platform::TStream& Stream) {
  if (Format4Table || Format12Table) DeleteFormat(0);
  WidenLongSubtables();

  // Each subtable's own record, then the twins that give a Unicode subtable the other
  // platform's record too. Deliberately no twin for variation sequences (format 14 is
  // no character map: a (3, 10) record on it hides the real one) and none for a pair
  // that has a record already.
  struct TRecord {
    uint16_t PlatformID, EncodingID;
    size_t Subtable;
  };
  std::vector<TRecord> records;
  for (size_t i = 0; i < Subtables.size(); ++i) records.push_back({Subtables[i]->PlatformID, Subtables[i]->EncodingID, i});
  for (size_t i = 0; i < Subtables.size(); ++i) {
    const TCMAPFormatTable& t = *Subtables[i];
    TRecord twin{};
    if (t.Format == 14) continue;
    if (t.PlatformID == 0 && t.EncodingID >= 3)
      twin = {3, static_cast<uint16_t>(t.Format == 4 ? 1 : 10), i};
    else if (t.PlatformID == 3 && (t.EncodingID == 1 || t.EncodingID == 10))
      twin = {0, static_cast<uint16_t>(t.Format == 4 ? 3 : 4), i};
    else
      continue;
    const bool taken = std::any_of(records.begin(), records.end(), [&](const TRecord& r) {
      return r.PlatformID == twin.PlatformID && r.EncodingID == twin.EncodingID;
    });
    if (!taken) records.push_back(twin);
  }

  const int64_t start = Stream.Position();
  version = 0;
  numTables = static_cast<uint16_t>(records.size());
  WriteU16(Stream, version);
  WriteU16(Stream, numTables);
  const int64_t recordsAt = Stream.Position();
  const std::vector<uint8_t> placeholder(records.size() * 8);
  WriteBytes(Stream, placeholder.data(), placeholder.size());
  std::vector<uint32_t> offsets(Subtables.size());
  for (size_t i = 0; i < Subtables.size(); ++i) {
    offsets[i] = static_cast<uint32_t>(Stream.Position() - start);
    Subtables[i]->SaveToStream(Stream);
  }
  const int64_t end = Stream.Position();
  Encodings.clear();
  std::vector<uint8_t> bytes;
  for (const TRecord& r : records) {
    const uint32_t offset = offsets[r.Subtable];
    Encodings.push_back({r.PlatformID, r.EncodingID, offset});
    for (uint8_t b : {uint8_t(r.PlatformID >> 8), uint8_t(r.PlatformID), uint8_t(r.EncodingID >> 8),
                      uint8_t(r.EncodingID), uint8_t(offset >> 24), uint8_t(offset >> 16), uint8_t(offset >> 8),
                      uint8_t(offset)})
      bytes.push_back(b);
  }
  WriteBlockAt(Stream, recordsAt, bytes.data(), bytes.size());
  Stream.Seek(end, platform::SeekOrigin::Beginning);
}

}  // namespace vyk
