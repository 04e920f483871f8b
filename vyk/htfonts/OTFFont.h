// TOTFFont: an OpenType or TrueType font as a list of table objects, read from sfnt
// files, collections and WOFF 1.0, and written as sfnt, WOFF 1.0 or an @font-face rule.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/rtl/String.h"
#include "vyk/htfonts/forward.h"

namespace platform {
class TStream;
}

namespace vyk {

class TFastString;
using platform::String;

// Font files (and the sfnt inside a WOFF file) larger than this are refused (512 MiB).
inline constexpr uint64_t kOTFMaxFontSize = uint64_t{512} << 20;

// The sfnt offset table, in machine order.
struct TOTFOffsetTable {
  uint32_t sfntVersion;
  uint16_t numTables;
  uint16_t searchRange;
  uint16_t entrySelector;
  uint16_t rangeShift;
};

// numTables with searchRange, entrySelector and rangeShift for it.
void OTFSetSearchFields(TOTFOffsetTable& Header, uint16_t NumTables);

// A table directory entry, in machine order.
struct TOTFTableRec {
  uint32_t tag;
  uint32_t checkSum;
  uint32_t offset;
  uint32_t length;
};

// What completing a font takes from the font's description: names and metrics in
// 1/1000 em, the angle in degrees.
struct TOTFSourceMetrics {
  String FontName;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t UnderlinePosition = 0;
  int32_t UnderlineThickness = 0;
  int32_t ItalicAngle = 0;
};

// One range of a code map: codes First..Last to glyphs from Glyph on.
struct TOTFCodeRange {
  uint32_t First;
  uint32_t Last;
  uint32_t Glyph;
};

class TOTFFont {
 public:
  TOTFFont();
  ~TOTFFont();
  TOTFFont(const TOTFFont&) = delete;
  TOTFFont& operator=(const TOTFFont&) = delete;

  // --- tables ---
  size_t TableCount() const { return Tables.size(); }
  TOTFTable* GetTable(size_t Index) const { return Tables[Index].get(); }
  TOTFTable* AddTable(std::unique_ptr<TOTFTable> Table);
  // A new table of class T appended to the list; the caller sets its reference.
  template <class T>
  T* NewTable() {
    auto table = std::make_unique<T>(this);
    T* t = table.get();
    AddTable(std::move(table));
    return t;
  }
  // The first table with the tag, or null.
  TOTFTable* FindTable(uint32_t Tag) const;
  // Frees the first table with the tag; nothing when there is none.
  void DeleteTable(uint32_t Tag);
  // Raises EHtFontException "Table not found" when the table is not in the list.
  void RemoveTable(TOTFTable* Table);
  // Takes the table out of the list; the caller owns it.
  std::unique_ptr<TOTFTable> ExtractTable(TOTFTable* Table);

  bool IsTrueType() const { return Header.sfntVersion == 0x00010000; }
  void SetTrueType(bool Value);
  bool IsGlyphUsed(uint32_t Gid) const;
  void SetGlyphUsed(uint32_t Gid, bool Used);
  static String TagToString(uint32_t Tag);
  // Glyphs of the font: maxp's count, or glyf's without maxp.
  uint32_t GlyphCount() const;
  // Advance width of a glyph in font units.
  uint16_t GetAdvance(uint32_t Gid) const;

  // --- metrics and layout (OTFFontMetrics.cpp) ---
  // head's unitsPerEm, or 2048 without head.
  uint32_t UnitsPerEm() const;
  // At a text size; the descent positive downward.
  float Ascent(float Size) const;
  float Descent(float Size) const;
  // Fills Layout for Text at Size; true when every character got a glyph.
  bool Layout(std::u16string_view Text, float Size, THtLayout& ALayout);
  // Substitution, advances, kerning and positioning, as the layout's flags allow.
  void ApplyFeatures(THtLayout& ALayout);
  // Another font for a character without a glyph: code and the caller's value in.
  using TFindFontFunc = TOTFFont* (*)(uint32_t Code, uint16_t Value, void* UserData);
  void ApplyFallback(THtLayout& ALayout, TFindFontFunc FindFont, void* UserData);

  // --- reading ---
  // An sfnt file or one face of a collection (FaceIndex counts from 0), from the
  // stream's position to its end; offsets count from that position.
  void LoadFromStream(platform::TStream& Stream, uint32_t FaceIndex = 0);
  void LoadFromBytes(std::span<const uint8_t> Bytes, uint32_t FaceIndex = 0);
  // A WOFF 1.0 file, or what LoadFromStream reads when the stream holds no WOFF header.
  void LoadFromStreamOrWOFF(platform::TStream& Stream, uint32_t FaceIndex = 0);
  // Faces in a font file: the collection's count, else 1.
  static uint32_t FaceCount(std::span<const uint8_t> Bytes);

  // --- building from CFF and Type 1 programs ---
  // Builds glyf, loca, hmtx, head, hhea, maxp, OS/2, name, post and cmap from a parsed
  // CFF or Type 1 program; Options has no effect.
  void BuildFromType1(const TCFFFont& Source, int32_t Options = 0);
  // The cmap from Source's code map; a cmap the font already holds is kept when Source
  // has none.
  void BuildCMapFromSource(const TCFFFont& Source);

  // --- writing ---
  // Runs every table's Update (glyf drops the glyphs not in use).
  void UpdateTables();
  void SaveToStream(platform::TStream& Stream);
  void SaveToWOFF(platform::TStream& Stream);
  String AsWOFFFontFace(std::u16string_view FamilyName);
  void AddWOFFFontFace(std::u16string_view FamilyName, TFastString& Builder);
  // The same rule appended to Utf8 as UTF-8: a rule is mostly Base64, held in 8 bits.
  void AddWOFFFontFace(std::u16string_view FamilyName, std::string& Utf8);

  // --- subsetting (OTFFontSubset.cpp) ---
  // Makes the font the TrueType program a PDF file embeds for Glyphs: their outlines
  // and metrics with those of glyph 0 and of every component of a kept composite glyph,
  // renumbered in glyph order, and only head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm
  // and prep. Answers the old id of each glyph kept, in the new order (the new id of a
  // glyph is its place there); empty, with the font unchanged, when it has no TrueType
  // outlines. The font is for writing only afterwards.
  std::vector<uint16_t> SubsetForPdf(const std::vector<uint16_t>& Glyphs);

  // --- completion ---
  // Makes an embedded font usable on its own: the tables it lacks are made from Source,
  // and a cmap from Map when given.
  void CompleteTables(const TOTFSourceMetrics& Source, const std::vector<TOTFCodeRange>* Map);
  // sfnt bytes completed and written as WOFF.
  static std::vector<uint8_t> CompleteFontData(const std::vector<uint8_t>& Bytes, const TOTFSourceMetrics& Source,
                                               const std::vector<TOTFCodeRange>* Map);
  // sfnt bytes renamed (when FamilyName is not empty and the font has names), as WOFF.
  static std::vector<uint8_t> RenameFontData(const std::vector<uint8_t>& Bytes, std::u16string_view FamilyName);
  // sfnt or WOFF bytes, renamed like RenameFontData, as a plain sfnt file.
  static std::vector<uint8_t> ConvertToSfnt(const std::vector<uint8_t>& Bytes, std::u16string_view FamilyName);

  // --- outlines of OpenType fonts with CFF data ---
  // Builds the TrueType outlines and tables from the CFF program once, when the font
  // has one and has not built them yet. Writing the font calls it.
  void EnsureOutlines();
  // The same for the glyphs of a subset alone (with glyph 0 and the components of
  // composites): the other glyphs stay empty, their metrics zero. For a font about
  // to be subset to those glyphs (SubsetForPdf).
  void EnsureOutlinesFor(const std::vector<uint16_t>& Glyphs);
  bool OutlinesPending() const { return FOutlinesPending; }

  bool DecodeOutlines = false;   // glyf decodes every outline as it loads
  bool RawLayoutTables = false;  // kern, GPOS and GSUB stay bytes
  // Set before loading, for a font that is written again but shapes no text: GPOS is
  // read with every check of its model, subtable by subtable, and none of it is kept.
  bool CheckPositioningOnly = false;
  // Set before loading: an OpenType font with CFF outlines keeps them as they are until
  // EnsureOutlines; its metrics, cmap and layout tables are the file's meanwhile. A
  // TrueType font keeps glyf's bytes unread until then (or until SubsetForPdf reads
  // the glyphs it keeps).
  bool DeferOutlines = false;
  // Set before loading: only the tables with these tags are read (every table when
  // empty); the others are left out as if the file did not hold them.
  std::vector<uint32_t> OnlyTables;
  // Set before LoadFromBytes: tables kept as bytes without a class of their own (a CFF
  // program) refer to the bytes given, which must then outlive the font, instead of
  // copying them. A CJK face's CFF program is megabytes, of which a subset reads little.
  bool BorrowBytes = false;
  std::vector<std::unique_ptr<TOTFTable>> Tables;
  TOTFOffsetTable Header{};
  TOTFCMAPTable* cmap = nullptr;
  TOTFFontHeaderTable* head = nullptr;
  TOTFHHeaderTable* hhea = nullptr;
  TOTFMaxProfileTable* maxp = nullptr;
  TOTFNameTable* name = nullptr;
  TOTFHMetricsTable* hmtx = nullptr;
  TOTFOS2Table* OS2 = nullptr;
  TOTFPostScriptTable* post = nullptr;
  TOTFLocaTable* loca = nullptr;
  TOTFGlyphTable* glyf = nullptr;
  TOTFGPOSTable* GPOS = nullptr;
  TOTFGSUBTable* GSUB = nullptr;
  TOTFKerningTable* kern = nullptr;
  TOTFUnknownTable* CFF = nullptr;
  TOTFCPALTable* CPAL = nullptr;
  TOTFCOLRTable* COLR = nullptr;
  std::vector<TOTFTableRec> Directory;
  String FontName;
  // Bit gid mod 8 of byte gid div 8; empty means every glyph is used.
  std::vector<uint8_t> UsedGlyphs;

 private:
  void ClearReferences(const TOTFTable* Table);
  // Empties the cmap and fills it from the code map: format 4, or format 12 (with a
  // format 4 companion below Format4MaxRecords records) for codes past 0xFFFF or more
  // records than Format4MaxRecords; the closing range 0xFFFF goes to the format 4.
  static void BuildCMapFromRanges(TOTFCMAPTable& Cmap, const std::vector<TOTFCodeRange>& Map,
                                  size_t Format4MaxRecords, bool SortMain);
  // The tables in writing order, one per tag.
  std::vector<TOTFTable*> WritingOrder() const;
  void LoadFace(std::span<const uint8_t> Bytes, uint32_t FaceIndex, bool Borrow);
  void LoadTables(std::span<const uint8_t> Bytes, bool Borrow);
  // Builds the pending outlines; with Only, the charstrings of those glyphs alone (the
  // others stay empty, their metrics unset), for a font about to be subset.
  void BuildPendingOutlines(const std::vector<char>* Only);
  bool FOutlinesPending = false;
  // While BuildFromType1 runs for a subset: the glyphs whose charstrings run.
  const std::vector<char>* FBuildOnly = nullptr;
};

}  // namespace vyk
