// Footnotes numbered again on each page (w:numRestart eachPage) on paper: the pager
// gives each note the mark of its place among the notes its page starts, both at the
// call in the text and in front of the note at the page's foot, once it knows the page;
// the rest of a note carried over from the page before keeps its number. The reader's
// marks counted on through the document (iii and iv on the second page).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/PdfWordBoxes.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// Page Page's text with its runs of blanks made one.
std::string PageText(const fs::path& Pdf, int Page) {
  const std::string text = RunTool("pdftotext -layout -f " + std::to_string(Page) + " -l " + std::to_string(Page) +
                                   " '" + Pdf.string() + "' -");
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

TEST(DocxFootnotesByPage, EachPageNumbersItsNotesAgain) {
  const ::tests::TempDir work;
  const fs::path source = ::tests::DataDir() / "office" / "docx" / "footnotes-each-page.docx";
  const fs::path pdf = work.Path() / "notes.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())));
  ASSERT_EQ(PdfInfoField(pdf, "Pages"), "2");
  const std::string first = PageText(pdf, 1), second = PageText(pdf, 2);
  EXPECT_NE(first.find("First page calls i and ii here."), std::string::npos) << first;
  EXPECT_NE(first.find(" i Alpha note. ii Bravo note."), std::string::npos) << first;
  // The rest of Bravo's note and the note with its own mark take no number.
  EXPECT_NE(second.find("Second page calls i then * and ii there."), std::string::npos) << second;
  EXPECT_EQ(first.find("Line 69 of"), std::string::npos) << first;
  EXPECT_NE(second.find("Line 69 of the Bravo note. i Charlie note. Custom note. ii Delta note."), std::string::npos)
      << second;
  for (const char* counted : {"iii", "iv"}) EXPECT_EQ(second.find(counted), std::string::npos) << second;
  // The text after a call whose mark shrank or grew moves with it: a blank (2.5 pt)
  // after "i" (2.5 pt) and after "ii" (5 pt), where "iii"'s room stood before "then" and
  // "there." ran into "ii".
  const std::vector<TWord> words = Words(pdf);
  const TWord* i = Find(words, "i", 3);
  const TWord* then = Find(words, "then");
  const TWord* ii = Find(words, "ii", 3);
  const TWord* there = Find(words, "there.");
  ASSERT_TRUE(i && then && ii && there);
  EXPECT_NEAR(then->X - i->X, 5.0, 0.5);
  EXPECT_NEAR(there->X - ii->X, 7.5, 0.5);
}

}  // namespace
}  // namespace tarnel::tests
