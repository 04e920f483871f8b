// COLR and CPAL tables read into fields and written back unchanged.
#include <gtest/gtest.h>

#include "tests/vyk/htfonts/FontFixtures.h"
#include "vyk/htfonts/OTFColorTables.h"

namespace vyk::tests {
namespace {

TBytes FontWith(const TTableList& Extra) { return TrueTypeFont({Triangle(10), Triangle(20), Triangle(30)}, Extra); }

TEST(ColorTables, CPAL) {
  TBytesBuilder cpal;
  cpal.U16(0).U16(2).U16(1).U16(2).U32(14).U16(0);  // one palette of two entries
  cpal.U8(0x10).U8(0x20).U8(0x30).U8(0xFF).U8(1).U8(2).U8(3).U8(4);
  TBytesBuilder empty;
  empty.U16(0).U16(0).U16(1).U16(0).U32(14).U16(7);
  for (const TBytes& bytes : {cpal.B, empty.B}) {
    const TBytes file = FontWith({{"CPAL", bytes}});
    TOTFFont font;
    font.LoadFromBytes(file);
    ASSERT_NE(font.CPAL, nullptr);
    EXPECT_EQ(TableBytes(SavedSfnt(font), "CPAL"), bytes);
  }
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"CPAL", cpal.B}}));
  const TOTFCPALTable& t = *font.CPAL;
  EXPECT_EQ(t.Header.numPaletteEntries, 2);
  ASSERT_EQ(t.ColorRecords.size(), 2u);
  EXPECT_EQ(t.ColorRecords[0].blue, 0x10);
  EXPECT_EQ(t.ColorRecords[0].red, 0x30);
  EXPECT_EQ(t.ColorRecords[1].alpha, 4);
  EXPECT_EQ(t.colorRecordIndices, (std::vector<uint16_t>{0}));
  TOTFFont none;
  none.LoadFromBytes(FontWith({{"CPAL", empty.B}}));
  EXPECT_TRUE(none.CPAL->colorRecordIndices.empty());  // no colour records, no indices
}

TEST(ColorTables, COLR) {
  // Version 0: one base glyph (2) of two layers.
  TBytesBuilder v0;
  v0.U16(0).U16(1).U32(14).U32(20).U16(2).U16(2).U16(0).U16(2).U16(1).U16(0).U16(2).U16(1);
  TOTFFont font;
  font.LoadFromBytes(FontWith({{"COLR", v0.B}}));
  ASSERT_NE(font.COLR, nullptr);
  const TOTFCOLRTable& c = *font.COLR;
  ASSERT_EQ(c.BaseGlyphRecords.size(), 1u);
  EXPECT_EQ(c.BaseGlyphRecords[0].numLayers, 2);
  ASSERT_EQ(c.LayerRecords.size(), 2u);
  EXPECT_EQ(c.LayerRecords[1].paletteIndex, 1);
  EXPECT_EQ(c.FirstBaseGlyph, 2);
  EXPECT_TRUE(c.BaseGlyphPaintRecords.empty());
  EXPECT_EQ(TableBytes(SavedSfnt(font), "COLR"), v0.B);

  // Version 1: no version 0 records, a base glyph list of one paint record and an
  // empty layer list.
  TBytesBuilder v1;
  v1.U16(1).U16(0).U32(0).U32(0).U16(0).U32(34).U32(44).U32(0).U32(0).U32(0);
  v1.U32(1).U16(1).U32(99).U32(0);
  TOTFFont font1;
  font1.LoadFromBytes(FontWith({{"COLR", v1.B}}));
  const TOTFCOLRTable& d = *font1.COLR;
  ASSERT_EQ(d.BaseGlyphPaintRecords.size(), 1u);
  EXPECT_EQ(d.BaseGlyphPaintRecords[0].glyphID, 1);
  EXPECT_EQ(d.BaseGlyphPaintRecords[0].paintOffset, 99u);
  EXPECT_EQ(d.FirstBaseGlyphPaint, 1);
  EXPECT_TRUE(d.LayerPaintOffsets.empty());
}

}  // namespace
}  // namespace vyk::tests
