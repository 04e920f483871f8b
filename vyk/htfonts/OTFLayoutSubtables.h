// The lookup subtables the layout model reads: GSUB 1 to 7; GPOS 1, 2, 4 to 9.
#pragma once

#include "vyk/htfonts/OTFGlyphDefinition.h"
#include "vyk/htfonts/OTFLayoutTables.h"

namespace vyk {

struct TSequenceLookupRecord {
  uint16_t SequenceIndex = 0;
  uint16_t LookupListIndex = 0;
};

// GSUB 1: format 1 adds a delta, format 2 replaces by the substitute at the coverage index.
class TSingleSubLookupTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  int16_t DeltaGlyphID = 0;
  std::vector<uint16_t> Substitutes;
};

// GSUB 2: a glyph becomes a sequence of glyphs.
class TMultiSubLookupTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  std::vector<std::vector<uint16_t>> Sequences;
};

// GSUB 3: a glyph becomes the first of its alternates.
class TAlternateSubAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  std::vector<std::vector<uint16_t>> AlternateSets;
};

// GSUB 4: a glyph and the components after it become one glyph.
class TLigatureSubAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  struct TLigature {
    uint16_t Glyph = 0;
    std::vector<uint16_t> Components;  // the components after the first
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  // One set per glyph of the coverage, in coverage order.
  std::vector<std::vector<TLigature>> LigatureSets;
};

// GSUB 5 and 6, GPOS 7 and 8: contexts and chained contexts, format 1 (glyph
// sequences), 2 (glyph classes) and 3 (coverages). A context without chaining has no
// backtrack or lookahead. On a match the sequence lookup records run their lookups at
// the matched input glyphs.
class TChainedSubTable : public TLookupSubtable {
 public:
  explicit TChainedSubTable(TOTFGPOSTable* AOwner, bool AChained = true) : TLookupSubtable(AOwner), Chained(AChained) {}
  struct TRule {
    // Glyph ids (format 1) or classes (format 2); Input without the first.
    std::vector<uint16_t> Backtrack, Input, Lookahead;
    std::vector<TSequenceLookupRecord> Records;
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  const TCoverageTable* MainCoverage() const override {
    if (Format != 3) return &Coverage;
    return InputCoverages.empty() ? nullptr : &InputCoverages[0];
  }
  bool Chained;
  // Formats 1 and 2: one rule set per covered glyph (format 1) or per input class of
  // the first glyph (format 2).
  std::vector<std::vector<TRule>> RuleSets;
  // Format 2.
  TClassDefTable BacktrackClasses, InputClasses, LookaheadClasses;
  // Format 3: the first input coverage is the main coverage.
  std::vector<TCoverageTable> BacktrackCoverages, InputCoverages, LookaheadCoverages;
  std::vector<TSequenceLookupRecord> Records;

 private:
  std::vector<TRule> ReadRuleSet(TOTFReader& Set, uint64_t& Budget) const;
  bool RunRecords(const std::vector<TSequenceLookupRecord>& Recs, std::vector<size_t>& Positions, THtLayout& Layout,
                  int Depth);
};

// GSUB 7: an extension holding a subtable of another type.
class TExtSubTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  void MarkFeature(int Feature) override;
  const TCoverageTable* MainCoverage() const override;
  const TCoverageTable* StartCoverage() const override;
  uint16_t ExtensionLookupType = 0;
  std::unique_ptr<TLookupSubtable> Real;
};

// GPOS 1: single adjustment.
class TSingleAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  uint16_t ValueFormat = 0;
  std::vector<TKerningValueRecord> Values;  // one (format 1) or one per covered glyph
};

// GPOS 2: pair adjustment; format 1 pair sets, format 2 class pairs.
class TDoubleAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  struct TPairValue {
    uint16_t SecondGlyph = 0;
    TKerningValueRecord Value1, Value2;
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  uint16_t ValueFormat1 = 0, ValueFormat2 = 0;
  std::vector<std::vector<TPairValue>> PairSets;  // format 1, sorted by the second glyph
  // Format 2: the two glyphs' classes and Class1Count x Class2Count value pairs.
  TClassDefTable Classes1, Classes2;
  uint16_t Class1Count = 0, Class2Count = 0;
  std::vector<std::pair<TKerningValueRecord, TKerningValueRecord>> ClassValues;
};

// GPOS 4, 5 and 6: a mark attached to the base, ligature or mark before it. The
// subtable applies at the mark; its base coverage is the main coverage.
class TMarktoBaseAdjustmentTable : public TLookupSubtable {
 public:
  enum TKind : uint8_t { mkBase, mkLigature, mkMark };
  explicit TMarktoBaseAdjustmentTable(TOTFGPOSTable* AOwner, TKind AKind = mkBase) : TLookupSubtable(AOwner), Kind(AKind) {}
  struct TMarkRecord {
    uint16_t Class = 0;
    TAnchor Anchor;
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  const TCoverageTable* StartCoverage() const override { return &MarkCoverage; }
  TKind Kind;
  TCoverageTable MarkCoverage;
  uint16_t ClassCount = 0;
  std::vector<TMarkRecord> Marks;
  // One anchor per class for each base (or mark); for a ligature, per component in
  // turn (component 0's classes, then component 1's ...).
  std::vector<std::vector<TAnchor>> Bases;
};

}  // namespace vyk
