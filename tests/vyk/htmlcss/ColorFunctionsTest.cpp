#include "vyk/htmlcss/ColorFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "tests/vyk/htmlcss/CSSDump.h"
#include "tests/vyk/htmlcss/CSSSwitchScope.h"
#include "vyk/htmlcss/CSSDeclarations.h"
#include "vyk/htmlcss/CSSValue.h"
#include "vyk/htutils/Colors.h"

namespace vyk::tests {
namespace {

// "color: Text" prepared as a style sheet would: the colour cached in the first token,
// or "refused".
std::string ReadAsColorDeclaration(const String& Text) {
  TCSSValue v = CSSDeclaration(u"color", Text);
  if (!PrepareValue(v, nullptr)) return "refused";
  return CSSHexColor(v.Tokens[0].Color);
}

struct ColorCase {
  const char16_t* Text;
  const char* Expected;
};

// Expected colours of the colour-space functions are the reference values of
// ColorSpaceTest (scripts/generate/css_color_reference.py); the others are exact.
const ColorCase kColorCases[] = {
    // hash colours and names
    {u"#0000", "00000000"},
    {u"#abc", "FFAABBCC"},
    {u"#aabbcc80", "80AABBCC"},
    {u"#ggg", "refused"},
    {u"red", "FFFF0000"},
    {u"ReD", "FFFF0000"},
    {u"transparent", "00FFFFFF"},
    {u"none", "1FFFFFFF"},
    {u"window", "FFFFFFFF"},
    {u"bogus", "refused"},
    {u"abc", "FFAABBCC"},  // the last resort: the word read as digits
    // currentColor, any case: the mark the styles put the text colour in for (before: refused)
    {u"currentColor", "00000002"},
    {u"CURRENTCOLOR", "00000002"},
    // the legacy rgb()/rgba() reader
    {u"rgb(255, 0, 0)", "FFFF0000"},
    {u"rgb(255 0 0)", "FFFF0000"},
    {u"rgb(100% 0% 0%)", "FFFF0000"},
    {u"rgba(255, 0, 0, 0.5)", "80FF0000"},
    {u"rgb(255 0 0 / 50%)", "80FF0000"},
    {u"rgba(#ff0000, 0.5)", "80FF0000"},
    {u"rgba(#ff0000, 50%)", "80FF0000"},
    {u"rgb(300, -5, 0)", "FFFF0000"},
    {u"rgb(0 0 127.5)", "FF000080"},
    {u"rgb()", "refused"},
    // hsl(), hwb()
    {u"hsl(120, 100%, 50%)", "FF00FF00"},
    {u"hsl(120deg 100% 50%)", "FF00FF00"},
    {u"hsl(120 100 50)", "FF00FF00"},
    {u"hsl(0.5turn 100% 50%)", "FF00FFFF"},
    {u"hsl(-240 100% 50%)", "FF00FF00"},
    {u"hsl(480 100% 50%)", "FF00FF00"},
    {u"hsl(120 100% 50% / 0.25)", "4000FF00"},
    {u"hsla(120, 100%, 50%, 0.5)", "8000FF00"},
    {u"hsl(none 0% 50%)", "FF808080"},
    {u"hsl(120 150% 50%)", "FF00FF00"},
    {u"hsl(120, 100, 50)", "refused"},
    {u"hsl(120 100% 50% 0.5)", "refused"},
    {u"hsl(120 100% / 50% 0.5)", "refused"},
    {u"hsl(120 100% 50% / 0.5 / 1)", "refused"},
    {u"hsl(120% 100% 50%)", "refused"},
    {u"hsl(120 100deg 50%)", "refused"},
    {u"hsl(120 100% 50% 1 0)", "refused"},
    {u"hsl(120 100% 50% / 0.5deg)", "refused"},
    {u"hsl(red 100% 50%)", "refused"},
    {u"hsl(calc(120) 100% 50%)", "refused"},
    {u"hsl(120 100% 50%", "refused"},
    {u"hwb(0 0% 0%)", "FFFF0000"},
    {u"hwb(120 20% 30%)", "FF33B333"},
    {u"hwb(0, 0%, 0%)", "refused"},
    // lab(), lch(), oklab(), oklch()
    {u"lab(50% 0 0)", "FF777777"},
    {u"lab(50 20 -30)", "FF856CAA"},
    {u"lab(50 16% -24%)", "FF856CAA"},
    {u"lab(150 0 0)", "FFFFFFFF"},
    {u"lch(60 40 120)", "FF7D9A51"},
    {u"lch(60 26.6667% 120deg)", "FF7D9A51"},
    {u"oklab(0.6 0.1 -0.05)", "FFA8669C"},
    {u"oklab(60% 25% -12.5%)", "FFA8669C"},
    {u"oklch(0.7 0.1 200)", "FF40B1B7"},
    {u"oklch(0.7 0.1 200 / 0.5)", "8040B1B7"},
    {u"oklch(0.7 0.1 calc(200))", "refused"},
    // color()
    {u"color(display-p3 1 0 0)", "FFFF0000"},
    {u"color(srgb 0.2 0.4 0.6)", "FF336699"},
    {u"color(srgb 20% 40% 60%)", "FF336699"},
    {u"color(xyz 0.3 0.25 0.35)", "FFAC799D"},
    {u"color(hsl 0 0 0)", "refused"},
    {u"color(0.2 0.4 0.6)", "refused"},
    {u"color(foo 1 1 1)", "refused"},
    {u"color(srgb, 1, 1, 1)", "refused"},
    {u"color(srgb srgb 1 1 1)", "refused"},
    // color-mix()
    {u"color-mix(in srgb, red, blue)", "FF800080"},
    {u"color-mix(in srgb, red 20%, blue 20%)", "66800080"},
    {u"color-mix(in srgb, 30% red, blue)", "FF4D00B3"},
    {u"color-mix(in srgb, red 50%, blue 100%)", "FF5500AA"},
    {u"color-mix(in srgb, rgb(255 0 0), #0000ff)", "FF800080"},
    {u"color-mix(in hsl longer hue, hsl(350 100% 50%), hsl(10 100% 50%))", "FF00FFFF"},
    {u"color-mix(in HSL shorter hue, hsl(350 100% 50%), hsl(10 100% 50%))", "FFFF0000"},
    {u"color-mix(in srgb, red 0%, blue 0%)", "refused"},
    {u"color-mix(in oklab longer hue, red, blue)", "refused"},
    {u"color-mix(in hsl longer, red, blue)", "refused"},
    {u"color-mix(in srgb, red 120%, blue)", "refused"},
    {u"color-mix(in srgb, red 10% 20%, blue)", "refused"},
    {u"color-mix(in srgb red, blue)", "refused"},
    {u"color-mix(srgb, red, blue)", "refused"},
    {u"color-mix(in srgb, red, blue, green)", "refused"},
    // light-dark(): the light colour
    {u"light-dark(white, black)", "FFFFFFFF"},
    {u"light-dark(#123456, black)", "FF123456"},
    {u"light-dark(bogus, black)", "refused"},
};

TEST(ColorFunctions, EveryFormReadsOrIsRefused) {
  for (const ColorCase& c : kColorCases) EXPECT_EQ(ReadAsColorDeclaration(c.Text), c.Expected) << CSSDumpText(c.Text);
}

// Keywords are ASCII case-insensitive (before: "transparent" and "none" exactly, so
// "TransParent" was refused); currentColor has no exact value, so a mix of it is
// refused (before: its marker mixed as transparent black), while light-dark() answers
// it as its first colour.
TEST(ColorFunctions, KeywordsInAnyCaseAndCurrentColorInFunctions) {
  const ColorCase cases[] = {
      {u"TransParent", "00FFFFFF"},
      {u"TRANSPARENT", "00FFFFFF"},
      {u"NONE", "1FFFFFFF"},
      {u"color-mix(in srgb, currentColor, red)", "refused"},
      {u"color-mix(in srgb, red 30%, CurrentColor)", "refused"},
      {u"light-dark(currentColor, black)", "00000002"},
      {u"light-dark(CURRENTCOLOR, black)", "00000002"},
      {u"color-mix(in srgb, light-dark(currentColor, red), blue)", "refused"},
      {u"light-dark(light-dark(currentColor, red), blue)", "refused"},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(ReadAsColorDeclaration(c.Text), c.Expected) << CSSDumpText(c.Text);
}

// The reader's own rules where CSS Color reads otherwise, kept: the legacy rgb() reader
// passes over what it does not know, bytes round half to even, and a hash of seven
// digits or more is read by its first six (eight).
TEST(ColorFunctions, LegacyFormsKeepTheirOwnRules) {
  const ColorCase cases[] = {
      {u"rgB(10%, 20%, 30%)", "FF1A334C"},
      {u"rgb(0 0 76.5)", "FF00004C"},
      {u"rgb(0 0 77.5)", "FF00004E"},
      {u"#1234567", "FF123456"},
      {u"#123456789", "78123456"},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(ReadAsColorDeclaration(c.Text), c.Expected) << CSSDumpText(c.Text);
}

// CSS Color 4, 4.1: the comma-separated form takes three numbers or three percentages;
// a mix is invalid (it was read: rgb(10%, 50%, 0) gave #1A8000). The space-separated form
// may mix them, and the alpha may be either in both forms.
TEST(ColorFunctions, TheCommaFormRefusesNumbersMixedWithPercentages) {
  const ColorCase cases[] = {
      {u"rgb(10%, 50%, 0)", "refused"},
      {u"rgb(255, 50%, 0)", "refused"},
      {u"rgba(10%, 50%, 0, 0.5)", "refused"},
      {u"rgb(10% 50% 0)", "FF1A8000"},
      {u"rgb(10%, 50%, 0%)", "FF1A8000"},
      {u"rgba(26, 128, 0, 50%)", "801A8000"},
      {u"rgba(10%, 50%, 0%, 0.5)", "801A8000"},
      {u"rgba(#ff0000, 50%)", "80FF0000"},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(ReadAsColorDeclaration(c.Text), c.Expected) << CSSDumpText(c.Text);
}

// Inner wrapped Depth times in Open ... Close.
String Nested(std::u16string_view Open, std::u16string_view Close, int Depth, std::u16string_view Inner) {
  String text;
  for (int i = 0; i < Depth; ++i) text += Open;
  text += Inner;
  for (int i = 0; i < Depth; ++i) text += Close;
  return text;
}

TEST(ColorFunctions, NestingDepthIsLimited) {
  // Nine functions around a colour read it at depth 9.
  EXPECT_EQ(ReadAsColorDeclaration(Nested(u"light-dark(", u", black)", 8, u"red")), "FFFF0000");
  EXPECT_EQ(ReadAsColorDeclaration(Nested(u"light-dark(", u", black)", 9, u"red")), "refused");
  EXPECT_EQ(ReadAsColorDeclaration(Nested(u"color-mix(in srgb, ", u" 100%, blue)", 8, u"red")), "FFFF0000");
  EXPECT_EQ(ReadAsColorDeclaration(Nested(u"color-mix(in srgb, ", u" 100%, blue)", 9, u"red")), "refused");
  // Far deeper input stops at the limit without walking it to the bottom.
  EXPECT_EQ(ReadAsColorDeclaration(Nested(u"light-dark(", u", black)", 5000, u"red")), "refused");
}

TEST(ColorFunctions, SequenceEndsOnTheCallsClosingParenthesis) {
  for (const char16_t* text : {u"hsl(120 100% 50%) red", u"hsl(calc(1) 2% (3%)) red", u"rgb(1 (2) 3) red",
                               u"color-mix(in srgb, red, light-dark(bogus, red)) red"}) {
    TCSSTokens tokens = CSSValueTokens(text);
    TCSSTokenSequence ts;
    ts.Init(&tokens);
    uint32_t color = 0;
    ts.ReadColor(color);
    ASSERT_NE(ts.T, nullptr) << CSSDumpText(text);
    EXPECT_EQ(ts.T->CType, ctClosePar) << CSSDumpText(text);
    ASSERT_TRUE(ts.Next());
    EXPECT_EQ(ts.T->Name, u"red");
  }
}

TEST(ColorFunctions, TokenKindsAndCaches) {
  uint32_t color = 0x12345678;
  // A hash token not yet prepared holds no colour.
  TCSSTokens hash = CSSValueTokens(u"#ff0000");
  TCSSTokenSequence ts;
  ts.Init(&hash);
  EXPECT_FALSE(ts.ReadColor(color));
  EXPECT_EQ(color, 0x12345678u);
  // Digits without "#": the colour is written, but the answer is no.
  TCSSTokens number = CSSValueTokens(u"123456");
  ts.Init(&number);
  EXPECT_FALSE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(color), "FF123456");
  // An identifier caches its colour; inherit is no colour.
  TCSSTokens words = CSSValueTokens(u"olive inherit");
  ts.Init(&words);
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(words[0].Color), "FF808000");
  ts.Next();
  EXPECT_FALSE(ts.ReadColor(color));
  // var() is taken, its colour unknown yet.
  TCSSTokens var = CSSValueTokens(u"var(--c)");
  ts.Init(&var);
  color = 7;
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(color, 7u);
  TCSSTokens calc = CSSValueTokens(u"calc(1)");
  ts.Init(&calc);
  EXPECT_FALSE(ts.ReadColor(color));
  // An rgb function token alone carries the colour read from its call before.
  TCSSTokens alone = CSSValueTokens(u"rgb");
  alone[0].Color = 0xFF010203;
  ts.Init(&alone);
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(color), "FF010203");
}

// Resets the theme hook however the test ends.
class ThemeScope {
 public:
  ~ThemeScope() { HtThemeColorHook = HtDefaultThemeColor; }
};

TEST(ColorFunctions, SystemColoursFollowTheTheme) {
  ThemeScope scope;
  TCSSTokens tokens = CSSValueTokens(u"Canvas");
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  uint32_t color = 0;
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(color), "FFFFFFFF");
  EXPECT_EQ(tokens[0].Flags, 1);
  HtThemeColorHook = [](int32_t) { return 0xFF202020u; };
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(color), "FF202020");
  // A named colour is looked up once.
  TCSSTokens named = CSSValueTokens(u"red");
  ts.Init(&named);
  ts.ReadColor(color);
  named[0].Color = 0xFF00FF00;
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(CSSHexColor(color), "FF00FF00");
}

TEST(ColorFunctions, UnknownWordsKeptWhenTheSwitchIsSet) {
  CSSSwitchScope keep("COLORIDENTDROP", "1");
  TCSSTokens tokens = CSSValueTokens(u"bogus");
  TCSSTokenSequence ts;
  ts.Init(&tokens);
  uint32_t color = 0x11223344;
  EXPECT_TRUE(ts.ReadColor(color));
  EXPECT_EQ(color, 0x11223344u);
  EXPECT_EQ(ReadAsColorDeclaration(u"bogus"), "00000001");
}

TEST(ColorFunctions, HueMethodNamesAndClampByte) {
  TCSSHueMethod m = hmShorter;
  EXPECT_TRUE(HueMethodFromName(u"Decreasing", m));
  EXPECT_EQ(m, hmDecreasing);
  EXPECT_TRUE(HueMethodFromName(u"longer", m));
  EXPECT_EQ(m, hmLonger);
  EXPECT_FALSE(HueMethodFromName(u"short", m));
  EXPECT_EQ(ClampByte(127.5f), 128u);
  EXPECT_EQ(ClampByte(126.5f), 126u);
  EXPECT_EQ(ClampByte(-1), 0u);
  EXPECT_EQ(ClampByte(300), 255u);
  EXPECT_EQ(ClampByte(std::nanf("")), 0u);
}

}  // namespace
}  // namespace vyk::tests
