#include "vyk/htutils/CharBidi.h"

#include <gtest/gtest.h>

#include <string>

namespace vyk {
namespace {

TEST(CharBidiTest, ClassifiesCodeUnits) {
  struct Case {
    char16_t c;
    THtTextRunBidi expected;
  };
  const Case cases[] = {
      {u'5', bdWeakLRT},   {u'0', bdWeakLRT},    {u'A', bdLTR},        {u'z', bdLTR},       {u' ', bdNeutral},
      {u'/', bdNeutral},   {u'@', bdNeutral},    {u'_', bdNeutral},    {u'~', bdNeutral},   {0x007F, bdLTR},
      {0x00E9, bdLTR},     {0x00AB, bdNeutral},  {0x00D7, bdNeutral},  {0x0080, bdNeutral}, {0x00A0, bdLTR},
      {0x05D0, bdRTL},     {0x0627, bdRTL},      {0x08FF, bdRTL},      {0x0900, bdLTR},     {0xFB1D, bdRTL},
      {0xFB50, bdRTL},     {0xFDFF, bdRTL},      {0xFE70, bdRTL},      {0xFEFE, bdRTL},     {0xFEFF, bdNeutral},
      {0x4E2D, bdNeutral}, {0x2000, bdNeutral},  {0x1FFF, bdLTR},      {0x2001, bdNeutral}, {0x0E3F, bdNeutral},
  };
  for (const Case& c : cases) EXPECT_EQ(HtCharBidi(c.c), c.expected) << std::hex << int(c.c);
}

TEST(CharBidiTest, NeutralRangesHoldTheirCodeUnitsOnly) {
  int count = 0;
  for (char32_t c = 0; c <= 0xFFFF; ++c) count += HtIsNeutralRange(static_cast<char16_t>(c));
  EXPECT_EQ(count, 242);  // the 45 ranges together
  EXPECT_TRUE(HtIsNeutralRange(0x0080));
  EXPECT_TRUE(HtIsNeutralRange(0x009F));
  EXPECT_FALSE(HtIsNeutralRange(0x00A0));
  EXPECT_TRUE(HtIsNeutralRange(0x00A1));
  EXPECT_FALSE(HtIsNeutralRange(0x00AD));
  EXPECT_TRUE(HtIsNeutralRange(0x19FF));
  EXPECT_TRUE(HtIsNeutralRange(0x2000));
  EXPECT_FALSE(HtIsNeutralRange(0x007F));
}

TEST(CharBidiTest, BreakNeutrals) {
  for (char16_t c : {u' ', u'/', u':', u'@', u'[', u'`', u'{', u'~', char16_t(0x00A0), char16_t(0x060C),
                     char16_t(0x061F), char16_t(0x06D4), char16_t(0x2010), char16_t(0x206F), char16_t(0x00AD),
                     char16_t(0xFEFF), char16_t(0x00D7)})
    EXPECT_TRUE(HtIsBreakNeutral(c)) << std::hex << int(c);
  for (char16_t c : {u'a', u'0', u'9', char16_t(0x05D0), char16_t(0x0627), char16_t(0x2070), char16_t(0x001F)})
    EXPECT_FALSE(HtIsBreakNeutral(c)) << std::hex << int(c);
}

TEST(CharBidiTest, RightToLeftText) {
  struct Case {
    std::u16string text;
    bool expected;
  };
  const Case cases[] = {
      {u"\u05E9\u05DC\u05DD", true},                            // a Hebrew word
      {u"abc \u05D0 def", false},                               // one letter: run shorter than 2
      {u"abcdefghijklmnopqrstuvwxyz\u05D0\u05D1", false},       // 20 < 28
      {u"abcdefghijklmnopqr\u05D0\u05D1", true},                // 20 >= 20
      {u"abcdefghijklmnopqr, \u05D0\u05D1", true},              // neutrals do not count
      {u"\u0645\u0631\u062D\u0628\u0627 hello world", true},
      {u"\u05D0 \u05D1 \u05D2", false},                         // spaces end every run
      {u"", false},
      {u"hello", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HtIsRTLText(c.text), c.expected) << c.text.size();
}

TEST(CharBidiTest, MirrorsBrackets) {
  const std::u16string from = u"()<>[]{}\u00AB\u00BB\u2039\u203Ax", to = u")(><][}{\u00BB\u00AB\u203A\u2039x";
  for (size_t i = 0; i < from.size(); ++i) EXPECT_EQ(HtMirrorChar(from[i]), to[i]) << i;
}

TEST(CharBidiTest, LettersNumbersMarksAndCJK) {
  EXPECT_TRUE(HtIsArabicMark(0x064B));
  EXPECT_TRUE(HtIsArabicMark(0x0653));
  EXPECT_FALSE(HtIsArabicMark(0x0654));
  EXPECT_TRUE(HtHasCJK(u"abc\u4E2D"));
  EXPECT_TRUE(HtHasCJK(u"\uF900"));
  EXPECT_FALSE(HtHasCJK(u"abc\u3042"));
  EXPECT_FALSE(HtHasCJK(u""));
  for (char16_t c : {u'a', u'Z', char16_t(0x05D0), char16_t(0x4E2D), char16_t(0x01C5)}) EXPECT_TRUE(HtIsLetter(c));
  for (char16_t c : {u'1', u' ', char16_t(0x0301), char16_t(0x0663)}) EXPECT_FALSE(HtIsLetter(c));
  for (char16_t c : {u'1', char16_t(0x0663), char16_t(0x2167), char16_t(0x00BD)}) EXPECT_TRUE(HtIsNumber(c));
  for (char16_t c : {u'a', u'.', char16_t(0x05D0)}) EXPECT_FALSE(HtIsNumber(c));
}

TEST(CharBidiTest, CodePointsAcrossSurrogates) {
  const std::u16string s = u"a\U0001F600\xD83D" u"b";  // 'a', a pair, a lone high surrogate, 'b'
  const char16_t* p = s.data();
  const char16_t* end = p + s.size();
  int32_t len = 0;
  EXPECT_EQ(HtCodePointAt(p + 1, end, len), U'\U0001F600');
  EXPECT_EQ(len, 2);
  EXPECT_EQ(uint32_t(HtCodePointAt(p + 3, end, len)), uint32_t(0xD83D));
  EXPECT_EQ(len, 1);
  EXPECT_EQ(uint32_t(HtCodePointAt(p + 1, p + 2, len)), uint32_t(0xD83D));  // the pair is cut by the end
  EXPECT_EQ(len, 1);
  const char16_t* start = nullptr;
  EXPECT_EQ(HtCodePointBefore(p, p + 3, start), U'\U0001F600');
  EXPECT_EQ(start, p + 1);
  EXPECT_EQ(uint32_t(HtCodePointBefore(p + 2, p + 3, start)), uint32_t(0xDE00));  // the high half lies before Start
  EXPECT_EQ(start, p + 2);
  EXPECT_EQ(uint32_t(HtCodePointBefore(p, p, start)), uint32_t(0));
}

TEST(CharBidiTest, Extenders) {
  for (char32_t c : {0x0301u, 0x0488u, 0x093Fu, 0x20DDu, 0x3099u, 0xFE0Fu, 0x1F3FBu, 0xE0041u, 0xE0100u})
    EXPECT_TRUE(HtIsExtender(c)) << std::hex << uint32_t(c);
  for (char32_t c : {0x0061u, 0x02FFu, 0x200Du, 0xAC00u, 0x3042u, 0x309Bu, 0x4E00u, 0x1F600u, 0xF900u})
    EXPECT_FALSE(HtIsExtender(c)) << std::hex << uint32_t(c);
  EXPECT_TRUE(HtIsPictographic(0x1F600));
  EXPECT_TRUE(HtIsPictographic(0x2764));
  EXPECT_TRUE(HtIsPictographic(0x00A9));
  EXPECT_FALSE(HtIsPictographic(0x1F3FB));
  EXPECT_FALSE(HtIsPictographic(u'a'));
}

TEST(CharBidiTest, BaseBeforeStepsOverMarks) {
  const std::u16string s = u"e\u0301\u0302";
  EXPECT_EQ(uint32_t(HtBaseBefore(s.data(), s.data() + s.size())), uint32_t(u'e'));
  const std::u16string marks = u"e" + std::u16string(33, 0x0301);
  EXPECT_EQ(uint32_t(HtBaseBefore(marks.data(), marks.data() + marks.size())), uint32_t(0));  // beyond 32 steps
  const std::u16string onlyMarks(3, 0x0301);
  EXPECT_EQ(uint32_t(HtBaseBefore(onlyMarks.data(), onlyMarks.data() + 3)), uint32_t(0));
}

TEST(CharBidiTest, ClusterContinuation) {
  struct Case {
    std::u16string text;
    size_t at;
    int32_t expected;
  };
  const Case cases[] = {
      {u"e\u0301", 1, 1},                               // combining acute accent
      {u"\U0001F468\u200D\U0001F469", 3, 2},            // emoji after a zero-width joiner
      {u"\U0001F468\u200D\U0001F469", 2, 1},            // the joiner after the emoji
      {u"\U0001F468\u200D\U0001F469", 1, 1},            // the low half of a pair
      {u" \u200D", 1, 0},                               // a joiner after a space
      {u"a\u200D\U0001F469", 2, 0},                     // the joiner follows a letter, not an emoji
      {u"\U0001F468\U0001F3FD\u200D\U0001F469", 5, 2},  // the base steps back over the modifier
      {u"\U0001F44D\U0001F3FD", 2, 2},                  // skin-tone modifier
      {u"\u2764\uFE0F", 1, 1},                          // variation selector
      {u"ab", 1, 0},
      {u"e\u0301", 0, 0},                               // nothing before
      {u"e\u0301", 2, 0},                               // at the end
      {u"\U0001F468\u200D\u0301\U0001F469", 4, 0},      // a mark before the emoji is not a joiner
  };
  for (const Case& c : cases) {
    const char16_t* p = c.text.data();
    EXPECT_EQ(HtClusterContinues(p, p + c.at, p + c.text.size()), c.expected) << "case at " << c.at;
  }
}

}  // namespace
}  // namespace vyk
