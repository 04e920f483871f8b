// Glyph classes for the layout tables: class definition tables and what the GDEF
// table says of each glyph (base, ligature, mark, component; mark attachment classes
// and mark glyph sets), which lookup flags test.
// https://learn.microsoft.com/typography/opentype/spec/chapter2#class-definition-table
// https://learn.microsoft.com/typography/opentype/spec/gdef
#pragma once

#include <cstdint>
#include <vector>

#include "vyk/htfonts/OTFByteOrder.h"

namespace vyk {

class TOTFFont;

// A class definition table (formats 1 and 2) as sorted ranges; glyphs in none have
// class 0.
class TClassDefTable {
 public:
  // Reader stands at the table's start; Budget bounds the ranges read.
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget);
  uint16_t ClassOf(uint16_t Glyph) const;
  bool Empty() const { return FRanges.empty(); }

  struct TRange {
    uint16_t First, Last, Class;
  };
  const std::vector<TRange>& Ranges() const { return FRanges; }

 private:
  std::vector<TRange> FRanges;
};

// GDEF glyph classes.
enum TGlyphClass : uint8_t { gcUnclassified = 0, gcBase = 1, gcLigature = 2, gcMark = 3, gcComponent = 4 };

// Lookup flag bits (https://learn.microsoft.com/typography/opentype/spec/chapter2#lookup-table).
inline constexpr uint16_t kLookupRightToLeft = 0x0001;
inline constexpr uint16_t kLookupIgnoreBaseGlyphs = 0x0002;
inline constexpr uint16_t kLookupIgnoreLigatures = 0x0004;
inline constexpr uint16_t kLookupIgnoreMarks = 0x0008;
inline constexpr uint16_t kLookupUseMarkFilteringSet = 0x0010;
inline constexpr uint16_t kLookupMarkAttachmentType = 0xFF00;

class TOTFGlyphDefinition {
 public:
  // From the font's GDEF table; without one (or without its glyph classes) a glyph is
  // a mark when its character is a combining mark (general category M), else a base.
  explicit TOTFGlyphDefinition(const TOTFFont* Font);

  // The glyph's class; Code, the character it stands for, classifies glyphs the table
  // leaves out.
  TGlyphClass ClassOf(uint16_t Glyph, uint32_t Code) const;
  // Whether a lookup with these flags (and mark filtering set) passes over the glyph.
  bool Skips(uint16_t Glyph, uint32_t Code, uint16_t LookupFlag, uint16_t MarkFilteringSet) const;
  bool HasGlyphClasses() const { return !FGlyphClasses.Empty(); }

 private:
  TClassDefTable FGlyphClasses;
  TClassDefTable FMarkAttachClasses;
  // Mark glyph sets, each sorted.
  std::vector<std::vector<uint16_t>> FMarkSets;
};

}  // namespace vyk
