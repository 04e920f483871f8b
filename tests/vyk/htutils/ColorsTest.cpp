/*
 * Checks the colour-name tables, the two colour parsers, the replaceable theme lookup and the hex
 * writers. A colour is a 32-bit value with alpha in the top byte, then red, green and blue,
 * whereas hex text puts alpha last. System colour names are resolved through HtThemeColorHook, a
 * global that one test swaps and puts back.
 */
#include "vyk/htutils/Colors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vyk {
namespace {

TEST(HtColorNames, HoldTheCssList) {
  EXPECT_EQ(HtNamedColor(u"rebeccapurple"), 0xFF663399u);
  EXPECT_EQ(HtNamedColor(u"gray"), HtNamedColor(u"grey"));
  EXPECT_EQ(HtNamedColor(u"black"), 0xFF000000u);
  // Zero can stand for an unknown name because even black carries alpha 0xFF.
  EXPECT_EQ(HtNamedColor(u"NoSuchColour"), 0u);
  EXPECT_EQ(HtColorDictionary->Count(), HtColorNameCount);
  for (const auto& row : HtColorNames)
    EXPECT_TRUE(std::none_of(row.Name.begin(), row.Name.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; }));
  EXPECT_TRUE(std::is_sorted(HtSystemColorNames, HtSystemColorNames + HtSystemColorNameCount,
                             [](const TColorPair& a, const TColorPair& b) { return a.Name < b.Name; }));
}

TEST(HtParseColor, ReadsEveryForm) {
  // An answer of 1 means the text could not be read. Short forms double their digits and alpha
  // moves to the front: #0f08 is 00 ff 00 88, so 0x8800FF00. An alpha of 0.5 is 127.5 of 255 and
  // comes out as 0x80.
  const std::pair<const char16_t*, uint32_t> cases[] = {
      {u"", 0xFF000000},
      {u"transparent", 0x00FFFFFF},
      {u"none", 0x1FFFFFFF},
      {u"Red", 0xFFFF0000},
      {u"RED", 0xFFFF0000},
      {u"red", 0xFFFF0000},
      {u"#f00", 0xFFFF0000},
      {u"#0f08", 0x8800FF00},
      {u"#ff000080", 0x80FF0000},
      {u"#ff0000", 0xFFFF0000},
      {u"#ff00001", 0xFFFF0000},
      {u"#ff000080ff", 0x80FF0000},
      {u"#ff000", 1},
      {u"#gg0000", 1},
      {u"#", 1},
      {u"ff0000", 0xFFFF0000},
      {u"ff8000", 0xFFFF8000},
      {u"nonsense", 1},
      {u"rgba(255, 0, 0, 0.5)", 0x80FF0000},
      {u"rgba(0,0,255,1)", 0xFF0000FF},
      {u"rgba(#00ff00, 1)", 0xFF00FF00},
      {u"rgba(lime,1)", 0xFF00FF00},
      {u"window", 0xFFFFFFFF},
      {u"WindowText", 0xFF000000},
      {u"highlight2", 0xFF000000},
  };
  for (const auto& [text, color] : cases) EXPECT_EQ(HtParseColor(text), color) << std::u16string(text).size();
}

TEST(HtParseColorEx, FlagsSystemColoursAndRefusesShortAlpha) {
  // Starts true so that the false below shows the call writes the flag even when it refuses the
  // text.
  bool system = true;
  EXPECT_EQ(HtParseColorEx(u"#0f08", system), 1u);
  EXPECT_FALSE(system);
  EXPECT_EQ(HtParseColorEx(u"#0f0", system), 0xFF00FF00u);
  EXPECT_EQ(HtParseColorEx(u"buttonface", system), HtThemeColorHook(15));
  EXPECT_TRUE(system);
  EXPECT_EQ(HtParseColorEx(u"red", system), 0xFFFF0000u);
  EXPECT_FALSE(system);
}

uint32_t GreenTheme(int32_t) { return 0xFF00FF00; }

TEST(HtThemeColorHook, ResolvesSystemColourNames) {
  EXPECT_EQ(HtSystemColorByName(u"ButtonFace"), HtDefaultThemeColor(15));
  EXPECT_EQ(HtDefaultThemeColor(15), 0xFFF0F0F0u);
  EXPECT_EQ(HtDefaultThemeColor(13), 0xFF0078D7u);
  EXPECT_EQ(HtDefaultThemeColor(130), 0xFF000000u);
  EXPECT_EQ(HtSystemColorByName(u"notasystemcolour"), 0u);
  // The hook is global, so the old one must go back or later tests would see green.
  TThemeColorProc saved = HtThemeColorHook;
  HtThemeColorHook = GreenTheme;
  EXPECT_EQ(HtParseColor(u"menu"), 0xFF00FF00u);
  HtThemeColorHook = saved;
}

TEST(HtColorText, WritesHexForms) {
  EXPECT_EQ(HtColorToHTML(0xFF123456), u"#123456");
  EXPECT_EQ(HtColorToHTML(0x80123456), u"#12345680");
  EXPECT_EQ(HtColorToHex6(0x80ABCDEF), u"abcdef");
  // Red and blue change places and the alpha byte is dropped.
  EXPECT_EQ(HtSwapRB(0xFF112233), 0x00332211u);
}

}  // namespace
}  // namespace vyk
