// Charstrings run into TrueType glyphs (outlines written as point lists), the quadratic
// conversion, composites of base and accent, the budgets of the charstring machine, and
// the tables BuildFromType1 makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htfonts/FontFixtures.h"
#include "tests/vyk/htfonts/FreeTypeFixtures.h"
#include "tests/vyk/htfonts/Type1Fixtures.h"
#include "vyk/htfonts/CFFFont.h"
#include "vyk/htfonts/HtFontException.h"
#include "vyk/htfonts/OTFCMAPTable.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htfonts/OTFGlyphTable.h"
#include "vyk/htfonts/OTFHHeaderTable.h"
#include "vyk/htfonts/OTFHMetricsTable.h"
#include "vyk/htfonts/OTFMaxProfileTable.h"
#include "vyk/htfonts/OTFNameTable.h"
#include "vyk/htfonts/OTFOS2Table.h"
#include "vyk/htfonts/OTFPostScriptTable.h"

namespace vyk::tests {
namespace {

using TCS = TCharStringBuilder;
using TB1 = std::vector<uint8_t>;
using TB = std::vector<uint8_t>;

// Points as "x,y" (off-curve with ~), contours closed by "|".
std::string Outline(TOTFGlyph G) {
  if (G.numberOfContours < 0) return "composite";
  if (G.Empty) return "empty";
  G.Decode();
  std::string s;
  int x = 0, y = 0;
  for (const TOTFGlyphPoint& p : G.Points) {
    x += p.x, y += p.y;
    s += std::to_string(x) + "," + std::to_string(y) + (p.OnCurve ? "" : "~") + (p.EndOfContour ? " | " : " ");
  }
  return s;
}

TOTFGlyph RunGlyph(const TB1& CharString, bool Type2, const TCFFFont& Source = {}, const std::vector<TB1>& Local = {},
              const std::vector<TB1>& Global = {}) {
  TOTFGlyph g;
  const TByteStrings local(Local), global(Global);
  g.RunCharString(CharString, &global, &local, Type2, Source);
  return g;
}

TEST(CharString, AQuarterCircleBecomesTwoQuadratics) {
  // (0,0) to (1000,1000) through the usual quarter-circle handles.
  const TB1 cs = TCS().N(0).N(0).Op(21).N(552).N(0).N(448).N(448).N(0).N(552).Op(8).Op(14).B;
  const TOTFGlyph g = RunGlyph(cs, true);
  // Start, control (424.75, 10.75), the cubic's point at t = 0.5 (707, 293), control
  // (989.25, 575.25), end.
  EXPECT_EQ(Outline(g), "0,0 425,11~ 707,293 989,575~ 1000,1000 | ");
  EXPECT_EQ(g.numberOfContours, 1);
  EXPECT_EQ(g.xMin, 0);
  EXPECT_EQ(g.xMax, 1000);
  EXPECT_EQ(g.yMin, 0);
  EXPECT_EQ(g.LeftSideBearing, 0);
}

TEST(CharString, Type2PathOperators) {
  struct TCase {
    const char* What;
    TB1 Code;
    const char* Outline;
  };
  const TCase cases[] = {
      {"rlineto", TCS().N(10).N(20).Op(21).N(100).N(0).N(0).N(50).Op(5).Op(14).B, "10,20 110,20 110,70 | "},
      {"hlineto vlineto", TCS().N(0).Op(22).N(100).N(50).N(-100).Op(6).N(10).N(5).Op(7).Op(14).B,
       "0,0 100,0 100,50 0,50 0,60 5,60 | "},
      {"moveto closes", TCS().N(0).Op(4).N(10).N(10).Op(5).N(100).Op(22).N(10).N(10).Op(5).Op(14).B,
       "0,0 10,10 | 110,10 120,20 | "},
      {"rcurveline", TCS().N(0).Op(4).N(10).N(0).N(10).N(10).N(0).N(10).N(5).N(5).Op(24).Op(14).B,
       "0,0 8,0~ 14,6 20,12~ 20,20 25,25 | "},
      {"hhcurveto", TCS().N(0).Op(4).N(40).N(40).N(40).N(40).N(40).Op(27).Op(14).B, "0,0 30,31~ 60,55 90,79~ 120,80 | "},
      {"hflex", TCS().N(0).Op(4).N(10).N(10).N(10).N(10).N(10).N(10).N(10).Esc(34).Op(14).B,
       "0,0 8,1~ 15,5 22,9~ 30,10 38,9~ 45,5 52,1~ 60,0 | "},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Outline(RunGlyph(c.Code, true)), c.Outline) << c.What;
  }
}

TEST(CharString, WidthsOfType2Glyphs) {
  // Width only, then endchar: an empty glyph with that advance.
  TOTFGlyph g = RunGlyph(TCS().N(350).Op(14).B, true);
  EXPECT_TRUE(g.Empty);
  EXPECT_EQ(g.Advance, 350);
  // An odd count at the first stem or move operator carries the width first.
  g = RunGlyph(TCS().N(420).N(10).N(20).Op(1).N(5).N(5).Op(21).N(10).N(0).Op(5).Op(14).B, true);
  EXPECT_EQ(g.Advance, 420);
  EXPECT_EQ(Outline(g), "5,5 15,5 | ");
  g = RunGlyph(TCS().N(5).N(5).Op(21).N(10).N(0).Op(5).Op(14).B, true);
  EXPECT_EQ(g.Advance, kOTFNoAdvance);
  g = RunGlyph(TCS().N(77).N(5).Op(22).Op(14).B, true);
  EXPECT_EQ(g.Advance, 77);
}

TEST(CharString, HintmaskCountsEveryStem) {
  // Five hstem and five vstem stems: the mask takes two bytes. The second mask byte
  // (21, rmoveto) would be read as an operator if hstem and vstem were not counted.
  TCS cs;
  for (int i = 0; i < 10; ++i) cs.N(10 + i);
  cs.Op(1);
  for (int i = 0; i < 10; ++i) cs.N(10 + i);
  cs.Op(3).Op(19).Op(0xFF).Op(21);
  cs.N(50).N(60).Op(21).N(10).N(0).Op(5).Op(14);
  EXPECT_EQ(Outline(RunGlyph(cs.B, true)), "50,60 60,60 | ");
}

TEST(CharString, SubroutinesWithBias) {
  const std::vector<TB1> local = {TCS().N(100).N(0).Op(5).Op(11).B};
  // Local subroutine 0 is called with index 0 - 107.
  TOTFGlyph g = RunGlyph(TCS().N(0).Op(4).N(-107).Op(10).Op(14).B, true, {}, local);
  EXPECT_EQ(Outline(g), "0,0 100,0 | ");
  // Global subroutines, and endchar inside a subroutine.
  const std::vector<TB1> global = {TCS().N(0).N(100).Op(5).Op(14).B};
  g = RunGlyph(TCS().N(0).Op(4).N(-107).Op(29).N(50).N(50).Op(5).Op(14).B, true, {}, {}, global);
  EXPECT_EQ(Outline(g), "0,0 0,100 | ");
  // Past the last subroutine: skipped, the stack emptied.
  g = RunGlyph(TCS().N(0).Op(4).N(1).N(2).N(5).Op(10).N(10).N(0).Op(5).Op(14).B, true, {}, local);
  EXPECT_EQ(Outline(g), "0,0 10,0 | ");
  // Type 1 subroutines have no bias.
  g = RunGlyph(TCS().N(0).N(500).Op(13).N(0).N(0).Op(21).N(0).Op(10).Op(9).Op(14).B, false, {}, local);
  EXPECT_EQ(Outline(g), "0,0 100,0 | ");
}

TEST(CharString, BudgetsAndErrors) {
  auto error = [](const TB1& Code, bool Type2, const std::vector<TB1>& Local = {}) -> std::string {
    try {
      RunGlyph(Code, Type2, {}, Local);
    } catch (const EHtFontException& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(error(TCS().N(-200).Op(10).B, false), "Charstring: subroutine index -200 is negative");
  EXPECT_EQ(error(TCS().N(-200).Op(10).B, true, {{11}}), "Charstring: subroutine index -93 is negative");
  TCS many;
  for (int i = 0; i < 1100; ++i) many.N(1);
  EXPECT_EQ(error(many.B, true), "Charstring: more than 1025 operands on the stack");
  EXPECT_EQ(error(TCS().Op(2).B, true), "Charstring: unknown charpath command");
  EXPECT_EQ(error(TCS().Esc(99).B, true), "Charstring: unknown charpath command");
  // A subroutine that calls itself, and subroutines that each call the next twice.
  EXPECT_EQ(error(TCS().N(-107).Op(10).B, true, {TCS().N(-107).Op(10).B}),
            "Charstring: subroutines nest deeper than 16");
  std::vector<TB1> fan;
  for (int i = 0; i < 15; ++i) fan.push_back(TCS().N(i + 1 - 107).Op(10).N(i + 1 - 107).Op(10).Op(11).B);
  fan.push_back(TCS().N(1).N(1).Op(5).Op(11).B);
  EXPECT_EQ(error(TCS().N(-107).Op(10).N(-107).Op(10).N(-107).Op(10).N(-107).Op(10).N(-107).Op(10).N(-107).Op(10).B,
                  true, fan),
            "Charstring: a glyph runs past 50000 steps");
}

// Glyphs that each stay within their own budget (2^11 calls) run out the font's, which
// grows with the font's glyphs: the glyph that takes the font past it fails.
TEST(CharString, TheFontsGlyphsShareABudget) {
  std::vector<TB1> fan;
  for (int i = 0; i < 11; ++i) fan.push_back(TCS().N(i + 1 - 107).Op(10).N(i + 1 - 107).Op(10).Op(11).B);
  fan.push_back(TCS().N(1).N(1).Op(5).Op(11).B);
  const TByteStrings local(fan), global;
  const TB1 code = TCS().N(0).N(0).Op(21).N(-107).Op(10).Op(14).B;
  for (size_t glyphs : {10, 1000, 5000}) {
    const int64_t budget = CharStringFontBudget(glyphs);
    EXPECT_EQ(budget, std::max<int64_t>(int64_t(glyphs) * kCharStringFontStepsPerGlyph, kCharStringMinFontSteps));
    int64_t left = budget;
    TOTFGlyph g;
    g.RunCharString(code, &global, &local, true, {}, &left);
    const int64_t perGlyph = budget - left;
    ASSERT_GT(perGlyph, 4096);
    ASSERT_LT(perGlyph, kCharStringMaxGlyphSteps);
    int64_t ran = 1;
    std::string error;
    while (error.empty() && ran < 10000) {
      try {
        g.RunCharString(code, &global, &local, true, {}, &left);
        ++ran;
      } catch (const EHtFontException& e) {
        error = e.what();
      }
    }
    EXPECT_EQ(error, "Charstring: the font's glyphs run past 2000 steps a glyph") << glyphs;
    EXPECT_EQ(ran, budget / perGlyph) << glyphs;
  }
}

TEST(CharString, Type1SideBearingFlexAndOtherSubrs) {
  // hsbw moves the start to the side bearing point.
  TOTFGlyph g = RunGlyph(TCS().N(40).N(600).Op(13).N(10).N(0).Op(21).N(100).N(0).Op(5).Op(9).Op(14).B, false);
  EXPECT_EQ(Outline(g), "50,0 150,0 | ");
  EXPECT_EQ(g.Advance, 600);
  EXPECT_EQ(g.LeftSideBearing, 50);  // the outline's xMin
  // Flex through OtherSubrs 1, 2 and 0 (the usual Subrs 0 to 2) makes two curves.
  const std::vector<TB1> subrs = {TCS().N(3).N(0).Esc(16).Esc(17).Esc(17).Esc(33).Op(11).B,
                                  TCS().N(0).N(1).Esc(16).Op(11).B, TCS().N(0).N(2).Esc(16).Op(11).B};
  TCS flex;
  flex.N(0).N(500).Op(13).N(0).N(0).Op(21).N(1).Op(10);
  const int points[7][2] = {{50, 0}, {-40, 0}, {20, 10}, {20, 0}, {20, 0}, {20, -10}, {20, 0}};
  for (const auto& p : points) flex.N(p[0]).N(p[1]).Op(21).N(2).Op(10);
  flex.N(50).N(100).N(0).N(0).Op(10).N(0).N(100).Op(5).Op(9).Op(14);
  g = RunGlyph(flex.B, false, {}, subrs);
  // Curves (10,0) (30,10) (50,10) and (70,10) (90,0) (110,0) after the reference point.
  EXPECT_EQ(Outline(g), "0,0 8,1~ 21,5 35,9~ 50,10 65,9~ 80,5 95,1~ 110,0 110,100 | ");
  // Hint replacement hands its subroutine number back through pop.
  const std::vector<TB1> hints = {TB1{11}, TB1{11}, TB1{11}, TB1{11}, TCS().N(5).N(5).Op(1).Op(11).B};
  g = RunGlyph(TCS().N(0).N(500).Op(13).N(0).N(0).Op(21).N(4).N(1).N(3).Esc(16).Esc(17).Op(10).N(10).N(0).Op(5).Op(9)
              .Op(14).B,
          false, {}, hints);
  EXPECT_EQ(Outline(g), "0,0 10,0 | ");
}

TEST(CharString, ArithmeticKeepsFractions) {
  // 7 2 div is 3.5: two moves by it land on 7, not 6.
  TOTFGlyph g = RunGlyph(TCS().N(0).N(0).Op(21).N(7).N(2).Esc(12).N(0).Op(5).N(7).N(2).Esc(12).N(0).Op(5).Op(14).B, true);
  EXPECT_EQ(Outline(g), "0,0 4,0 7,0 | ");
  // 16.16 operands.
  TB1 fixed = TCS().N(0).N(0).Op(21).B;
  for (uint8_t b : {255, 0, 2, 0x80, 0}) fixed.push_back(b);  // 2.5
  fixed.push_back(139);
  fixed.push_back(5);
  for (uint8_t b : {255, 0, 2, 0x80, 0}) fixed.push_back(b);
  fixed.push_back(139);
  fixed.push_back(5);
  fixed.push_back(14);
  EXPECT_EQ(Outline(RunGlyph(fixed, true)), "0,0 2,0 5,0 | ");
}

TEST(CharString, EndcharWithAnAccentMakesAComposite) {
  TCFFFont source;
  source.AddGlyph(0, 0, ".notdef", {});
  source.AddGlyph(0x41, 0, "A", {});
  source.AddGlyph(0x60, 0, "grave", {});
  source.CharStrings.resize(3);
  TOTFGlyph g = RunGlyph(TCS().N(200).N(150).N(65).N(193).Op(14).B, true, source);
  ASSERT_EQ(g.numberOfContours, -1);
  EXPECT_EQ(g.Data, (TB1{0, 0x23, 0, 1, 0, 0, 0, 0, 0, 0x03, 0, 2, 0, 200, 0, 150}));
  // A code without a glyph: nothing drawn.
  g = RunGlyph(TCS().N(200).N(150).N(65).N(66).Op(14).B, true, source);
  EXPECT_TRUE(g.Empty);
  // A glyph record past the charstrings is no component.
  source.CharStrings.resize(2);
  g = RunGlyph(TCS().N(200).N(150).N(65).N(193).Op(14).B, true, source);
  EXPECT_TRUE(g.Empty);
}

// --- BuildFromType1 ---

TCFFFont SmallType2Font() {
  TCFFFont f;
  f.IsType2 = true;
  f.NominalWidthX = 100;
  f.DefaultWidthX = 500;
  f.FontDictWidths = {{500, 100}};
  f.FontName = "Small";
  f.FamilyName = "Small Family";
  f.CharStrings = {TCS().Op(14).B,                                                     // .notdef, default width
                   TCS().N(400).N(10).N(0).Op(21).N(300).N(700).N(-300).Op(6).Op(14).B,  // H
                   TCS().N(0).Op(4).N(50).N(50).Op(5).Op(14).B,                        // grave
                   TCS().N(0).Op(14).B,                                                // empty, width 100
                   TCS().N(0).N(0).N(72).N(193).Op(14).B,                              // H + grave
                   TCS().N(0).N(0).N(72).N(34).Op(14).B};                              // H + quotedbl (empty)
  f.AddGlyph(0, 0, ".notdef", {});
  f.AddGlyph('H', 0, "H", {});
  f.AddGlyph(0x60, 0, "grave", {});
  f.AddGlyph(0x22, 0, "quotedbl", {});
  f.AddGlyph(0xC8, 0, "Egrave", {});
  f.AddGlyph(0xC9, 0, "Eacute", {});
  f.CodeMap = {{'H', 'H', 1}, {0x60, 0x60, 2}, {0x1F600, 0x1F600, 3}};
  f.Ascent = 800;
  f.Descent = 200;
  return f;
}

TEST(BuildFromType1, MakesTheTablesOfATrueTypeFont) {
  const TCFFFont source = SmallType2Font();
  TOTFFont font;
  font.BuildFromType1(source);
  EXPECT_TRUE(font.IsTrueType());
  ASSERT_NE(font.glyf, nullptr);
  ASSERT_EQ(font.glyf->Glyphs.size(), 6u);
  EXPECT_EQ(font.FontName, u"Small");
  EXPECT_EQ(font.head->unitsPerEm, 1000);
  EXPECT_EQ(font.maxp->numGlyphs, 6);
  EXPECT_EQ(font.hhea->ascender, 800);
  EXPECT_EQ(font.hhea->descender, -200);
  // Advances: default width, width + nominal, nominal + 0.
  EXPECT_EQ(font.hmtx->Metrics[0].advanceWidth, 500);
  EXPECT_EQ(font.hmtx->Metrics[1].advanceWidth, 500);
  EXPECT_EQ(font.hmtx->Metrics[1].lsb, 10);
  EXPECT_EQ(font.hmtx->Metrics[3].advanceWidth, 100);
  // Composites: with an accent of contours, two records; with an empty accent, the base.
  EXPECT_EQ(font.glyf->Glyphs[4].numberOfContours, -1);
  EXPECT_EQ(font.glyf->Glyphs[4].Data.size(), 16u);
  EXPECT_EQ(font.glyf->Glyphs[5].Data, (TB1{0, 0x03, 0, 1, 0, 0, 0, 0}));
  // cmap from the code map: format 4 with a format 12 beside it for the code past 0xFFFF.
  EXPECT_EQ(font.cmap->CharToGlyph('H'), 1);
  EXPECT_EQ(font.cmap->CharToGlyph(0x1F600), 3);
  EXPECT_EQ(Val(font.OS2->sCapHeight), 700);  // from H's yMax
  EXPECT_EQ(Val(font.OS2->usFirstCharIndex), 32);
  EXPECT_EQ(Val(font.OS2->usLastCharIndex), 8249);  // at least 8249
  EXPECT_EQ(Val(font.OS2->ulCodePageRange1), 1u);
  EXPECT_EQ(Val(font.post->underlinePosition), -100);
  EXPECT_EQ(Val(font.post->version), 0x00030000u);
  EXPECT_EQ(font.name->Count(), 14u);

  // FreeType reads the written font with the same outline and mapping.
  platform::TMemoryStream out;
  font.SaveToStream(out);
  FreeTypeLibrary ft;
  FreeTypeFace face(ft.Get(), out.Bytes(), 0);
  ASSERT_EQ(face.Error(), 0);
  EXPECT_EQ(FT_Get_Char_Index(face.Face(), 'H'), 1u);
  EXPECT_EQ(face.Glyph(1), "advance 500 contours 3 points 10,0 310,0 310,700 10,700");
  EXPECT_EQ(face.Glyph(4).substr(0, 11), "advance 500");
}

TEST(BuildFromType1, UnitsPerEmFollowTheFontMatrix) {
  for (auto [scale, units] : {std::pair{0.001f, 1000}, {0.0005f, 2000}, {0.0f, 1000}, {1e-9f, 16384}}) {
    TCFFFont source = SmallType2Font();
    source.FontMatrix[0] = scale;
    TOTFFont font;
    font.BuildFromType1(source);
    EXPECT_EQ(font.head->unitsPerEm, units) << scale;
  }
}

TEST(BuildFromType1, WidthsGivenByTheCallerWin) {
  TCFFFont source = SmallType2Font();
  source.Widths = {0, 640};
  source.FontMatrix[0] = 0.0005f;
  TOTFFont font;
  font.BuildFromType1(source);
  EXPECT_EQ(font.hmtx->Metrics[1].advanceWidth, 1280);
  EXPECT_EQ(font.hmtx->Metrics[0].advanceWidth, 500);
  EXPECT_EQ(Val(font.OS2->xAvgCharWidth), 640);
}

TEST(BuildFromType1, AnOpenTypeFontKeepsItsCmap) {
  // A CFF-flavoured font: its cmap stays, its outlines become glyf.
  TB cmap = TBytesBuilder().U16(0).U16(1).U16(3).U16(1).U32(12)
                .U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0)
                .U16('A').U16(0xFFFF).U16(0).U16('A').U16(0xFFFF).U16(uint16_t(1 - 'A')).U16(1).U16(0).U16(0).B;
  // CFF with two charstrings: .notdef and a square.
  const TB1 square = TCS().N(600).N(0).N(0).Op(21).N(100).N(100).N(-100).Op(6).Op(14).B;
  TB1 cff = {1, 0, 4, 1, 0, 0};  // header, empty Name INDEX
  const TB1 charStrings = {0, 2, 1, 1, 2, uint8_t(2 + square.size()), 14};
  TB1 top = {29, 0, 0, 0, 0, 17};
  const size_t topIndexSize = 2 + 1 + 2 + top.size();
  const uint32_t at = uint32_t(cff.size() + topIndexSize + 2 + 2);
  top = {29, uint8_t(at >> 24), uint8_t(at >> 16), uint8_t(at >> 8), uint8_t(at), 17};
  cff.insert(cff.end(), {0, 1, 1, 1, uint8_t(1 + top.size())});
  cff.insert(cff.end(), top.begin(), top.end());
  cff.insert(cff.end(), {0, 0, 0, 0});
  cff.insert(cff.end(), charStrings.begin(), charStrings.end());
  cff.insert(cff.end(), square.begin(), square.end());
  TOTFFont font;
  font.LoadFromBytes(MakeSfnt({{"head", HeadTable()}, {"hhea", HheaTable(2)}, {"maxp", MaxpTable(2, false)},
                               {"CFF ", cff}, {"cmap", cmap}},
                              OTFTag("OTTO")));
  EXPECT_TRUE(font.IsTrueType());
  ASSERT_NE(font.glyf, nullptr);
  ASSERT_EQ(font.glyf->Glyphs.size(), 2u);
  EXPECT_EQ(Outline(font.glyf->Glyphs[1]), "0,0 100,0 100,100 0,100 | ");
  EXPECT_EQ(font.cmap->CharToGlyph('A'), 1);
  // The file's head, hhea and maxp are the ones referred to again; maxp takes version 1.0.
  EXPECT_EQ(font.maxp, font.FindTable(OTFTag("maxp")));
  EXPECT_EQ(font.head, font.FindTable(OTFTag("head")));
  EXPECT_EQ(Val(font.maxp->version), 0x00010000u);
  EXPECT_EQ(Val(font.maxp->maxZones), 2);
  EXPECT_EQ(Val(font.maxp->numGlyphs), 2);
  const TB saved = TableBytes(SavedSfnt(font), "maxp");
  EXPECT_EQ(saved.size(), 32u);
  EXPECT_EQ(font.hmtx->Metrics[1].advanceWidth, 600);
}

}  // namespace
}  // namespace vyk::tests
