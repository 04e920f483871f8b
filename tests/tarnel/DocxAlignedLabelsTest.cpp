// Numbered items of centred and right-aligned paragraphs of aligned-labels-beside-peer.docx
// on paper beside LibreOffice's PDF of it (soffice --headless --convert-to pdf, then
// pdftotext -bbox), which places them as Word does: the label, then the level's suffix,
// the line placed as a whole. A tab after the number reaches 18 pt past the label's
// start (the hanging indent's room), a blank puts the text right after it. The inside
// marker put the text 17.5 pt past the label's start whatever the suffix (a blank's
// label 4 pt left of LibreOffice's centred, 7 pt right aligned). Places are from the
// margin ("Origin").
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

TEST(DocxAlignedLabels, CentredAndRightAlignedItemsPlaceTheirLabelsAsThePeer) {
  const ::tests::TempDir work;
  const fs::path source = ::tests::DataDir() / "office" / "docx" / "aligned-labels-beside-peer.docx";
  const fs::path pdf = work.Path() / "labels.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  const std::vector<TWord> words = Words(pdf);
  const TWord* origin = Find(words, "Origin");
  ASSERT_TRUE(origin);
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
