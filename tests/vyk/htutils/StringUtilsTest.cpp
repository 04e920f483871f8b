#include "vyk/htutils/StringUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "vyk/htutils/ByteConversions.h"
#include "vyk/htutils/Cpu.h"
#include "vyk/htutils/FontStyles.h"

namespace vyk {
namespace {

TEST(HtStartsEndsWith, HandleEmptyAffixes) {
  EXPECT_FALSE(HtStartsWith(u"abc", u""));
  EXPECT_TRUE(HtStartsWith(u"abc", u"ab"));
  EXPECT_FALSE(HtStartsWith(u"abc", u"abcd"));
  EXPECT_FALSE(HtStartsWith(u"abc", u"B"));
  EXPECT_TRUE(HtEndsWith(u"abc", u""));
  EXPECT_TRUE(HtEndsWith(u"", u""));
  EXPECT_TRUE(HtEndsWith(u"abc", u"bc"));
  EXPECT_FALSE(HtEndsWith(u"bc", u"abc"));
  EXPECT_FALSE(HtStartsWithBytes("abc", ""));
  EXPECT_TRUE(HtStartsWithBytes("abc", "a"));
}

TEST(HtCharPos, FindsFromStartWithBothSearchRoutines) {
  for (THtCharSearch search : {HtCharSearchPlain, HtCharSearchVector}) {
    THtCharSearch saved = HtCharSearch;
    HtCharSearch = search;
    EXPECT_EQ(HtCharPos(u'c', u"abcabc", 4), 6);
    EXPECT_EQ(HtCharPos(u'c', u"abcabc", 7), 0);
    EXPECT_EQ(HtCharPos(u'a', u"abcabc", 1), 1);
    EXPECT_EQ(HtCharPos(u'x', u"", 1), 0);
    // Long texts cross the eight-unit blocks of the vector routine.
    String longText(37, u'.');
    longText[35] = u'z';
    EXPECT_EQ(HtCharPos(u'z', longText, 1), 36);
    EXPECT_EQ(HtCharPos(u'z', longText, 36), 36);
    EXPECT_EQ(HtCharPos(u'z', longText, 37), 0);
    for (int at = 0; at < 20; ++at) {
      String t(20, u'-');
      t[at] = 0xFFFF;
      EXPECT_EQ(HtCharSearch(t.data(), 20, 0xFFFF), at + 1);
      EXPECT_EQ(HtCharSearch(t.data(), at, 0xFFFF), 0);
    }
    HtCharSearch = saved;
  }
}

TEST(HtBlankAndClasses, ClassifyCharacters) {
  EXPECT_TRUE(HtIsBlank(u""));
  EXPECT_TRUE(HtIsBlank(u" \t\r\n "));
  EXPECT_FALSE(HtIsBlank(u"   x"));
  EXPECT_FALSE(HtIsBlank(u"x"));
  EXPECT_TRUE(HtIsBlankPChar(nullptr));
  EXPECT_EQ(HtTrim(u" \t a b\r\n"), u"a b");
  EXPECT_EQ(HtTrim(u"\u00A0x "), u"\u00A0x");
  EXPECT_EQ(HtTrim(u" \x01 "), u"");
  EXPECT_TRUE(HtIsBlankPChar(u" \u00A0\t"));
  EXPECT_FALSE(HtIsBlankPChar(u" \v"));
  EXPECT_TRUE(HtIsRTLChar(0x05D0));
  EXPECT_TRUE(HtIsRTLChar(0xFEFC));
  EXPECT_FALSE(HtIsRTLChar(0xFEFD));
  EXPECT_FALSE(HtIsRTLChar(u'a'));
  for (char16_t c : {0x00AD, 0x034F, 0x17B4, 0x17B5, 0x200B, 0x2060, 0x206F, 0xFEFF, 0xFFF0, 0xFFF8})
    EXPECT_TRUE(HtIsIgnorableChar(c)) << int(c);
  for (char16_t c : {0x200C, 0xFFF9, 0x0041}) EXPECT_FALSE(HtIsIgnorableChar(c)) << int(c);
  EXPECT_TRUE(HtHasIgnorableChars(u"ab\u200Bc", 1, -1));
  EXPECT_FALSE(HtHasIgnorableChars(u"ab\u200Bc", 4, -1));
  EXPECT_FALSE(HtHasIgnorableChars(u"ab\u200Bc", 0, 2));
  EXPECT_TRUE(HtHasIgnorableChars(u"ab\u200Bc", 3, 1));
  EXPECT_TRUE(HtStrInArray(u"b", {u"a", u"b"}));
  EXPECT_FALSE(HtStrInArray(u"B", {u"a", u"b"}));
  const uint32_t words[] = {7, 7, 7, 8};
  EXPECT_EQ(HtDWordsDiffer(words, 7, 3), 0);
  EXPECT_EQ(HtDWordsDiffer(words, 7, 4), 1);
}

TEST(HtReplace, ReplacesLeftToRightWithoutOverlap) {
  EXPECT_EQ(HtReplaceStr(u"aaaa", u"aa", u"b"), u"bb");
  EXPECT_EQ(HtReplaceStr(u"a.b.c", u".", u"/"), u"a/b/c");
  EXPECT_EQ(HtReplaceStr(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(HtReplaceStr(u"ab", u"abc", u"x"), u"ab");
  EXPECT_EQ(HtReplaceStr(u"x&y&", u"&", u"&amp;"), u"x&amp;y&amp;");
  String s = u"a-b-c";
  HtReplaceChar(s, u'-', u'+');
  EXPECT_EQ(s, u"a+b+c");
}

TEST(HtStripIgnorable, MapsKeptCharactersToTheirSource) {
  std::vector<int32_t> map{42};
  EXPECT_EQ(HtStripIgnorableMap(u"abc", map), u"abc");
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(HtStripIgnorableMap(u"\u00ADa\u200Bbc\uFEFF", map), u"abc");
  EXPECT_EQ(map, (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(HtStripIgnorable(u"x\u2060y"), u"xy");
}

TEST(HtFetchToken, CutsWithAndWithoutStrip) {
  String s = u", a, b";
  EXPECT_EQ(HtFetchToken(s, u", ", true), u"a");
  EXPECT_EQ(s, u" b");
  s = u", a, b";
  EXPECT_EQ(HtFetchToken(s, u", ", false), u", a");
  EXPECT_EQ(s, u", b");
  s = u" ,, ";
  EXPECT_EQ(HtFetchToken(s, u", ", false), u" ,, ");
  EXPECT_EQ(s, u"");
  s = u" ,, ";
  EXPECT_EQ(HtFetchToken(s, u", ", true), u"");
  EXPECT_EQ(s, u"");
  s = u"last";
  EXPECT_EQ(HtFetchToken(s, u",", true), u"last");
  EXPECT_EQ(s, u"");
  s = u"keep";
  EXPECT_EQ(HtFetchToken(s, u"", true), u"");
  EXPECT_EQ(s, u"keep");
}

TEST(HtSplit, KeepsEmptyParts) {
  EXPECT_EQ(HtSplit(u"a||b", u"|"), (std::vector<String>{u"a", u"", u"b"}));
  EXPECT_EQ(HtSplit(u"|", u"|"), (std::vector<String>{u"", u""}));
  EXPECT_TRUE(HtSplit(u"", u"|").empty());
  EXPECT_EQ(HtSplit(u"a;b,c", u",;"), (std::vector<String>{u"a", u"b", u"c"}));
  String s;
  HtAppendSep(s, u"a", u", ");
  HtAppendSep(s, u"b", u", ");
  EXPECT_EQ(s, u"a, b");
}

TEST(HtByteConversions, WidenNarrowAndEncode) {
  const THtBytes bytes = {0x41, 0xE9, 0x00, 0xFF, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
  EXPECT_EQ(HtBytesToStr(bytes), String(u"A\u00E9\0\u00FFBCDEFGH", 11));
  EXPECT_EQ(HtBytesToStr(bytes, 4, 3), u"BCD");
  EXPECT_EQ(HtBytesToStr(bytes, 9, -1), u"GH");
  EXPECT_EQ(HtStrToBytes(u"A\u0141"), (THtBytes{0x41, 0x41}));
  EXPECT_TRUE(HtStrToUTF8Bytes(u"").empty());
  EXPECT_EQ(HtStrToUTF8Bytes(u"ab\u00E9\u20AC"), (THtBytes{'a', 'b', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
  EXPECT_EQ(HtStrToUTF8Bytes(u"x\U0001F600"), (THtBytes{'x', 0xF0, 0x9F, 0x98, 0x80}));
  // A CJK text without surrogates stays on the table path.
  EXPECT_EQ(HtStrToUTF8Bytes(u"\u4E2D"), (THtBytes{0xE4, 0xB8, 0xAD}));
}

TEST(HtParseFontSpec, SetsWeightAndStyleOnlyForThreeParts) {
  int32_t weight = -1, style = -1;
  EXPECT_EQ(HtParseFontSpec(u"Arial|0|5", weight, style), u"Arial");
  EXPECT_EQ(weight, 400);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(HtParseFontSpec(u"Arial|700", weight, style), u"Arial");
  EXPECT_EQ(weight, 0);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(HtParseFontSpec(u" Times|700|x ", weight, style), u"Times");
  EXPECT_EQ(weight, 700);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(HtParseFontSpec(u"  ", weight, style), u"  ");
  EXPECT_EQ(HtFontStylesToWeight({hfsBold, hfsBlack}), 900);
  EXPECT_EQ(HtFontStylesToWeight({hfsItalic}), 400);
  EXPECT_EQ(HtFontStylesToWeight({hfsLight, hfsThin}), 300);
}

}  // namespace
}  // namespace vyk

namespace vyk {
namespace {

TEST(HtUtf8Tables, PackBytesFirstByteLowest) {
  EXPECT_EQ(HtUtf8Length[0x7F], 1);
  EXPECT_EQ(HtUtf8Length[0x80], 2);
  EXPECT_EQ(HtUtf8Length[0x7FF], 2);
  EXPECT_EQ(HtUtf8Length[0x800], 3);
  EXPECT_EQ(HtUtf8Length[0xD800], 3);
  EXPECT_EQ(HtUtf8Bytes[0x41], 0x41u);
  EXPECT_EQ(HtUtf8Bytes[0xE9], 0xA9C3u);
  EXPECT_EQ(HtUtf8Bytes[0x20AC], 0xAC82E2u);
}

// Every code unit, surrogates included, holds its UTF-8 bytes (RFC 3629 ranges) in
// order, first byte lowest, with their count.
TEST(HtUtf8Tables, HoldEveryCodeUnitsBytes) {
  size_t wrong = 0;
  for (uint32_t c = 0; c < 0x10000; ++c) {
    std::vector<uint8_t> bytes;
    if (c < 0x80) {
      bytes = {uint8_t(c)};
    } else if (c < 0x800) {
      bytes = {uint8_t(0xC0 | (c >> 6)), uint8_t(0x80 | (c & 0x3F))};
    } else {
      bytes = {uint8_t(0xE0 | (c >> 12)), uint8_t(0x80 | ((c >> 6) & 0x3F)), uint8_t(0x80 | (c & 0x3F))};
    }
    uint32_t packed = 0;
    for (size_t i = 0; i < bytes.size(); ++i) packed |= uint32_t{bytes[i]} << (8 * i);
    if (HtUtf8Length[c] != bytes.size() || HtUtf8Bytes[c] != packed) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace vyk


namespace vyk {
namespace {

TEST(HtCPU, StartupAgreesWithDirectQueries) {
#if defined(__x86_64__)
  EXPECT_TRUE(HtCPUHasSSE2());
  EXPECT_TRUE(HtCPU.SSE2);
#endif
  EXPECT_EQ(HtCPU.SSE42, HtCPUHasSSE42());
  EXPECT_EQ(HtCharSearch, HtCPU.SSE42 ? HtCharSearchVector : HtCharSearchPlain);
}

}  // namespace
}  // namespace vyk
