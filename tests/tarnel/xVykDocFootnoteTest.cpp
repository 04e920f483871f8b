// Word 97 footnotes on the road to PDF: the footnotes of footnote.doc and test-fields.doc
// of the corpus stand at the foot of the page that holds their reference, as LibreOffice
// 24.2 places them. Its PDFs (A4, 842 points high), page 1: footnote.doc "Test" at y 56.5,
// "TestFootnote" at y 762; test-fields.doc "footnote" (the reference's line) at y 123,
// "Strba" (the footnote's last word) at y 734. Their texts are in
// tests/data/office/word/peers.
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

TEST(DocFootnote, TheFootnotesStandAtTheFootOfTheirReferencesPage) {
  struct TCase {
    const char* File;
    // A word of the reference's line and the footnote's last word.
    const char* Body;
    const char* Note;
  };
  const TCase cases[] = {
      {"document_footnote.doc", "text", "TestFootnote"},
      {"document_test-fields.doc", "footnote", "Strba"},
  };
  const ::tests::TempDir work;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const fs::path file = ::tests::CorpusDir() / "doc" / c.File;
    if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
    // LibreOffice sets the footnote after the body text of the page.
    const std::string stem = fs::path(c.File).stem().string();
    const std::string peer = ::tests::ReadFileText(::tests::DataDir() / "office" / "word" / "peers" / (stem + ".pdf.txt"));
    const size_t body = peer.find(c.Body);
    ASSERT_NE(body, std::string::npos) << peer;
    EXPECT_NE(peer.find(c.Note, body), std::string::npos) << peer;
    EXPECT_EQ(peer.find('\f'), peer.size() - 1) << "one page";
    const fs::path pdf = work / (stem + ".pdf");
    ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(file.string()), platform::Utf8ToString(pdf.string())));
    EXPECT_EQ(PdfInfoField(pdf, "Pages"), "1");
    const std::string boxes = RunTool("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -");
    const double text = WordTop(boxes, c.Body);
    const double note = WordTop(boxes, c.Note);
    ASSERT_GE(text, 0) << boxes;
    ASSERT_GE(note, 0) << boxes;
    // The reference's line in the page's upper part, the footnote in its last eighth.
    EXPECT_LT(text, 200) << boxes;
    EXPECT_GT(note, 842 * 0.875) << boxes;
  }
}

}  // namespace
}  // namespace tarnel::tests
