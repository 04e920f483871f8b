#include "vyk/htfonts/OTFFont.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFColorTables.h"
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
#include "vyk/htfonts/WOFFHeader.h"
#include "vyk/htutils/HtZip.h"

namespace vyk {

namespace {

constexpr uint32_t kTagTtcf = OTFTag("ttcf");
constexpr uint32_t kTagOTTO = OTFTag("OTTO");
constexpr uint32_t kTagWOFF = OTFTag("wOFF");
constexpr uint32_t kTagCFF = OTFTag("CFF ");

// The table object for a directory entry; null for entries that are dropped.
std::unique_ptr<TOTFTable> CreateTableForTag(TOTFFont* Font, uint32_t Tag) {
  switch (Tag) {
    case OTFTag("cmap"): return std::make_unique<TOTFCMAPTable>(Font);
    case OTFTag("head"): return std::make_unique<TOTFFontHeaderTable>(Font);
    case OTFTag("hhea"): return std::make_unique<TOTFHHeaderTable>(Font);
    case OTFTag("hmtx"): return std::make_unique<TOTFHMetricsTable>(Font);
    case OTFTag("maxp"): return std::make_unique<TOTFMaxProfileTable>(Font);
    case OTFTag("name"): return std::make_unique<TOTFNameTable>(Font);
    case OTFTag("OS/2"): return std::make_unique<TOTFOS2Table>(Font);
    case OTFTag("post"): return std::make_unique<TOTFPostScriptTable>(Font);
    case OTFTag("loca"): return std::make_unique<TOTFLocaTable>(Font);
    case OTFTag("glyf"): return std::make_unique<TOTFGlyphTable>(Font);
    case OTFTag("kern"): return std::make_unique<TOTFKerningTable>(Font, Tag);
    case OTFTag("GPOS"): return std::make_unique<TOTFGPOSTable>(Font, Tag);
    case OTFTag("GSUB"): return std::make_unique<TOTFGSUBTable>(Font, Tag);
    case OTFTag("COLR"): return std::make_unique<TOTFCOLRTable>(Font, Tag);
    case OTFTag("CPAL"): return std::make_unique<TOTFCPALTable>(Font, Tag);
    case OTFTag("FFTM"): return nullptr;  // a font editor's time stamp
    default: return std::make_unique<TOTFUnknownTable>(Font, Tag);
  }
}

uint32_t U32At(std::span<const uint8_t> B, size_t Pos) {
  return (uint32_t(B[Pos]) << 24) | (uint32_t(B[Pos + 1]) << 16) | (uint32_t(B[Pos + 2]) << 8) | B[Pos + 3];
}

std::vector<uint8_t> ReadRest(platform::TStream& Stream) {
  const int64_t size = Stream.Size() - Stream.Position();
  if (size < 0 || uint64_t(size) > kOTFMaxFontSize)
    throw EHtFontException("Font file of " + std::to_string(size) + " bytes is larger than the limit");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size) Stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

void OTFSetSearchFields(TOTFOffsetTable& Header, uint16_t NumTables) {
  Header.numTables = NumTables;
  uint16_t power = 1, log = 0;
  while (NumTables && uint32_t{power} * 2 <= NumTables) {
    power *= 2;
    ++log;
  }
  Header.searchRange = static_cast<uint16_t>(NumTables ? power * 16 : 1);
  Header.entrySelector = log;
  Header.rangeShift = static_cast<uint16_t>(NumTables * 16 - Header.searchRange);
}

TOTFFont::TOTFFont() = default;
TOTFFont::~TOTFFont() = default;

// --- tables ---

TOTFTable* TOTFFont::AddTable(std::unique_ptr<TOTFTable> Table) {
  Table->Font = this;
  Tables.push_back(std::move(Table));
  return Tables.back().get();
}

TOTFTable* TOTFFont::FindTable(uint32_t Tag) const {
  for (const auto& t : Tables)
    if (t->Tag == Tag) return t.get();
  return nullptr;
}

void TOTFFont::ClearReferences(const TOTFTable* Table) {
  // Deliberately clears every reference to a table leaving the list, so that none
  // is left pointing at freed memory.
  auto clear = [Table](auto*& ref) {
    if (ref == Table) ref = nullptr;
  };
  clear(cmap), clear(head), clear(hhea), clear(maxp), clear(name), clear(hmtx), clear(OS2), clear(post);
  clear(loca), clear(glyf), clear(GPOS), clear(GSUB), clear(kern), clear(CFF), clear(CPAL), clear(COLR);
}

void TOTFFont::DeleteTable(uint32_t Tag) {
  for (auto it = Tables.begin(); it != Tables.end(); ++it)
    if ((*it)->Tag == Tag) {
      ClearReferences(it->get());
      Tables.erase(it);
      return;
    }
}

void TOTFFont::RemoveTable(TOTFTable* Table) {
  if (!ExtractTable(Table)) throw EHtFontException(std::string_view("Table not found"));
}

std::unique_ptr<TOTFTable> TOTFFont::ExtractTable(TOTFTable* Table) {
  for (auto it = Tables.begin(); it != Tables.end(); ++it)
    if (it->get() == Table) {
      std::unique_ptr<TOTFTable> t = std::move(*it);
      Tables.erase(it);
      ClearReferences(t.get());
      return t;
    }
  return nullptr;
}

void TOTFFont::SetTrueType(bool Value) { Header.sfntVersion = Value ? 0x00010000 : kTagOTTO; }

String TOTFFont::TagToString(uint32_t Tag) { return platform::AsciiToString(OTFTagText(Tag)); }

uint32_t TOTFFont::GlyphCount() const {
  if (maxp) return maxp->numGlyphs;
  return glyf ? static_cast<uint32_t>(glyf->GetCount()) : 0;
}

uint16_t TOTFFont::GetAdvance(uint32_t Gid) const {
  if (!hmtx || hmtx->Metrics.empty()) return 0;
  return Gid < hmtx->Metrics.size() ? hmtx->Metrics[Gid].advanceWidth : hmtx->Metrics.back().advanceWidth;
}

bool TOTFFont::IsGlyphUsed(uint32_t Gid) const {
  if (UsedGlyphs.empty()) return true;
  if (Gid / 8 >= UsedGlyphs.size()) return false;
  return (UsedGlyphs[Gid / 8] >> (Gid % 8)) & 1;
}

void TOTFFont::SetGlyphUsed(uint32_t Gid, bool Used) {
  if (Used) {
    if (Gid / 8 < UsedGlyphs.size()) UsedGlyphs[Gid / 8] |= uint8_t(1u << (Gid % 8));
    return;
  }
  if (UsedGlyphs.empty()) UsedGlyphs.assign(GlyphCount() / 8 + 1, 0);
  if (Gid / 8 < UsedGlyphs.size()) UsedGlyphs[Gid / 8] &= uint8_t(~(1u << (Gid % 8)));
}

// --- reading ---

uint32_t TOTFFont::FaceCount(std::span<const uint8_t> Bytes) {
  if (Bytes.size() >= 12 && U32At(Bytes, 0) == kTagTtcf && U32At(Bytes, 8) != 0) return U32At(Bytes, 8);
  return 1;
}

void TOTFFont::LoadFromStream(platform::TStream& Stream, uint32_t FaceIndex) {
  LoadFace(ReadRest(Stream), FaceIndex, false);
}

void TOTFFont::LoadFromBytes(std::span<const uint8_t> Bytes, uint32_t FaceIndex) {
  LoadFace(Bytes, FaceIndex, BorrowBytes);
}

// https://learn.microsoft.com/typography/opentype/spec/otff (organization of an
// OpenType font; font collections)
void TOTFFont::LoadFace(std::span<const uint8_t> Bytes, uint32_t FaceIndex, bool Borrow) {
  if (Bytes.size() > kOTFMaxFontSize) throw EHtFontException(std::string_view("Font file is larger than the limit"));
  TOTFReader file(Bytes.data(), Bytes.size());
  size_t start = 0;
  const uint32_t faces = FaceCount(Bytes);
  if (Bytes.size() >= 12 && U32At(Bytes, 0) == kTagTtcf && faces != 0 && U32At(Bytes, 8) != 0) {
    // Unlike taking the last face, the face asked for is loaded.
    if (FaceIndex >= faces)
      throw EHtFontException("Font collection holds " + std::to_string(faces) + " fonts; font " +
                             std::to_string(FaceIndex) + " was asked for");
    file.Seek(12);
    file.Require(size_t{faces} * 4, "the collection's font offsets");
    file.Skip(size_t{FaceIndex} * 4);
    start = file.U32();
  } else if (FaceIndex != 0) {
    throw EHtFontException("Font file holds one font; font " + std::to_string(FaceIndex) + " was asked for");
  }
  file.Seek(start);
  Header.sfntVersion = file.U32();
  // A container's tag where a font's version belongs cannot be written back as a font.
  if (Header.sfntVersion == kTagTtcf || Header.sfntVersion == kTagWOFF || Header.sfntVersion == OTFTag("wOF2"))
    throw EHtFontException("Font file: '" + OTFTagText(Header.sfntVersion) + "' is not the version of a font");
  Header.numTables = file.U16();
  Header.searchRange = file.U16();
  Header.entrySelector = file.U16();
  Header.rangeShift = file.U16();
  file.Require(size_t{Header.numTables} * 16, "the table directory");
  Directory.resize(Header.numTables);
  for (TOTFTableRec& d : Directory) d = {file.U32(), file.U32(), file.U32(), file.U32()};
  if (!OnlyTables.empty()) {
    std::erase_if(Directory, [this](const TOTFTableRec& d) {
      return std::find(OnlyTables.begin(), OnlyTables.end(), d.tag) == OnlyTables.end();
    });
    Header.numTables = static_cast<uint16_t>(Directory.size());
  }
  LoadTables(Bytes, Borrow);
}

void TOTFFont::LoadTables(std::span<const uint8_t> Bytes, bool Borrow) {
  bool hasCFF = false;
  for (const TOTFTableRec& d : Directory) {
    if (d.length != 0 && (uint64_t{d.offset} + d.length > Bytes.size()))
      throw EHtFontException("Font table '" + OTFTagText(d.tag) + "' lies outside the font file");
    auto table = CreateTableForTag(this, d.tag);
    if (!table) continue;
    table->Offset = static_cast<int32_t>(d.offset);
    table->Length = static_cast<int32_t>(d.length);
    table->Tag = d.tag;
    if (d.tag == kTagCFF) hasCFF = true;
    Tables.push_back(std::move(table));
  }
  auto require = [this](const char (&tag)[5]) {
    if (!FindTable(OTFTag(tag))) throw EHtFontException("Required table " + std::string(tag) + " not found in font file");
  };
  if (!hasCFF) {
    require("maxp");
    require("head");
    require("hhea");
  }
  // Deliberately asks for loca only where there are TrueType outlines to place: a font
  // with bitmap glyphs only has neither glyf nor loca.
  if (Header.sfntVersion != kTagOTTO && FindTable(OTFTag("glyf"))) require("loca");
  auto load = [&](TOTFTable* t) {
    if (!t || t->Loaded || t->Length == 0) return;
    if (Borrow && typeid(*t) == typeid(TOTFUnknownTable)) {
      static_cast<TOTFUnknownTable*>(t)->Borrow(Bytes.subspan(static_cast<size_t>(t->Offset), static_cast<size_t>(t->Length)));
      return;
    }
    TOTFReader r(Bytes.data() + t->Offset, static_cast<size_t>(t->Length), t->Tag);
    t->LoadFromStream(r, t->Length, t->Tag);
  };
  auto take = [&](auto*& ref, const char(&tag)[5]) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(ref)>>;
    ref = static_cast<T*>(FindTable(OTFTag(tag)));
    load(ref);
  };
  // Each table finds the ones it depends on loaded: loca needs head and maxp, hmtx
  // needs hhea and maxp, glyf needs loca and maxp.
  take(maxp, "maxp");
  take(head, "head");
  take(hhea, "hhea");
  take(loca, "loca");
  take(hmtx, "hmtx");
  take(glyf, "glyf");
  take(OS2, "OS/2");
  take(cmap, "cmap");
  take(name, "name");
  take(post, "post");
  take(GPOS, "GPOS");
  take(GSUB, "GSUB");
  take(kern, "kern");
  take(CFF, "CFF ");
  take(COLR, "COLR");
  take(CPAL, "CPAL");
  for (const auto& t : Tables) load(t.get());

  // An OpenType font with CFF outlines becomes a TrueType font, now or, for a font that
  // defers its outlines, when they are first needed.
  FOutlinesPending = Header.sfntVersion != 0x00010000 && CFF;
  if (!DeferOutlines) EnsureOutlines();
}

// The file's maxp, head, hhea and OS/2 come first in the list, so they are the ones
// referred to again; the tables built in their place stay in the list.
void TOTFFont::EnsureOutlines() {
  if (glyf) glyf->LoadPending();
  BuildPendingOutlines(nullptr);
}

void TOTFFont::BuildPendingOutlines(const std::vector<char>* Only) {
  if (!FOutlinesPending) return;
  FOutlinesPending = false;
  if (CFF) {
    // The table's bytes outlive the program, which reads its INDEXes in place.
    // The font's cmap maps its characters: the glyph names are read only if an
    // accented glyph (seac) asks for its parts by name.
    TCFFFont source;
    source.DecodeNames = false;
    source.ListGlyphs = false;
    source.LoadCFFInPlace(CFF->Bytes().data(), CFF->Bytes().size());
    FBuildOnly = Only;
    try {
      BuildFromType1(source);
    } catch (...) {
      FBuildOnly = nullptr;
      throw;
    }
    FBuildOnly = nullptr;
    if (DecodeOutlines && glyf) glyf->DecodeAll();
    TOTFMaxProfileTable* built = maxp;
    maxp = static_cast<TOTFMaxProfileTable*>(FindTable(OTFTag("maxp")));
    // Unlike keeping the file's version 0.5 maxp, a font with TrueType outlines gets the
    // version 1.0 fields TrueType rasterizers read.
    if (maxp && built && maxp != built && maxp->version < 0x00010000) {
      const uint16_t numGlyphs = maxp->numGlyphs;
      static_cast<TOTFMaxProfileRecord&>(*maxp) = static_cast<const TOTFMaxProfileRecord&>(*built);
      maxp->numGlyphs = numGlyphs;
    }
    head = static_cast<TOTFFontHeaderTable*>(FindTable(OTFTag("head")));
    hhea = static_cast<TOTFHHeaderTable*>(FindTable(OTFTag("hhea")));
    OS2 = static_cast<TOTFOS2Table*>(FindTable(OTFTag("OS/2")));
  }
}

void TOTFFont::LoadFromStreamOrWOFF(platform::TStream& Stream, uint32_t FaceIndex) {
  const std::vector<uint8_t> bytes = ReadRest(Stream);
  if (bytes.size() < sizeof(TWOFFHeader) || U32At(bytes, 0) != kTagWOFF) {
    LoadFace(bytes, FaceIndex, false);
    return;
  }
  auto fail = [] { throw EHtFontException(std::string_view("Incorrect WOFF file")); };
  TWOFFHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  SwapWOFFHeader(header);
  TOTFReader file(bytes.data(), bytes.size());
  file.Seek(sizeof(TWOFFHeader));
  if (!file.Has(size_t{header.numTables} * 20)) fail();
  std::vector<TWOFFTableEntry> entries(header.numTables);
  for (auto& e : entries) e = {file.U32(), file.U32(), file.U32(), file.U32(), file.U32()};

  // https://www.w3.org/TR/WOFF/#TableDirectory: rebuild the sfnt in memory.
  TOTFOffsetTable sfnt{};
  sfnt.sfntVersion = header.flavor;
  OTFSetSearchFields(sfnt, header.numTables);
  uint64_t total = 12 + 16 * uint64_t{header.numTables};
  for (const auto& e : entries) total += (uint64_t{e.origLength} + 3) & ~uint64_t{3};
  if (total > kOTFMaxFontSize) fail();
  platform::TMemoryStream out;
  WriteU32(out, sfnt.sfntVersion);
  WriteU16(out, sfnt.numTables);
  WriteU16(out, sfnt.searchRange);
  WriteU16(out, sfnt.entrySelector);
  WriteU16(out, sfnt.rangeShift);
  std::vector<uint8_t> directory(16 * size_t{header.numTables});
  WriteBytes(out, directory.data(), directory.size());
  std::vector<uint8_t> data;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TWOFFTableEntry& e = entries[i];
    if (uint64_t{e.offset} + e.compLength > bytes.size() || e.compLength > e.origLength) fail();
    const uint32_t at = static_cast<uint32_t>(out.Position());
    for (int k = 0; k < 4; ++k) {
      directory[16 * i + k] = uint8_t(e.tag >> (24 - 8 * k));
      directory[16 * i + 4 + k] = uint8_t(e.origChecksum >> (24 - 8 * k));
      directory[16 * i + 8 + k] = uint8_t(at >> (24 - 8 * k));
      directory[16 * i + 12 + k] = uint8_t(e.origLength >> (24 - 8 * k));
    }
    if (e.compLength == e.origLength) {
      WriteBytes(out, bytes.data() + e.offset, e.compLength);
    } else {
      // Inflates to exactly the declared length: more or less data is a broken file.
      std::vector<uint8_t> packed(bytes.begin() + e.offset, bytes.begin() + e.offset + e.compLength);
      platform::TMemoryStream source(std::move(packed));
      data.resize(size_t{e.origLength} + 1);
      size_t got = 0;
      try {
        TFixedZDecompressionStream inflate(&source, 15, false, e.origLength);
        while (got < data.size()) {
          const size_t n = inflate.Read(data.data() + got, data.size() - got);
          if (n == 0) break;
          got += n;
        }
      } catch (const EZLibError&) {
        fail();
      }
      if (got != e.origLength) fail();
      WriteBytes(out, data.data(), got);
    }
    PadToFour(out, 0);
  }
  WriteBlockAt(out, 12, directory.data(), directory.size());
  LoadFace(out.Bytes(), FaceIndex, false);
}

}  // namespace vyk
