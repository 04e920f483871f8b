// The layout tables' model on small tables made here: kerning pairs, substitutions,
// bounds on growth and nesting, raw tables, and ligatures added and written.
#include <gtest/gtest.h>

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

TEST(LayoutTables, KernPairSetsTheSecondGlyphsOffset) {
  TBytesBuilder kern;
  kern.U16(0).U16(1).U16(0).U16(6 + 8 + 6).U16(0x0001).U16(1).U16(6).U16(0).U16(0).U16(1).U16(2).U16(uint16_t(-50));
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"kern", kern.B}}));
  ASSERT_NE(font.kern, nullptr);
  ASSERT_EQ(font.kern->Subtables.size(), 1u);
  THtLayout l = GlyphRun(font, {1, 2, 2}, 2000);  // units per em 1000: twice the value
  font.kern->Apply(l);
  EXPECT_EQ(l.Glyphs[1].XOffset, -100);
  EXPECT_EQ(l.Glyphs[2].XOffset, 0);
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

TEST(LayoutTables, PairAdjustmentFormat2ChangesNothing) {
  TBytesBuilder sub;
  sub.U16(2).U16(18).U16(4).U16(0).U16(24).U16(24).U16(1).U16(1).U16(100).Bytes(Coverage({1}));
  sub.U16(1).U16(1).U16(1).U16(0);  // class definition: glyph 1 in class 0
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"GPOS", LayoutTable(2, sub.B, "kern")}}));
  THtLayout l = GlyphRun(font, {1, 2});
  font.GPOS->Apply(l);
  EXPECT_EQ(l.Glyphs[0].Advance, 0);
  EXPECT_EQ(l.Glyphs[0].XOffset, 0);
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
  EXPECT_EQ(d.count(), 39u);
  EXPECT_FALSE(d[size_t(FeatureNumber("isol"))]);
  EXPECT_TRUE(d[size_t(FeatureNumber("kern"))]);
}

}  // namespace
}  // namespace vyk::tests
