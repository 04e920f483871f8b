// glyf and loca: loading, decoding outlines, composite components, pruning and writing.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFLocaTable.h"

namespace vyk::tests {
namespace {

std::string LoadError(const TBytes& Bytes) {
  try {
    TOTFFont font;
    font.LoadFromBytes(Bytes);
  } catch (const EHtFontException& e) {
    return e.what();
  }
  return "";
}

TEST(GlyphTable, EqualOffsetsMakeAnEmptyGlyphThatTakesNoBytes) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(10), {}, Triangle(20)}));
  ASSERT_EQ(font.glyf->GetCount(), 3u);
  EXPECT_FALSE(font.glyf->Glyphs[0].Empty);
  EXPECT_TRUE(font.glyf->Glyphs[1].Empty);
  const TBytes file = SavedSfnt(font);
  const TBytes loca = TableBytes(file, "loca");
  ASSERT_EQ(loca.size(), 8u);  // short offsets, halved
  EXPECT_EQ(U16At(loca, 2), U16At(loca, 4));
  EXPECT_EQ(U16At(loca, 6) * 2u, TableBytes(file, "glyf").size());
}

TEST(GlyphTable, ShortLocaWithoutHeadUpTo65000Bytes) {
  for (const auto& [dataBytes, isShort] : {std::pair<size_t, bool>{64980, true}, {64990, false}}) {
    TOTFFont font;
    font.glyf = font.NewTable<TOTFGlyphTable>();
    font.loca = font.NewTable<TOTFLocaTable>();
    font.glyf->Glyphs.resize(2);
    font.glyf->Glyphs[1].Empty = false;
    font.glyf->Glyphs[1].Data.assign(dataBytes, 0);
    EXPECT_EQ(font.glyf->FitsShortLoca(), isShort) << dataBytes;
    platform::TMemoryStream out;
    font.glyf->SaveToStream(out);
    EXPECT_EQ(font.loca->IsShort, isShort) << dataBytes;
    EXPECT_EQ(font.loca->Count(), 3u);
    EXPECT_EQ(font.loca->GetOffset(2), out.Bytes().size());
  }
}

TEST(GlyphTable, GlyphsArePaddedToFourBytes) {
  const TBytes thirteen = GlyphBytes(0, 0, 0, 0, 0, {1, 2, 3});
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({thirteen, Triangle(5)}, {}, false));
  EXPECT_EQ(font.glyf->Glyphs[0].Data, (TBytes{1, 2, 3}));
  const TBytes file = SavedSfnt(font);
  const TBytes glyf = TableBytes(file, "glyf");
  EXPECT_EQ(U16At(TableBytes(file, "loca"), 2), 8);  // 16 bytes, halved
  EXPECT_EQ(TBytes(glyf.begin(), glyf.begin() + 16), (TBytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0}));
}

TEST(GlyphTable, PruningKeepsUsedGlyphsWithTheirComponentsAtEveryLevel) {
  // Glyph 5 is made of 7 and 9; 9 is made of 2 (a lower id, reached as well).
  std::vector<TBytes> glyphs(10, Triangle(50));
  glyphs[5] = Composite({7, 9});
  glyphs[9] = Composite({2});
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont(glyphs));
  font.glyf->Glyphs[5].Used = true;
  font.UpdateTables();
  std::string kept;
  for (size_t i = 0; i < 10; ++i)
    if (!font.glyf->Glyphs[i].Empty) kept += std::to_string(i);
  EXPECT_EQ(kept, "2579");
  TOTFFont again;
  again.LoadFromBytes(SavedSfnt(font));
  EXPECT_EQ(again.glyf->Glyphs[9].Data, font.glyf->Glyphs[9].Data);
  EXPECT_TRUE(again.glyf->Glyphs[3].Empty);
}

TEST(GlyphTable, ComponentRecordsAreSteppedByTheirFlags) {
  struct TCase {
    const char* Name;
    uint16_t Flags;
    size_t ExtraBytes;  // arguments past two bytes and the transform
  };
  const TCase cases[] = {{"byte arguments", 0x0000, 0},     {"word arguments", 0x0001, 2},
                         {"scale", 0x0008, 2},              {"x and y scale", 0x0040, 4},
                         {"two by two", 0x0080, 8},         {"words and two by two", 0x0081, 10}};
  for (const TCase& c : cases) {
    TBytesBuilder d;
    d.U16(c.Flags | 0x0020).U16(3).U8(0).U8(0).Zeros(c.ExtraBytes);  // first record, more follow
    d.U16(0x0000).U16(4).U8(0).U8(0);                                // second record
    TOTFGlyph g;
    g.numberOfContours = -1;
    g.Empty = false;
    g.Data = d.B;
    EXPECT_EQ(g.ComponentGlyphs(), (std::vector<uint16_t>{3, 4})) << c.Name;
  }
  TOTFGlyph cut;
  cut.Data = {0, 0x20, 0, 3, 0, 0, 0, 0x00, 0, 4};  // a second record of fewer than six bytes
  EXPECT_EQ(cut.ComponentGlyphs(), (std::vector<uint16_t>{3}));
}

TEST(GlyphTable, DecodingGivesDeltasFlagsAndContourEnds) {
  TOTFFont font;
  font.DecodeOutlines = true;
  TBytesBuilder d;
  d.U16(1).U16(2).U16(2).U8(0xAA).U8(0xBB);  // two contours (ends 1 and 2), 2 instruction bytes
  d.U8(0x3F).U8(1).U8(0x02);                  // a flag repeated once (x short +, y short +), then x short -
  d.U8(10).U8(20).U8(30).U8(5).U8(6);         // x: 10, 20, -30; y: 5, 6, then y of point 2 is a word
  d.U16(uint16_t(-7));
  font.LoadFromBytes(TrueTypeFont({GlyphBytes(2, 0, 0, 30, 6, d.B)}));
  const TOTFGlyph& g = font.glyf->Glyphs[0];
  ASSERT_TRUE(g.Decoded);
  EXPECT_EQ(g.EndPoints, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(g.Instructions, (TBytes{0xAA, 0xBB}));
  EXPECT_EQ(g.Flags, (TBytes{0x3F, 1, 0x02}));
  std::string points;
  for (const auto& p : g.Points)
    points += std::to_string(p.x) + "," + std::to_string(p.y) + (p.OnCurve ? "" : "~") + (p.EndOfContour ? "|" : "") +
              " ";
  EXPECT_EQ(points, "10,5 20,6| -30,-7~| ");
  EXPECT_TRUE(font.glyf->AllDecoded);
}

TEST(GlyphTable, DecodingTwiceDecodesOnce) {
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont({Triangle(10)}));
  font.glyf->DecodeAll();
  ASSERT_EQ(font.glyf->Glyphs[0].Points.size(), 3u);
  font.glyf->Glyphs[0].Points[0].x = 999;
  font.glyf->DecodeAll();
  font.glyf->Glyphs[0].Decode();
  EXPECT_EQ(font.glyf->Glyphs[0].Points[0].x, 999);
}

TEST(GlyphTable, DecodingStopsAtTheEndOfTheData) {
  TOTFGlyph cut;
  cut.numberOfContours = 1;
  cut.Empty = false;
  cut.Data = {0, 2, 0, 0, 0x01, 0x01, 0x01, 0, 5};  // three points, one x coordinate
  cut.Decode();
  ASSERT_EQ(cut.Points.size(), 3u);
  EXPECT_EQ(cut.Points[0].x, 5);
  EXPECT_EQ(cut.Points[2].y, 0);
  TOTFGlyph noRoom;
  noRoom.numberOfContours = 3;
  noRoom.Empty = false;
  noRoom.Data = {0, 2, 0, 0};
  EXPECT_THROW(noRoom.Decode(), EHtFontException);
}

TEST(GlyphTable, BadCompositesAreRefusedWhenPruning) {
  std::vector<TBytes> past = {Composite({1, 40}), Triangle(5)};
  TOTFFont font;
  font.LoadFromBytes(TrueTypeFont(past));
  font.glyf->Glyphs[0].Used = true;
  try {
    font.UpdateTables();
    ADD_FAILURE() << "no error";
  } catch (const EHtFontException& e) {
    EXPECT_STREQ(e.what(), "Composite glyph 0 refers to glyph 40, past the last glyph");
  }
  // A chain of composites deeper than the limit.
  std::vector<TBytes> chain;
  for (uint16_t i = 0; i < kOTFMaxComponentDepth + 5; ++i) chain.push_back(Composite({uint16_t(i + 1)}));
  chain.push_back(Triangle(5));
  TOTFFont deep;
  deep.LoadFromBytes(TrueTypeFont(chain));
  deep.glyf->Glyphs[0].Used = true;
  EXPECT_THROW(deep.UpdateTables(), EHtFontException);
  // A cycle ends: every glyph is marked once.
  TOTFFont cycle;
  cycle.LoadFromBytes(TrueTypeFont({Composite({1}), Composite({0})}));
  cycle.glyf->Glyphs[1].Used = true;
  cycle.UpdateTables();
  EXPECT_TRUE(cycle.glyf->Glyphs[0].Used);
}

TEST(GlyphTable, BadOffsetsAreRefused) {
  auto [glyf, loca] = GlyfAndLoca({Triangle(10), Triangle(20)});
  auto font = [&](const TBytes& Loca) {
    return MakeSfnt({{"head", HeadTable(1000, 1)}, {"hhea", HheaTable(2)}, {"maxp", MaxpTable(2)},
                     {"hmtx", HmtxTable(2)}, {"loca", Loca}, {"glyf", glyf}});
  };
  EXPECT_EQ(LoadError(font(loca)), "");
  TBytes backwards = loca, past = loca, shortLoca(loca.begin(), loca.begin() + 8);
  backwards[11] = 16;  // glyph 1 ends before it starts
  past[11] = 0xF0;    // glyph 1 ends past glyf
  EXPECT_EQ(LoadError(font(backwards)), "Font table 'glyf': the offsets of glyph 1 are out of order at offset 0");
  EXPECT_NE(LoadError(font(past)), "");
  EXPECT_EQ(LoadError(font(shortLoca)),
            "Font table 'loca': no room for the glyph offsets (12 bytes) at offset 0");
}

}  // namespace
}  // namespace vyk::tests
