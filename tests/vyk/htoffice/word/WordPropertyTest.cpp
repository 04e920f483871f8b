// The sprm model: grpprl bytes to property lists (both byte forms), the look-ups, the
// character-style walks and the colour readers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htoffice/word/WordDocument.h"
#include "vyk/htoffice/word/WordProperty.h"

namespace tests::word {
namespace {

using vyk::TWordProperty;
using vyk::TWordPropertyList;

TWordPropertyList Read(const std::vector<uint8_t>& Bytes, bool WithIstd = false, int32_t Count = -1) {
  TWordPropertyList list;
  size_t p = 0;
  list.ReadGrpprl(Bytes, p, Count < 0 ? static_cast<int32_t>(Bytes.size()) : Count, WithIstd);
  return list;
}

std::string Utf8(const platform::String& S) { return platform::StringToUtf8(S); }

TEST(WordProperty, FindAnswersTheLastEntryOfACode) {
  // sprmCFBold (0x0835) off, sprmCFItalic, sprmCFBold on.
  const TWordPropertyList list = Read({0x35, 0x08, 0x00, 0x36, 0x08, 0x01, 0x35, 0x08, 0x01});
  ASSERT_EQ(list.Props.size(), 3u);
  const TWordProperty* bold = list.Find(0x0835);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold, &list.Props[2]);
  EXPECT_TRUE(list.IsTrue(0x0835));
  EXPECT_EQ(list.Find(0x0837), nullptr);
  EXPECT_EQ(list.WordOr(0x0837, 7), 7);
}

TEST(WordProperty, OperandSizesFollowTheSpra) {
  struct TCase {
    std::vector<uint8_t> Bytes;
    uint16_t Sprm;
    size_t Size;
  };
  const TCase cases[] = {
      {{0x35, 0x08, 0x01}, 0x0835, 1},                          // spra 0
      {{0x16, 0x24, 0x01}, 0x2416, 1},                          // spra 1
      {{0x30, 0x4A, 0x05, 0x00}, 0x4A30, 2},                    // spra 2
      {{0x70, 0x68, 1, 2, 3, 4}, 0x6870, 4},                    // spra 3
      {{0x0F, 0x84, 1, 2}, 0x840F, 2},                          // spra 4
      {{0x0D, 0xA4, 1, 2}, 0xA40D, 2},                          // spra 5
      {{0x0C, 0xC6, 0x02, 9, 9}, 0xC60C, 2},                    // spra 6: size byte
      {{0x03, 0xF6, 1, 2, 3}, 0xF603, 3},                       // spra 7
      {{0x15, 0xC6, 0xFF, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 7, 7}, 0xC615, 12},  // PChgTabs, counted
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sprm);
    const TWordPropertyList list = Read(c.Bytes);
    ASSERT_EQ(list.Props.size(), 1u);
    EXPECT_EQ(list.Props[0].Sprm, c.Sprm);
    EXPECT_EQ(list.Props[0].Operand.size(), c.Size);
  }
}

TEST(WordProperty, AShortLastSprmIsZeroFilledAndEndsTheList) {
  // A 2-byte sprm, then a variable one claiming 9 bytes where 2 remain: its operand is
  // zeros, as long as what the count leaves (not the 9 announced: a mend that keeps
  // memory bounded by the input), and no sprm follows.
  const TWordPropertyList list = Read({0x0F, 0x84, 0x10, 0x00, 0x0C, 0xC6, 0x09, 0x55, 0x66});
  ASSERT_EQ(list.Props.size(), 2u);
  EXPECT_EQ(list.Props[0].AsWord(), 0x10);
  ASSERT_EQ(list.Props[1].Operand.size(), 2u);
  for (uint8_t b : list.Props[1].Operand) EXPECT_EQ(b, 0);
  // A count that claims more than the bytes: the operand is as long as the count allows.
  const TWordPropertyList claimed = Read({0x0C, 0xC6, 0x09, 0x55, 0x66}, false, 12);
  ASSERT_EQ(claimed.Props.size(), 1u);
  EXPECT_EQ(claimed.Props[0].Operand.size(), 9u);
  // sprmTDefTable claiming 0xFFFF bytes in a 6-byte grpprl holds no 64 KB of zeros.
  const TWordPropertyList table = Read({0x08, 0xD6, 0xFF, 0xFF, 0x01, 0x02});
  ASSERT_EQ(table.Props.size(), 1u);
  EXPECT_EQ(table.Props[0].Operand.size(), 2u);
}

TEST(WordProperty, TableDefinitionTakesASixteenBitSize) {
  std::vector<uint8_t> bytes = {0x08, 0xD6, 0x10, 0x01};
  bytes.resize(4 + 271, 0xAB);
  const TWordPropertyList list = Read(bytes);
  ASSERT_NE(list.TableDef(), nullptr);
  EXPECT_EQ(list.TableDef()->Operand.size(), 271u);
  EXPECT_EQ(list.TableDef()->Operand.back(), 0xAB);
  // A size value of 0 is no operand, and the position never moves back.
  const TWordPropertyList empty = Read({0x08, 0xD6, 0x00, 0x00, 0x35, 0x08, 0x01});
  ASSERT_EQ(empty.Props.size(), 2u);
  EXPECT_TRUE(empty.Props[0].Operand.empty());
  EXPECT_EQ(empty.Props[1].Sprm, 0x0835);
}

TEST(WordProperty, TheStyleIndexLeadsWhenAsked) {
  const TWordPropertyList list = Read({0x05, 0x00, 0x16, 0x24, 0x01, 0x17, 0x24, 0x01}, true);
  EXPECT_EQ(list.Istd, 5);
  EXPECT_TRUE(list.InTable());
  EXPECT_TRUE(list.IsRowEnd());
  EXPECT_FALSE(list.IsInnerRowEnd());
  EXPECT_EQ(list.TableDepth(), 1);
}

TEST(WordProperty, TableDepthWalksTheDepthSprms) {
  // In table, depth 3, then one less.
  const TWordPropertyList list = Read({0x16, 0x24, 0x01, 0x49, 0x66, 3, 0, 0, 0, 0x4A, 0x66, 0xFF, 0xFF, 0, 0});
  EXPECT_EQ(list.TableDepth(), 2);
}

TEST(WordProperty, WrapNoBesideReadsTheLastWrapByte) {
  EXPECT_TRUE(Read({0x23, 0x24, 1}).IsWrapNoBeside());
  EXPECT_FALSE(Read({0x23, 0x24, 2}).IsWrapNoBeside());
  EXPECT_FALSE(Read({0x23, 0x24, 0}).IsWrapNoBeside());
  EXPECT_FALSE(Read({0x16, 0x24, 1}).IsWrapNoBeside());
  // The last entry wins.
  EXPECT_FALSE(Read({0x23, 0x24, 1, 0x23, 0x24, 2}).IsWrapNoBeside());
}

TEST(WordProperty, DeletionMarksAndPrepending) {
  TWordPropertyList own = Read({0x00, 0x08, 0x81});
  EXPECT_TRUE(own.IsDeleted());
  const TWordPropertyList under = Read({0x00, 0x08, 0x00, 0x35, 0x08, 0x01});
  own.PrependList(under);
  ASSERT_EQ(own.Props.size(), 3u);
  EXPECT_EQ(own.Props[1].Sprm, 0x0835);
  EXPECT_TRUE(own.IsDeleted());  // the own entry stays on top
  own.PrependList(own);
  EXPECT_EQ(own.Props.size(), 6u);
}

TEST(WordProperty, WordSixCodesTakeTheirTable) {
  // Code 4 (1 byte), 73 (3 bytes), 3 (variable: 2 bytes), 193 (5 bytes), 2 (2 bytes).
  const std::vector<uint8_t> bytes = {4, 1, 73, 1, 2, 3, 3, 2, 9, 9, 193, 1, 2, 3, 4, 5, 2, 7, 7};
  TWordPropertyList list;
  size_t p = 0;
  list.ReadGrpprl6(bytes, p, static_cast<int32_t>(bytes.size()), false);
  ASSERT_EQ(list.Props.size(), 5u);
  const size_t sizes[] = {1, 3, 2, 5, 2};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list.Props[i].Operand.size(), sizes[i]);
  EXPECT_EQ(p, bytes.size());
  // Word 6/95 codes have no group, so no translator reads them.
  for (const TWordProperty& prop : list.Props) EXPECT_EQ(prop.Group(), 255);
  EXPECT_EQ(vyk::Sprm6OperandSize(187), 12);
  EXPECT_EQ(vyk::Sprm6OperandSize(200), 4);
  // Word95.doc's Normal: sprmCHps (99) 24 half-points, then sprmCLid (97) 1033; read with
  // a one-byte size, the size was 24 in one byte and the language id lost.
  for (uint8_t code : {98, 100, 102}) EXPECT_EQ(vyk::Sprm6OperandSize(code), 1) << int(code);
  for (uint8_t code : {99, 101}) EXPECT_EQ(vyk::Sprm6OperandSize(code), 2) << int(code);
  const std::vector<uint8_t> chpx = {0x62, 0x00, 0x5D, 0x00, 0x00, 0x63, 0x18, 0x00, 0x61, 0x09, 0x04};
  TWordPropertyList normal;
  size_t at = 0;
  normal.ReadGrpprl6(chpx, at, static_cast<int32_t>(chpx.size()), false);
  ASSERT_EQ(normal.Props.size(), 4u);
  EXPECT_EQ(normal.Find(99)->AsWord(), 24);
  EXPECT_EQ(normal.Find(97)->AsWord(), 1033);
}

TEST(WordProperty, LoadFromStreamReadsALengthThenTheGrpprl) {
  platform::TMemoryStream stream({0xEE, 0xEE, 0x03, 0x00, 0x35, 0x08, 0x01});
  TWordPropertyList list;
  list.LoadFromStream(2, stream);
  ASSERT_EQ(list.Props.size(), 1u);
  EXPECT_TRUE(list.IsTrue(0x0835));
  platform::TMemoryStream negative({0xFF, 0xFF, 0x35, 0x08, 0x01});
  list.LoadFromStream(0, negative);
  EXPECT_TRUE(list.Props.empty());
}

TEST(WordProperty, Colours) {
  TWordProperty p;
  p.Operand = {0x00, 0x00, 0xFF, 0x00};
  EXPECT_EQ(Utf8(p.CvColor()), "#0000ff");
  // Black stays black: only the flag byte 0xFF is the automatic colour (a mend of the
  // rule that dropped all-zero colours).
  p.Operand = {0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(Utf8(p.CvColor()), "#000000");
  p.Operand = {0x12, 0x34, 0x56, 0xFF};
  EXPECT_EQ(Utf8(p.CvColor()), "");
  EXPECT_EQ(Utf8(vyk::IcoColor(2)), "#0000ff");
  EXPECT_EQ(Utf8(vyk::IcoColor(6)), "#ff0000");
  EXPECT_EQ(Utf8(vyk::IcoColor(14)), "#808000");
  EXPECT_EQ(Utf8(vyk::IcoColor(0)), "");
  EXPECT_EQ(Utf8(vyk::IcoColor(17)), "");
  // cvFore red, cvBack green, clear pattern: the background.
  EXPECT_EQ(Utf8(vyk::ShdColor(std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0})), "#00ff00");
  // A solid pattern: the foreground.
  EXPECT_EQ(Utf8(vyk::ShdColor(std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 1, 0})), "#ff0000");
  // Both automatic: nothing; black shading is kept.
  EXPECT_EQ(Utf8(vyk::ShdColor(std::vector<uint8_t>{0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0})), "");
  EXPECT_EQ(Utf8(vyk::ShdColor(std::vector<uint8_t>{0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0})), "#000000");
}

// A shading pattern shows its share of the foreground over the background: o_kurs.doc's
// 20% black over white heading bars were drawn solid black, hiding their black text.
TEST(WordProperty, PatternedShadingBlendsItsColoursByThePatternsShare) {
  struct TCase {
    std::vector<uint8_t> Shd;
    const char* Color;
  };
  const TCase cases[] = {
      // 20% black over white, and 10% and 37.5% (ipat 0x2C).
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 4, 0}, "#cccccc"},
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 3, 0}, "#e6e6e6"},
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x2C, 0}, "#9f9f9f"},
      // 50% red over blue; an automatic background counts as white.
      {{0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 8, 0}, "#800080"},
      {{0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 5, 0}, "#bfbfff"},
      // A dark horizontal stripe paints half the area, a thin one a quarter.
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x0E, 0}, "#808080"},
      {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x14, 0}, "#bfbfbf"},
      // An index that names no pattern keeps the foreground, as before.
      {{0x11, 0x22, 0x33, 0, 0xFF, 0xFF, 0xFF, 0, 0x1A, 0}, "#112233"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Utf8(vyk::ShdColor(c.Shd)), c.Color) << int(c.Shd[8]);
  EXPECT_EQ(vyk::ShadingPatternShare(0), -1);
  EXPECT_EQ(vyk::ShadingPatternShare(1), 1000);
  EXPECT_EQ(vyk::ShadingPatternShare(0x0D), 900);
  EXPECT_EQ(vyk::ShadingPatternShare(0x23), 25);
  EXPECT_EQ(vyk::ShadingPatternShare(0x3D), 975);
  EXPECT_EQ(vyk::ShadingPatternShare(0x3E), 970);
  EXPECT_EQ(vyk::ShadingPatternShare(0x3F), -1);
  EXPECT_EQ(vyk::ShadingPatternShare(0xFFFF), -1);
}

// A style with sprmCIstd pointing at Next and, when Size, sprmCHps Size.
vyk::TWordStyleItem CharStyle(int32_t Next, int32_t Size) {
  vyk::TWordStyleItem item;
  if (Next >= 0) item.Props.Props.push_back({0x4A30, {static_cast<uint8_t>(Next), 0}});
  if (Size > 0) item.Props.Props.push_back({0x4A43, {static_cast<uint8_t>(Size), 0}});
  return item;
}

TEST(WordProperty, CharacterStylesAreFollowedWithinTheirDepth) {
  vyk::TWordDocument doc;
  // Style 0 names itself; 1 -> 2 -> ... -> 10, where 10 has the size.
  doc.FStyleSheet.Styles.push_back(CharStyle(0, 0));
  for (int32_t i = 1; i < 10; ++i) doc.FStyleSheet.Styles.push_back(CharStyle(i + 1, 0));
  doc.FStyleSheet.Styles.push_back(CharStyle(-1, 24));
  uint16_t value = 0;
  EXPECT_FALSE(doc.FStyleSheet.Styles[0].Props.CharWordDeep(doc, 0x4A43, value, 0));
  // From style 2, level 8 reaches style 10; from style 1 the ninth level is cut.
  EXPECT_TRUE(doc.FStyleSheet.Styles[2].Props.CharWordDeep(doc, 0x4A43, value, 0));
  EXPECT_EQ(value, 24);
  value = 0;
  EXPECT_FALSE(doc.FStyleSheet.Styles[1].Props.CharWordDeep(doc, 0x4A43, value, 0));
  EXPECT_EQ(value, 0);
  // A later own entry overrides the style's.
  TWordPropertyList run;
  run.Props.push_back({0x4A30, {9, 0}});
  run.Props.push_back({0x4A43, {20, 0}});
  EXPECT_TRUE(run.CharWordDeep(doc, 0x4A43, value, 0));
  EXPECT_EQ(value, 20);
  EXPECT_EQ(doc.FStyleSheet.ValidIndex(11), -1);
  EXPECT_EQ(doc.FStyleSheet.ValidIndex(10), 10);
}

TEST(WordProperty, TogglesFlipThroughTheStyles) {
  vyk::TWordDocument doc;
  vyk::TWordStyleItem bold;
  bold.Props.Props.push_back({0x0835, {1}});
  doc.FStyleSheet.Styles.push_back(bold);
  TWordPropertyList run;
  run.Props.push_back({0x4A30, {0, 0}});
  run.Props.push_back({0x0835, {0x81}});
  bool flag = false;
  EXPECT_TRUE(run.CharToggleDeep(doc, 0x0835, flag, 0));
  EXPECT_FALSE(flag);  // on through the style, then inverted
  TWordPropertyList none;
  none.Props.push_back({0x0836, {1}});
  EXPECT_FALSE(none.CharToggleDeep(doc, 0x0835, flag, 0));
}

TEST(WordProperty, StyleItemAccessors) {
  vyk::TWordStyleItem item;
  item.Base = {0x34, 0xF2, 0x52, 0x01, 0x02, 0, 0, 0, 0, 0};
  EXPECT_EQ(item.Sti(), 0x234);
  EXPECT_EQ(item.StyleGroup(), 1);
  EXPECT_EQ(item.IstdBase(), 0x15);
  EXPECT_EQ(item.Cupx(), 2);
  item.Base[2] = 0xF3;
  item.Base[3] = 0xFF;
  EXPECT_EQ(item.IstdBase(), -1);
  EXPECT_EQ(item.StyleGroup(), 4);
  item.Base[2] = 0x07;
  EXPECT_EQ(item.StyleGroup(), 0);
}

}  // namespace
}  // namespace tests::word
