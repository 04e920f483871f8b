// Text splitting: each case's runs written as text, flags and direction class.
#include <gtest/gtest.h>

#include <string>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {
namespace {

// "text" flags bidi, runs separated by " / "; control characters written as \t \n \r,
// others above ASCII as U+XXXX.
std::string Dump(const String& s, bool HangulBreak) {
  THtTextRuns runs;
  THtCanvas::ClassInfo.SplitString(s, &runs, &THtTextRun::ClassInfo, HangulBreak);
  std::string out;
  for (int32_t i = 0; i < runs.Count(); ++i) {
    const THtTextRun* run = runs.GetRun(i);
    if (i) out += " / ";
    std::string text;
    for (int32_t k = 0; k < run->Count; ++k) {
      const char16_t c = s[static_cast<size_t>(run->Start - 1 + k)];
      if (c == u'\t') text += "\\t";
      else if (c == u'\n') text += "\\n";
      else if (c == u'\r') text += "\\r";
      else if (c >= 0x20 && c < 0x7F) text += static_cast<char>(c);
      else {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
        text += buffer;
      }
    }
    out += "\"" + text + "\"";
    static const std::pair<THtTextRunFlag, const char*> kFlags[] = {{trfSpace, "sp"},       {trfBlank, "bl"},
                                                                    {trfBreakBefore, "bb"}, {trfBreakAfter, "ba"},
                                                                    {trfLineBreak, "lb"},   {trfTab, "tab"}};
    for (const auto& [flag, name] : kFlags)
      if (run->Flags.Contains(flag)) out += std::string(" ") + name;
    static const char* kBidi[] = {"ltr", "neutral", "weak", "rtl"};
    out += std::string(" ") + kBidi[run->Bidi];
  }
  return out;
}

struct TSplitCase {
  const char16_t* Text;
  bool HangulBreak;
  const char* Runs;
};

class TSplitString : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(TSplitString, Runs) {
  const TSplitCase& c = GetParam();
  EXPECT_EQ(Dump(c.Text, c.HangulBreak), c.Runs);
}

INSTANTIATE_TEST_SUITE_P(Cases, TSplitString, ::testing::Values(
  TSplitCase{u"", false, ""},
  TSplitCase{u"a b", false, "\"a\" ltr / \" \" sp bl bb ba neutral / \"b\" ltr"},
  TSplitCase{u"ab\r\n", false, "\"ab\" ltr / \"\\r\\n\" sp bl bb ba lb neutral"},
  TSplitCase{u"a\n\nb\n\r", false, "\"a\" ltr / \"\\n\" sp bl bb ba lb neutral / \"\\n\" sp bl bb ba lb neutral / \"b\" ltr / \"\\n\\r\" sp bl bb ba lb neutral"},
  TSplitCase{u"don't well-known abc123", false, "\"don't\" ltr / \" \" sp bl bb ba neutral / \"well-known\" ltr / \" \" sp bl bb ba neutral / \"abc123\" ltr"},
  TSplitCase{u"12,5 1,000 3.14 1/2", false, "\"12,5\" weak / \" \" sp bl bb ba neutral / \"1,000\" weak / \" \" sp bl bb ba neutral / \"3.14\" weak / \" \" sp bl bb ba neutral / \"1/2\" weak"},
  TSplitCase{u"-5 x -5 x-5", false, "\"-\" weak / \"5\" weak / \" \" sp bl bb ba neutral / \"x\" ltr / \" \" sp bl bb ba neutral / \"-\" weak / \"5\" weak / \" \" sp bl bb ba neutral / \"x-5\" ltr"},
  TSplitCase{u"a\t\t\tb", false, "\"a\" ltr / \"\\t\\t\\t\" sp bl bb ba tab neutral / \"b\" ltr"},
  TSplitCase{u"a\u00A0\u00A0b", false, "\"a\" ltr / \"U+00A0U+00A0\" sp neutral / \"b\" ltr"},
  TSplitCase{u"Hello, world!", false, "\"Hello\" ltr / \",\" ba neutral / \" \" sp bl bb ba neutral / \"world\" ltr / \"!\" ba neutral"},
  TSplitCase{u"(a) [b] $5 12.5%", false, "\"(\" neutral / \"a\" ltr / \")\" neutral / \" \" sp bl bb ba neutral / \"[\" neutral / \"b\" ltr / \"]\" neutral / \" \" sp bl bb ba neutral / \"$\" neutral / \"5\" weak / \" \" sp bl bb ba neutral / \"12.5\" weak / \"%\" ba neutral"},
  TSplitCase{u"http://x.com/a?b=1", false, "\"http\" ltr / \"://\" neutral / \"x\" ltr / \".\" neutral / \"com\" ltr / \"/\" neutral / \"a\" ltr / \"?\" ba neutral / \"b\" ltr / \"=\" neutral / \"1\" weak"},
  TSplitCase{u"l'homme \u00ABoui\u00BB", false, "\"l'homme\" ltr / \" \" sp bl bb ba neutral / \"U+00ABoui\" ltr / \"U+00BB\" neutral"},
  TSplitCase{u"\u4E2D\u6587\u3002\u4E2D\u3001\u6587", false, "\"U+4E2D\" bb ba ltr / \"U+6587\" bb ltr / \"U+3002\" ba ltr / \"U+4E2D\" bb ltr / \"U+3001\" ba ltr / \"U+6587\" bb ba ltr"},
  TSplitCase{u"\u300C\u4E2D\u300D", false, "\"U+300C\" bb ltr / \"U+4E2D\" ltr / \"U+300D\" ba ltr"},
  TSplitCase{u"\uD55C\uAD6D\uC5B4 \uB9D0", true, "\"U+D55C\" bb ba ltr / \"U+AD6D\" bb ba ltr / \"U+C5B4\" bb ba ltr / \" \" sp bl bb ba neutral / \"U+B9D0\" bb ba ltr"},
  TSplitCase{u"\uD55C\uAD6D\uC5B4 \uB9D0", false, "\"U+D55CU+AD6DU+C5B4\" neutral / \" \" sp bl bb ba neutral / \"U+B9D0\" neutral"},
  TSplitCase{u"a\U0001F600b", false, "\"aU+D83DU+DE00b\" ltr"},
  TSplitCase{u"a\U0001F600b", true, "\"a\" ltr / \"U+D83DU+DE00\" bb ba neutral / \"b\" ltr"},
  TSplitCase{u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", false, "\"U+05E9U+05DCU+05D5U+05DD\" rtl / \" \" sp bl bb ba neutral / \"U+05E2U+05D5U+05DCU+05DD\" rtl"},
  TSplitCase{u"\u0645\u0631\u062D\u0628\u0627", false, "\"U+0645U+0631U+062DU+0628U+0627\" rtl"},
  TSplitCase{u"hy\u00ADphen", false, "\"hyU+00AD\" ba ltr / \"phen\" ltr"},
  // The text of the next inline box may follow a soft hyphen that ends the text.
  TSplitCase{u"hy\u00AD", false, "\"hyU+00AD\" ba ltr"},
  TSplitCase{u"\u00ADphen", false, "\"U+00AD\" ba neutral / \"phen\" ltr"},
  TSplitCase{u"a\u2014b", false, "\"a\" ltr / \"U+2014\" bb ba neutral / \"b\" ltr"},
  TSplitCase{u"e\u0301t\u00E9 \u041F\u0440\u0438\u0432\u0435\u0442", false, "\"eU+0301tU+00E9\" ltr / \" \" sp bl bb ba neutral / \"U+041FU+0440U+0438U+0432U+0435U+0442\" ltr"},
  TSplitCase{u"\u2022 item", false, "\"U+2022\" neutral / \" \" sp bl bb ba neutral / \"item\" ltr"},
  TSplitCase{u"a...b?!c", false, "\"a\" ltr / \"...\" neutral / \"b\" ltr / \"?\" neutral / \"!\" neutral / \"c\" ltr"}
));

TEST(TSplitString, AppendsAndCoversEveryUnit) {
  THtTextRuns runs;
  THtCanvas::ClassInfo.SplitString(u"one two", &runs, nullptr, false);
  THtCanvas::ClassInfo.SplitString(u"three", &runs, nullptr, false);
  ASSERT_EQ(runs.Count(), 4);
  EXPECT_EQ(runs.GetRun(3)->Start, 1);
  EXPECT_EQ(runs.GetRun(3)->Count, 5);
}

// Every code unit belongs to exactly one run and no run splits a surrogate pair, for
// any mixture of the characters the rules treat specially.
TEST(TSplitString, RunsCoverTheText) {
  const std::u16string pool = std::u16string( u"a1 \t\n\r-,./!?%(){}[]|'\"$\u00A0\u00AD\u00AB\u00BB\u0301\u05D0\u05BE\u0628\u0964"
                              u"\u200B\u200D\u2014\u2010\u2019\u201C\u3000\u3001\u300C\u4E2D\uAC00\uFF08\uFE0F"
                              u"\U0001F600\U0001F3FB") + std::u16string{char16_t(0xD800), char16_t(0xDC00)};
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    String s;
    const int length = round % 23;
    for (int k = 0; k < length; ++k) {
      seed = seed * 1664525u + 1013904223u;
      s += pool[(seed >> 8) % pool.size()];
    }
    for (bool hangul : {false, true}) {
      THtTextRuns runs;
      THtCanvas::ClassInfo.SplitString(s, &runs, &THtTextRun::ClassInfo, hangul);
      int32_t next = 1;
      for (int32_t i = 0; i < runs.Count(); ++i) {
        const THtTextRun* run = runs.GetRun(i);
        ASSERT_EQ(run->Start, next) << round;
        ASSERT_GT(run->Count, 0) << round;
        next += run->Count;
        const size_t end = static_cast<size_t>(next - 1);
        if (end < s.size()) {
          const bool pair = s[end - 1] >= 0xD800 && s[end - 1] <= 0xDBFF && s[end] >= 0xDC00 && s[end] <= 0xDFFF;
          ASSERT_FALSE(pair) << round;
        }
      }
      ASSERT_EQ(next, static_cast<int32_t>(s.size()) + 1) << round;
    }
  }
}

TEST(TSinglesAllZero, Ranges) {
  const float values[] = {0, 0, 1, 0};
  EXPECT_TRUE(SinglesAllZero({}, 0, 5));
  EXPECT_TRUE(SinglesAllZero(values, 0, 0));
  EXPECT_TRUE(SinglesAllZero(values, 0, 2));
  EXPECT_FALSE(SinglesAllZero(values, 1, 2));
  EXPECT_TRUE(SinglesAllZero(values, 3, 10));
  EXPECT_TRUE(SinglesAllZero(values, -5, 7));
  EXPECT_FALSE(SinglesAllZero(values, -5, 8));
}

}  // namespace
}  // namespace vyk
