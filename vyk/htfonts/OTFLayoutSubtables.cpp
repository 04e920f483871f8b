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

// Components are the glyphs after Index that the lookup does not pass over; marks it
// passes over stay, after the ligature, and join its cluster.
bool TLigatureSubAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0 || static_cast<size_t>(k) >= LigatureSets.size()) return false;
  auto& glyphs = Layout.Glyphs;
  std::vector<size_t> at;
  for (const TLigature& l : LigatureSets[static_cast<size_t>(k)]) {
    at.clear();
    size_t i = Index;
    bool match = true;
    for (size_t j = 0; j < l.Components.size() && match; ++j) {
      i = Owner->NextGlyph(Layout, i);
      match = i < glyphs.size() && glyphs[i].Glyph == l.Components[j];
      at.push_back(i);
    }
    if (!match) continue;
    THtLayoutGlyph& first = glyphs[Index];
    first.Glyph = l.Glyph;
    first.Ligated = true;
    const size_t last = at.empty() ? Index : at.back();
    for (size_t j = Index + 1; j <= last; ++j) first.Cluster = std::min(first.Cluster, glyphs[j].Cluster);
    // A mark passed over between two components belongs to the component before it:
    // mark-to-ligature attachment puts it there.
    uint8_t component = 1;
    for (size_t j = Index + 1, c = 0; j <= last; ++j) {
      glyphs[j].Cluster = first.Cluster;
      if (c < at.size() && at[c] == j) {
        ++c;
        component = static_cast<uint8_t>(std::min<size_t>(c + 1, 255));
      } else {
        glyphs[j].LigatureComponent = component;
      }
    }
    // Unlike erasing the components one by one, which moves the rest of the run each
    // time, they leave the run together when the lookup has gone over it.
    for (size_t j : at) Owner->RemoveGlyph(glyphs[j]);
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

// --- GSUB 5 and 6, GPOS 7 and 8 ---

namespace {

std::vector<TSequenceLookupRecord> ReadRecords(TOTFReader& Reader, uint16_t Count, uint64_t& Budget) {
  Spend(Budget, Count);
  Reader.Require(size_t{Count} * 4, "sequence lookup records");
  std::vector<TSequenceLookupRecord> out(Count);
  for (auto& r : out) r = {Reader.U16(), Reader.U16()};
  return out;
}

std::vector<TCoverageTable> ReadCoverages(TOTFReader& Reader, const TOTFReader& Base, uint16_t Count, uint64_t& Budget) {
  Spend(Budget, Count);
  Reader.Require(size_t{Count} * 2, "coverage offsets");
  std::vector<TCoverageTable> out(Count);
  for (auto& c : out) {
    TOTFReader r = At(Base, Reader.U16());
    c.LoadFromStream(r, Budget);
  }
  return out;
}

}  // namespace

// https://learn.microsoft.com/typography/opentype/spec/gsub#lookuptype-5-contextual-substitution-subtable
// https://learn.microsoft.com/typography/opentype/spec/gsub#lookuptype-6-chained-contexts-substitution-subtable
std::vector<TChainedSubTable::TRule> TChainedSubTable::ReadRuleSet(TOTFReader& Set, uint64_t& Budget) const {
  const uint16_t n = Set.U16();
  Spend(Budget, n);
  Set.Require(size_t{n} * 2, "rule offsets");
  std::vector<TRule> rules;
  for (uint16_t i = 0; i < n; ++i) {
    TOTFReader r = At(Set, Set.U16());
    TRule rule;
    if (Chained) rule.Backtrack = ReadGlyphs(r, r.U16(), Budget);
    const uint16_t inputCount = r.U16();
    // A context rule gives its record count before the input, a chained one after all.
    const uint16_t contextRecords = Chained ? 0 : r.U16();
    if (inputCount > 0) rule.Input = ReadGlyphs(r, inputCount - 1u, Budget);
    if (Chained) rule.Lookahead = ReadGlyphs(r, r.U16(), Budget);
    rule.Records = ReadRecords(r, Chained ? r.U16() : contextRecords, Budget);
    rules.push_back(std::move(rule));
  }
  return rules;
}

void TChainedSubTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  if (Format == 1 || Format == 2) {
    const uint16_t coverage = Reader.U16();
    auto classes = [&](TClassDefTable& Classes) {
      // A null offset (a chain without backtrack or lookahead) puts every glyph in class 0.
      const uint16_t offset = Reader.U16();
      if (offset == 0) return;
      TOTFReader c = At(Reader, offset);
      Classes.LoadFromStream(c, Budget);
    };
    if (Format == 2) {
      if (Chained) classes(BacktrackClasses);
      classes(InputClasses);
      if (Chained) classes(LookaheadClasses);
    }
    const uint16_t count = Reader.U16();
    Spend(Budget, count);
    Reader.Require(size_t{count} * 2, "rule set offsets");
    std::vector<uint16_t> offsets(count);
    for (auto& o : offsets) o = Reader.U16();
    for (uint16_t o : offsets) {
      std::vector<TRule> rules;
      if (o != 0) {
        TOTFReader set = At(Reader, o);
        rules = ReadRuleSet(set, Budget);
      }
      RuleSets.push_back(std::move(rules));
    }
    TOTFReader c = At(Reader, coverage);
    Coverage.LoadFromStream(c, Budget);
  } else if (Format == 3) {
    if (Chained) {
      BacktrackCoverages = ReadCoverages(Reader, Reader, Reader.U16(), Budget);
      InputCoverages = ReadCoverages(Reader, Reader, Reader.U16(), Budget);
      LookaheadCoverages = ReadCoverages(Reader, Reader, Reader.U16(), Budget);
      Records = ReadRecords(Reader, Reader.U16(), Budget);
    } else {
      const uint16_t inputCount = Reader.U16(), recordCount = Reader.U16();
      InputCoverages = ReadCoverages(Reader, Reader, inputCount, Budget);
      Records = ReadRecords(Reader, recordCount, Budget);
    }
  }
}

bool TChainedSubTable::RunRecords(const std::vector<TSequenceLookupRecord>& Recs, std::vector<size_t>& Positions,
                                  THtLayout& Layout, int Depth) {
  // Deliberately bounded: a lookup may name a chained lookup that names it again.
  if (Depth >= kMaxLookupDepth) return false;
  bool any = false;
  for (const TSequenceLookupRecord& r : Recs) {
    if (r.SequenceIndex >= Positions.size()) continue;
    const size_t at = Positions[r.SequenceIndex];
    const size_t before = Layout.Glyphs.size();
    if (at < before) any |= Owner->ApplyLookup(r.LookupListIndex, Layout, at, Depth + 1);
    // Glyphs added or taken out at the position move the input glyphs after it.
    const std::ptrdiff_t grown = std::ptrdiff_t(Layout.Glyphs.size()) - std::ptrdiff_t(before);
    if (grown != 0)
      for (size_t& p : Positions)
        if (p > at) p = size_t(std::max<std::ptrdiff_t>(std::ptrdiff_t(at), std::ptrdiff_t(p) + grown));
  }
  return any;
}

// The input, lookahead and backtrack glyphs are those the running lookup does not pass
// over (lookup flags), each tested by Test(kind, index within its sequence, glyph).
namespace {

enum TSequenceKind { skBacktrack, skInput, skLookahead };

template <class TTest>
bool MatchSequence(const TOTFGPOSTable& Owner, const THtLayout& Layout, size_t Index, size_t InputCount,
                   size_t BacktrackCount, size_t LookaheadCount, TTest Test, std::vector<size_t>& Positions) {
  const auto& g = Layout.Glyphs;
  Positions.assign(1, Index);
  size_t i = Index;
  for (size_t k = 0; k < InputCount; ++k) {
    i = Owner.NextGlyph(Layout, i);
    if (i >= g.size() || !Test(skInput, k, g[i].Glyph)) return false;
    Positions.push_back(i);
  }
  for (size_t k = 0; k < LookaheadCount; ++k) {
    i = Owner.NextGlyph(Layout, i);
    if (i >= g.size() || !Test(skLookahead, k, g[i].Glyph)) return false;
  }
  i = Index;
  for (size_t k = 0; k < BacktrackCount; ++k) {
    i = Owner.PreviousGlyph(Layout, i);
    if (i == SIZE_MAX || !Test(skBacktrack, k, g[i].Glyph)) return false;
  }
  return true;
}

}  // namespace

bool TChainedSubTable::Apply(THtLayout& Layout, size_t Index, int Depth) {
  const uint16_t first = Layout.Glyphs[Index].Glyph;
  std::vector<size_t> positions;
  if (Format == 1 || Format == 2) {
    const int32_t k = Coverage.IndexOf(first);
    if (k < 0) return false;
    const size_t set = Format == 1 ? static_cast<size_t>(k) : InputClasses.ClassOf(first);
    if (set >= RuleSets.size()) return false;
    for (const TRule& rule : RuleSets[set]) {
      auto test = [&](int Kind, size_t At, uint16_t Glyph) {
        const std::vector<uint16_t>& seq = Kind == skInput ? rule.Input : Kind == skBacktrack ? rule.Backtrack : rule.Lookahead;
        if (Format == 1) return Glyph == seq[At];
        const TClassDefTable& c = Kind == skInput ? InputClasses : Kind == skBacktrack ? BacktrackClasses : LookaheadClasses;
        return c.ClassOf(Glyph) == seq[At];
      };
      if (MatchSequence(*Owner, Layout, Index, rule.Input.size(), rule.Backtrack.size(), rule.Lookahead.size(), test,
                        positions))
        return RunRecords(rule.Records, positions, Layout, Depth);
    }
    return false;
  }
  if (Format != 3 || InputCoverages.empty()) return false;
  if (InputCoverages[0].IndexOf(first) < 0) return false;
  auto test = [&](int Kind, size_t At, uint16_t Glyph) {
    const TCoverageTable& c = Kind == skInput       ? InputCoverages[At + 1]
                              : Kind == skBacktrack ? BacktrackCoverages[At]
                                                    : LookaheadCoverages[At];
    return c.IndexOf(Glyph) >= 0;
  };
  if (!MatchSequence(*Owner, Layout, Index, InputCoverages.size() - 1, BacktrackCoverages.size(),
                     LookaheadCoverages.size(), test, positions))
    return false;
  return RunRecords(Records, positions, Layout, Depth);
}

bool TChainedSubTable::SaveToStream(platform::TStream&) { return false; }

// --- GSUB 7 ---

void TExtSubTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  ExtensionLookupType = Reader.U16();
  const uint32_t offset = Reader.U32();
  // An extension of an extension is not followed.
  if (Format != 1 || ExtensionLookupType == (Owner->IsGSUB() ? 7 : 9)) return;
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

const TCoverageTable* TExtSubTable::StartCoverage() const { return Real ? Real->StartCoverage() : nullptr; }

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

// https://learn.microsoft.com/typography/opentype/spec/gpos#lookup-type-2-pair-adjustment-positioning-subtable
void TDoubleAdjustmentTable::LoadFromStream(TOTFReader& Reader, uint64_t& Budget) {
  Format = Reader.U16();
  const uint16_t coverage = Reader.U16();
  ValueFormat1 = Reader.U16();
  ValueFormat2 = Reader.U16();
  const bool keepValues = !(Owner && Owner->CheckingOnly);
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
      if (!keepValues) continue;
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
  } else if (Format == 2) {
    const uint16_t classDef1 = Reader.U16(), classDef2 = Reader.U16();
    Class1Count = Reader.U16();
    Class2Count = Reader.U16();
    const uint64_t n = uint64_t{Class1Count} * Class2Count;
    Spend(Budget, n);
    Reader.Require(n * (TKerningValueRecord::Size(ValueFormat1) + TKerningValueRecord::Size(ValueFormat2)),
                   "class pair records");
    if (keepValues) ClassValues.resize(n);
    for (auto& [v1, v2] : ClassValues) {
      v1.LoadFromStream(Reader, ValueFormat1);
      v2.LoadFromStream(Reader, ValueFormat2);
    }
    TOTFReader c1 = At(Reader, classDef1);
    Classes1.LoadFromStream(c1, Budget);
    TOTFReader c2 = At(Reader, classDef2);
    Classes2.LoadFromStream(c2, Budget);
  }
  TOTFReader c = At(Reader, coverage);
  Coverage.LoadFromStream(c, Budget);
}

// The second glyph is the next one the lookup does not pass over (a mark between two
// letters does not stop their kerning when the lookup ignores marks).
bool TDoubleAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  const int32_t k = Coverage.IndexOf(Layout.Glyphs[Index].Glyph);
  if (k < 0) return false;
  const size_t j = Owner->NextGlyph(Layout, Index);
  if (j >= Layout.Glyphs.size()) return false;
  const uint16_t second = Layout.Glyphs[j].Glyph;
  const TKerningValueRecord* v1 = nullptr;
  const TKerningValueRecord* v2 = nullptr;
  if (Format == 1) {
    if (static_cast<size_t>(k) >= PairSets.size()) return false;
    const auto& set = PairSets[static_cast<size_t>(k)];
    auto it = std::lower_bound(set.begin(), set.end(), second,
                               [](const TPairValue& p, uint16_t g) { return p.SecondGlyph < g; });
    if (it == set.end() || it->SecondGlyph != second) return false;
    v1 = &it->Value1;
    v2 = &it->Value2;
  } else if (Format == 2) {
    // Unlike leaving class kerning out, the pair of the two glyphs' classes applies.
    const uint16_t c1 = Classes1.ClassOf(Layout.Glyphs[Index].Glyph), c2 = Classes2.ClassOf(second);
    if (c1 >= Class1Count || c2 >= Class2Count || Coverage.IndexOf(Layout.Glyphs[Index].Glyph) < 0) return false;
    const auto& values = ClassValues[size_t{c1} * Class2Count + c2];
    v1 = &values.first;
    v2 = &values.second;
  } else {
    return false;
  }
  const float scale = ScaleOf(*this, Layout);
  AddValue(Layout.Glyphs[Index], *v1, scale);
  AddValue(Layout.Glyphs[j], *v2, scale);
  return true;
}

bool TDoubleAdjustmentTable::SaveToStream(platform::TStream&) { return false; }

// --- GPOS 4, 5 and 6 ---

// https://learn.microsoft.com/typography/opentype/spec/gpos#lookup-type-4-mark-to-base-attachment-positioning-subtable
// (types 5 and 6 share the layout: a mark coverage and array, then the attachment
// points of the glyph marks attach to)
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
  if (Kind != mkLigature) {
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
    return;
  }
  // A ligature attach table per ligature: componentCount, then per component one
  // anchor per class.
  Spend(Budget, baseCount);
  bases.Require(size_t{baseCount} * 2, "ligature attach offsets");
  for (uint16_t i = 0; i < baseCount; ++i) {
    TOTFReader lig = At(bases, bases.U16());
    const uint16_t components = lig.U16();
    Spend(Budget, uint64_t{components} * ClassCount);
    lig.Require(size_t{components} * ClassCount * 2, "component records");
    std::vector<TAnchor> anchors(size_t{components} * ClassCount);
    for (auto& a : anchors) {
      const uint16_t o = lig.U16();
      if (o) a = ReadAnchor(lig, o);
    }
    Bases.push_back(std::move(anchors));
  }
}

// At a mark: the glyph it attaches to is the nearest one before it that is not a mark
// (for mark-to-mark, the mark right before it that the lookup does not pass over). The
// mark is drawn with its anchor on that glyph's: its offset is the glyph's offset, the
// distance between the two anchors and the distance between the two pens.
bool TMarktoBaseAdjustmentTable::Apply(THtLayout& Layout, size_t Index, int) {
  auto& glyphs = Layout.Glyphs;
  const int32_t m = MarkCoverage.IndexOf(glyphs[Index].Glyph);
  if (m < 0 || static_cast<size_t>(m) >= Marks.size()) return false;
  size_t j = SIZE_MAX;
  if (Kind == mkMark) {
    j = Owner->PreviousGlyph(Layout, Index);
    if (j == SIZE_MAX || !Owner->IsMark(glyphs[j])) return false;
  } else {
    for (size_t k = Index; k-- > 0;)
      if (!Owner->IsMark(glyphs[k])) {
        j = k;
        break;
      }
    if (j == SIZE_MAX) return false;
  }
  const int32_t b = Coverage.IndexOf(glyphs[j].Glyph);
  if (b < 0 || static_cast<size_t>(b) >= Bases.size()) return false;
  const TMarkRecord& mark = Marks[static_cast<size_t>(m)];
  if (mark.Class >= ClassCount) return false;
  const std::vector<TAnchor>& anchors = Bases[static_cast<size_t>(b)];
  const TAnchor* base = nullptr;
  if (Kind == mkLigature) {
    // A mark the ligature's forming passed over attaches to its own component; one that
    // follows the ligature to the last component that has an anchor for its class.
    const size_t components = anchors.size() / std::max<size_t>(ClassCount, 1);
    const size_t own = glyphs[Index].LigatureComponent;
    if (own >= 1 && own <= components && anchors[(own - 1) * ClassCount + mark.Class].Format != 0)
      base = &anchors[(own - 1) * ClassCount + mark.Class];
    for (size_t c = components; c-- > 0 && !base;)
      if (anchors[c * ClassCount + mark.Class].Format != 0) base = &anchors[c * ClassCount + mark.Class];
  } else if (anchors[mark.Class].Format != 0) {
    base = &anchors[mark.Class];
  }
  if (!base) return false;
  const float scale = ScaleOf(*this, Layout);
  float pens = 0;  // the attaching glyph's pen less the mark's
  if (Layout.RightToLeft())
    for (size_t k = j + 1; k <= Index; ++k) pens += glyphs[k].Advance;
  else
    for (size_t k = j; k < Index; ++k) pens -= glyphs[k].Advance;
  THtLayoutGlyph& g = glyphs[Index];
  g.XOffset = glyphs[j].XOffset + (base->X - mark.Anchor.X) * scale + pens;
  g.YOffset = glyphs[j].YOffset + (base->Y - mark.Anchor.Y) * scale;
  return true;
}

}  // namespace vyk
