// The layout tables' model on small tables made here: kerning pairs, substitutions,
// bounds on growth and nesting, raw tables, and ligatures added and written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/HtLayout.h"
#include "vyk/htfonts/OTFLayoutSubtables.h"
#include "vyk/htfonts/OTFLayoutTables.h"
#include "vyk/htfonts/UnicodeTables.h"

namespace vyk::tests {
namespace {

// A GSUB or GPOS table: script DFLT whose default language system lists the features
// given (indices into one feature, FeatureTag, that holds lookup 0 of LookupType).
TBytes LayoutTable(uint16_t LookupType, const TBytes& Subtable, const std::string& FeatureTag = "ccmp",
                   std::vector<uint16_t> FeatureIndices = {0}) {
  TBytesBuilder scripts;
  scripts.U16(1).Tag("DFLT").U16(8);  // script table at 8
  scripts.U16(4).U16(0);              // default language system at 4 from the script
  scripts.U16(0).U16(0xFFFF).U16(uint32_t(FeatureIndices.size()));
  for (uint16_t f : FeatureIndices) scripts.U16(f);
  TBytesBuilder features;
  features.U16(1).Tag(FeatureTag).U16(8).U16(0).U16(1).U16(0);
  TBytesBuilder lookups;
  lookups.U16(1).U16(4).U16(LookupType).U16(0).U16(1).U16(8).Bytes(Subtable);
  TBytesBuilder t;
  const uint32_t s = 10, f = s + uint32_t(scripts.B.size()), l = f + uint32_t(features.B.size());
  t.U32(0x00010000).U16(s).U16(f).U16(l).Bytes(scripts.B).Bytes(features.B).Bytes(lookups.B);
  return t.B;
}

TBytes Coverage(std::vector<uint16_t> Glyphs) {
  TBytesBuilder c;
  c.U16(1).U16(uint32_t(Glyphs.size()));
  for (uint16_t g : Glyphs) c.U16(g);
  return c.B;
}

TBytes FontWith(const TTableList& Extra) { return TrueTypeFont({Triangle(10), Triangle(20), Triangle(30), Triangle(40)}, Extra); }

THtLayout GlyphRun(TOTFFont& Font, std::vector<uint16_t> Glyphs, float Size = 1000) {
  THtLayout l;
  l.Reset(&Font, Size);
  for (uint16_t g : Glyphs) l.Glyphs.push_back({&Font, u' ', g});
  return l;
}

std::vector<uint16_t> GlyphsOf(const THtLayout& L) {
  std::vector<uint16_t> out;
  for (const auto& g : L.Glyphs) out.push_back(g.Glyph);
  return out;
}

// A kern table pair widens the first glyph's advance: the second glyph and all after
// it move, and a later pair does not undo an earlier one.
TEST(LayoutTables, KernPairWidensTheFirstGlyphsAdvance) {
  TBytesBuilder kern;
  kern.U16(0).U16(1).U16(0).U16(6 + 8 + 12).U16(0x0001).U16(2).U16(12).U16(1).U16(0);
  kern.U16(1).U16(2).U16(uint16_t(-50)).U16(2).U16(1).U16(uint16_t(-20));
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"kern", kern.B}}));
  ASSERT_NE(font.kern, nullptr);
  ASSERT_EQ(font.kern->Subtables.size(), 1u);
  THtLayout l = GlyphRun(font, {1, 2, 1, 3}, 2000);  // units per em 1000: twice the value
  font.kern->Apply(l);
  EXPECT_EQ(l.Glyphs[0].Advance, -100);
  EXPECT_EQ(l.Glyphs[1].Advance, -40);
  EXPECT_EQ(l.Glyphs[2].Advance, 0);
  for (const auto& g : l.Glyphs) EXPECT_EQ(g.XOffset, 0);
}

TEST(LayoutTables, RawTablesAreKeptAndNotApplied) {
  const TBytes gsub = LayoutTable(1, TBytesBuilder().U16(1).U16(6).U16(1).Bytes(Coverage({1})).B);
  TOTFFont raw;
  raw.RawLayoutTables = true;
  raw.LoadFromBytes(FontWith({{"GSUB", gsub}}));
  ASSERT_NE(raw.GSUB, nullptr);
  EXPECT_TRUE(raw.GSUB->Lookups.empty());
  THtLayout l = GlyphRun(raw, {1});
  raw.GSUB->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{1}));
  EXPECT_EQ(TableBytes(SavedSfnt(raw), "GSUB"), gsub);

  TOTFFont model;
  model.LoadFromBytes(FontWith({{"GSUB", gsub}}));
  model.GSUB->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{2}));
  EXPECT_EQ(TableBytes(SavedSfnt(model), "GSUB"), gsub);  // unchanged: the bytes as read
}

TEST(LayoutTables, FeatureListedTwiceRunsOnce) {
  const TBytes gsub = LayoutTable(1, TBytesBuilder().U16(1).U16(6).U16(1).Bytes(Coverage({1, 2})).B, "ccmp", {0, 0});
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GSUB", gsub}}));
  THtLayout l = GlyphRun(font, {1});
  font.GSUB->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{2}));
}

TEST(LayoutTables, MultipleSubstitutionGrowsWithinItsLimit) {
  // Glyph 1 becomes 1 1 2: every new 1 is substituted again, so only the limit ends it.
  TBytesBuilder sub;
  sub.U16(1).U16(8).U16(1).U16(8 + 6).Bytes(Coverage({1})).U16(3).U16(1).U16(1).U16(2);
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GSUB", LayoutTable(2, sub.B)}}));
  THtLayout one = GlyphRun(font, {3, 1});
  font.GSUB->Apply(one);
  EXPECT_LE(one.Glyphs.size(), kMinLayoutGlyphLimit);
  EXPECT_GT(one.Glyphs.size(), kMinLayoutGlyphLimit - 3);
  EXPECT_EQ(one.Glyphs[0].Glyph, 3);
  for (const auto& g : one.Glyphs) EXPECT_EQ(g.Code, u' ');
}

TEST(LayoutTables, ChainedLookupNamingItselfEnds) {
  // Format 3: input coverage {1}, one record running lookup 0 (itself) at position 0.
  TBytesBuilder sub;
  sub.U16(3).U16(0).U16(1).U16(16).U16(0).U16(1).U16(0).U16(0).Bytes(Coverage({1}));
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GSUB", LayoutTable(6, sub.B)}}));
  ASSERT_EQ(font.GSUB->Lookups.size(), 1u);
  THtLayout l = GlyphRun(font, {1, 2});
  font.GSUB->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{1, 2}));
}

// Class pair kerning: glyph 1 is in first class 1; glyphs 2 and 3 in second classes 1
// and 0. The value of the two classes goes to the first glyph.
TEST(LayoutTables, PairAdjustmentFormat2KernsByClass) {
  TBytesBuilder sub;
  // format, coverage, value formats (XAdvance, none), class defs, 2 x 2 classes
  sub.U16(2).U16(24).U16(4).U16(0).U16(30).U16(38).U16(2).U16(2);
  sub.U16(0).U16(0).U16(uint16_t(-10)).U16(uint16_t(-70));  // class 0 row, class 1 row
  sub.Bytes(Coverage({1, 2}));                                 // at 24
  sub.U16(1).U16(1).U16(1).U16(1);                             // at 30: glyph 1 in class 1
  sub.U16(1).U16(2).U16(2).U16(1).U16(0);                      // at 38: glyph 2 class 1, 3 class 0
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GPOS", LayoutTable(2, sub.B, "kern")}}));
  struct TCase {
    std::vector<uint16_t> Glyphs;
    float Advance;
  };
  const TCase cases[] = {{{1, 2}, -70}, {{1, 3}, -10}, {{2, 2}, 0}, {{3, 2}, 0}};
  for (const TCase& c : cases) {
    THtLayout l = GlyphRun(font, c.Glyphs);
    font.GPOS->Apply(l);
    EXPECT_EQ(l.Glyphs[0].Advance, c.Advance) << c.Glyphs[0] << "," << c.Glyphs[1];
    EXPECT_EQ(l.Glyphs[1].Advance, 0);
  }
}

TEST(LayoutTables, PairAdjustmentFormat1) {
  // Pair (1, 2): first glyph XAdvance -30, second XPlacement 5.
  TBytesBuilder sub;
  sub.U16(1).U16(12).U16(4).U16(1).U16(1).U16(18).Bytes(Coverage({1})).U16(1).U16(2).U16(uint16_t(-30)).U16(5);
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GPOS", LayoutTable(2, sub.B, "kern")}}));
  THtLayout l = GlyphRun(font, {1, 2, 1});
  font.GPOS->Apply(l);
  EXPECT_EQ(l.Glyphs[0].Advance, -30);
  EXPECT_EQ(l.Glyphs[1].XOffset, 5);
  EXPECT_EQ(l.Glyphs[2].Advance, 0);
}

// A released model keeps the table's bytes for writing and applies nothing; a damaged
// table still fails the font as it is read.
TEST(LayoutTables, ReleasedModelKeepsTheBytesOnly) {
  TBytesBuilder sub;
  sub.U16(1).U16(12).U16(4).U16(1).U16(1).U16(18).Bytes(Coverage({1})).U16(1).U16(2).U16(uint16_t(-30)).U16(5);
  const TBytes gpos = LayoutTable(2, sub.B, "kern");
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GPOS", gpos}}));
  ASSERT_FALSE(font.GPOS->Lookups.empty());
  ASSERT_TRUE(font.GPOS->HasFeature(OTFTag("kern")));
  font.GPOS->ReleaseModel();
  EXPECT_TRUE(font.GPOS->Lookups.empty());
  EXPECT_FALSE(font.GPOS->HasFeature(OTFTag("kern")));
  EXPECT_FALSE(font.GPOS->IsCovered(1));
  THtLayout l = GlyphRun(font, {1, 2});
  font.GPOS->Apply(l);
  EXPECT_EQ(l.Glyphs[0].Advance, 0);
  EXPECT_EQ(l.Glyphs[1].XOffset, 0);
  EXPECT_EQ(TableBytes(SavedSfnt(font), "GPOS"), gpos);
}

// "" when the file loads, else the font error; the GPOS bytes and what of its model is kept.
struct TLoadResult {
  std::string Error;
  TBytes Gpos;
  size_t ModelParts = 0;  // lookups, features and a covered glyph kept
  bool operator==(const TLoadResult&) const = default;
};

TLoadResult LoadWith(const TBytes& File, bool CheckOnly) {
  TLoadResult out;
  try {
    TOTFFont font;
    font.CheckPositioningOnly = CheckOnly;
    platform::TMemoryStream in(File);
    font.LoadFromStreamOrWOFF(in, 0);
    if (font.GPOS) {
      out.Gpos = font.GPOS->Data;
      out.ModelParts = font.GPOS->Lookups.size() + font.GPOS->Features.size() + (font.GPOS->IsCovered(1) ? 1 : 0);
    }
  } catch (const EHtFontException& e) {
    out.Error = e.what();
  }
  return out;
}

// Reading GPOS for its checks only refuses and accepts exactly the fonts the model
// does, keeps the same bytes, and keeps no model: over the font fixtures, the fuzz
// seeds, damaged forms of a real GPOS and small tables made here.
TEST(LayoutTables, CheckOnlyGivesTheModelsAnswers) {
  std::vector<std::pair<std::string, TBytes>> files;
  for (const char* dir : {"fonts", "fuzz/fonts"})
    for (const auto& e : std::filesystem::directory_iterator(::tests::DataDir() / dir)) {
      const std::string text = ::tests::ReadFileText(e.path());
      files.emplace_back(e.path().filename().string(), TBytes(text.begin(), text.end()));
    }
  const std::string caladea = ::tests::ReadFileText(::tests::DataDir() / "fonts" / "Caladea-Regular.ttf");
  const TBytes real(caladea.begin(), caladea.end());
  // The GPOS directory entry: its bytes overwritten at steps, and its length cut.
  size_t entry = 0;
  for (size_t at = 12; at + 16 <= real.size() && at < 12 + 16 * size_t{65535}; at += 16)
    if (std::equal(real.begin() + static_cast<ptrdiff_t>(at), real.begin() + static_cast<ptrdiff_t>(at + 4), "GPOS")) {
      entry = at;
      break;
    }
  ASSERT_NE(entry, 0u);
  auto u32 = [&](size_t At) {
    return uint32_t(real[At]) << 24 | uint32_t(real[At + 1]) << 16 | uint32_t(real[At + 2]) << 8 | real[At + 3];
  };
  const uint32_t offset = u32(entry + 8), length = u32(entry + 12);
  ASSERT_GT(LoadWith(real, false).ModelParts, 0u) << "the real font's GPOS has a model";
  for (uint32_t at = 0; at < length; at += std::max<uint32_t>(1, length / 300)) {
    TBytes damaged = real;
    damaged[offset + at] ^= 0xFF;
    files.emplace_back("flipped-" + std::to_string(at), damaged);
  }
  for (uint32_t cut : {0u, 2u, 4u, 10u, 11u, length / 7, length / 3, length / 2, length - 1}) {
    TBytes cutShort = real;
    for (int i = 0; i < 4; ++i) cutShort[entry + 12 + size_t(i)] = uint8_t(cut >> (24 - 8 * i));
    files.emplace_back("cut-" + std::to_string(cut), cutShort);
  }
  TBytesBuilder badCoverage;
  badCoverage.U16(1).U16(6).U16(1).U16(3).U16(0);
  files.emplace_back("bad-coverage", FontWith({{"GPOS", LayoutTable(1, badCoverage.B)}}));
  TBytesBuilder pairs;
  pairs.U16(1).U16(12).U16(4).U16(1).U16(1).U16(18).Bytes(Coverage({1})).U16(1).U16(2).U16(uint16_t(-30)).U16(5);
  files.emplace_back("pairs", FontWith({{"GPOS", LayoutTable(2, pairs.B, "kern")}}));
  TBytes pairsShort = LayoutTable(2, pairs.B, "kern");
  pairsShort.resize(pairsShort.size() - 3);
  files.emplace_back("pairs-short", FontWith({{"GPOS", pairsShort}}));

  size_t refused = 0, modelled = 0;
  for (const auto& [name, bytes] : files) {
    const TLoadResult model = LoadWith(bytes, false);
    TLoadResult checked = LoadWith(bytes, true);
    EXPECT_EQ(checked.ModelParts, 0u) << name << ": no model is kept";
    refused += !model.Error.empty();
    modelled += model.ModelParts > 0;
    checked.ModelParts = model.ModelParts;
    EXPECT_EQ(checked, model) << name << ": " << model.Error << " / " << checked.Error;
  }
  EXPECT_GT(refused, 20u);
  EXPECT_GT(modelled, 100u);

  // Substitutions keep their model: they are not what the setting is about.
  TBytesBuilder single;
  single.U16(1).U16(6).U16(1).Bytes(Coverage({1}));
  TOTFFont withGsub;
  withGsub.CheckPositioningOnly = true;
  withGsub.LoadFromBytes(FontWith({{"GSUB", LayoutTable(1, single.B)}}));
  ASSERT_NE(withGsub.GSUB, nullptr);
  EXPECT_EQ(withGsub.GSUB->Lookups.size(), 1u);
}

// Pair kerning read for the table's checks keeps none of its values, in both formats;
// read for shaping it keeps them all. The coverage is read either way.
TEST(LayoutTables, PairKerningReadForItsChecksKeepsNoValues) {
  TBytesBuilder first;
  first.U16(1).U16(12).U16(4).U16(1).U16(1).U16(18).Bytes(Coverage({1})).U16(1).U16(2).U16(uint16_t(-30)).U16(5);
  // Format 2: two classes a side, glyph 1 in class 1 of the first, glyph 2 of the second.
  TBytesBuilder second;
  second.U16(2).U16(40).U16(4).U16(0).U16(24).U16(32).U16(2).U16(2);
  second.U16(0).U16(0).U16(0).U16(uint16_t(-40));
  second.U16(1).U16(1).U16(1).U16(1).U16(1).U16(2).U16(1).U16(1).Bytes(Coverage({1}));
  TOTFFont font;
  font.LoadFromBytes(FontWith({}));
  for (const bool checking : {false, true}) {
    TOTFGPOSTable owner(&font);
    owner.CheckingOnly = checking;
    for (const TBytes* bytes : {&first.B, &second.B}) {
      SCOPED_TRACE(std::string(checking ? "checking" : "shaping") + ", format " + std::to_string((*bytes)[1]));
      TDoubleAdjustmentTable sub(&owner);
      TOTFReader r(bytes->data(), bytes->size());
      uint64_t budget = 1000;
      sub.LoadFromStream(r, budget);
      EXPECT_EQ(sub.Coverage.Glyphs, std::vector<uint16_t>{1});
      const size_t values = sub.PairSets.size() + sub.ClassValues.size();
      if (checking)
        EXPECT_EQ(values, 0u);
      else
        EXPECT_EQ(values, (*bytes)[1] == 1 ? 1u : 4u);
    }
  }
}

TEST(LayoutTables, LigaturesAddedAreWrittenAndReadBack) {
  TOTFFont font;
  font.LoadFromBytes(FontWith({}));
  auto* gsub = font.NewTable<TOTFGSUBTable>();
  font.GSUB = gsub;
  const uint16_t fi[] = {1, 2}, ffi[] = {1, 1, 2};
  gsub->AddLigature(ScriptTagValue("DFLT"), fi, 2, 3);
  gsub->AddLigature(ScriptTagValue("DFLT"), ffi, 3, 4);
  EXPECT_TRUE(gsub->Changed);
  THtLayout l = GlyphRun(font, {1, 2, 1, 1, 2});
  gsub->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{3, 4}));

  const TBytes saved = SavedSfnt(font);
  EXPECT_FALSE(TableBytes(saved, "GSUB").empty());
  TOTFFont again;
  again.LoadFromBytes(saved);
  ASSERT_NE(again.GSUB, nullptr);
  ASSERT_EQ(again.GSUB->Lookups.size(), 1u);
  EXPECT_EQ(again.GSUB->Features.size(), 1u);
  EXPECT_EQ(again.GSUB->Features[0].Number, kFeatureLiga);
  THtLayout m = GlyphRun(again, {1, 2, 1, 1, 2});
  again.GSUB->Apply(m);
  EXPECT_EQ(GlyphsOf(m), (std::vector<uint16_t>{3, 4}));
}

TEST(LayoutTables, BadCoverageFormatFailsTheFont) {
  TBytesBuilder sub;
  sub.U16(1).U16(6).U16(1).U16(3).U16(0);
  TOTFFont font;
  try {
    font.LoadFromBytes(FontWith({{"GSUB", LayoutTable(1, sub.B)}}));
    FAIL() << "loaded";
  } catch (const EHtFontException& e) {
    EXPECT_STREQ(e.what(), "Incorrect coverate format 3");
  }
}

TEST(LayoutTables, FeatureNumbers) {
  EXPECT_EQ(FeatureNumber("liga"), 53);
  EXPECT_EQ(FeatureNumber("aalt"), 0);
  EXPECT_EQ(FeatureNumber("zero"), 118);
  EXPECT_EQ(FeatureNumber("ss01"), kFeatureOther);
  const TFeatureSet d = DefaultLayoutFeatures();
  for (const char* on : {"ccmp", "locl", "rlig", "mark", "mkmk", "calt", "clig", "curs", "dist", "kern", "liga", "rclt",
                         "isol", "init", "medi", "fina", "half", "nukt", "ljmo"})
    EXPECT_TRUE(d[size_t(FeatureNumber(on))]) << on;
  for (const char* off : {"dlig", "hlig", "halt", "palt", "vhal", "vpal", "chws", "salt", "swsh", "smcp", "frac"})
    EXPECT_FALSE(d[size_t(FeatureNumber(off))]) << off;
  // Script groups: the joining forms for Arabic only, the Indic features for Indic scripts.
  const uint8_t latin = 1, arabic = 6, devanagari = 9;
  EXPECT_TRUE(FeatureAppliesToScript(FeatureNumber("liga"), latin));
  EXPECT_TRUE(FeatureAppliesToScript(FeatureNumber("liga"), arabic));
  EXPECT_FALSE(FeatureAppliesToScript(FeatureNumber("init"), latin));
  EXPECT_TRUE(FeatureAppliesToScript(FeatureNumber("init"), arabic));
  EXPECT_FALSE(FeatureAppliesToScript(FeatureNumber("half"), arabic));
  EXPECT_TRUE(FeatureAppliesToScript(FeatureNumber("half"), devanagari));
}

// A GDEF table whose glyph class definition makes glyph 4 a mark (class 3), glyph 3 a
// ligature.
TBytes GlyphClasses() {
  TBytesBuilder g;
  g.U16(1).U16(0).U16(12).U16(0).U16(0).U16(0);
  g.U16(2).U16(2).U16(3).U16(3).U16(2).U16(4).U16(4).U16(3);
  return g.B;
}

// GDEF 1.2: glyph 4 a mark (class 3) of mark attachment class 1; mark glyph set 0
// holds glyph 4, set 1 holds glyph 5.
TBytes GlyphClassesWithMarkSets() {
  TBytesBuilder g;
  g.U16(1).U16(2).U16(14).U16(0).U16(0).U16(30).U16(38);  // header (14 bytes)
  g.U16(2).U16(2).U16(3).U16(3).U16(2).U16(4).U16(4).U16(3);  // at 14: glyph classes
  g.U16(1).U16(4).U16(1).U16(1);                            // at 30: attachment classes
  g.U16(1).U16(2).U32(12).U32(18);                          // at 38: two mark sets
  g.U16(1).U16(1).U16(4);                                   // set 0: glyph 4
  g.U16(1).U16(1).U16(5);                                   // set 1: glyph 5
  return g.B;
}

// Lookup flags: a ligature whose lookup ignores marks forms over a mark between its
// components; the mark stays after it and joins its cluster. Without the flag the
// mark stops it; a mark filtering set or attachment class passes over the marks
// outside it.
TEST(LayoutTables, LigaturesPassOverMarksTheLookupIgnores) {
  TBytesBuilder liga;
  liga.U16(1).U16(8).U16(1).U16(14).Bytes(Coverage({1})).U16(1).U16(4).U16(3).U16(2).U16(2);
  struct TSetCase {
    uint16_t Flag, Set;
    std::vector<uint16_t> Expected;
  };
  const TSetCase sets[] = {
      {0x0010, 0, {1, 4, 2}},  // glyph 4 is in set 0: it stops the ligature
      {0x0010, 1, {3, 4}},     // not in set 1: passed over
      {0x0100, 0, {1, 4, 2}},  // attachment class 1: glyph 4's
      {0x0200, 0, {3, 4}},     // class 2: not glyph 4's
  };
  for (const TSetCase& c : sets) {
    // The lookup: type, flag, one subtable, then the mark filtering set when flag 0x10.
    TBytesBuilder lookup;
    lookup.U16(4).U16(c.Flag).U16(1).U16(c.Flag & 0x10 ? 10 : 8);
    if (c.Flag & 0x10) lookup.U16(c.Set);
    lookup.Bytes(liga.B);
    TBytesBuilder scripts;
    scripts.U16(1).Tag("DFLT").U16(8).U16(4).U16(0).U16(0).U16(0xFFFF).U16(1).U16(0);
    TBytesBuilder features;
    features.U16(1).Tag("liga").U16(8).U16(0).U16(1).U16(0);
    TBytesBuilder lookups;
    lookups.U16(1).U16(4).Bytes(lookup.B);
    TBytesBuilder t;
    const uint32_t so = 10, fo = so + uint32_t(scripts.B.size()), lo = fo + uint32_t(features.B.size());
    t.U32(0x00010000).U16(so).U16(fo).U16(lo).Bytes(scripts.B).Bytes(features.B).Bytes(lookups.B);
    TOTFFont font;
    font.LoadFromBytes(FontWith({{"GSUB", t.B}, {"GDEF", GlyphClassesWithMarkSets()}}));
    THtLayout l = GlyphRun(font, {1, 4, 2});
    font.GSUB->Apply(l);
    EXPECT_EQ(GlyphsOf(l), c.Expected) << c.Flag << " set " << c.Set;
  }

  // Ligature set of glyph 1: 1 + 2 -> 3.
  TBytesBuilder sub;
  sub.U16(1).U16(8).U16(1).U16(14).Bytes(Coverage({1})).U16(1).U16(4).U16(3).U16(2).U16(2);
  struct TCase {
    uint16_t Flag;
    std::vector<uint16_t> Expected;
  };
  const TCase cases[] = {{0x0008, {3, 4}}, {0x0000, {1, 4, 2}}, {0x0004, {1, 4, 2}}};
  for (const TCase& c : cases) {
    TBytes gsub = LayoutTable(4, sub.B, "liga");
    // The lookup flag word: after the lookup count (2), the lookup offset (2) and the type (2).
    const size_t lookupList = U16At(gsub, 8);
    gsub[lookupList + 4 + 2] = uint8_t(c.Flag >> 8), gsub[lookupList + 4 + 3] = uint8_t(c.Flag);
    TOTFFont font;
    font.LoadFromBytes(FontWith({{"GSUB", gsub}, {"GDEF", GlyphClasses()}}));
    THtLayout l = GlyphRun(font, {1, 4, 2});
    for (uint32_t i = 0; i < 3; ++i) l.Glyphs[i].Cluster = i;
    font.GSUB->Apply(l);
    EXPECT_EQ(GlyphsOf(l), c.Expected) << c.Flag;
    if (c.Expected.size() == 2) {
      EXPECT_EQ(l.Glyphs[0].Cluster, 0u);
      EXPECT_EQ(l.Glyphs[1].Cluster, 0u);  // the mark joins the ligature's cluster
    }
  }
}

// Features a shaper leaves off unless asked do not apply: a GPOS halt feature (which
// would halve the advance of CJK punctuation) and a GSUB dlig feature, until the
// layout turns them on.
TEST(LayoutTables, DiscretionaryFeaturesApplyOnlyWhenAsked) {
  TBytesBuilder halt;  // single adjustment format 1: XAdvance -500 for glyph 1
  halt.U16(1).U16(8).U16(4).U16(uint16_t(-500)).Bytes(Coverage({1}));
  TBytesBuilder dlig;  // single substitution format 1: glyph 1 + 1
  dlig.U16(1).U16(6).U16(1).Bytes(Coverage({1}));
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GPOS", LayoutTable(1, halt.B, "halt")}, {"GSUB", LayoutTable(1, dlig.B, "dlig")}}));
  THtLayout l = GlyphRun(font, {1});
  font.GSUB->Apply(l);
  font.GPOS->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{1}));
  EXPECT_EQ(l.Glyphs[0].Advance, 0);
  THtLayout asked = GlyphRun(font, {1});
  asked.Features.set(size_t(FeatureNumber("halt")));
  asked.Features.set(size_t(FeatureNumber("dlig")));
  font.GSUB->Apply(asked);
  asked.Glyphs[0].Glyph = 1;
  font.GPOS->Apply(asked);
  EXPECT_EQ(asked.Glyphs[0].Advance, -500);
  THtLayout substituted = GlyphRun(font, {1});
  substituted.Features = asked.Features;
  font.GSUB->Apply(substituted);
  EXPECT_EQ(GlyphsOf(substituted), (std::vector<uint16_t>{2}));
}

// The kern table is left out when GPOS kerns: the same pairs would kern twice.
TEST(LayoutTables, KernTableStandsBackWhenGPOSKerns) {
  TBytesBuilder kern;
  kern.U16(0).U16(1).U16(0).U16(6 + 8 + 6).U16(0x0001).U16(1).U16(6).U16(0).U16(0).U16(1).U16(2).U16(uint16_t(-50));
  TBytesBuilder pair;  // pair (1, 2): first glyph XAdvance -30
  pair.U16(1).U16(12).U16(4).U16(0).U16(1).U16(18).Bytes(Coverage({1})).U16(1).U16(2).U16(uint16_t(-30));
  struct TCase {
    const char* Name;
    TTableList Tables;
    float Advance;
  };
  const TCase cases[] = {
      {"kern table alone", {{"kern", kern.B}}, -50},
      {"GPOS kern feature", {{"kern", kern.B}, {"GPOS", LayoutTable(2, pair.B, "kern")}}, -30},
      {"GPOS without kern", {{"kern", kern.B}, {"GPOS", LayoutTable(2, pair.B, "dist")}}, -50 - 30},
  };
  for (const TCase& c : cases) {
    TOTFFont font;
    font.LoadFromBytes(FontWith(c.Tables));
    THtLayout l = GlyphRun(font, {1, 2});
    font.ApplyFeatures(l);
    EXPECT_EQ(l.Glyphs[0].Advance - float(font.GetAdvance(1)), c.Advance) << c.Name;
  }
}

// Context lookups by class (format 2): glyph 1 followed by a glyph of class 1 (glyph 2)
// becomes glyph 3 through a nested single substitution; followed by glyph 3 (class 0)
// it stays.
TEST(LayoutTables, ContextByClassRunsItsLookupOnAMatch) {
  TBytesBuilder context;  // GSUB 5 format 2: coverage, class def, one class set per class
  context.U16(2).U16(12).U16(18).U16(2).U16(0).U16(28);
  context.Bytes(Coverage({1}));                       // at 12
  context.U16(1).U16(1).U16(2).U16(1).U16(1);         // at 18: glyphs 1, 2 in class 1
  context.U16(1).U16(4);                              // at 28: class set 1, one rule at 4
  context.U16(2).U16(1).U16(1).U16(0).U16(1);         // rule: input 2 glyphs (class 1), record (0, lookup 1)
  TBytesBuilder single;
  single.U16(1).U16(6).U16(2).Bytes(Coverage({1}));   // glyph 1 + 2
  // Two lookups: 0 the context (feature calt), 1 the substitution (no feature).
  TBytesBuilder scripts;
  scripts.U16(1).Tag("DFLT").U16(8).U16(4).U16(0).U16(0).U16(0xFFFF).U16(1).U16(0);
  TBytesBuilder features;
  features.U16(1).Tag("calt").U16(8).U16(0).U16(1).U16(0);
  TBytesBuilder lookups;
  const uint32_t first = 6, second = first + 8 + uint32_t(context.B.size());
  lookups.U16(2).U16(first).U16(second);
  lookups.U16(5).U16(0).U16(1).U16(8).Bytes(context.B);
  lookups.U16(1).U16(0).U16(1).U16(8).Bytes(single.B);
  TBytesBuilder t;
  const uint32_t so = 10, fo = so + uint32_t(scripts.B.size()), lo = fo + uint32_t(features.B.size());
  t.U32(0x00010000).U16(so).U16(fo).U16(lo).Bytes(scripts.B).Bytes(features.B).Bytes(lookups.B);
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GSUB", t.B}}));
  THtLayout l = GlyphRun(font, {1, 2, 1, 3});
  font.GSUB->Apply(l);
  EXPECT_EQ(GlyphsOf(l), (std::vector<uint16_t>{3, 2, 1, 3}));
}

}  // namespace
}  // namespace vyk::tests
