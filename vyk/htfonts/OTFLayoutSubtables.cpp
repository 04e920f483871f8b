#include "vyk/htfonts/OTFLayoutSubtables.h"

#include <algorithm>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFFont.h"

namespace vyk {

namespace {

void Spend(uint64_t& Budget, uint64_t N) {
  if (N > Budget) throw EHtFontException(std::string_view("Layout table holds more entries than the model reads"));
  Budget -= N;
}

// A reader over the table from an offset of Reader's block to the block's end.
TOTFReader At(const TOTFReader& Reader, size_t Offset) {
  return Reader.Sub(Offset, Offset <= Reader.Size() ? Reader.Size() - Offset : 0, "a subtable");
}

std::vector<uint16_t> ReadGlyphs(TOTFReader& Reader, size_t Count, uint64_t& Budget) {
  Spend(Budget, Count);
  Reader.Require(Count * 2, "glyph ids");
  std::vector<uint16_t> out(Count);
  for (auto& g : out) g = Reader.U16();
  return out;
}

float ScaleOf(const TLookupSubtable& S, const THtLayout& Layout) {
  return Layout.Size / static_cast<float>(S.Owner->Font->UnitsPerEm());
}

void AddValue(THtLayoutGlyph& G, const TKerningValueRecord& V, float Scale) {
  G.XOffset += V.XPlacement * Scale;
  G.YOffset += V.YPlacement * Scale;
  G.Advance += V.XAdvance * Scale;
}

// Offsets written as placeholders and patched once their targets are written.
class TOffsetPatcher {
 public:
  TOffsetPatcher(platform::TStream& S) : FStream(S), FStart(S.Position()) {}
  int64_t Hole() {
    const int64_t at = FStream.Position();
    WriteU16(FStream, 0);
    return at;
  }
  void Patch(int64_t Hole) {
    const int64_t offset = FStream.Position() - FStart;
    if (offset > 0xFFFF) throw EHtFontException(std::string_view("Layout subtable too large to write"));
    const uint8_t bytes[2] = {uint8_t(offset >> 8), uint8_t(offset)};
    WriteBlockAt(FStream, Hole, bytes, 2);
  }
  platform::TStream& Stream() { return FStream; }

 private:
  platform::TStream& FStream;
  int64_t FStart;
};

void WriteCoverage(platform::TStream& S, const TCoverageTable& C) {
  // Format 2 when ranges of consecutive glyphs make it shorter.
  std::vector<std::pair<uint16_t, uint16_t>> ranges;
  for (uint16_t g : C.Glyphs) {
    if (!ranges.empty() && ranges.back().second + 1 == g) ranges.back().second = g;
    else ranges.emplace_back(g, g);
  }
  if (ranges.size() * 6 < C.Glyphs.size() * 2) {
    WriteU16(S, 2);
    WriteU16(S, static_cast<uint16_t>(ranges.size()));
    uint16_t index = 0;
    for (auto [first, last] : ranges) {
      WriteU16(S, first);
      WriteU16(S, last);
      WriteU16(S, index);
      index = static_cast<uint16_t>(index + (last - first + 1));
    }
  } else {
    WriteU16(S, 1);
    WriteWords(S, C.Glyphs, true);
  }
}

}  // namespace

// --- shared records ---

// https://learn.microsoft.com/typography/opentype/spec/chapter2#coverage-table
void TCoverageTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t count = Reader.U16();
  Glyphs.clear();
  if (Format == 1) {
    Glyphs = ReadGlyphs(Reader, count, Budget);
  } else if (Format == 2) {
    Reader.Require(size_t{count} * 6, "coverage ranges");
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t first = Reader.U16(), last = Reader.U16();
      Reader.U16();  // start coverage index
      if (last < first) continue;
      Spend(Budget, uint64_t{last} - first + 1);
      for (uint32_t g = first; g <= last; ++g) Glyphs.push_back(static_cast<uint16_t>(g));
    }
  } else {
    throw EHtFontException("Incorrect coverate format " + std::to_string(Format));
  }
}

int32_t TCoverageTable::IndexOf(uint16_t Glyph) const {
  auto it = std::lower_bound(Glyphs.begin(), Glyphs.end(), Glyph);
  if (it != Glyphs.end() && *it == Glyph) return static_cast<int32_t>(it - Glyphs.begin());
  return -1;
}

size_t TKerningValueRecord::Size(uint16_t AFormat) { return 2 * static_cast<size_t>(__builtin_popcount(AFormat & 0xFF)); }

void TKerningValueRecord::LoadFromStream(TOTFReader& Reader, uint16_t AFormat) {
  Format = AFormat;
  Reader.Require(Size(AFormat), "a value record");
  if (AFormat & 0x01) XPlacement = Reader.I16();
  if (AFormat & 0x02) YPlacement = Reader.I16();
  if (AFormat & 0x04) XAdvance = Reader.I16();
  if (AFormat & 0x08) YAdvance = Reader.I16();
  if (AFormat & 0x10) XPlaDevice = Reader.U16();
  if (AFormat & 0x20) YPlaDevice = Reader.U16();
  if (AFormat & 0x40) XAdvDevice = Reader.U16();
  if (AFormat & 0x80) YAdvDevice = Reader.U16();
}

namespace {

TAnchor ReadAnchor(const TOTFReader& Base, size_t Offset) {
  TOTFReader r = At(Base, Offset);
  TAnchor a;
  a.Format = r.U16();
  if (a.Format >= 1 && a.Format <= 3) {
    a.X = r.I16();
    a.Y = r.I16();
  }
  return a;
}

}  // namespace

bool TLookupSubtable::SaveToStream(platform::TStream&) { return false; }

void TLookupSubtable::MarkFeature(int Feature) {
  auto* gsub = static_cast<TOTFGSUBTable*>(Owner);
  if (const TCoverageTable* c = MainCoverage())
    for (uint16_t g : c->Glyphs)
      if (g < gsub->GlyphFeatures.size()) gsub->GlyphFeatures[g].set(static_cast<size_t>(Feature));
}

// --- GSUB 1 ---

void TSingleSubLookupTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t coverage = Reader.U16();
  if (Format == 1) {
    DeltaGlyphID = Reader.I16();
  } else if (Format == 2) {
    Substitutes = ReadGlyphs(Reader, Reader.U16(), Budget);
  } else {
    return;
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
}

bool TSingleSubLookupTable::Apply(THtLayout& Layout, size_t Index, int) {
  THtLayoutGlyph& g = Layout.Glyphs[Index];
  const int32_t k = Coverage.IndexOf(g.Glyph);
  if (k < 0) return false;
  if (Format == 1) {
    g.Glyph = static_cast<uint16_t>(g.Glyph + DeltaGlyphID);
    return true;
  }
  if (Format == 2 && static_cast<size_t>(k) < Substitutes.size()) {
    g.Glyph = Substitutes[static_cast<size_t>(k)];
    return true;
  }
  return false;
}

bool TSingleSubLookupTable::SaveToStream(platform::TStream& Stream) {
  TOffsetPatcher w(Stream);
  WriteU16(Stream, Format);
  const int64_t cov = w.Hole();
  if (Format == 1) WriteU16(Stream, static_cast<uint16_t>(DeltaGlyphID));
  else WriteWords(Stream, Substitutes, true);
  w.Patch(cov);
  WriteCoverage(Stream, Coverage);
  return true;
}

// --- GSUB 2 and 3 share the layout of sequences of glyph lists ---

namespace {

std::vector<std::vector<uint16_t>> ReadGlyphLists(TOTFReader& Reader, TCoverageTable& Coverage, uint64_t& Budget) {
  Reader.U16();  // format 1
  const uint16_t coverage = Reader.U16();
  const uint16_t count = Reader.U16();
  Spend(Budget, count);
  Reader.Require(size_t{count} * 2, "sequence offsets");
  std::vector<uint16_t> offsets(count);
  for (auto& o : offsets) o = Reader.U16();
  std::vector<std::vector<uint16_t>> lists;
  for (uint16_t o : offsets) {
    TOTFReader r = At(Reader, o);
    lists.push_back(ReadGlyphs(r, r.U16(), Budget));
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
  return lists;
}

void WriteGlyphLists(platform::TStream& Stream, const TCoverageTable& Coverage,
                     const std::vector<std::vector<uint16_t>>& Lists) {
  TOffsetPatcher w(Stream);
  WriteU16(Stream, 1);
  const int64_t cov = w.Hole();
  WriteU16(Stream, static_cast<uint16_t>(Lists.size()));
  std::vector<int64_t> holes;
  for (size_t i = 0; i < Lists.size(); ++i) holes.push_back(w.Hole());
  for (size_t i = 0; i < Lists.size(); ++i) {
    w.Patch(holes[i]);
    WriteWords(Stream, Lists[i], true);
  }
  w.Patch(cov);
  WriteCoverage(Stream, Coverage);
}

}  // namespace

void TMultiSubLookupTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = 1;
  Sequences = ReadGlyphLists(Reader, Coverage, Budget);
}

bool TMultiSubLookupTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0 || static_cast<size_t>(k) >= Sequences.size()) return false;
  const std::vector<uint16_t>& seq = Sequences[static_cast<size_t>(k)];
  if (seq.empty()) return false;
  if (seq.size() > 1 && Layout.Glyphs.size() + seq.size() - 1 > Owner->LayoutGlyphLimit) return false;
  const THtLayoutGlyph model = Layout.Glyphs[Index];
  Layout.Glyphs[Index].Glyph = seq[0];
  THtLayoutGlyph added = model;
  std::vector<THtLayoutGlyph> more;
  for (size_t j = 1; j < seq.size(); ++j) {
    added.Glyph = seq[j];
    more.push_back(added);
  }
  Layout.Glyphs.insert(Layout.Glyphs.begin() + static_cast<std::ptrdiff_t>(Index) + 1, more.begin(), more.end());
  return true;
}

bool TMultiSubLookupTable::SaveToStream(platform::TStream& Stream) {
  WriteGlyphLists(Stream, Coverage, Sequences);
  return true;
}

void TAlternateSubAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = 1;
  AlternateSets = ReadGlyphLists(Reader, Coverage, Budget);
}

bool TAlternateSubAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0 || static_cast<size_t>(k) >= AlternateSets.size() || AlternateSets[static_cast<size_t>(k)].empty())
    return false;
  Layout.Glyphs[Index].Glyph = AlternateSets[static_cast<size_t>(k)][0];
  return true;
}

bool TAlternateSubAdjustmentTable::SaveToStream(platform::TStream& Stream) {
  WriteGlyphLists(Stream, Coverage, AlternateSets);
  return true;
}

// --- GSUB 4 ---

void TLigatureSubAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t coverage = Reader.U16();
  const uint16_t count = Reader.U16();
  Spend(Budget, count);
  Reader.Require(size_t{count} * 2, "ligature set offsets");
  std::vector<uint16_t> offsets(count);
  for (auto& o : offsets) o = Reader.U16();
  for (uint16_t o : offsets) {
    TOTFReader set = At(Reader, o);
    const uint16_t n = set.U16();
    Spend(Budget, n);
    set.Require(size_t{n} * 2, "ligature offsets");
    std::vector<TLigature> ligatures;
    for (uint16_t i = 0; i < n; ++i) {
      TOTFReader lig = At(set, set.U16());
      TLigature l;
      l.Glyph = lig.U16();
      const uint16_t components = lig.U16();
      if (components > 0) l.Components = ReadGlyphs(lig, components - 1u, Budget);
      ligatures.push_back(std::move(l));
    }
    LigatureSets.push_back(std::move(ligatures));
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
}

bool TLigatureSubAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0 || static_cast<size_t>(k) >= LigatureSets.size()) return false;
  auto& glyphs = Layout.Glyphs;
  for (const TLigature& l : LigatureSets[static_cast<size_t>(k)]) {
    if (Index + l.Components.size() >= glyphs.size()) continue;
    bool match = true;
    for (size_t j = 0; j < l.Components.size() && match; ++j) match = glyphs[Index + 1 + j].Glyph == l.Components[j];
    if (!match) continue;
    glyphs[Index].Glyph = l.Glyph;
    glyphs.erase(glyphs.begin() + static_cast<std::ptrdiff_t>(Index) + 1,
                 glyphs.begin() + static_cast<std::ptrdiff_t>(Index + 1 + l.Components.size()));
    return true;
  }
  return false;
}

bool TLigatureSubAdjustmentTable::SaveToStream(platform::TStream& Stream) {
  TOffsetPatcher w(Stream);
  WriteU16(Stream, 1);
  const int64_t cov = w.Hole();
  WriteU16(Stream, static_cast<uint16_t>(LigatureSets.size()));
  std::vector<int64_t> setHoles;
  for (size_t i = 0; i < LigatureSets.size(); ++i) setHoles.push_back(w.Hole());
  for (size_t i = 0; i < LigatureSets.size(); ++i) {
    w.Patch(setHoles[i]);
    TOffsetPatcher set(Stream);
    WriteU16(Stream, static_cast<uint16_t>(LigatureSets[i].size()));
    std::vector<int64_t> holes;
    for (size_t j = 0; j < LigatureSets[i].size(); ++j) holes.push_back(set.Hole());
    for (size_t j = 0; j < LigatureSets[i].size(); ++j) {
      set.Patch(holes[j]);
      const TLigature& l = LigatureSets[i][j];
      WriteU16(Stream, l.Glyph);
      WriteU16(Stream, static_cast<uint16_t>(l.Components.size() + 1));
      WriteWords(Stream, l.Components);
    }
  }
  w.Patch(cov);
  WriteCoverage(Stream, Coverage);
  return true;
}

// --- GSUB 6 ---

namespace {

std::vector<TSequenceLookupRecord> ReadRecords(TOTFReader& Reader, uint16_t Count, uint64_t& Budget) {
  Spend(Budget, Count);
  Reader.Require(size_t{Count} * 4, "sequence lookup records");
  std::vector<TSequenceLookupRecord> out(Count);
  for (auto& r : out) r = {Reader.U16(), Reader.U16()};
  return out;
}

std::vector<TCoverageTable> ReadCoverages(TOTFReader& Reader, const TOTFReader& Base, uint64_t& Budget) {
  const uint16_t count = Reader.U16();
  Spend(Budget, count);
  Reader.Require(size_t{count} * 2, "coverage offsets");
  std::vector<TCoverageTable> out(count);
  for (auto& c : out) {
    TOTFReader r = At(Base, Reader.U16());
    c.LoadFromStream(r, Budget);
  }
  return out;
}

}  // namespace

void TChainedSubTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  if (Format == 1) {
    const uint16_t coverage = Reader.U16();
    const uint16_t count = Reader.U16();
    Spend(Budget, count);
    Reader.Require(size_t{count} * 2, "rule set offsets");
    std::vector<uint16_t> offsets(count);
    for (auto& o : offsets) o = Reader.U16();
    for (uint16_t o : offsets) {
      std::vector<TRule> rules;
      if (o != 0) {
        TOTFReader set = At(Reader, o);
        const uint16_t n = set.U16();
        Spend(Budget, n);
        set.Require(size_t{n} * 2, "rule offsets");
        for (uint16_t i = 0; i < n; ++i) {
          TOTFReader r = At(set, set.U16());
          TRule rule;
          rule.Backtrack = ReadGlyphs(r, r.U16(), Budget);
          const uint16_t inputCount = r.U16();
          if (inputCount > 0) rule.Input = ReadGlyphs(r, inputCount - 1u, Budget);
          rule.Lookahead = ReadGlyphs(r, r.U16(), Budget);
          rule.Records = ReadRecords(r, r.U16(), Budget);
          rules.push_back(std::move(rule));
        }
      }
      RuleSets.push_back(std::move(rules));
    }
    TOTFReader c = At(Reader, coverage);
    Coverage.LoadFromStream(c, Budget);
  } else if (Format == 3) {
    BacktrackCoverages = ReadCoverages(Reader, Reader, Budget);
    InputCoverages = ReadCoverages(Reader, Reader, Budget);
    LookaheadCoverages = ReadCoverages(Reader, Reader, Budget);
    Records = ReadRecords(Reader, Reader.U16(), Budget);
  }
}

bool TChainedSubTable::RunRecords(const std::vector<TSequenceLookupRecord>& Recs, THtLayout& Layout, size_t Index,
                                  int Depth) {
  // Deliberately bounded: a lookup may name a chained lookup that names it again.
  if (Depth >= kMaxLookupDepth) return false;
  bool any = false;
  for (const TSequenceLookupRecord& r : Recs) {
    const size_t at = Index + r.SequenceIndex;
    if (at < Layout.Glyphs.size()) any |= Owner->ApplyLookup(r.LookupListIndex, Layout, at, Depth + 1);
  }
  return any;
}

bool TChainedSubTable::Apply(THtLayout& Layout, size_t Index, int Depth) {
  const auto& g = Layout.Glyphs;
  if (Format == 1) {
    const int32_t k = Coverage.IndexOf(g[Index].Glyph);
    if (k < 0 || static_cast<size_t>(k) >= RuleSets.size()) return false;
    for (const TRule& rule : RuleSets[static_cast<size_t>(k)]) {
      if (rule.Backtrack.size() > Index || Index + rule.Input.size() + rule.Lookahead.size() >= g.size()) continue;
      bool match = true;
      for (size_t j = 0; j < rule.Input.size() && match; ++j) match = g[Index + 1 + j].Glyph == rule.Input[j];
      for (size_t j = 0; j < rule.Lookahead.size() && match; ++j)
        match = g[Index + 1 + rule.Input.size() + j].Glyph == rule.Lookahead[j];
      for (size_t j = 0; j < rule.Backtrack.size() && match; ++j) match = g[Index - 1 - j].Glyph == rule.Backtrack[j];
      if (match) return RunRecords(rule.Records, Layout, Index, Depth);
    }
    return false;
  }
  if (Format != 3 || InputCoverages.empty()) return false;
  const size_t in = InputCoverages.size(), ahead = LookaheadCoverages.size();
  if (BacktrackCoverages.size() > Index || Index + in + ahead > g.size()) return false;
  for (size_t j = 0; j < in; ++j)
    if (InputCoverages[j].IndexOf(g[Index + j].Glyph) < 0) return false;
  for (size_t j = 0; j < ahead; ++j)
    if (LookaheadCoverages[j].IndexOf(g[Index + in + j].Glyph) < 0) return false;
  for (size_t j = 0; j < BacktrackCoverages.size(); ++j)
    if (BacktrackCoverages[j].IndexOf(g[Index - 1 - j].Glyph) < 0) return false;
  return RunRecords(Records, Layout, Index, Depth);
}

bool TChainedSubTable::SaveToStream(platform::TStream&) { return false; }

// --- GSUB 7 ---

void TExtSubTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  ExtensionLookupType = Reader.U16();
  const uint32_t offset = Reader.U32();
  // An extension of an extension is not followed.
  if (Format != 1 || ExtensionLookupType == 7) return;
  Real = Owner->ReadSubtable(ExtensionLookupType, Reader, offset, Budget);
}

bool TExtSubTable::Apply(THtLayout& Layout, size_t Index, int Depth) {
  return Real ? Real->Apply(Layout, Index, Depth) : false;
}

bool TExtSubTable::SaveToStream(platform::TStream& Stream) { return Real && Real->SaveToStream(Stream); }

void TExtSubTable::MarkFeature(int Feature) {
  if (Real) Real->MarkFeature(Feature);
}

const TCoverageTable* TExtSubTable::MainCoverage() const { return Real ? Real->MainCoverage() : nullptr; }

// --- GPOS 1 ---

void TSingleAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t coverage = Reader.U16();
  ValueFormat = Reader.U16();
  if (Format == 1) {
    Values.resize(1);
    Values[0].LoadFromStream(Reader, ValueFormat);
  } else if (Format == 2) {
    const uint16_t count = Reader.U16();
    Spend(Budget, count);
    Values.resize(count);
    for (auto& v : Values) v.LoadFromStream(Reader, ValueFormat);
  } else {
    throw EHtFontException(std::string_view("Unknown single position adjustment format"));
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
}

bool TSingleAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0) return false;
  const size_t at = Format == 1 ? 0 : static_cast<size_t>(k);
  if (at >= Values.size()) return false;
  AddValue(Layout.Glyphs[Index], Values[at], ScaleOf(*this, Layout));
  return true;
}

bool TSingleAdjustmentTable::SaveToStream(platform::TStream&) { return false; }

// --- GPOS 2 ---

void TDoubleAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t coverage = Reader.U16();
  ValueFormat1 = Reader.U16();
  ValueFormat2 = Reader.U16();
  if (Format == 1) {
    const uint16_t count = Reader.U16();
    Spend(Budget, count);
    Reader.Require(size_t{count} * 2, "pair set offsets");
    std::vector<uint16_t> offsets(count);
    for (auto& o : offsets) o = Reader.U16();
    const size_t recordSize = 2 + TKerningValueRecord::Size(ValueFormat1) + TKerningValueRecord::Size(ValueFormat2);
    for (uint16_t o : offsets) {
      TOTFReader set = At(Reader, o);
      const uint16_t n = set.U16();
      Spend(Budget, n);
      set.Require(n * recordSize, "pair value records");
      std::vector<TPairValue> pairs(n);
      for (auto& p : pairs) {
        p.SecondGlyph = set.U16();
        p.Value1.LoadFromStream(set, ValueFormat1);
        p.Value2.LoadFromStream(set, ValueFormat2);
      }
      std::stable_sort(pairs.begin(), pairs.end(),
                       [](const TPairValue& a, const TPairValue& b) { return a.SecondGlyph < b.SecondGlyph; });
      PairSets.push_back(std::move(pairs));
    }
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
}

bool TDoubleAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  if (Format != 1 || Index + 1 >= Layout.Glyphs.size()) return false;
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0 || static_cast<size_t>(k) >= PairSets.size()) return false;
  const auto& set = PairSets[static_cast<size_t>(k)];
  const uint16_t second = Layout.Glyphs[Index + 1].Glyph;
  auto it = std::lower_bound(set.begin(), set.end(), second,
                             [](const TPairValue& p, uint16_t g) { return p.SecondGlyph < g; });
  if (it == set.end() || it->SecondGlyph != second) return false;
  const float scale = ScaleOf(*this, Layout);
  AddValue(Layout.Glyphs[Index], it->Value1, scale);
  AddValue(Layout.Glyphs[Index + 1], it->Value2, scale);
  return true;
}

bool TDoubleAdjustmentTable::SaveToStream(platform::TStream&) { return false; }

// --- GPOS 4 ---

void TMarktoBaseAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t markCoverage = Reader.U16(), baseCoverage = Reader.U16();
  ClassCount = Reader.U16();
  const uint16_t markArray = Reader.U16(), baseArray = Reader.U16();
  {
    TOTFReader r = At(Reader, markCoverage);
    MarkCoverage.LoadFromStream(r, Budget);
  }
  {
    TOTFReader r = At(Reader, baseCoverage);
    Coverage.LoadFromStream(r, Budget);
  }
  TOTFReader marks = At(Reader, markArray);
  const uint16_t markCount = marks.U16();
  Spend(Budget, markCount);
  marks.Require(size_t{markCount} * 4, "mark records");
  for (uint16_t i = 0; i < markCount; ++i) {
    TMarkRecord m;
    m.Class = marks.U16();
    m.Anchor = ReadAnchor(marks, marks.U16());
    Marks.push_back(m);
  }
  TOTFReader bases = At(Reader, baseArray);
  const uint16_t baseCount = bases.U16();
  Spend(Budget, uint64_t{baseCount} * ClassCount);
  bases.Require(size_t{baseCount} * ClassCount * 2, "base records");
  for (uint16_t i = 0; i < baseCount; ++i) {
    std::vector<TAnchor> anchors(ClassCount);
    for (auto& a : anchors) {
      const uint16_t o = bases.U16();
      if (o) a = ReadAnchor(bases, o);
    }
    Bases.push_back(std::move(anchors));
  }
}

bool TMarktoBaseAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  if (Index + 1 >= Layout.Glyphs.size()) return false;
  const int32_t b = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  const int32_t m = MarkCoverage.IndexOf(Layout.Glyphs[Index + 1].Glyph);
  if (b < 0 || m < 0 || static_cast<size_t>(b) >= Bases.size() || static_cast<size_t>(m) >= Marks.size()) return false;
  const TMarkRecord& mark = Marks[static_cast<size_t>(m)];
  if (mark.Class >= ClassCount) return false;
  const TAnchor& base = Bases[static_cast<size_t>(b)][mark.Class];
  const float scale = ScaleOf(*this, Layout);
  THtLayoutGlyph& g = Layout.Glyphs[Index + 1];
  // Unlike moving the mark by its anchor less the base's, the mark's anchor is put on
  // the base's; in a left-to-right run the mark's pen stands past the base's advance.
  g.XOffset += (base.X - mark.Anchor.X) * scale - (Layout.RightToLeft() ? 0 : Layout.Glyphs[Index].Advance);
  g.YOffset += (base.Y - mark.Anchor.Y) * scale;
  return true;
}

}  // namespace vyk
