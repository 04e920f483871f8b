// Numbered list items of numbered-labels-beside-peer.docx on paper beside LibreOffice's
// PDF of it (soffice --headless --convert-to pdf, then pdftotext -bbox), which places
// them as Word does: the number at the first line's start, then the level's suffix. A
// tab reaches the hanging indent, or the next stop past a number that passes it; a
// blank or nothing puts the text right after the number. Each line's label and its last
// word ("list.", so that a label pdftotext joins to its text counts too) are measured
// from the margin ("Origin"). An inside marker put the text 20 px past the first line's
// start (3 pt short of an 18 pt hanging indent, 21 pt short of a 36 pt one), and a text
// label's blank stopped short too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/PdfWordBoxes.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// The words of the fixture Name on paper; Origin the first line's "Origin".
void FixtureWords(const char* Name, std::vector<TWord>& Out, const TWord*& Origin) {
  const ::tests::TempDir work;
  const fs::path source = ::tests::DataDir() / "office" / "docx" / Name;
  const fs::path pdf = work.Path() / "labels.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  Out = Words(pdf);
  Origin = Find(Out, "Origin");
  ASSERT_TRUE(Origin);
}

TEST(DocxNumberedLabels, TheTextStartsWhereThePeerStartsIt) {
  std::vector<TWord> words;
  const TWord* origin = nullptr;
  ASSERT_NO_FATAL_FAILURE(FixtureWords("numbered-labels-beside-peer.docx", words, origin));
  struct TCase {
    const char* What;
    const char* Label;  // the label as pdftotext gives it, or the label joined to the text
    int32_t LabelN;
    int32_t Line;     // the line's "list." among them, from 1
    double LabelAt;   // LibreOffice's places, from the margin, in points
    double EndAt;
  };
  const TCase cases[] = {
      {"a tab to the 18 pt hanging indent", "1.", 1, 1, 18.0, 121.38},
      {"the second item", "2.", 1, 2, 18.0, 121.38},
      {"a two-digit number still ends short of the indent", "10.", 1, 4, 18.0, 121.38},
      // viii. ends 0.6 pt short of the indent: pdftotext joins it to the text.
      {"a label that nearly fills the room", "viii.Charlie1", 1, 5, 18.0, 126.86},
      {"ix.", "ix.", 1, 6, 18.0, 126.86},
      {"a blank after the number", "1.", 2, 7, 18.0, 111.40},
      {"nothing after the number", "1.Echo1", 1, 9, 18.0, 107.40},
      // No hanging line: the tab goes to the next default stop, 72 pt in Word (36 pt
      // stops, as ours); LibreOffice's own 1.25 cm stops put it at 70.9 (161.80).
      {"no hanging first line", "1.", 3, 11, 36.0, 162.9},
      {"a level's stop before the indent", "1.", 4, 13, 36.0, 132.69},
      {"a 36 pt hanging indent", "A)", 1, 15, 0.0, 119.02},
      // A first line indented 18 pt: the default stop at 36 pt (LibreOffice's at 35.4,
      // 116.69).
      {"an indented first line", "1.", 5, 17, 18.0, 117.26},
      // A bullet without a hanging line tabs on too (LibreOffice 153.31 by its stops).
      {"a bullet's tab without a hanging line", "\u2022", 1, 19, 36.0, 154.41},
      // After a plain paragraph, the items that go on are blocks with text labels.
      {"an item after a plain paragraph", "3.", 1, 21, 18.0, 117.81},
      {"and one without a hanging line (LibreOffice 152.72)", "3.", 2, 22, 36.0, 153.82},
  };
  for (const TCase& c : cases) {
    const TWord* label = Find(words, c.Label, c.LabelN);
    const TWord* end = Find(words, "list.", c.Line);
    ASSERT_TRUE(label && end) << c.What;
    EXPECT_NEAR(label->X - origin->X, c.LabelAt, 0.5) << c.What;
    EXPECT_NEAR(end->X - origin->X, c.EndAt, 0.6) << c.What;
  }
}

// Numbered items of centred and right-aligned paragraphs of aligned-labels-beside-peer.docx
// on paper beside LibreOffice's PDF of it (soffice --headless --convert-to pdf, then
// pdftotext -bbox), which places them as Word does: the label, then the level's suffix,
// the line placed as a whole. A tab after the number reaches 18 pt past the label's
// start (the hanging indent's room), a blank puts the text right after it. The inside
// marker put the text 17.5 pt past the label's start whatever the suffix (a blank's
// label 4 pt left of LibreOffice's centred, 7 pt right aligned). Places are from the
// margin ("Origin").
TEST(DocxNumberedLabels, CentredAndRightAlignedItemsPlaceTheirLabelsAsThePeer) {
  std::vector<TWord> words;
  const TWord* origin = nullptr;
  ASSERT_NO_FATAL_FAILURE(FixtureWords("aligned-labels-beside-peer.docx", words, origin));
  struct TCase {
    const char* What;
    int32_t LabelN;     // the item's "1." among them, from 1
    const char* First;  // the item's first word
    double LabelAt;     // LibreOffice's places, from the margin, in points
    double FirstAt;
  };
  const TCase cases[] = {
      {"centred, a tab after the number", 1, "Alpha1", 205.3, 223.3},
      {"centred, a blank after the number", 2, "Bravo1", 208.8, 219.8},
      {"right aligned, a tab after the number", 3, "Charlie1", 387.1, 405.1},
      {"right aligned, a blank after the number", 4, "Delta1", 402.7, 413.7},
  };
  for (const TCase& c : cases) {
    const TWord* label = Find(words, "1.", c.LabelN);
    const TWord* first = Find(words, c.First);
    ASSERT_TRUE(label && first) << c.What;
    EXPECT_NEAR(label->X - origin->X, c.LabelAt, 1.0) << c.What;
    EXPECT_NEAR(first->X - origin->X, c.FirstAt, 1.0) << c.What;
  }
}

}  // namespace
}  // namespace tarnel::tests
