// What symbol-font characters mean in Unicode, and the label spans that show them.
#include "vyk/htoffice/SymbolFontUnicode.h"

#include <gtest/gtest.h>

namespace tests::office {
namespace {

TEST(SymbolFontUnicode, CharactersByFont) {
  struct {
    const char16_t* Font;
    char16_t Ch;
    char32_t Expected;
  } const kCases[] = {
      // Word's bullets in both forms, and the signs lists use.
      {u"Symbol", 0xF0B7, 0x2022},
      {u"Symbol", 0xB7, 0x2022},
      {u"'Symbol', serif", 0xF0B7, 0x2022},
      {u"SYMBOL", 0xF061, 0x03B1},
      {u"Symbol", 0xF0A7, 0x2663},
      {u"Wingdings 2", 0xF050, 0x1F5F8},
      {u"'Wingdings 2'", 0x50, 0x1F5F8},
      {u"Wingdings 3", 0xF070, 0x25B2},
      // Webdings: a large dot, a clapper board, and above U+FFFF a spider.
      {u"Webdings", 0x6E, 0x2B24},
      {u"Webdings", 0xF0B7, 0x1F3AC},
      {u"webdings", 0xF021, 0x1F577},
      // No meaning: codes without an entry, fonts without a map, characters out of the range.
      {u"Symbol", 0xF080, 0},
      {u"Symbol", 0xF01F, 0},
      {u"Symbol", 0x2022, 0},
      {u"Webdings", 0xF07F, 0},
      {u"Marlett", 0xF0B7, 0},
      {u"Arial", 0xF0B7, 0},
      {u"", 0xF0B7, 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(vyk::SymbolFontUnicode(c.Font, c.Ch), c.Expected)
        << platform::StringToUtf8(c.Font) << " " << std::hex << int(c.Ch);
}

TEST(SymbolFontUnicode, SpansInAFaceThatHasTheCharacter) {
  struct {
    const char16_t* Font;
    const char16_t* Text;
    const char* Expected;
  } const kCases[] = {
      {u"Symbol", u"\uF0B7", "<span style=\"font-family: Arial\">&#8226;</span>"},
      {u"Symbol", u" \uF0B7\t", "<span style=\"font-family: Arial\"> &#8226;\t</span>"},
      {u"Wingdings 3", u"\uF070", "<span style=\"font-family: Arial\">&#9650;</span>"},
      {u"Wingdings 2", u"\uF050", "<span style=\"font-family: 'Segoe UI Symbol'\">&#128504;</span>"},
      // A code without a meaning beside a mapped one shows as a bullet.
      {u"Symbol", u"\uF0B7\uF080", "<span style=\"font-family: Arial\">&#8226;&#8226;</span>"},
      // A symbol font without a map shows a bullet, not a blank.
      {u"Symbol", u"\uF080", "<span style=\"font-family: Arial\">&#8226;</span>"},
      {u"Marlett", u"\uF0B7", "<span style=\"font-family: Arial\">&#8226;</span>"},
      {u"Webdings", u"\uF0B7", "<span style=\"font-family: 'Segoe UI Symbol'\">&#127916;</span>"},
      // No symbol font, or only spaces: the caller keeps its own form.
      {u"Symbol", u"  ", ""},
      {u"Arial", u"\uF0B7", ""},
      {u"Symbol", u"", ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(platform::StringToUtf8(vyk::SymbolTextUnicodeSpan(c.Font, c.Text)), c.Expected)
        << platform::StringToUtf8(c.Font);
}

// Word's Wingdings bullets (square, diamond, arrowhead, check) show as a character that
// draws: the map's meaning, else a bullet, never the private-use code.
TEST(SymbolFontUnicode, WingdingsLabelsAreNeverBlank) {
  for (const char16_t* text : {u"\uF0A7", u"\uF076", u"\uF0D8", u"\uF0FC", u"\u00A7"}) {
    const std::string span = platform::StringToUtf8(vyk::SymbolTextUnicodeSpan(u"Wingdings", text));
    EXPECT_TRUE(span.starts_with("<span style=\"font-family: ")) << span;
    EXPECT_EQ(span.find("&#61"), std::string::npos) << span;
    EXPECT_EQ(span.find("&#167;"), std::string::npos) << span;
  }
}

}  // namespace
}  // namespace tests::office
