/*
 * Sorts a font's glyphs into classes from its GDEF table, so that a layout lookup can tell which
 * glyphs to pass over. The constructor parses the table once into two class definitions and a list
 * of mark sets. Skips then asks ClassOf for a glyph's class and tests it against the lookup's
 * flags. Where no glyph classes were loaded, the character's Unicode category decides instead.
 */
#include "vyk/htfonts/OTFGlyphDefinition.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFFont.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/OTFTable.h"

namespace vyk {

namespace {

// Entries one class definition or mark set may hold.
constexpr uint64_t kGlyphDefinitionBudget = uint64_t{1} << 20;

// Compares before subtracting, as the unsigned budget would otherwise wrap round to a huge value.
void Spend(uint64_t& Budget, uint64_t N) {
  if (N > Budget) throw EHtFontException(std::string_view("Glyph classes hold more entries than are read"));
  Budget -= N;
}

// Goes by general category, not combining class, so spacing vowel signs of combining class 0 count
// as marks too.
bool IsCombiningMark(uint32_t Code) {
  const int8_t type = u_charType(static_cast<UChar32>(Code));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

}  // namespace

// Both formats end up as ranges sorted by First, which ClassOf's binary search needs. Class 0 is
// never stored, since a glyph found in no range gets 0 anyway.
void TClassDefTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  FRanges.clear();
  const uint16_t format = Reader.U16();
  if (format == 1) {
    const uint16_t start = Reader.U16(), count = Reader.U16();
    Spend(Budget, count);
    Reader.Require(size_t{count} * 2, "glyph classes");
    for (uint32_t i = 0; i < count; ++i) {
      const uint16_t c = Reader.U16();
      const uint32_t g = uint32_t{start} + i;
      if (g > 0xFFFF) break;
      if (c == 0) continue;
      // Neighbours of one class share a range: start 10 with classes 1, 1, 0, 2 gives 10-11 in
      // class 1 and 13-13 in class 2.
      if (!FRanges.empty() && FRanges.back().Class == c && FRanges.back().Last + 1u == g)
        FRanges.back().Last = uint16_t(g);
      else
        FRanges.push_back({uint16_t(g), uint16_t(g), c});
    }
  } else if (format == 2) {
    const uint16_t count = Reader.U16();
    Spend(Budget, count);
    Reader.Require(size_t{count} * 6, "class ranges");
    for (uint16_t i = 0; i < count; ++i) {
      // A braced list evaluates left to right, so the three reads keep the stream's order.
      TRange r{Reader.U16(), Reader.U16(), Reader.U16()};
      if (r.Last >= r.First && r.Class != 0) FRanges.push_back(r);
    }
    std::stable_sort(FRanges.begin(), FRanges.end(), [](const TRange& a, const TRange& b) { return a.First < b.First; });
  }
  // Other formats: every glyph in class 0.
}

// The only candidate is the last range starting at or before Glyph. With ranges 10-11 and 13-13,
// glyph 12 steps back to 10-11, lies past its end and gets 0.
uint16_t TClassDefTable::ClassOf(uint16_t Glyph) const {
  auto it = std::upper_bound(FRanges.begin(), FRanges.end(), Glyph, [](uint16_t g, const TRange& r) { return g < r.First; });
  if (it == FRanges.begin()) return 0;
  --it;
  return Glyph <= it->Last ? it->Class : 0;
}

TOTFGlyphDefinition::TOTFGlyphDefinition(const TOTFFont* Font) {
  const auto* table = Font ? dynamic_cast<const TOTFUnknownTable*>(Font->FindTable(OTFTag("GDEF"))) : nullptr;
  // Twelve bytes cover the six 16-bit fields read up to markAttachClassDef.
  if (!table || table->Bytes().size() < 12) return;
  // A damaged GDEF leaves the glyphs classified by their characters.
  try {
    TOTFReader r(table->Bytes().data(), table->Bytes().size(), OTFTag("GDEF"));
    const uint16_t major = r.U16(), minor = r.U16();
    if (major != 1) return;
    const uint16_t glyphClassDef = r.U16();
    r.U16();  // attachment points
    r.U16();  // ligature carets
    const uint16_t markAttachClassDef = r.U16();
    const uint16_t markGlyphSets = minor >= 2 && r.Has(2) ? r.U16() : 0;
    uint64_t budget = kGlyphDefinitionBudget;
    // Clamping the offset keeps the subtraction from wrapping when it points past the table's end.
    auto at = [&](uint32_t Offset) { return r.Sub(Offset, r.Size() - std::min<size_t>(Offset, r.Size()), "GDEF"); };
    if (glyphClassDef) {
      TOTFReader c = at(glyphClassDef);
      FGlyphClasses.LoadFromStream(c, budget);
    }
    if (markAttachClassDef) {
      TOTFReader c = at(markAttachClassDef);
      FMarkAttachClasses.LoadFromStream(c, budget);
    }
    if (markGlyphSets) {
      TOTFReader sets = at(markGlyphSets);
      if (sets.U16() == 1) {
        const uint16_t count = sets.U16();
        Spend(budget, count);
        sets.Require(size_t{count} * 4, "mark glyph set offsets");
        for (uint16_t i = 0; i < count; ++i) {
          const uint32_t offset = sets.U32();
          TOTFReader c = sets.Sub(offset, sets.Size() - std::min<size_t>(offset, sets.Size()), "a mark glyph set");
          TCoverageTable coverage;
          coverage.LoadFromStream(c, budget);
          // A set's position here is the number lookups name it by, so sets are appended in file
          // order.
          FMarkSets.push_back(std::move(coverage.Glyphs));
        }
      }
    }
  } catch (const EHtFontException&) {
    // Drops whatever was loaded before the failure, so no half-read table is used.
    FGlyphClasses = {};
    FMarkAttachClasses = {};
    FMarkSets.clear();
  }
}

TGlyphClass TOTFGlyphDefinition::ClassOf(uint16_t Glyph, uint32_t Code) const {
  if (!FGlyphClasses.Empty()) return static_cast<TGlyphClass>(std::min<uint16_t>(FGlyphClasses.ClassOf(Glyph), 4));
  return IsCombiningMark(Code) ? gcMark : gcBase;
}

// For marks the first flag that applies decides: ignoring marks, then the filtering set, then the
// attachment type.
bool TOTFGlyphDefinition::Skips(uint16_t Glyph, uint32_t Code, uint16_t LookupFlag, uint16_t MarkFilteringSet) const {
  if (!(LookupFlag & (kLookupIgnoreBaseGlyphs | kLookupIgnoreLigatures | kLookupIgnoreMarks |
                      kLookupUseMarkFilteringSet | kLookupMarkAttachmentType)))
    return false;
  const TGlyphClass c = ClassOf(Glyph, Code);
  switch (c) {
    case gcBase: return LookupFlag & kLookupIgnoreBaseGlyphs;
    case gcLigature: return LookupFlag & kLookupIgnoreLigatures;
    case gcMark:
      if (LookupFlag & kLookupIgnoreMarks) return true;
      if (LookupFlag & kLookupUseMarkFilteringSet) {
        // A set number the font doesn't hold skips every mark.
        if (MarkFilteringSet >= FMarkSets.size()) return true;
        const auto& set = FMarkSets[MarkFilteringSet];
        return !std::binary_search(set.begin(), set.end(), Glyph);
      }
      // The flag's high byte is the attachment class to keep: 0x0300 skips marks outside class 3.
      if (LookupFlag & kLookupMarkAttachmentType)
        return FMarkAttachClasses.ClassOf(Glyph) != (LookupFlag >> 8);
      return false;
    default: return false;
  }
}

}  // namespace vyk
