// The reference canvas's measuring: a table of strings in pinned fonts with their widths
// in thousandths of the em, against HarfBuzz's own shaping where measuring is plain
// shaping; text preparation (ignorables, spaces, controls, selectors); letter spacing
// and its whole-unit shares.
#include <gtest/gtest.h>

#include <hb.h>

#include <cmath>

#include "platform/rtl/String.h"
#include "tests/vyk/htcanvasGDI/GDISupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/TextGDI.h"

namespace tests {
namespace {

using vyk::THtCanvasGDI;
using vyk::THtFontGDI;
using vyk::THtTextStyle;
using platform::String;
using vyk::THtCanvasGP;

float Measure(THtFontGDI* Font, std::u16string_view Text, const THtTextStyle& Style = THtTextStyle{}) {
  return THtCanvasGDI::ClassInfo.MeasureString(String(Text), Font, Style, 1, 1, -1);
}

TEST(THtFontGDI, PinnedFacesAndMetrics) {
  TGdiFonts fonts;
  THtFontGDI* arial = fonts.Get(u"Arial", 20);
  ASSERT_TRUE(arial);
  EXPECT_EQ(arial->Font->Face()->File(), kLiberationSans);
  EXPECT_EQ(arial->Family(), u"Arial");
  EXPECT_EQ(arial->Font->Em(), 1000);
  // Liberation Sans: cell 1854 + 434 of 2048 units, 905 + 212 at an em of 1000; line
  // gap 67 units, 33.
  EXPECT_FLOAT_EQ(arial->Ascent, 905 * 0.02f);
  EXPECT_FLOAT_EQ(arial->Descent, 212 * 0.02f);
  EXPECT_FLOAT_EQ(arial->LineHeight, (905 + 212 + 33) * 0.02f);
  EXPECT_EQ(arial->FTallCellAscent, 0);
  EXPECT_EQ(arial->FDrawShift, 0);
  // The space and the narrowest letter measured by the canvas: 278 and 222 units.
  EXPECT_FLOAT_EQ(arial->SpaceWidth, 278 * 0.02f);
  EXPECT_FLOAT_EQ(arial->MinCharWidth, 222 * 0.02f);
  // A family nothing has: the default face, and the font carries its name.
  THtFontGDI* unknown = fonts.Get(u"No Such Family Anywhere", 20);
  EXPECT_EQ(unknown->Family(), u"Arial");
  EXPECT_EQ(unknown->Font->Face()->File(), kLiberationSans);
}

// One row: a text in a family at 20 px, its width in thousandths of the em, and
// whether that is HarfBuzz's own shaping of the text in File.
struct TMeasureCase {
  const char* Name;
  const char16_t* Family;
  const char16_t* Text;
  int64_t Units;
  std::string File;  // empty: measuring is not plain shaping here
  unsigned Index = 0;
  float LetterSpacing = 0;
  bool RTL = false;
};

class TMeasureTable : public testing::TestWithParam<TMeasureCase> {};

TEST_P(TMeasureTable, GivesTheStatedWidth) {
  const TMeasureCase& c = GetParam();
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(c.Family, 20);
  THtTextStyle style;
  style.LetterSpacing = c.LetterSpacing;
  style.RTL = c.RTL;
  const float width = Measure(font, c.Text, style);
  EXPECT_NEAR(width, c.Units * 20 / 1000.0, 1e-3) << c.Name;
  if (!c.File.empty()) {
    EXPECT_EQ(font->Font->Face()->File(), c.File);
    const double spacing = static_cast<double>(c.LetterSpacing) * std::u16string_view(c.Text).size();
    EXPECT_NEAR(width, HarfBuzzUnits(c.File, c.Text, c.Index) * 20 / 1000.0 + spacing, 1e-3) << c.Name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strings, TMeasureTable,
    testing::Values(
        // Latin with kerning (A-V, A-W, A-Y, T-o) and with the ffi ligature.
        TMeasureCase{"Kerning", u"Arial", u"AVAWAY To", 5281, kLiberationSans},
        TMeasureCase{"Ligature", u"DejaVu Sans", u"office", 2744, kDejaVuSans},
        TMeasureCase{"Digits", u"Times New Roman", u"0123 456", 3750, kLiberationSerif},
        // Right-to-left scripts, shaped: Hebrew in Liberation, Arabic joined in DejaVu.
        TMeasureCase{"Hebrew", u"Arial", u"שלום עולם", 4506, kLiberationSans, 0, 0, true},
        TMeasureCase{"Arabic", u"DejaVu Sans", u"مرحبا", 2313, kDejaVuSans, 0, 0, true},
        // Ideographs the font lacks: the extent through its links, a full em each.
        TMeasureCase{"CJK", u"Arial", u"漢字かな", 4000, ""},
        TMeasureCase{"CJKFont", u"MS Gothic", u"漢字かな", 4000, kNotoSansCJK, 5},
        // A combining acute adds no advance; a precomposed letter measures the same.
        TMeasureCase{"CombiningMark", u"Arial", u"e\u0301te\u0301", 1390, kLiberationSans},
        TMeasureCase{"Precomposed", u"Arial", u"été", 1390, kLiberationSans},
        // Ignorables measure nothing, alone or inside a text.
        TMeasureCase{"OnlyIgnorables", u"Arial", u"\u200B\u2060\uFEFF", 0, ""},
        TMeasureCase{"Ignorables", u"Arial", u"A\u200BB\u00AD", 1334, ""},
        // No-break space, carriage return and line feed measure as spaces.
        TMeasureCase{"NoBreakSpace", u"Arial", u"a\u00A0b", 1390, ""},
        TMeasureCase{"LineEnds", u"Arial", u"a\r\nb", 1668, ""},
        // Letter spacing is added once per character: 2 px at 20 px is 100 units each.
        TMeasureCase{"LetterSpacing", u"Arial", u"abc", 1612 + 300, kLiberationSans, 0, 2}));

TEST(THtCanvasGDIMeasure, RangesScaleAndControls) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  const THtTextStyle style;
  const String text = u"Hello World";
  // A range from the second character for three, to the end, and empty ranges.
  EXPECT_FLOAT_EQ(THtCanvasGDI::ClassInfo.MeasureString(text, font, style, 1, 2, 3), Measure(font, u"ell"));
  EXPECT_FLOAT_EQ(THtCanvasGDI::ClassInfo.MeasureString(text, font, style, 1, 7, -1), Measure(font, u"World"));
  EXPECT_EQ(THtCanvasGDI::ClassInfo.MeasureString(text, font, style, 1, 1, 0), 0);
  EXPECT_EQ(THtCanvasGDI::ClassInfo.MeasureString(u"", font, style, 1, 1, -1), 0);
  // The scale argument is not used.
  EXPECT_FLOAT_EQ(THtCanvasGDI::ClassInfo.MeasureString(text, font, style, 3, 1, -1), Measure(font, text));
  // A control character measures as U+FFFF, which the font lacks.
  EXPECT_FLOAT_EQ(Measure(font, u"A\u0001"), Measure(font, u"A\uFFFF"));
  EXPECT_GT(Measure(font, u"A\u0001"), Measure(font, u"A"));
}

// Measuring keeps its placement buffers between calls: a text measured after longer
// ones, and after one past the kept limit, has the width a fresh placement gives.
TEST(THtCanvasGDIMeasure, WidthsDoNotDependOnEarlierTexts) {
  TGdiFonts fonts;
  THtFontGDI* arial = fonts.Get(u"Arial", 20);
  THtFontGDI* dejavu = fonts.Get(u"DejaVu Sans", 20);
  ASSERT_TRUE(arial && dejavu);
  const auto fresh = [](THtFontGDI* Font, std::u16string_view Text) {
    vyk::THtCharPlacement p;
    Font->ReselectFont();
    const int32_t r = THtCanvasGP::PlaceGlyphs(*Font->Font->Face(), Text, int32_t(Text.size()), p, false, false);
    int64_t units = 0;
    for (int32_t g = 0; g < r; ++g) units += p.CharWidths[size_t(g)];
    return float(Font->Height() * double(units) / 1000);
  };
  const String longest(5000, u'W'), longer(300, u'x');
  for (const String* before : {&longer, &longest, &longer}) {
    SCOPED_TRACE(before->size());
    EXPECT_GT(Measure(arial, *before), 0);
    EXPECT_FLOAT_EQ(Measure(arial, u"abc"), 1612 * 0.02f);
    // A ligature: fewer glyphs than characters, the entries after it stale.
    EXPECT_GT(Measure(dejavu, *before), 0);
    EXPECT_FLOAT_EQ(Measure(dejavu, u"office"), fresh(dejavu, u"office"));
    EXPECT_FLOAT_EQ(Measure(arial, u"AVA"), fresh(arial, u"AVA"));
  }
}

TEST(THtCanvasGDIMeasure, SelectorsWithoutWidthStay) {
  TGdiFonts fonts;
  // A selector the face lacks is shaped away as the system draws text: it has no
  // width, so it is not visible and stays in the text.
  THtFontGDI* sans = fonts.Get(u"Arial", 20);
  EXPECT_FLOAT_EQ(Measure(sans, u"A\U000E0100B"), Measure(sans, u"AB"));
  String text = u"A\U000E0100B";
  std::vector<int32_t> map;
  vyk::StripVisibleSelectors(*sans, text, map);
  EXPECT_EQ(text, u"A\U000E0100B");
  EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 2, 3}));
  // DejaVu Sans maps U+FE0F to a glyph without width.
  THtFontGDI* dejavu = fonts.Get(u"DejaVu Sans", 20);
  text = u"A\uFE0FB";
  vyk::StripVisibleSelectors(*dejavu, text, map);
  EXPECT_EQ(text, u"A\uFE0FB");
  EXPECT_FLOAT_EQ(Measure(dejavu, u"A\uFE0FB"), Measure(dejavu, u"AB"));
  String out;
  EXPECT_FALSE(vyk::StripSelectors(*sans, u"plain", 5, out, map));
  EXPECT_EQ(out, u"plain");
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(vyk::VariationSelectorLen(u"a\U000E0100", 1), 2);
  EXPECT_EQ(vyk::VariationSelectorLen(u"a\uFE00", 1), 1);
  EXPECT_EQ(vyk::VariationSelectorLen(u"ab", 1), 0);
  EXPECT_EQ(vyk::SelectorMask(u"a\uFE0F\U000E0100b"), (std::vector<bool>{false, true, true, true, false}));
}

// An emoji in emoji presentation measures in the colour face, also where the font's own
// face has a plain glyph for it (DejaVu Sans: the smirk, the heart), as the writer draws
// it; a subdivision flag with its tag characters is one picture; the text selector keeps
// the plain glyph. Before, the smirk and the heart with the emoji selector (stripped as a
// selector the face draws) measured as DejaVu's glyphs.
TEST(THtCanvasGDIMeasure, EmojiPresentationMeasuresInTheColourFace) {
  TGdiFonts fonts;
  THtFontGDI* dejavu = fonts.Get(u"DejaVu Sans", 20);
  THtFontGDI* colour = fonts.Get(u"Noto Color Emoji", 20);
  ASSERT_TRUE(dejavu && colour);
  ASSERT_EQ(dejavu->Font->Face()->File(), kDejaVuSans);
  ASSERT_EQ(colour->Font->Face()->File(), kFontsDir + "noto/NotoColorEmoji.ttf");
  for (const char32_t c : {U'\U0001F60F', U'\u2764'}) ASSERT_TRUE(dejavu->Font->Face()->HasChar(c));
  // Noto Color Emoji: 2550 units of 2048 a picture.
  const float picture = 2550.0f / 2048 * 20;
  EXPECT_NEAR(Measure(colour, u"\U0001F60F"), picture, 0.05);
  struct TCase {
    const char16_t* Text;
    int Pictures;
  };
  const std::u16string scotland = u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F";
  for (const TCase& c : {TCase{u"\U0001F60F", 1},
                         {u"\u2764\uFE0F", 1},
                         {scotland.c_str(), 1},
                         {u"\U0001F44D\U0001F3FD", 1},
                         {u"\U0001F469\u200D\U0001F4BB", 1},
                         {u"\U0001F60F\u2764\uFE0F", 2}})
    EXPECT_NEAR(Measure(dejavu, c.Text), c.Pictures * picture, 0.05) << platform::StringToUtf8(c.Text);
  // Plain: the heart alone or with the text selector, the smirk with the text selector.
  const float heart = Measure(dejavu, u"\u2764");
  EXPECT_LT(heart, picture - 2);
  EXPECT_FLOAT_EQ(Measure(dejavu, u"\u2764\uFE0E"), heart);
  EXPECT_LT(Measure(dejavu, u"\U0001F60F\uFE0E"), picture - 2);
  // Text around an emoji: the letters' own widths beside the picture.
  EXPECT_NEAR(Measure(dejavu, u"ab\U0001F60Fcd"), Measure(dejavu, u"abcd") + picture, 0.1);
}

TEST(THtCanvasGDIMeasure, SpreadShareNeverDrifts) {
  // 0.3 units over 10 characters: shares of 0 or 1 that sum to Round(3.0).
  int32_t sum = 0;
  for (int k = 0; k < 10; ++k) {
    const int32_t share = vyk::SpreadShare(0.3, k, 1);
    EXPECT_TRUE(share == 0 || share == 1);
    sum += share;
  }
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(vyk::SpreadShare(2.5, 0, 1), 2);  // halves to even
  EXPECT_EQ(vyk::SpreadShare(100, 3, 2), 200);
}

TEST(THtCanvasGDIMeasure, LetterSpacingByClusters) {
  TGdiFonts fonts;
  THtFontGDI* font = fonts.Get(u"Arial", 20);
  THtTextStyle style;
  style.LetterSpacing = 2;
  EXPECT_FLOAT_EQ(vyk::LetterSpacingUnits(style, *font), 100);
  vyk::THtCharPlacement p;
  font->ReselectFont();
  ASSERT_EQ(THtCanvasGP::PlaceGlyphs(*font->Font->Face(), u"abc", 3, p, false, false), 3);
  const std::vector<int32_t> plain(p.CharWidths.begin(), p.CharWidths.begin() + 3);
  int32_t lead = -1;
  vyk::AddLetterSpacing(p, 3, 3, 100, false, lead);
  EXPECT_EQ(lead, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.CharWidths[static_cast<size_t>(i)], plain[static_cast<size_t>(i)] + 100);
  // Right to left: the first share leads, the others go to the glyph before.
  ASSERT_EQ(THtCanvasGP::PlaceGlyphs(*font->Font->Face(), u"שלם", 3, p, true, false), 3);
  const std::vector<int32_t> rtl(p.CharWidths.begin(), p.CharWidths.begin() + 3);
  vyk::AddLetterSpacing(p, 3, 3, 100, true, lead);
  EXPECT_EQ(lead, 100);
  EXPECT_EQ(p.CharWidths[0], rtl[0] + 100);
  EXPECT_EQ(p.CharWidths[1], rtl[1] + 100);
  EXPECT_EQ(p.CharWidths[2], rtl[2]);
  // The ligature ffi carries three characters' shares.
  THtFontGDI* dejavu = fonts.Get(u"DejaVu Sans", 20);
  ASSERT_EQ(THtCanvasGP::PlaceGlyphs(*dejavu->Font->Face(), u"ffi", 3, p, false, false), 1);
  const int32_t ligature = p.CharWidths[0];
  vyk::AddLetterSpacing(p, 1, 3, 100, false, lead);
  EXPECT_EQ(p.CharWidths[0], ligature + 300);
}

}  // namespace
}  // namespace tests
