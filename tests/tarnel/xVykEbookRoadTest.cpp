// EPUB and FictionBook books on the road to PDF and HTML: every book of the corpus and
// the fixture books convert (their pictures in the PDF), refused books fail the
// conversion, and a book's outside references are neither fetched nor read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

fs::path Fixture(const char* Name) { return ::tests::DataDir() / "office" / "ebook" / Name; }

size_t ImageCount(const fs::path& Pdf) {
  std::istringstream list(RunTool("pdfimages -list '" + Pdf.string() + "'"));
  size_t count = 0;
  for (std::string row; std::getline(list, row);)
    if (row.find(" image ") != std::string::npos) ++count;
  return count;
}

std::string PdfText(const fs::path& Pdf) { return RunTool("pdftotext -enc UTF-8 '" + Pdf.string() + "' -"); }

void ConvertsBothWays(const fs::path& File, const TempDir& Dir, const std::string& StyleStart) {
  SCOPED_TRACE(File.filename().string());
  const fs::path pdf = Dir / "out.pdf", html = Dir / "out.html";
  fs::remove(pdf);
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(File), U16(pdf)));
  EXPECT_EQ(QpdfProblems(pdf), "");
  ASSERT_TRUE(ConvertDocumentToHTML(U16(File), U16(html)));
  EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF" + StyleStart));
}

std::vector<fs::path> CorpusFiles(const char* Folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(::tests::CorpusDir() / Folder)) return files;
  for (const auto& e : fs::directory_iterator(::tests::CorpusDir() / Folder))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(EbookRoad, EveryCorpusBookConverts) {
  const std::vector<fs::path> epub = CorpusFiles("epub"), fb2 = CorpusFiles("fb2");
  if (epub.empty() && fb2.empty()) GTEST_SKIP() << "no corpus at " << ::tests::CorpusDir();
  const TempDir dir;
  for (const fs::path& file : epub) ConvertsBothWays(file, dir, "<style> .docbody {margin: 10px 20px}");
  for (const fs::path& file : fb2) ConvertsBothWays(file, dir, "<style>.docbody {font-family:Garamond;");
  EXPECT_EQ(epub.size(), 4u);
  EXPECT_EQ(fb2.size(), 4u);
}

TEST(EbookRoad, TheFixtureBooksKeepTheirTextAndPictures) {
  const TempDir dir;
  const struct {
    const char* Book;
    size_t Pictures;
    const char* Words;
  } kCases[] = {
      {"epub2.epub", 2, "Second chapter ends."},
      {"epub3.epub", 1, "End of the first chapter."},
      {"encrypted-font.epub", 2, "Chapter two"},
      {"utf8.fb2", 2, "Caf\xC3\xA9 na\xC3\xAFve"},
      {"cp1251.fb2", 2, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80"},
      {"no-declaration.fb2", 2, "\xC3\x9C" "ber"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Book);
    const fs::path pdf = dir / "book.pdf";
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Fixture(c.Book)), U16(pdf)));
    EXPECT_EQ(ImageCount(pdf), c.Pictures);
    EXPECT_NE(PdfText(pdf).find(c.Words), std::string::npos) << PdfText(pdf);
    EXPECT_EQ(QpdfProblems(pdf), "");
  }
}

TEST(EbookRoad, RefusedBooksFailTheConversion) {
  const TempDir dir;
  for (const char* book : {"encrypted-chapter.epub", "no-opf.epub", "missing-documents.epub", "empty-spine.epub",
                           "inflate-bomb.epub"}) {
    SCOPED_TRACE(book);
    EXPECT_FALSE(conversion::HtmlToPdfProc(U16(Fixture(book)), U16(dir / "a.pdf")));
    EXPECT_FALSE(fs::exists(dir / "a.pdf"));
    EXPECT_FALSE(ConvertDocumentToHTML(U16(Fixture(book)), U16(dir / "a.html")));
    EXPECT_FALSE(fs::exists(dir / "a.html"));
  }
}

// The chapter names http://127.0.0.1:9/x.png, file:///etc/hostname and
// ../../../etc/passwd: the book converts, with none of them in the PDF.
TEST(EbookRoad, OutsideReferencesAreNotFollowed) {
  const TempDir dir;
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Fixture("untrusted.epub")), U16(dir / "u.pdf")));
  EXPECT_EQ(ImageCount(dir / "u.pdf"), 0u);
  EXPECT_NE(PdfText(dir / "u.pdf").find("outside"), std::string::npos);
  ASSERT_TRUE(ConvertDocumentToHTML(U16(Fixture("untrusted.epub")), U16(dir / "u.html")));
  const std::string html = ::tests::ReadFileText(dir / "u.html");
  EXPECT_NE(html.find("http://127.0.0.1:9/x.png"), std::string::npos);
  EXPECT_EQ(html.find("root:"), std::string::npos);
}

}  // namespace
}  // namespace tarnel::tests
