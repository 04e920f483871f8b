// The colour and CSS text helpers of the spreadsheet readers: the BIFF palette, the
// HLS tint of spreadsheet colours, the border line styles and the checks that values
// from a workbook pass before they reach a class rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/String.h"
#include "vyk/htoffice/ooxml/OfficeColors.h"
#include "vyk/htoffice/sheets/SheetCss.h"

namespace tests::sheets {
namespace {

std::string U8(const platform::String& S) { return platform::StringToUtf8(S); }

TEST(SheetColors, PackRgbAndTheDefaultPalette) {
  EXPECT_EQ(vyk::PackRgb(0x12, 0x34, 0x56), 0x123456u);
  // Each part is cut to its low eight bits, so 0x112 becomes 0x12 and can't spill into the
  // neighbouring part.
  EXPECT_EQ(vyk::PackRgb(0x112, 0x134, 0x156), 0x123456u);
  // Indices 0 and 8 are both black. Those outside the palette, here 64, -1 and 0x7FFF, give an
  // empty text and not a default colour.
  struct {
    int64_t Index;
    const char* Html;
  } cases[] = {{0, "#000000"},  {3, "#00ff00"},  {7, "#00ffff"},  {8, "#000000"},  {10, "#ff0000"},
               {18, "#000080"}, {22, "#c0c0c0"}, {40, "#00ccff"}, {55, "#969696"}, {63, "#333333"},
               {64, ""},        {-1, ""},        {0x7FFF, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(U8(vyk::IndexedColorHTML(c.Index)), c.Html);
  }
  // The number carries an alpha of FF, which keeps black (0xFF000000) apart from 0, the result for
  // an index without a colour.
  EXPECT_EQ(vyk::IndexedColor(0), 0xFF000000u);
  EXPECT_EQ(vyk::IndexedColor(64), 0u);
}

TEST(SheetColors, HlsAndTints) {
  // Hue, lightness and saturation run on a scale to 240, not 255 or 360: pure red has half the
  // lightness, 120, and full saturation.
  const vyk::THlsColor red = vyk::RgbToHls(0xFF0000), white = vyk::RgbToHls(0xFFFFFF);
  EXPECT_EQ(red.H, 0);
  EXPECT_EQ(red.S, 240);
  EXPECT_EQ(red.L, 120);
  EXPECT_EQ(white.H, 0);
  EXPECT_EQ(white.S, 0);
  EXPECT_EQ(white.L, 240);
  EXPECT_EQ(U8(vyk::ColorTint(u"#000000", 0.5)), "#808080");
  // ColorTint and ApplyTint are not interchangeable. A tint of 1 leaves the colour as it is here,
  // while ApplyTint at its upper limit gives white.
  EXPECT_EQ(U8(vyk::ColorTint(u"#000000", 1)), "#000000");

  EXPECT_EQ(vyk::ApplyTint(0x4F81BD, 0), 0xFF4F81BDu);
  EXPECT_EQ(vyk::ApplyTint(0x004F81BD, -1), 0xFF000000u);
  // Worked out apart with the HLS routines of Python's colorsys.
  EXPECT_EQ(vyk::ApplyTint(0x4F81BD, 0.5), 0xFFA7C0DEu);
  // A negative tint scales the lightness by 1 + tint, here 0.75, and keeps the hue.
  EXPECT_EQ(vyk::ApplyTint(0x4F81BD, -0.25), 0xFF376092u);
  // A positive tint moves the lightness towards white: 128 x 0.6 + 255 x 0.4 = 178.8, rounded to
  // 179, which is 0xB3.
  EXPECT_EQ(vyk::ApplyTint(0x808080, 0.4), 0xFFB3B3B3u);
  EXPECT_EQ(vyk::ApplyTint(0x1F497D, 0.7999816888943144), 0xFFC6D9F1u);
  // Limited to -1..1.
  EXPECT_EQ(vyk::ApplyTint(0x4F81BD, -7), 0xFF000000u);
  EXPECT_EQ(vyk::ApplyTint(0x4F81BD, 3), 0xFFFFFFFFu);
  EXPECT_EQ(U8(vyk::XlsxTintColor(u"#1F497D", 0.7999816888943144)), "#c6d9f1");
  // A tint of 0 returns the text unchanged, so the two extra digits survive.
  EXPECT_EQ(U8(vyk::XlsxTintColor(u"#4f81bd80", 0)), "#4f81bd80");
}

TEST(SheetCss, BiffLineStyles) {
  struct {
    int32_t Style;
    const char* Css;
  } cases[] = {{0, ""},          {1, ""},           {2, ""},           {3, "dashed 1px"}, {4, "dotted 1px"},
               {5, ""},          {6, "double 3px"}, {7, "solid 1px"},  {8, "dashed 2px"}, {9, "dashed 1px"},
               {10, "dashed 2px"}, {11, "dashed 1px"}, {12, "dashed 2px"}, {13, "dashed 2px"}, {14, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Style);
    EXPECT_EQ(U8(vyk::BiffBorderCss(c.Style)), c.Css);
  }
}

TEST(SheetCss, ValuesFromTheFileAreCheckedWords) {
  EXPECT_TRUE(vyk::IsCssColorWord(u""));
  EXPECT_TRUE(vyk::IsCssColorWord(u"10.5"));
  EXPECT_TRUE(vyk::IsCssColorWord(u"-50%"));
  EXPECT_TRUE(vyk::IsCssColorWord(u"centerContinuous"));
  // "#fff" fails here because "#" is not a character of a plain word; CssColorOr accepts it by a
  // check of its own.
  for (const char16_t* bad : {u"11;color:red", u"1}", u"a b", u"url(x)", u"'", u"#fff", u"10\u00e9"}) {
    SCOPED_TRACE(U8(bad));
    EXPECT_FALSE(vyk::IsCssColorWord(bad));
  }
  // A bad value is replaced as a whole by the fallback, not trimmed to its good part. Empty text
  // stays empty, so "no colour" does not turn into black.
  struct {
    const char16_t* Text;
    const char* Result;
  } colors[] = {{u"#12G", "black"},     {u"navy", "navy"},   {u"", ""},
                {u"#", "black"},        {u"#aBc123", "#aBc123"}, {u"red;x:y", "black"},
                {u"expression(1)", "black"}, {u"rgb(1,2,3)", "black"}, {u"#fff}", "black"}};
  for (const auto& c : colors) {
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(U8(vyk::CssColorOr(c.Text, u"black")), c.Result);
  }
}

TEST(SheetCss, XlsxBorderShorthand) {
  struct {
    const char16_t* Style;
    const char16_t* Width;
    const char16_t* Color;
    // The parts come in the order style, colour, width. An unknown style becomes solid and takes
    // the given width only if that is a plain word, so "2px;x:y" is dropped and "odd" is kept. A
    // blank or bad colour becomes black.
    const char* Css;
  } cases[] = {
      {u"medium", u"", u"#ff0000", "solid #ff0000 2px"},
      {u"thin", u"1px", u"red", "solid red 1px"},
      {u"dashed", u"", u" ", "dashed black 1px"},
      {u"thick", u"thick", u"blue", "solid blue 3px"},
      {u"hair", u"1px", u"#00ff00", "solid #00ff00 1px"},
      {u"mediumDashDotDot", u"", u"green", "dashed green 2px"},
      {u"slantDashDot", u"", u"green", "dashed green 2px"},
      {u"double", u"", u"black", "double black 3px"},
      {u"odd", u"2px;x:y", u"red", "solid red"},
      {u"odd", u"odd", u"red}", "solid black odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Style));
    EXPECT_EQ(U8(vyk::XlsxBorderCss(c.Style, c.Width, c.Color)), c.Css);
  }
}

}  // namespace
}  // namespace tests::sheets
