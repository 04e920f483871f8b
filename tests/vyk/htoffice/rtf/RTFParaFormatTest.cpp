/*
 * Checks what paragraph, character and style sheet words leave in the reader's state and in the
 * written body. The table of cases compares the first paragraph's two style strings, which covers
 * unit conversion, resets and line heights. The tests after it look at the written runs, where
 * line heights, raised text and marker groups show. The style sheet tests then read entries into
 * the style map and apply them by number, checking that an entry runs only formatting words and
 * leaves the group stacks empty. The last test covers the lookup of the default font's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFProcessor.h"

namespace tests::rtf {
namespace {

// The paragraph and character style of the first body paragraph.
std::string FirstParaStyles(vyk::TRTFProcessor& P) {
  // The result is "none" when there is no first paragraph or it holds no state, so a case that
  // yields no paragraph fails on the comparison instead of crashing.
  const vyk::TRTFPara* para = P.FMainDest->Paras.Para(0);
  if (!para || !para->State) return "none";
  return "para{" + Utf8(para->State->ParaStyle.AsString()) + "} char{" + Utf8(para->State->CharStyle.AsString()) + "}";
}

struct TParaCase {
  const char* Name;
  const char* Rtf;
  const char* Styles;
};

class RTFParaWord : public testing::TestWithParam<TParaCase> {};

TEST_P(RTFParaWord, SetsTheParagraphState) {
  const auto p = Parsed(GetParam().Rtf);
  EXPECT_EQ(FirstParaStyles(*p), GetParam().Styles);
}

// Both macros are string literals that join with their neighbours inside a case. This one names a
// family that is not installed, which makes the line height fall back to 1.15 times the font size.
#define MISSING_DEFAULT "{\\fonttbl{\\f0 No Such Family Installed;}}\\deff0"
// The cases with this font expect heights from its real metrics, so they need Liberation Sans to
// be found where the tests run.
#define LIBERATION_DEFAULT "{\\fonttbl{\\f0 Liberation Sans;}}\\deff0"

const TParaCase kParaCases[] = {
    {"Indents", "{\\rtf1\\li720\\sb240\\sa120 a}", "para{margin-bottom:8px;margin-left:48px;margin-top:16px;} char{}"},
    {"Alignments", "{\\rtf1\\qc\\qj a}", "para{text-align:justify;} char{}"},
    {"AlignRight", "{\\rtf1\\ql\\qr a}", "para{text-align:right;} char{}"},
    {"PageBreak", "{\\rtf1\\page a}", "para{page-break-after:always;} char{}"},
    {"TabStopsOnceEach", "{\\rtf1\\tx720\\tx1440\\tx720 a}", "para{tab-stops: 48px 96px;} char{}"},
    {"TabStopIsAWholeWord", "{\\rtf1\\tx2220\\tx720 a}", "para{tab-stops: 148px 48px;} char{}"},
    {"PardClearsTheParagraph", "{\\rtf1\\li720\\qc\\sl-240\\slmult0\\pard a}", "para{} char{}"},
    {"PlainClearsTheCharacters", "{\\rtf1\\b\\i\\plain a}", "para{} char{}"},
    {"ExactLineSpacing", "{\\rtf1\\sl-240\\slmult0 a}", "para{line-height:12pt;} char{}"},
    {"SingleSpacingIsNormal", "{\\rtf1\\sl-240\\slmult0\\sl0 a}", "para{line-height:normal;} char{}"},
    {"SlMultAloneDoesNothing", "{\\rtf1\\slmult1 a}", "para{} char{}"},
    // 2 x 11pt x 1.15 without the font's metrics.
    {"MultipleWithoutTheDefaultFont", "{\\rtf1" MISSING_DEFAULT "\\sl480\\slmult1 a}",
     "para{line-height:25.3pt;} char{}"},
    // Liberation Sans at 11pt: 83 + 19 + 3 steps of 0.12pt, times 1.5.
    {"MultipleFromTheFontMetrics", "{\\rtf1" LIBERATION_DEFAULT "\\sl360\\slmult1 a}",
     "para{line-height:18.9pt;} char{}"},
    {"AtLeastBelowTheNaturalHeight", "{\\rtf1" LIBERATION_DEFAULT "\\sl100\\slmult0 a}",
     "para{line-height:12.6pt;} char{}"},
    {"AtLeastAboveTheNaturalHeight", "{\\rtf1" LIBERATION_DEFAULT "\\sl400\\slmult0 a}",
     "para{line-height:20pt;} char{}"},
    // The run's own size counts at the paragraph's end: 2 x 24pt x 1.15.
    {"RunSizeDecidesTheParagraph", "{\\rtf1" MISSING_DEFAULT "\\sl480\\slmult1\\fs48 a}",
     "para{line-height:55.2pt;} char{font-size:24pt;}"},
    {"RaisedText", "{\\rtf1\\up6 a}", "para{} char{position:relative;top:-3pt;;}"},
    {"Strike", "{\\rtf1\\strike a}", "para{} char{text-decoration:line-through;}"},
    {"StrikeZero", "{\\rtf1\\strike\\strike0 a}", "para{} char{}"},
    {"UnderlineAndNone", "{\\rtf1\\ul\\ulnone a}", "para{} char{}"},
};

INSTANTIATE_TEST_SUITE_P(Words, RTFParaWord, testing::ValuesIn(kParaCases),
                         [](const testing::TestParamInfo<TParaCase>& Info) { return std::string(Info.param.Name); });

TEST(RTFParaFormat, LineHeightRunsCarryTheirHeight) {
  // The table shows an empty character style for this same input, so the height is added when the
  // run is written and is not stored among the character properties.
  const auto p = Parsed("{\\rtf1" MISSING_DEFAULT "\\sl480\\slmult1 a}");
  EXPECT_EQ(BodyText(*p), "<span style=\"line-height:25.3pt;\">a</span>");
}

TEST(RTFParaFormat, SuperTwiceSavesOnce) {
  // \super saves the run's size and alignment for \nosupersub to bring back. If the repeated word
  // saved again, it would store the raised values, and c would stay small and raised instead of
  // returning to 10pt.
  const auto p = Parsed("{\\rtf1\\fs20 a\\super\\super b\\nosupersub c}");
  EXPECT_EQ(BodyText(*p),
            "<span style=\"font-size:10pt;\">a</span>"
            "<span style=\"font-size:.83em;vertical-align:super;\">b</span>"
            "<span style=\"font-size:10pt;\">c</span>");
  const auto q = Parsed("{\\rtf1 a\\sub b\\super c\\nosupersub d}");
  // The second word saves the first one's values.
  EXPECT_EQ(BodyText(*q),
            "<span>a</span><span style=\"font-size:.83em;vertical-align:sub;\">b</span>"
            "<span style=\"font-size:.83em;vertical-align:super;\">c</span>"
            "<span style=\"font-size:.83em;vertical-align:sub;\">d</span>");
}

TEST(RTFParaFormat, TextWords) {
  const auto p = Parsed("{\\rtf1 a\\line b\\tab c\\ldblquote d}");
  // In HTML the tab gets a span of its own, which ends the run before it. The expected literal is
  // split before the d because a hex escape takes every hex digit that follows, and d is one.
  EXPECT_EQ(BodyText(*p),
            "<span>a</span><br><span>b</span><span style=\"font-family: Arial\">\t</span>"
            "<span>c\xE2\x80\x9C"
            "d</span>");
  const auto t = Parsed("{\\rtf1 a\\tab b}", vyk::TRTFTextMode::PlainText);
  EXPECT_EQ(BodyText(*t), "a\tb");
}

TEST(RTFParaFormat, MarkerGroupsLeaveTheStacksAsTheyWere) {
  // Marker text is dropped, starred or not, and the bold run goes on across the groups as one
  // span. The checks on the stacks catch a marker group that pops too much or too little, which
  // would send later text to the wrong destination.
  const auto p = Parsed("{\\rtf1{\\b a{\\listtext\\'95\\tab}b{\\*\\pntext 1.}c}{\\pntext 2.}d}");
  EXPECT_EQ(BodyText(*p), "<span style=\"font-weight:bold;\">abc</span><span>d</span>");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
  EXPECT_EQ(p->FDest, p->FMainDest.get());
}

TEST(RTFStyleSheet, EntriesKeepTheirFormatting) {
  const auto p = Parsed(
      "{\\rtf1{\\stylesheet{\\ql Normal;}{\\s2\\qc\\b\\sl-300\\slmult0\\snext0\\sqformat Heading;}"
      "{\\*\\cs10\\i Emphasis;}{\\*\\ts11\\tsrowd Table;}{\\s2\\qr Again;}}"
      "\\pard\\plain\\s2 x\\par\\s9 y}");
  // Five entries leave three styles: Normal has no style number and is not stored, and the second
  // \s2 does not replace the first. Keys are the control word with its number, so paragraph,
  // character and table styles share one map.
  ASSERT_EQ(p->FStyles.size(), 3u);
  const vyk::TRTFState& s2 = *p->FStyles.at(u"s2");
  EXPECT_EQ(Utf8(s2.ParaStyle.AsString()), "line-height:15pt;text-align:center;");
  EXPECT_EQ(Utf8(s2.CharStyle.AsString()), "font-weight:bold;");
  // The spacing is kept as the signed number from the file beside the computed 15pt.
  EXPECT_EQ(s2.LineSpacing, -300);
  EXPECT_EQ(s2.NextStyle, 0);
  EXPECT_EQ(Utf8(p->FStyles.at(u"cs10")->CharStyle.AsString()), "font-style:italic;");
  EXPECT_TRUE(p->FStyles.contains(u"ts11"));
  // Only the paragraph part applies; an unknown style changes nothing.
  EXPECT_EQ(FirstParaStyles(*p), "para{line-height:15pt;text-align:center;} char{}");
  EXPECT_EQ(BodyText(*p), "<span>x</span>|<span>y</span>");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
}

TEST(RTFStyleSheet, EntryBordersComeWithTheStyle) {
  const auto p = Parsed("{\\rtf1{\\stylesheet{\\s1\\brdrb\\brdrdot\\brdrw15 Rule;}}\\pard\\s1 x}");
  const vyk::TRTFBorder& b = p->FMainDest->Paras.Para(0)->State->Border;
  // Index 2 is the bottom side, set by \brdrb, and 15 twips make a width of 1 pixel.
  EXPECT_EQ(b.Widths[2], 1);
  EXPECT_EQ(Utf8(b.Styles[2]), "dotted");
}

// Words that read groups or make paragraphs do not run inside an entry, so that an
// entry cannot open another style sheet or pop groups it did not push.
TEST(RTFStyleSheet, EntriesRunOnlyFormattingWords) {
  // The inner \s2 entry must not be stored, which leaves s1 and s3. The \qc behind the ignored
  // words still applies, so the entry is read on to its own closing brace and s3 is found after
  // it.
  const auto p = Parsed(
      "{\\rtf1{\\stylesheet{\\s1\\stylesheet{\\s2 x;}\\par\\pntext\\fonttbl\\listtable\\listoverridetable\\qc y;}"
      "{\\s3 z;}}\\s1 a}");
  EXPECT_EQ(p->FStyles.size(), 2u);
  EXPECT_TRUE(p->FStyles.contains(u"s3"));
  EXPECT_EQ(BodyText(*p), "<span>a</span>");
  EXPECT_EQ(FirstParaStyles(*p), "para{text-align:center;} char{}");
  EXPECT_EQ(p->FStack.Count(), 0);
  EXPECT_EQ(p->FDestDepth, 0);
}

TEST(RTFStyleSheet, ManyEntriesReadInLinearTimeAndAreCapped) {
  std::string rtf = "{\\rtf1{\\stylesheet";
  // The numbers differ, so the cap and not the rule on repeated entries limits the count. The
  // style used in the body is among the first and must still apply.
  for (int i = 0; i < vyk::kRTFMaxStyles + 100; ++i) rtf += "{\\s" + std::to_string(i) + "\\qc S;}";
  rtf += "}\\s5 a}";
  const auto p = Parsed(rtf);
  EXPECT_EQ(p->FStyles.size(), static_cast<size_t>(vyk::kRTFMaxStyles));
  EXPECT_EQ(FirstParaStyles(*p), "para{text-align:center;} char{}");
}

TEST(RTFStyleSheet, UnclosedSheetEndsAtTheInput) {
  const auto p = Parsed("{\\rtf1{\\stylesheet{\\s1\\qc A;}");
  // The entry's own group is closed, so it is kept although the sheet around it is not.
  EXPECT_EQ(p->FStyles.size(), 1u);
  EXPECT_EQ(BodyText(*p), "");
}

// \deff has to be below the number of fonts and also name one of them: with the single font \f5,
// the default 5 fails the first condition and gives an empty name.
TEST(RTFParaFormat, DefaultFontNameNeedsTheEntry) {
  EXPECT_EQ(Utf8(Parsed("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}\\deff1 x}")->DefaultFontName()), "B");
  EXPECT_EQ(Utf8(Parsed("{\\rtf1{\\fonttbl{\\f0 A;}}\\deff3 x}")->DefaultFontName()), "");
  // A number past the table's count, even when it has the number.
  EXPECT_EQ(Utf8(Parsed("{\\rtf1{\\fonttbl{\\f5 A;}}\\deff5 x}")->DefaultFontName()), "");
}

}  // namespace
}  // namespace tests::rtf
