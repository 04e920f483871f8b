// The reference canvas's text output: glyph runs in the font space, every character
// drawn from a face that holds it whatever strategy draws it, translucent text, the
// underline, per-character and letter spacing, the replay of the system's records,
// and tall-cell fonts with their substitute faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Surface.h"
#include "platform/text/TextDevice.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/TextGDI.h"

namespace tests {
namespace {

using namespace vyk;
using platform::text::TTextOutRecord;
using TRecordingScene = TGPSceneOf<TRecordingCanvasGDI>;

THtTextStyle Style(uint32_t Color = 0xFF000000) {
  THtTextStyle s;
  s.Color = Color;
  s.DecorationColor = Color;
  return s;
}

uint8_t MaxAlpha(const platform::graphics::TSurface& S) {
  uint8_t a = 0;
  for (int y = 0; y < S.Height(); ++y)
    for (int x = 0; x < S.Width(); ++x) a = std::max<uint8_t>(a, static_cast<uint8_t>(S.Pixel(x, y) >> 24));
  return a;
}

// Every glyph a run drew is a real glyph of its face.
void ExpectNoMissingGlyphs(const std::vector<TGlyphRun>& Runs) {
  ASSERT_FALSE(Runs.empty());
  for (const TGlyphRun& run : Runs)
    for (uint32_t g : run.Glyphs) EXPECT_NE(g, 0u) << run.Face->FamilyName();
}

struct TScriptCase {
  const char* Name;
  const char16_t* Text;
  bool RTL;
};

class TMixedScripts : public testing::TestWithParam<TScriptCase> {};

TEST_P(TMixedScripts, DrawNoMissingGlyphs) {
  const TScriptCase& c = GetParam();
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  THtTextStyle style = Style();
  style.RTL = c.RTL;
  // Without a meter font, and with one (recorded text replayed).
  for (int meter = 0; meter < 2; ++meter) {
    TRecordingScene s(600, 60);
    s.Canvas.MeasureFont = meter ? font : nullptr;
    s.Canvas.DrawString(c.Text, {5, 5, 595, 55}, font, style, 1, -1);
    s.End();
    ExpectNoMissingGlyphs(s.Canvas.Runs);
    std::vector<std::string> faces;
    for (const TGlyphRun& run : s.Canvas.Runs) faces.push_back(run.Face->FamilyName());
    EXPECT_GT(MaxAlpha(s.Surface), 200) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TMixedScripts,
                         testing::Values(TScriptCase{"LatinCJK", u"Price 漢字 and かな too", false},
                                         TScriptCase{"Cyrillic", u"Hello мир", false},
                                         TScriptCase{"Arabic", u"abc مرحبا def", false},
                                         TScriptCase{"HebrewRTL", u"שלום world", true},
                                         TScriptCase{"Devanagari", u"नमस्ते दुनिया", false},
                                         TScriptCase{"Emoji", u"ok 😀 ✓", false},
                                         TScriptCase{"Everything", u"A漢ب\u05D0क😀Ж", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(THtCanvasGDIText, PlacedTextMatchesItsMeasure) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  TRecordingScene s(300, 40);
  s.Canvas.DrawString(u"AVAWAY To", {10, 5, 290, 35}, font, Style(), 1, -1);
  s.End();
  ASSERT_EQ(s.Canvas.Runs.size(), 1u);
  int64_t units = 0;
  for (int32_t a : s.Canvas.Runs[0].Advances) units += a;
  EXPECT_NEAR(units * 20 / 1000.0, THtCanvasGDI::ClassInfo.MeasureString(u"AVAWAY To", font, Style(), 1, 1, -1), 1e-3);
  EXPECT_EQ(s.Canvas.Runs[0].Em, 1000);
}

TEST(THtCanvasGDIText, TranslucentTextStaysTranslucent) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 30);
  {
    TRecordingScene s(200, 50);
    s.Canvas.DrawString(u"HHHH", {5, 5, 195, 45}, font, Style(0x80000000), 1, -1);
    s.End();
    EXPECT_NEAR(MaxAlpha(s.Surface), 0x80, 2);
  }
  {
    TRecordingScene s(200, 50);
    THtTextStyle style = Style();
    style.Opacity = 0.5f;
    s.Canvas.DrawString(u"HHHH", {5, 5, 195, 45}, font, style, 1, -1);
    s.End();
    EXPECT_NEAR(MaxAlpha(s.Surface), 0x80, 2);
  }
  for (const THtTextStyle& none : {Style(0x00000000), [] {
         THtTextStyle st = Style();
         st.Opacity = 0;
         return st;
       }()}) {
    TRecordingScene s(200, 50);
    s.Canvas.DrawString(u"HHHH", {5, 5, 195, 45}, font, none, 1, -1);
    s.End();
    EXPECT_EQ(MaxAlpha(s.Surface), 0);
    EXPECT_TRUE(s.Canvas.Runs.empty());
  }
}

TEST(THtCanvasGDIText, RangesIgnorablesAndUnderline) {
  TGdiFonts fonts;
  THtFontStyles underline;
  underline.Include(hfsUnderline);
  THtFontGDI* font = fonts.Get(u"Arial", 20, underline);
  TRecordingScene s(300, 40);
  // Only ignorables: nothing at all is drawn, not even the underline.
  s.Canvas.DrawString(u"\u200B\u2060\uFEFF", {0, 0, 100, 30}, font, Style(), 1, -1);
  EXPECT_TRUE(s.Canvas.Runs.empty());
  s.Canvas.DrawString(u"xxHi", {10, 5, 100, 35}, font, Style(0xFFFF0000), 3, -1);
  s.End();
  ASSERT_EQ(s.Canvas.Runs.size(), 1u);
  EXPECT_EQ(s.Canvas.Runs[0].Glyphs.size(), 2u);
  // The underline: from Round(Left) to Round(Right) at Round(Top + Ascent + Descent) - 1.
  const int y = static_cast<int>(std::nearbyint(5 + font->Ascent + font->Descent)) - 1;
  EXPECT_EQ(StraightPixel(s.Surface, 60, y), 0xFFFF0000u);
  EXPECT_EQ(StraightPixel(s.Surface, 99, y), 0xFFFF0000u);
  EXPECT_EQ(s.Surface.Pixel(100, y), 0u);
}

TEST(THtCanvasGDIText, StruckOutFontsStrikeTheirText) {
  TGdiFonts fonts;
  THtFontStyles struck;
  struck.Include(hfsStrikeOut);
  THtFontGDI* font = fonts.Get(u"Arial", 40, struck);
  EXPECT_TRUE(font->Font->LogFont().StrikeOut);
  TRecordingScene s(200, 60);
  s.Canvas.DrawString(u"- -", {10, 5, 190, 55}, font, Style(), 1, -1);
  s.End();
  // Liberation Sans strikes at 530 of 2048 units above the baseline, 102 units thick:
  // a line through the gap between the two hyphens too.
  const int baseline = 5 + static_cast<int>(std::lround(font->Ascent));
  const int y = baseline - static_cast<int>(std::lround(530 * 40 / 2048.0));
  const float space = THtCanvasGDI::ClassInfo.MeasureString(u"-", font, Style(), 1, 1, -1);
  EXPECT_GT(s.Surface.Pixel(10 + static_cast<int>(space) + 3, y) >> 24, 200u);
}

TEST(THtCanvasGDIText, LetterAndCharacterSpacing) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  TRecordingScene plain(300, 40), spaced(300, 40), ex(300, 40);
  plain.Canvas.DrawString(u"abc", {0, 0, 300, 40}, font, Style(), 1, -1);
  THtTextStyle style = Style();
  style.LetterSpacing = 2;
  spaced.Canvas.DrawString(u"abc", {0, 0, 300, 40}, font, style, 1, -1);
  const float spacing[] = {0, 1, 2, 0};
  ex.Canvas.DrawStringEx(u"abc", {0, 0, 300, 40}, font, Style(), spacing, nullptr, nullptr, 1, -1);
  const auto& a = plain.Canvas.Runs.at(0).Advances;
  const auto& b = spaced.Canvas.Runs.at(0).Advances;
  const auto& c = ex.Canvas.Runs.at(0).Advances;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b[i], a[i] + 100) << i;
  // ASpacing[k] is the extra advance before character k: 1 px (50 units) after "a",
  // 2 px after "b".
  EXPECT_EQ(c[0], a[0] + 50);
  EXPECT_EQ(c[1], a[1] + 100);
  EXPECT_EQ(c[2], a[2]);
}

TEST(THtCanvasGDIText, RecordsTakeLetterSpacingInDisplayOrder) {
  std::vector<TTextOutRecord> records(2);
  records[0].X = 500;
  records[0].Text = u"cd";
  records[0].Advances = {250, 250};
  records[1].X = 0;
  records[1].Text = u"ab";
  records[1].Advances = {250, 250};
  ApplyEmfLetterSpacing(records, 0.5f, 4);
  // Sorted by place; each character's share spread without drift.
  EXPECT_EQ(records[0].Text, u"ab");
  EXPECT_EQ(records[0].X, 0);
  EXPECT_EQ(records[0].Advances, (std::vector<int32_t>{250, 251}));
  EXPECT_EQ(records[1].X, 501);
  EXPECT_EQ(records[1].Advances, (std::vector<int32_t>{251, 250}));
  // Fewer characters than the text: the rest goes to the last advance.
  std::vector<TTextOutRecord> short_(1);
  short_[0].Text = u"ab";
  short_[0].Advances = {100, 100};
  ApplyEmfLetterSpacing(short_, 10, 3);
  EXPECT_EQ(short_[0].Advances, (std::vector<int32_t>{110, 120}));
}

TEST(THtCanvasGDIText, SystemRecordsForMixedText) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  const auto records = font->FFontDC.RecordDrawText(u"ab漢c", false);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Text, u"ab");
  EXPECT_EQ(records[0].Font, font->Font);
  EXPECT_FALSE(records[0].GlyphIndices);
  EXPECT_EQ(records[1].Text, u"漢");
  EXPECT_NE(records[1].Font->Face(), font->Font->Face());
  EXPECT_EQ(records[1].Advances, (std::vector<int32_t>{1000}));
  EXPECT_EQ(records[2].X, records[1].X + 1000);
  // Arabic is shaped: a record in glyph indices.
  THtFontGDI* dejavu = fonts.Get(u"DejaVu Sans", 20);
  const auto arabic = dejavu->FFontDC.RecordDrawText(u"مرحبا", true);
  ASSERT_EQ(arabic.size(), 1u);
  EXPECT_TRUE(arabic[0].GlyphIndices);
}

TEST(THtCanvasGDIText, TallCellFontsSubstituteOnTheirBaseline) {
  TGdiFonts fonts;
  // Noto Sans Myanmar: a cell of 2.18 em, and no Latin letters or Hebrew.
  THtFontGDI* font = fonts.Get(u"Noto Sans Myanmar", 20);
  ASSERT_TRUE(font->Font->Face()->File().ends_with("NotoSansMyanmar-Regular.ttf"));
  EXPECT_EQ(font->FTallCellAscent, 1324);
  EXPECT_NE(font->FDrawShift, 0);
  THtGdiTallRuns runs;
  EXPECT_FALSE(BuildTallRuns(*font, u"\u1000\u1001", 2, false, runs));
  ASSERT_TRUE(BuildTallRuns(*font, u"\u1000A\u05D0", 3, false, runs));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FALSE(runs[0].Subst);
  EXPECT_TRUE(runs[1].Subst);
  EXPECT_FALSE(runs[1].Chrome);
  EXPECT_TRUE(runs[2].Subst);
  EXPECT_TRUE(runs[2].Chrome);
  EXPECT_EQ(runs[2].Level, 1);
  THtCharPlacement p;
  int32_t width = 0;
  ASSERT_TRUE(TallMeasure(*font, u"\u1000A", 2, false, p, width));
  EXPECT_GT(width, 0);
  EXPECT_FLOAT_EQ(THtCanvasGDI::ClassInfo.MeasureString(u"\u1000A", font, Style(), 1, 1, -1), width * 20 / 1000.0f);
  TRecordingScene s(200, 80);
  s.Canvas.DrawString(u"\u1000A\u05D0", {5, 5, 195, 75}, font, Style(), 1, -1);
  s.End();
  ExpectNoMissingGlyphs(s.Canvas.Runs);
  ASSERT_EQ(s.Canvas.Runs.size(), 3u);
  // The substituted runs stand lower by the difference of the ascents.
  EXPECT_EQ(s.Canvas.Runs[0].Y, 0);
  EXPECT_GT(s.Canvas.Runs[1].Y, 0);
  // Tall-cell fonts make no meter.
  TObject* meter = nullptr;
  EXPECT_FALSE(font->CreateMeter(u"abc", meter));
}

TEST(THtCanvasGDIText, SupplementaryRangesFromTheCmap) {
  TGdiFonts fonts;
  // Noto Color Emoji maps its emoji through a format-12 subtable.
  THtFontGDI* emoji = fonts.Get(u"Noto Color Emoji", 20);
  EXPECT_TRUE(HasAstralGlyph(*emoji, 0x1F600));
  EXPECT_TRUE(emoji->FTallAstralRead);
  EXPECT_FALSE(emoji->FTallAstral.empty());
  for (size_t i = 0; i < emoji->FTallAstral.size(); i += 2) {
    EXPECT_GE(emoji->FTallAstral[i], 0x10000u);
    EXPECT_LE(emoji->FTallAstral[i], emoji->FTallAstral[i + 1]);
  }
  EXPECT_FALSE(HasAstralGlyph(*emoji, 0x10FFFF));
  // Liberation Sans maps nothing beyond the basic plane.
  THtFontGDI* sans = fonts.Get(u"Arial", 20);
  EXPECT_FALSE(HasAstralGlyph(*sans, 0x1F600));
  EXPECT_TRUE(sans->FTallAstral.empty());
}

TEST(THtCanvasGDIText, TextPreparationHelpers) {
  String controls = u"a\u0001\t\n\r\u000C\u007F";
  EXPECT_TRUE(MarkControlChars(controls));
  EXPECT_EQ(controls, u"a\uFFFF\uFFFF\n\r\u000C\uFFFF");
  EXPECT_TRUE(HasRtlText(u"abc\u05D0", 4));
  EXPECT_FALSE(HasRtlText(u"abc\u05D0", 3));
  EXPECT_TRUE(HasRtlText(u"\u0661", 1));  // an Arabic-Indic digit
  EXPECT_TRUE(NeedsChromeFace(true, u'\u05D0'));
  EXPECT_FALSE(NeedsChromeFace(false, u'\u05D0'));
  EXPECT_FALSE(NeedsChromeFace(true, u'A'));
}

}  // namespace
}  // namespace tests
