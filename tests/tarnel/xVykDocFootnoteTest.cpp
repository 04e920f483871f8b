// A Word 97 footnote on the road to PDF: footnote.doc of the corpus puts its footnote at
// the foot of the page that holds the reference, as LibreOffice 24.2 does (its PDF of
// the file, A4: "Test text" at y 56.5, "TestFootnote" at y 762 of 842 on page 1; its
// text is tests/data/office/word/peers/document_footnote.pdf.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// The top of the first word Word on the page of the bounding-box listing; -1 when absent.
double WordTop(const std::string& Boxes, const std::string& Word) {
  const std::regex word("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>" + Word + "</word>");
  std::smatch m;
  return std::regex_search(Boxes, m, word) ? std::stod(m[1].str()) : -1;
}

TEST(DocFootnote, TheFootnoteStandsAtTheFootOfItsReferencesPage) {
  const fs::path file = ::tests::CorpusDir() / "doc" / "document_footnote.doc";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  const std::string peer =
      ::tests::ReadFileText(::tests::DataDir() / "office" / "word" / "peers" / "document_footnote.pdf.txt");
  const size_t body = peer.find("Test text");
  ASSERT_NE(body, std::string::npos) << peer;
  ASSERT_NE(peer.find("TestFootnote", body), std::string::npos) << peer;
  const ::tests::TempDir work;
  const fs::path pdf = work / "footnote.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(file.string()), platform::Utf8ToString(pdf.string())));
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), "1");
  const std::string boxes = RunTool("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -");
  const double text = WordTop(boxes, "text");
  const double note = WordTop(boxes, "TestFootnote");
  ASSERT_GE(text, 0) << boxes;
  ASSERT_GE(note, 0) << boxes;
  // The body's first line at the top margin, the footnote in the last tenth of the page.
  EXPECT_LT(text, 100) << boxes;
  EXPECT_GT(note, 842 * 0.9) << boxes;
}

}  // namespace
}  // namespace tarnel::tests
