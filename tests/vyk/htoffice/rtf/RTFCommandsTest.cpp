/*
 * Fixes the set of RTF control words that have a handler and what the table words among them leave
 * in the body's paragraphs. The lookup tests go through the word list and the shared command
 * table, also from several threads at once. The table word tests parse their input with a preset
 * colour table, end the open paragraph and compare a text dump of the paragraph list.
 */
#include "vyk/htoffice/rtf/RTFCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/vyk/htoffice/rtf/RTFDumps.h"
#include "vyk/htdictionary.h"

namespace tests::rtf {
namespace {

// Compared as one string, in the order in which the word list gives them. A new word must be put
// at the same place here, and both counts of 156 in the test below go up with it.
constexpr const char* kHonouredWords =
    "pard par plain pntext fonttbl colortbl listtable listoverridetable uc stylesheet info b cf caps dn embo fs f "
    "highlight i ltrch rtlch sub super strike ul ulnone up nosupersub brdrs brdrdot brdrdash brdrdashsm brdrdashd "
    "brdrdashdd brdrth brdrtbl brdrnone brdrnil brdrdb brdrw brdrcf brdrt brdrr brdrb brdrl cbpat clbrdrt clbrdrr "
    "clbrdrb clbrdrl clcbpat clcfpat fi li line qr qc qj ql sl slmult sp sb sa trqc trql trqr ansicpg bullet cell "
    "nestcell cellx clwWidth clftsWidth clvmrg deff deleted emdash endash fldinst intbl trowd ilvl itap lastrow lang "
    "ls lquote ldblquote margl margt margr margb paperw paperh sectd sect pgwsxn pghsxn marglsxn margrsxn margtsxn "
    "margbsxn sbkpage sbknone sbkcol sbkeven sbkodd objattph row nestrow nesttableprops rquote rdblquote s tab "
    "shppict pict header headerr headerl headerf footer footerr footerl footerf background htmltag pn pnlvlblt tx "
    "shpinst shpleft shptop shpright shpbottom shpwr shpbxpage shpbxmargin shpbxcolumn shpbxignore shpbypage "
    "shpbymargin shpbypara shpbyignore page fldrslt cs listtext nonshppict shprslt footnote v scaps nonesttables";

// The joined string fixes the words and their order, the set finds duplicates, and the lookup
// shows that each listed word has an entry. The table's own count then rules out entries that the
// list does not name.
TEST(RTFCommands, TheTableHoldsTheHonouredWords) {
  std::string words;
  std::set<std::u16string_view> unique;
  for (std::u16string_view w : vyk::RTFCommandWords()) {
    if (!words.empty()) words += ' ';
    words += Utf8(platform::String(w));
    unique.insert(w);
    EXPECT_NE(vyk::FindRTFCommand(w), nullptr) << Utf8(platform::String(w));
  }
  EXPECT_EQ(words, kHonouredWords);
  EXPECT_EQ(unique.size(), 156u);
  EXPECT_EQ(vyk::RTFCommandTable().Count(), 156);
}

// Words must match letter for letter, so \Cellx is an unknown word and not a cell edge. The
// opening word rtf has no entry either.
TEST(RTFCommands, KeysAreCaseSensitive) {
  EXPECT_NE(vyk::FindRTFCommand(u"clwWidth"), nullptr);
  EXPECT_EQ(vyk::FindRTFCommand(u"clwwidth"), nullptr);
  EXPECT_EQ(vyk::FindRTFCommand(u"Cellx"), nullptr);
  EXPECT_EQ(vyk::FindRTFCommand(u"rtf"), nullptr);
}

// Each thread parses before it asks for the table, so where nothing has used the table earlier,
// its creation itself is contended.
TEST(RTFCommands, EightThreadsCreatingProcessorsSeeOneTable) {
  // Sized before the threads start, so each thread writes only its own element and the vectors
  // never move. No lock is needed as long as the results are read after the joins.
  std::vector<const vyk::THtObjectDictionary*> seen(8);
  std::vector<std::string> bodies(8);
  std::vector<std::thread> threads;
  // The index is captured by value, since the loop variable changes while the threads run.
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      const auto p = Parsed("{\\rtf1{\\b a}\\par b}");
      seen[i] = &vyk::RTFCommandTable();
      bodies[i] = BodyText(*p);
    });
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < seen.size(); ++i) {
    // Compares addresses: equal contents in two separate tables would not do.
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(bodies[i], "<span style=\"font-weight:bold;\">a</span>|<span>b</span>");
  }
}

// Parses with a colour table of red, green and blue, as the colour reader fills it.
std::unique_ptr<vyk::TRTFProcessor> ParsedWithColours(std::string_view Rtf) {
  // The colours go in before parsing, because the words look their index up as they are read.
  // Inputs can then use 1 to 3 without a \colortbl of their own.
  auto p = std::make_unique<vyk::TRTFProcessor>(Bytes(Rtf));
  p->FColors = {0, 0xFF0000, 0x00FF00, 0x0000FF};
  p->Parse();
  // Most inputs stop without \par. Ending the paragraph here writes the pending text and puts it
  // in the list that the dump reads.
  p->EndPara();
  return p;
}

// Dump holds a line with the number of paragraphs, then for each paragraph its index and text, the
// cells of a row definition, and a line with its state.
struct TTableCase {
  const char* Name;
  const char* Rtf;
  const char* Dump;
};

class RTFTableWords : public testing::TestWithParam<TTableCase> {};

TEST_P(RTFTableWords, LeaveTheirRecords) {
  const auto p = ParsedWithColours(GetParam().Rtf);
  EXPECT_EQ(ParaListDump("body", p->FMainDest->Paras), GetParam().Dump);
}

// Entering a table puts a row definition in front of the first cell's paragraph. Edges are twips
// at 15 to the pixel, so 1440 and 2880 become 96 and 192. \cellx uses up the cell words before it:
// the second cell shows width 0 and type 0, and \clvmrg marks it alone. After \row the next text
// is outside the table, after \nestrow still inside. Patterns accept only 1 to 3 here; 0, 4 and -1
// are ignored.
const TTableCase kTableCases[] = {
    {"CapitalCellxIsNoTableWord", "{\\rtf1\\intbl\\Cellx1440 a\\cell}",
     "body: 2 paragraphs\n  0 rowdef \"\"\n    state intable\n  1 \"<span>a</span>\"\n    state intable cellend\n"},
    {"CellxBeforeAnyRowChangesNothing", "{\\rtf1\\cellx1440 a}",
     "body: 1 paragraphs\n  0 \"<span>a</span>\"\n    state\n"},
    {"CellEdgesInPixels", "{\\rtf1\\intbl\\clwWidth1440\\clftsWidth3\\cellx1440\\clvmrg\\cellx2880 a\\cell}",
     "body: 2 paragraphs\n  0 rowdef \"\"\n    cell right 96 width 1440 type 3\n    cell right 192 width 0 type 0 vmerge\n"
     "    state intable\n  1 \"<span>a</span>\"\n    state intable cellend\n"},
    {"FirstBackgroundPatternWins", "\\clcbpat1\\clcbpat2 a",
     "body: 1 paragraphs\n  0 \"<span>a</span>\"\n    state para{background-color:#ff0000;}\n"},
    {"LastForegroundPatternWins", "\\clcfpat1\\clcfpat2 a",
     "body: 1 paragraphs\n  0 \"<span>a</span>\"\n    state para{background-color:#00ff00;}\n"},
    {"PatternsOutsideTheColourTableDoNothing", "{\\rtf1\\clcbpat0\\clcfpat4\\clcfpat-1 a}",
     "body: 1 paragraphs\n  0 \"<span>a</span>\"\n    state\n"},
    {"RowMarksTheLastParagraphWithAState", "{\\rtf1\\intbl a\\cell b\\cell\\row c}",
     "body: 4 paragraphs\n  0 rowdef \"\"\n    state intable\n  1 \"<span>a</span>\"\n    state intable cellend\n"
     "  2 \"<span>b</span>\"\n    state intable cellend rowend\n  3 \"<span>c</span>\"\n    state\n"},
    {"RowEndsAnOpenParagraph", "{\\rtf1\\intbl{\\b a}\\row b}",
     "body: 3 paragraphs\n  0 rowdef \"\"\n    state intable\n  1 \"<span style=\"font-weight:bold;\">a</span>\"\n"
     "    state intable rowend\n  2 \"<span>b</span>\"\n    state\n"},
    // Text not yet flushed opens no paragraph: the row mark goes to the last one with a state.
    {"RowBeforePendingText", "{\\rtf1\\intbl a\\row b}",
     "body: 2 paragraphs\n  0 rowdef \"\"\n    state intable rowend\n  1 \"<span>ab</span>\"\n    state\n"},
    {"NestedRowKeepsTheTable", "\\intbl\\itap2 a\\nestcell\\nestrow b",
     "body: 3 paragraphs\n  0 rowdef \"\"\n    state intable\n  1 \"<span>a</span>\"\n    state intable cellend rowend\n"
     "  2 \"<span>b</span>\"\n    state intable\n"},
    {"RowWithoutParagraphs", "{\\rtf1\\row a}", "body: 1 paragraphs\n  0 \"<span>a</span>\"\n    state\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, RTFTableWords, testing::ValuesIn(kTableCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace tests::rtf
