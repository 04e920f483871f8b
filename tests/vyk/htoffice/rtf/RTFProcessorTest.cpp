#include "vyk/htoffice/rtf/RTFProcessor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htoffice/rtf/RTFDocument.h"

namespace tests::rtf {
namespace {

struct TBodyCase {
  const char* Name;
  const char* Rtf;
  // The body's paragraphs joined by "|".
  const char* Body;
};

class RTFBodyCase : public testing::TestWithParam<TBodyCase> {};

TEST_P(RTFBodyCase, GivesItsParagraphs) {
  const auto p = Parsed(GetParam().Rtf);
  EXPECT_EQ(BodyText(*p), GetParam().Body);
}

const TBodyCase kBodyCases[] = {
    {"HexEscapeInTheAnsiPage", "{\\rtf1\\ansi\\ansicpg1252 a\\'e9b}", "<span>a\xC3\xA9" "b</span>"},
    {"AnsiCodePageOfCyrillic", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'c1}", "<span>\xD0\x90\xD0\x91</span>"},
    {"UnknownAnsiCodePageReadsAs1252", "{\\rtf1\\ansicpg4242 \\'80}", "<span>&euro;</span>"},
    {"UnicodeDropsOneFallback", "{\\rtf1\\uc1\\u8364?}", "<span>&euro;</span>"},
    {"UnicodeWithoutFallback", "{\\rtf1\\uc0\\u8364?}", "<span>&euro;?</span>"},
    {"GroupRestoresTheFallbackCount", "{\\rtf1{\\uc0 x}\\u8364?}", "<span>x&euro;</span>"},
    // The token is U+F020 (the tokenizer's cases); in no symbol font the run shows it as
    // Symbol's space.
    {"PrivateUseUnicode", "{\\rtf1\\u-4064?}", "<span> </span>"},
    {"UnknownStarredGroupIsDropped", "{\\rtf1 a{\\*\\userprops {secret}x}b}", "<span>ab</span>"},
    {"UnknownUnstarredGroupKeepsItsText", "{\\rtf1 a{\\userprops kept}b}", "<span>akeptb</span>"},
    {"LineBreakInARunIsDropped", "{\\rtf1 a\r\nb}", "<span>ab</span>"},
    {"BackslashLineFeedEndsTheParagraph", "{\\rtf1 a\\\nb}", "<span>a</span>|<span>b</span>"},
    {"BackslashReturnEndsTheParagraph", "{\\rtf1 a\\\r\nb}", "<span>a</span>|<span>b</span>"},
    {"NonBreakingSpaceEverywhere", "{\\rtf1 \\~a\\~b\\-c}", "<span>&nbsp;a&nbsp;b-c</span>"},
    {"HtmlRtfRegionVanishes", "{\\rtf1 a\\htmlrtf {\\b x}\\par y\\htmlrtf0 b}", "<span>ab</span>"},
    {"BinaryDataIsSkipped", "{\\rtf1 a\\bin5 xy{z}}", "<span>a</span>"},
    {"CutBinaryBeforeTheLastBraceSkipsNothing", "{\\rtf1 a\\bin100 bc}", "<span>abc</span>"},
    {"LoneClosingBrace", "}", ""},
    {"AStrayClosingBraceEndsTheReading", "{\\rtf1 a}}b", "<span>a</span>"},
    {"BoldGroupThenPlainText", "{\\rtf1{\\b bold} plain}",
     "<span style=\"font-weight:bold;\">bold</span><span> plain</span>"},
    {"BoldZeroEndsBold", "{\\rtf1\\b a\\b0 b}", "<span style=\"font-weight:bold;\">a</span><span>b</span>"},
    {"ParagraphsAndAnEmptyOne", "{\\rtf1 a\\par\\par b\\par}", "<span>a</span>|&nbsp;|<span>b</span>"},
    {"SemicolonAfterAWordStaysText", "{\\rtf1 \\b0 ; see}", "<span>; see</span>"},
    {"InfoSetsNothingInTheBody", "{\\rtf1{\\info{\\title T}{\\author A}}body}", "<span>body</span>"},
    {"OldStyleNumberingTextIsDropped", "{\\rtf1{\\pntext 1.}{\\pn x}a}", "<span>a</span>"},
    {"ListTextIsDropped", "{\\rtf1{\\listtext\\tab 1.}a}", "<span>a</span>"},
    {"GroupsLeftOpenAreClosed", "{\\rtf1{\\b a", "<span style=\"font-weight:bold;\">a</span>"},
    {"SpecialCharactersAreEncoded", "{\\rtf1 <a&b>}", "<span>&lt;a&amp;b&gt;</span>"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFBodyCase, testing::ValuesIn(kBodyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFProcessor, InfoGivesTitleAuthorAndKeywords) {
  const auto p = Parsed("{\\rtf1{\\info{\\title My \\'e9 title}{\\author Ann}{\\keywords k1 k2}{\\subject s}}x}");
  EXPECT_EQ(Utf8(p->FDocument->Title), "My \xC3\xA9 title");
  EXPECT_EQ(Utf8(p->FDocument->Author), "Ann");
  EXPECT_EQ(Utf8(p->FDocument->Keywords), "k1 k2");
  EXPECT_EQ(p->FMainDest->Paras.Count(), 1);
  EXPECT_EQ(p->FInfoDest->Paras.Count(), 0);
}

TEST(RTFProcessor, TextModeWritesThePlainRun) {
  const auto p = Parsed("{\\rtf1{\\b a<}\\par b\\\nc\\line d}", vyk::TRTFTextMode::PlainText);
  EXPECT_EQ(BodyText(*p), "a<|b|c\r\nd");
}

TEST(RTFProcessor, ParagraphsKeepTheirState) {
  const auto p = Parsed("\\b a\\par");
  ASSERT_EQ(p->FMainDest->Paras.Count(), 1);
  const vyk::TRTFState* state = p->FMainDest->Paras.Para(0)->State;
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(Utf8(state->CharStyle.GetValue(u"font-weight")), "bold");
  // The next paragraph starts from a copy of it.
  EXPECT_NE(p->FState, state);
  EXPECT_EQ(Utf8(p->FState->CharStyle.GetValue(u"font-weight")), "bold");
}

TEST(RTFProcessor, AMillionOpenBracesReadInLinearTimeWithoutOverflow) {
  const std::string open(1000000, '{');
  const std::string close(1000000, '}');
  const auto deep = Parsed("{\\rtf1 a" + open + "b\\b c" + close + "d}");
  EXPECT_EQ(BodyText(*deep), "<span>ab</span><span style=\"font-weight:bold;\">c</span><span>d</span>");
  EXPECT_EQ(deep->FDestDepth, 0);
  EXPECT_EQ(deep->FStack.Count(), 0);
  // Unclosed, and starred groups past the bound, go without trace.
  const auto unclosed = Parsed(open + "x" + "{\\*\\foo y}z");
  EXPECT_EQ(BodyText(*unclosed), "<span>xz</span>");
  EXPECT_EQ(unclosed->FStack.Count(), 0);
}

TEST(RTFProcessor, NamesPastTheBoundAreNotStored) {
  std::string rtf;
  for (int i = 0; i < vyk::kRTFMaxDestNames + 10; ++i) rtf += "{\\b ";
  rtf += "x";
  auto p = std::make_unique<vyk::TRTFProcessor>(Bytes(rtf));
  p->FDest = p->FMainDest.get();
  p->FTokenizer->Next();
  p->ProcessGroup();
  EXPECT_EQ(p->FDestDepth, vyk::kRTFMaxDestNames);
  EXPECT_EQ(p->FStack.Count(), vyk::kRTFMaxDestNames);
  EXPECT_EQ(p->FUnnamedDepth, 10);
}

}  // namespace
}  // namespace tests::rtf
