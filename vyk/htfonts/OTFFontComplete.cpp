// Completing embedded fonts into fonts that stand on their own, and renaming them.
#include <algorithm>
#include <cstdlib>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/CMAPFormat12Table.h"
#include "vyk/htfonts/CMAPFormat4Table.h"
#include "vyk/htfonts/OTFByteOrder.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFLocaTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"

namespace vyk {

namespace {

// A code map with more records than this goes into a format 12 subtable; up to one
// fewer also get a format 4 companion.
constexpr size_t kFormat4MaxRecords = 8100;

void SetDefaultPanose(TOTFOS2Table& OS2) {
  OS2.panose[0] = 2;
  OS2.panose[2] = 10;
  OS2.panose[3] = 3;
}

int16_t Scaled(int32_t Value, int32_t UnitsPerEm) {
  // Truncates toward zero, as integer division does.
  return static_cast<int16_t>(int64_t{Value} * UnitsPerEm / 1000);
}

}  // namespace

void TOTFFont::BuildCMapFromRanges(TOTFCMAPTable& Cmap, const std::vector<TOTFCodeRange>& Map,
                                   size_t Format4MaxRecords, bool SortMain) {
  Cmap.KeepFormat(100);  // no subtable has format 100: this empties the table
  const bool high = std::any_of(Map.begin(), Map.end(), [](const TOTFCodeRange& r) { return r.Last > 0xFFFF; });
  TCMAPFormatTable* main = nullptr;
  TCMAPFormatTable* companion = nullptr;
  if (high || Map.size() > Format4MaxRecords) {
    if (Map.size() < Format4MaxRecords) companion = Cmap.AddTable(std::make_unique<TCMAPFormat4Table>());
    main = Cmap.AddTable(std::make_unique<TCMAPFormat12Table>());
  } else {
    main = Cmap.AddTable(std::make_unique<TCMAPFormat4Table>());
  }
  for (const TOTFCodeRange& r : Map) {
    main->AddRange(r.First, r.Last, static_cast<int32_t>(r.Glyph));
    if (companion && r.Last < 0xFFFF) companion->AddRange(r.First, r.Last, static_cast<int32_t>(r.Glyph));
  }
  if (TCMAPFormatTable* f4 = main->Format == 4 ? main : companion) f4->AddRange(0xFFFF, 0xFFFF, 0x10000);
  if (SortMain) main->Sort();
}

void TOTFFont::CompleteTables(const TOTFSourceMetrics& Source, const std::vector<TOTFCodeRange>* Map) {
  EnsureOutlines();
  Header.sfntVersion = 0x00010000;
  DeleteTable(OTFTag("DSIG"));

  if (!cmap) cmap = NewTable<TOTFCMAPTable>();
  if (Map) BuildCMapFromRanges(*cmap, *Map, kFormat4MaxRecords, false);

  if (!head) {
    head = NewTable<TOTFFontHeaderTable>();
    head->majorVersion = 1;
    head->minorVersion = 0;
    head->magicNumber = 0x5F0F3CF5;
    head->flags = 11;
    head->lowestRecPPEM = 8;
    head->fontDirectionHint = 2;
    head->unitsPerEm = 2048;
  }
  if (!hhea) {
    hhea = NewTable<TOTFHHeaderTable>();
    hhea->majorVersion = 1;
    hhea->minorVersion = 0;
    hhea->caretSlopeRise = 1;
  }
  if (!post) {
    post = NewTable<TOTFPostScriptTable>();
    post->version = 0x00030000;
    post->underlinePosition = static_cast<int16_t>(Source.UnderlinePosition);
    post->underlineThickness = static_cast<int16_t>(Source.UnderlineThickness);
    post->italicAngle = static_cast<int32_t>(static_cast<uint32_t>(Source.ItalicAngle) << 16);
  }
  if (!OS2) {
    OS2 = NewTable<TOTFOS2Table>();
    OS2->version = 4;
    OS2->usWeightClass = 400;
    OS2->usWidthClass = 5;
    OS2->xAvgCharWidth = static_cast<int16_t>(hhea->advanceWidthMax >> 1);
    OS2->ulCodePageRange1 = 1;
    OS2->sxHeight = static_cast<int16_t>(std::abs(int64_t{Source.Ascent}) / 2);
    OS2->sCapHeight = 0;
    OS2->usDefaultChar = 32;
    OS2->usBreakChar = 32;
    SetDefaultPanose(*OS2);
  }
  OS2->ulUnicodeRange1 = 0x80000001;
  OS2->ulUnicodeRange2 = OS2->ulUnicodeRange3 = OS2->ulUnicodeRange4 = 0;
  OS2->usFirstCharIndex = 0;
  OS2->usLastCharIndex = static_cast<uint16_t>(cmap->LastCode());

  const int32_t units = head->unitsPerEm;
  hhea->ascender = Scaled(Source.Ascent, units);
  hhea->descender = Scaled(Source.Descent, units);
  OS2->sTypoAscender = hhea->ascender;
  OS2->sTypoDescender = hhea->descender;
  OS2->usWinAscent = static_cast<uint16_t>(std::abs(int32_t{hhea->ascender}));
  OS2->usWinDescent = static_cast<uint16_t>(std::abs(int32_t{hhea->descender}));

  if (OS2->version < 4) {
    OS2->version = 4;
    OS2->sxHeight = hhea->ascender;
    OS2->sCapHeight = static_cast<int16_t>(OS2->usWinAscent + OS2->usWinDescent);
    OS2->usDefaultChar = 32;
    OS2->usBreakChar = 32;
    std::fill(std::begin(OS2->panose), std::end(OS2->panose), 0);
    SetDefaultPanose(*OS2);
    OS2->ulCodePageRange1 = 1;
    OS2->ulCodePageRange2 = 0;
  }

  if (name) {
    name->SetFamilyNames(Source.FontName);
  } else {
    name = NewTable<TOTFNameTable>();
    const String& fontName = Source.FontName;
    struct TEntry {
      uint16_t NameID;
      std::u16string_view Mac, Windows;
    };
    const TEntry entries[] = {{0, u"(c)", u"(c)"},       {1, fontName, fontName},      {2, u"Regular", u"Regular"},
                              {3, u"Vyk", u"Vyk"},       {4, fontName, fontName},      {5, u"1.0", u"Version 1.0"},
                              {6, fontName, fontName}};
    for (const TEntry& e : entries) name->AddName(1, 0, 0, e.NameID, OTFSingleByteName(e.Mac));
    for (const TEntry& e : entries) name->AddName(3, 1, 0x409, e.NameID, OTFTwoByteName(e.Windows));
  }

  if (!maxp) {
    maxp = NewTable<TOTFMaxProfileTable>();
    maxp->version = 0x00010000;
  }
  // Now a TrueType font, outlines in glyf need their offsets: glyf fills a new loca.
  if (glyf && !loca) loca = NewTable<TOTFLocaTable>();

  if (CFF) {
    RemoveTable(CFF);
    CFF = nullptr;
  }
}

// --- file-to-file services ---

namespace {

std::vector<uint8_t> WOFFBytes(TOTFFont& Font) {
  platform::TMemoryStream out;
  Font.SaveToWOFF(out);
  return out.Bytes();
}

}  // namespace

std::vector<uint8_t> TOTFFont::CompleteFontData(const std::vector<uint8_t>& Bytes, const TOTFSourceMetrics& Source,
                                                const std::vector<TOTFCodeRange>* Map) {
  TOTFFont font;
  font.RawLayoutTables = true;
  font.LoadFromBytes(Bytes);
  font.CompleteTables(Source, Map);
  return WOFFBytes(font);
}

std::vector<uint8_t> TOTFFont::RenameFontData(const std::vector<uint8_t>& Bytes, std::u16string_view FamilyName) {
  TOTFFont font;
  font.RawLayoutTables = true;
  font.LoadFromBytes(Bytes);
  if (!FamilyName.empty() && font.name) font.name->SetFamilyNames(FamilyName);
  return WOFFBytes(font);
}

std::vector<uint8_t> TOTFFont::ConvertToSfnt(const std::vector<uint8_t>& Bytes, std::u16string_view FamilyName) {
  TOTFFont font;
  font.RawLayoutTables = true;
  platform::TMemoryStream in(Bytes);
  font.LoadFromStreamOrWOFF(in);
  if (!FamilyName.empty() && font.name) font.name->SetFamilyNames(FamilyName);
  platform::TMemoryStream out;
  font.SaveToStream(out);
  return out.Bytes();
}

}  // namespace vyk
