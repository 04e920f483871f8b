// head, hmtx and maxp: reading, the summary fields recomputed from glyf, and the
// tables kept as bytes.
#include <gtest/gtest.h>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"

namespace vyk::tests {
namespace {

int64_t FixedClock() { return 3'000'000'000; }

class FontTables : public ::testing::Test {
 protected:
  void SetUp() override { TOTFFontHeaderTable::SetClock(FixedClock); }
  void TearDown() override { TOTFFontHeaderTable::SetClock(nullptr); }
};

TEST_F(FontTables, MaxpHalfVersionReadsAndWritesSixBytes) {
  TOTFFont font;
  font.LoadFromBytes(
      MakeSfnt({{"maxp", MaxpTable(7, false)}, {"head", HeadTable()}, {"hhea", HheaTable(0)}}, OTFTag("OTTO")));
  ASSERT_NE(font.maxp, nullptr);
  EXPECT_EQ(Val(font.maxp->version), 0x00005000u);
  EXPECT_EQ(Val(font.maxp->numGlyphs), 7);
  EXPECT_EQ(Val(font.maxp->maxPoints), 0);
  EXPECT_EQ(Val(font.maxp->maxComponentDepth), 0);
  const TBytes saved = TableBytes(SavedSfnt(font), "maxp");
  EXPECT_EQ(saved, (TBytes{0, 0, 0x50, 0, 0, 7}));
}

TEST_F(FontTables, MaxpAndHeadTakeTheirSummaryFromGlyf) {
  // Three glyphs; glyph 2 is a composite (-1 contours), the maxPoints read (99) stays
  // as it is larger than any glyph's.
  TBytes maxp = MaxpTable(3);
  maxp[6] = 0, maxp[7] = 99;  // maxPoints
  auto [glyf, loca] = GlyfAndLoca({Triangle(100), Triangle(300), Composite({0, 1})});
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"head", HeadTable(1000, 1)},
                               {"hhea", HheaTable(3)},
                               {"maxp", maxp},
                               {"hmtx", HmtxTable(3)},
                               {"loca", loca},
                               {"glyf", glyf}}));
  const TBytes file = SavedSfnt(font);
  const TBytes m = TableBytes(file, "maxp");
  ASSERT_EQ(m.size(), 32u);
  EXPECT_EQ(U16At(m, 4), 3);   // numGlyphs
  EXPECT_EQ(U16At(m, 6), 99);  // maxPoints: never below what was read
  EXPECT_EQ(U16At(m, 8), 1);   // maxContours: the composite's -1 does not count

  const TBytes h = TableBytes(file, "head");
  ASSERT_EQ(h.size(), 54u);
  EXPECT_EQ(int16_t(U16At(h, 36)), 0);    // xMin
  EXPECT_EQ(int16_t(U16At(h, 40)), 300);  // xMax
  EXPECT_EQ(int16_t(U16At(h, 42)), 300);  // yMax
  EXPECT_EQ(U16At(h, 50), 0);             // indexToLocFormat: short offsets suffice
  EXPECT_EQ(U32At(h, 24), 0u);  // created, low half of 64 bits: as read, not the clock
  EXPECT_EQ(U32At(h, 32), 0u);  // modified
  EXPECT_EQ(U32At(h, 12), 0x5F0F3CF5u);
}

int64_t LaterClock() { return 3'000'000'999; }

// The same font written twice, whatever the clock says in between, is the same file:
// head keeps the dates it was read with; a head made from nothing takes the clock's
// time when it is made. Checksums and checksumAdjustment are right in both forms.
TEST_F(FontTables, WritingTwiceGivesTheSameBytes) {
  const TBytes source = ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(source.empty());
  const TBytes sourceHead = TableBytes(source, "head");
  TOTFFont font;
  font.LoadFromBytes(source);
  const TBytes first = SavedSfnt(font), firstWOFF = SavedWOFF(font);
  TOTFFontHeaderTable::SetClock(LaterClock);
  EXPECT_EQ(SavedSfnt(font), first);
  EXPECT_EQ(SavedWOFF(font), firstWOFF);
  const TBytes h = TableBytes(first, "head");
  EXPECT_EQ(TBytes(h.begin() + 20, h.begin() + 36), TBytes(sourceHead.begin() + 20, sourceHead.begin() + 36));
  EXPECT_EQ(DirectoryText(first).find("bad"), std::string::npos) << DirectoryText(first);
  EXPECT_EQ(FileChecksum(first), 0xB1B0AFBAu);
  EXPECT_EQ(U32At(TableBytes(SavedSfnt(font), "head"), 8), font.head->checksumAdjustment);

  TOTFFont made;
  made.LoadFromBytes(MakeSfnt({{"CFF ", {1}}}, OTFTag("OTTO")));
  made.CompleteTables(TOTFSourceMetrics{u"Made", 800, -200, -100, 50, 0}, nullptr);
  TOTFFontHeaderTable::SetClock(FixedClock);
  const TBytes built = SavedSfnt(made);
  EXPECT_EQ(SavedSfnt(made), built);
  EXPECT_EQ(U32At(TableBytes(built, "head"), 24), 3'000'000'999u);  // the clock when head was made
  EXPECT_EQ(FileChecksum(built), 0xB1B0AFBAu);
}

TEST_F(FontTables, HeadMaximaNeverFallBelowZero) {
  TBytesBuilder d;
  d.U16(0).U16(0).U8(1).U16(0).U16(0);
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({GlyphBytes(1, -500, -400, -100, -50, d.B)}));
  const TBytes h = TableBytes(SavedSfnt(font), "head");
  EXPECT_EQ(int16_t(U16At(h, 36)), -500);
  EXPECT_EQ(int16_t(U16At(h, 38)), -400);
  EXPECT_EQ(int16_t(U16At(h, 40)), 0);
  EXPECT_EQ(int16_t(U16At(h, 42)), 0);
}

TEST_F(FontTables, HeadChoosesLongLocaForLargeGlyphData) {
  // 7 glyphs of 10,000 data bytes: 70,070 bytes with headers.
  std::vector<TBytes> glyphs(7, GlyphBytes(0, 0, 0, 0, 0, TBytes(10000, 0)));
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont(glyphs));
  const TBytes file = SavedSfnt(font);
  EXPECT_EQ(U16At(TableBytes(file, "head"), 50), 1);
  EXPECT_EQ(TableBytes(file, "loca").size(), 8u * 4);
}

TEST_F(FontTables, HmtxReadsLongMetricsThenBearings) {
  TBytesBuilder hmtx;
  hmtx.U16(500).U16(10).U16(600).U16(20).U16(700).U16(30);
  for (int i = 0; i < 7; ++i) hmtx.U16(uint32_t(-i));
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(3)}, {"maxp", MaxpTable(10)},
                               {"hmtx", hmtx.B}},
                              OTFTag("OTTO")));
  ASSERT_NE(font.hmtx, nullptr);
  ASSERT_EQ(font.hmtx->Metrics.size(), 3u);
  ASSERT_EQ(font.hmtx->LeftSideBearings.size(), 7u);
  EXPECT_EQ(font.hmtx->Metrics[1].advanceWidth, 600);
  EXPECT_EQ(font.hmtx->Metrics[2].lsb, 30);
  EXPECT_EQ(font.hmtx->LeftSideBearings[6], -6);
  EXPECT_EQ(font.GetAdvance(1), 600);
  EXPECT_EQ(font.GetAdvance(7), 700);  // past the long metrics: the last one
  EXPECT_EQ(TableBytes(SavedSfnt(font), "hmtx"), hmtx.B);
}

TEST_F(FontTables, HmtxWithoutMetricsGivesNoAdvance) {
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(4)},
                               {"hmtx", TBytes(8, 0)}, {"CFF ", {1}}},
                              OTFTag("OTTO")));
  EXPECT_EQ(font.GetAdvance(0), 0);
}

TEST_F(FontTables, HmtxShorterThanItsMetricsIsRefused) {
  TOTFFont font;
  EXPECT_THROW(font.LoadFromBytes(MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(3)}, {"maxp", MaxpTable(3)},
                                            {"hmtx", TBytes(10, 0)}, {"CFF ", {1}}},
                                           OTFTag("OTTO"))),
               EHtFontException);
}

TEST_F(FontTables, UnknownTablesAreWrittenByteForByteAfterTheKnownOnes) {
  const TBytes odd = {1, 2, 3, 4, 5, 6, 7};
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"zzzz", odd}, {"head", HeadTable()}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)},
                               {"CFF ", {1, 0, 4, 1}}},
                              OTFTag("OTTO")));
  const TBytes file = SavedSfnt(font);
  EXPECT_EQ(TableBytes(file, "zzzz"), odd);
  EXPECT_EQ(TableBytes(file, "CFF "), (TBytes{1, 0, 4, 1}));
  // Written after head, hhea and maxp although listed first.
  EXPECT_GT(U32At(file, 12 + 16 * 4 + 8), U32At(file, 12 + 16 * 2 + 8)) << DirectoryText(file);
}

TEST_F(FontTables, HeadRecordRoundTripsFieldByField) {
  TBytes head = HeadTable(2048, 0);
  head[44] = 0x12, head[45] = 0x34;  // macStyle
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"head", head}, {"hhea", HheaTable(0)}, {"maxp", MaxpTable(0)}}, OTFTag("OTTO")));
  EXPECT_EQ(Val(font.head->unitsPerEm), 2048);
  EXPECT_EQ(Val(font.head->macStyle), 0x1234);
  EXPECT_EQ(Val(font.head->fontRevision), 0x00010000u);
  const TBytes file = SavedSfnt(font);
  const TBytes saved = TableBytes(file, "head");
  // Every field as read, the dates too; checksumAdjustment is the file's.
  TBytes expected = head;
  for (int i = 0; i < 4; ++i) expected[8 + i] = uint8_t(font.head->checksumAdjustment >> (24 - 8 * i));
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(FileChecksum(file), 0xB1B0AFBAu);
}

}  // namespace
}  // namespace vyk::tests
