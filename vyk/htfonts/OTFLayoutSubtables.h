// The lookup subtables the layout model reads: GSUB 1, 2, 3, 4, 6 and 7; GPOS 1, 2
// and 4.
#pragma once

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

// GSUB 6: chained contexts, format 1 (glyph sequences) and 3 (coverages).
class TChainedSubTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  struct TRule {
    std::vector<uint16_t> Backtrack, Input, Lookahead;  // Input without the first glyph
    std::vector<TSequenceLookupRecord> Records;
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  bool SaveToStream(platform::TStream& Stream) override;
  const TCoverageTable* MainCoverage() const override {
    if (Format != 3) return &Coverage;
    return InputCoverages.empty() ? nullptr : &InputCoverages[0];
  }
  // Format 1.
  std::vector<std::vector<TRule>> RuleSets;
  // Format 3: the first input coverage is the main coverage.
  std::vector<TCoverageTable> BacktrackCoverages, InputCoverages, LookaheadCoverages;
  std::vector<TSequenceLookupRecord> Records;

 private:
  bool RunRecords(const std::vector<TSequenceLookupRecord>& Recs, THtLayout& Layout, size_t Index, int Depth);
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

// GPOS 2: pair adjustment; format 1 pair sets, format 2 read as far as its header.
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
  std::vector<std::vector<TPairValue>> PairSets;  // sorted by the second glyph
};

// GPOS 4: mark to base; the base coverage is the main coverage.
class TMarktoBaseAdjustmentTable : public TLookupSubtable {
 public:
  using TLookupSubtable::TLookupSubtable;
  struct TMarkRecord {
    uint16_t Class = 0;
    TAnchor Anchor;
  };
  bool Apply(THtLayout& Layout, size_t Index, int Depth) override;
  void LoadFromStream(TOTFReader& Reader, uint64_t& Budget) override;
  TCoverageTable MarkCoverage;
  uint16_t ClassCount = 0;
  std::vector<TMarkRecord> Marks;
  std::vector<std::vector<TAnchor>> Bases;  // one anchor per class
};

}  // namespace vyk
