/*
 * Checks that a footnote group is written into the running paragraph at the place of its
 * reference, in HTML as a span floated to the footnote area and in text mode as plain words. The
 * table of cases parses each input twice, once per mode, and compares the body's text. A separate
 * test dumps the paragraph list to show that a note inside a table cell adds no paragraph of its
 * own.
 */
#include "vyk/htoffice/rtf/RTFFootnotes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"

namespace tests::rtf {
namespace {

struct TFootnoteCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores, as GoogleTest requires.
  const char* Name;
  const char* Rtf;
  // The body paragraphs' texts, "|" between them.
  const char* Html;
  // In text mode a space goes before the note, even at a paragraph's start, and between its
  // paragraphs: One. and Two. after A give "A One. Two.". An empty note adds no space.
  const char* Text;
};

class RTFFootnotes : public testing::TestWithParam<TFootnoteCase> {};

TEST_P(RTFFootnotes, StandWhereTheirReferenceIs) {
  const TFootnoteCase& c = GetParam();
  EXPECT_EQ(BodyText(*Parsed(c.Rtf)), c.Html);
  EXPECT_EQ(BodyText(*Parsed(c.Rtf, vyk::TRTFTextMode::PlainText)), c.Text);
}

const TFootnoteCase kFootnoteCases[] = {
    // The reference mark is the pager's number; \chftn writes no text.
    {"OneParagraph", "{\\rtf1 See{\\super\\chftn}{\\*\\footnote\\chftn\\pard Note.\\par} here.\\par}",
     "<span>See</span><span style=\"float:footnote\"><span>Note.</span></span><span> here.</span>",
     "See Note. here."},
    {"ParagraphsAreLineBreaks", "{\\rtf1 A{\\footnote\\pard One.\\par\\pard Two.\\par}\\par}",
     "<span>A</span><span style=\"float:footnote\"><span>One.</span><br><span>Two.</span></span>", "A One. Two."},
    {"FormattingStaysInside", "{\\rtf1 A{\\*\\footnote\\pard {\\i it}\\par} B\\par}",
     "<span>A</span><span style=\"float:footnote\"><span style=\"font-style:italic;\">it</span></span><span> B</span>",
     "A it B"},
    {"AFootnoteInsideAFootnoteGoesUnread", "{\\rtf1 A{\\*\\footnote x{\\*\\footnote inner}\\i y\\par} B\\par}",
     "<span>A</span><span style=\"float:footnote\"><span>x</span><span style=\"font-style:italic;\">y</span></span>"
     "<span> B</span>",
     "A xy B"},
    {"AnEmptyFootnoteWritesNothing", "{\\rtf1 A{\\*\\footnote\\chftn\\par} B\\par}", "<span>A</span><span> B</span>",
     "A B"},
    {"CutByTheEndOfTheInput", "{\\rtf1 A{\\*\\footnote cut", "<span>A</span><span style=\"float:footnote\"><span>cut</span></span>",
     "A cut"},
    {"AtAParagraphsStart", "{\\rtf1 A\\par{\\*\\footnote n\\par}B\\par}",
     "<span>A</span>|<span style=\"float:footnote\"><span>n</span></span><span>B</span>", "A| nB"},
    // Not the group's first word: the group is an ordinary one.
    {"OnlyAsTheGroupsFirstWord", "{\\rtf1 A{\\i x\\footnote y}\\par}",
     "<span>A</span><span style=\"font-style:italic;\">xy</span>", "Axy"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFFootnotes, testing::ValuesIn(kFootnoteCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RTFFootnotes, AReferenceInACellKeepsTheRowWhole) {
  // Cell edges are twips turned into pixels at 15 to one and rounded: 1000 gives 67, 2000 gives
  // 133. The \pard and \par inside the note must not act on the cell's paragraph, or it would lose
  // its intable state or split in two.
  const auto p = Parsed(
      "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a{\\*\\footnote\\pard n\\par}\\cell\\intbl b\\cell\\row}");
  EXPECT_EQ(ParaListDump("body", p->FMainDest->Paras),
            "body: 3 paragraphs\n"
            "  0 rowdef \"\"\n"
            "    cell right 67 width 0 type 0\n"
            "    cell right 133 width 0 type 0\n"
            "    state intable\n"
            "  1 \"<span>a</span><span style=\"float:footnote\"><span>n</span></span>\"\n"
            "    state intable cellend\n"
            "  2 \"<span>b</span>\"\n"
            "    state intable cellend rowend\n");
}

}  // namespace
}  // namespace tests::rtf
