// DOCX page set-up on paper: the sheet size (pdfinfo) and where the first word of the
// body prints (pdftotext -bbox), for documents without a section, with a section that
// has no margins of its own, and with a section that has them; and which pages the
// running header and footer print on when even pages have bands of their own, and when
// later sections take theirs from the first.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

struct TWordBox {
  double Left = -1, Top = -1;
};

// The box of the first word on page 1.
TWordBox FirstWord(const fs::path& Pdf) {
  const std::string boxes = RunTool("pdftotext -bbox -f 1 -l 1 '" + Pdf.string() + "' -");
  TWordBox box;
  if (const size_t at = boxes.find("<word "); at != std::string::npos)
    std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\"", &box.Left, &box.Top);
  return box;
}

struct TPageCase {
  const char* File;
  const char* Size;  // pdfinfo's "Page size" begins so
  double Left;       // the first word's left edge in points
  double TopMin, TopMax;
};

fs::path Converted(const fs::path& Source, const fs::path& Folder) {
  const fs::path pdf = Folder / (Source.stem().string() + ".pdf");
  EXPECT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(Source.string()),
                                        platform::Utf8ToString(pdf.string())))
      << Source;
  return pdf;
}

void ExpectPage(const fs::path& Source, const TPageCase& C, const fs::path& Folder) {
  const fs::path pdf = Converted(Source, Folder);
  EXPECT_TRUE(PdfInfoField(pdf, "Page size").starts_with(C.Size)) << C.File << ": " << PdfInfoField(pdf, "Page size");
  const TWordBox word = FirstWord(pdf);
  EXPECT_NEAR(word.Left, C.Left, 1.0) << C.File;
  EXPECT_GE(word.Top, C.TopMin) << C.File;
  EXPECT_LE(word.Top, C.TopMax) << C.File;
}

// Without margins of its own a section prints inside the page rule's 10 mm by 3 mm
// (3 mm: 11 px, 8.25 pt), never at the sheet's edge; its own margins hold.
TEST(DocxPages, TheTextKeepsThePageMargins) {
  const ::tests::TempDir work;
  const TPageCase cases[] = {
      {"no-section.docx", "596 x 842", 8.25, 28, 45},
      {"section-without-margins.docx", "612 x 792", 8.25, 28, 45},
      {"section-own-margins.docx", "612 x 792", 144, 108, 125},
  };
  for (const TPageCase& c : cases) ExpectPage(::tests::DataDir() / "office" / "docx" / c.File, c, work.Path());
}

// Corpus documents whose w:sectPr has neither size nor margins (LibreOffice prints
// them on letter with 72 pt margins; the page rule gives A4 and 10 mm by 3 mm).
TEST(DocxPages, CorpusSectionsWithoutMarginsKeepThePageRule) {
  const fs::path corpus = ::tests::CorpusDir() / "docx";
  if (!fs::exists(corpus / "docx_golden_image.docx")) GTEST_SKIP() << "no corpus at " << corpus;
  const ::tests::TempDir work;
  const TPageCase cases[] = {
      {"docx_golden_image.docx", "596 x 842", 8.25, 28, 45},
      {"docx_golden_inline_images.docx", "596 x 842", 8.25, 28, 110},
  };
  for (const TPageCase& c : cases) ExpectPage(corpus / c.File, c, work.Path());
}

// The pages (from 1) that pdfimages lists pictures on, soft masks left out.
std::set<int> PicturePages(const fs::path& Pdf) {
  std::istringstream list(RunTool("pdfimages -list '" + Pdf.string() + "'"));
  std::set<int> pages;
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream row(line);
    int page = 0, number = 0;
    std::string type;
    if (row >> page >> number >> type && type == "image") pages.insert(page);
  }
  return pages;
}

// Each page of the fixture's PDF holds "Body page N" and, of Texts, those Shown(N) has.
void ExpectPagesShow(const char* Fixture, int Pages, const std::vector<std::string>& Texts,
                     const std::function<std::vector<bool>(int)>& Shown) {
  const ::tests::TempDir work;
  const fs::path pdf = Converted(::tests::DataDir() / "office" / "docx" / Fixture, work.Path());
  ASSERT_EQ(PdfInfoField(pdf, "Pages"), std::to_string(Pages)) << Fixture;
  for (int page = 1; page <= Pages; ++page) {
    const std::string n = std::to_string(page);
    const std::string text = RunTool("pdftotext -f " + n + " -l " + n + " '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Body page " + n), std::string::npos) << page << ": " << text;
    const std::vector<bool> shown = Shown(page);
    for (size_t t = 0; t < Texts.size(); ++t)
      EXPECT_EQ(text.find(Texts[t]) != std::string::npos, shown[t]) << Fixture << " page " << page << ", "
                                                                    << Texts[t] << ": " << text;
  }
}

// With even-page bands switched on and only default ones given, the header and footer
// print on the odd pages and the even pages have none (as Word and LibreOffice print).
TEST(DocxPages, DefaultBandsKeepToOddPagesWhenEvenPagesHaveTheirOwn) {
  ExpectPagesShow("even-and-odd-default-only.docx", 5, {"Running header", "Running footer"}, [](int Page) {
    const bool odd = Page % 2 != 0;
    return std::vector<bool>{odd, odd};
  });
}

// Sections without bands of their own print the first section's; a title page prints
// the first-page header (the first section's when it has none) and, with no first-page
// footer anywhere, no footer; a section that asks for no title page prints the default
// bands on its first page.
TEST(DocxPages, LaterSectionsPrintTheBandsTheyTakeFromTheFirst) {
  ExpectPagesShow("bands-inherited.docx", 6, {"Title page header", "Running header", "Running footer"}, [](int Page) {
    const bool title = Page == 1 || Page == 5;
    return std::vector<bool>{title, !title, !title};
  });
}

// A corpus document with even-page bands on, a default header with a picture and no even
// header: LibreOffice prints the picture on pages 1, 3 and 5 of its five.
TEST(DocxPages, CorpusHeaderPictureOnlyOnOddPages) {
  const fs::path source = ::tests::CorpusDir() / "docx" / "integration_stress016.docx";
  if (!fs::exists(source)) GTEST_SKIP() << "no corpus at " << source;
  const ::tests::TempDir work;
  const fs::path pdf = Converted(source, work.Path());
  EXPECT_EQ(PdfInfoField(pdf, "Pages"), "5");
  EXPECT_EQ(PicturePages(pdf), (std::set<int>{1, 3, 5}));
}

// Page fields in the body print the page they stand on (not 0, not their stored 9);
// footnotes print at the foot of the page that references them, numbered from 3 as the
// settings ask (the custom-marked one with its own mark, the one referenced twice once);
// the endnotes follow the body, in upper letters from B as the section asks; the
// separator notes print nowhere.
TEST(DocxPages, PageFieldsAndNotesPrintWhereWordPrintsThem) {
  ExpectPagesShow("notes-and-page-fields.docx", 3,
                  {"Body page 1 and 1 here.", "Body page 2 and 2 here.", "Body page 3 and 3 here.",
                   "3 First footnote opens.", "First footnote closes.", "* Custom marked footnote.",
                   "4 Third footnote.", "B First endnote.", "C Second endnote.", "Separator text", " 9"},
                  [](int Page) {
                    const bool one = Page == 1, two = Page == 2, three = Page == 3;
                    return std::vector<bool>{one, two, three, one, one, one, two, three, three, false, false};
                  });
}

}  // namespace
}  // namespace tarnel::tests
