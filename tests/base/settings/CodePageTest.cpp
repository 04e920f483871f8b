/*
 * Checks the conversions between byte strings and UTF-16 text, both for the fixed code page of
 * AnsiToString and StringToAnsi and for pages chosen by number.
 */
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"

using namespace platform;

TEST(CodePage, EveryByteRoundTrips) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  String text = AnsiToString(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(StringToAnsi(text), all);
  // The unassigned bytes map to the C1 control of the same value.
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(text[b], static_cast<char16_t>(b));
  EXPECT_EQ(text[0x80], u'\u20AC');  // euro sign
  EXPECT_EQ(text[0xE9], u'\u00E9');
}

TEST(CodePage, UnencodableCharactersBecomeQuestionMarks) {
  // U+1F600 takes two UTF-16 units yet gives one question mark, so a surrogate pair is replaced as
  // a whole.
  EXPECT_EQ(StringToAnsi(u"a\u0416b\U0001F600c"), "a?b?c");
}

TEST(CodePage, AnsiSameTextFoldsTheCodePagesLetters) {
  EXPECT_TRUE(AnsiSameText("ConvertFile", "CONVERTFILE"));
  EXPECT_TRUE(AnsiSameText("\xC9t\xE9", "\xE9T\xC9"));  // Ete with accents
  EXPECT_TRUE(AnsiSameText("\x8A", "\x9A"));            // S with caron
  EXPECT_FALSE(AnsiSameText("a", "b"));
  EXPECT_FALSE(AnsiSameText("a", "ab"));
  EXPECT_EQ(AnsiLowerCase("AbC\xC0"), "abc\xE0");
}

TEST(CodePage, GeneralConversions) {
  EXPECT_EQ(DecodeCodePage(1251, "\xC0\xE1"), u"\u0410\u0431");
  EXPECT_EQ(EncodeCodePage(1251, u"\u0410\u0431"), "\xC0\xE1");
  EXPECT_EQ(DecodeCodePage(65001, "\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(EncodeCodePage(1252, u"\u20AC"), "\x80");
  EXPECT_THROW(DecodeCodePage(99999, "x"), EInOutError);
}
