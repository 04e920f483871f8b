// Page sections on paper: each section's sheet size and orientation reach the PDF's pages
// (pdfinfo), from HTML and from the RTF, DOCX and Word readers' sections, and a table in a
// running footer prints on every page (pdftotext).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// "P" for each portrait page and "L" for each landscape one, from pdfinfo's page sizes.
std::string Orientations(const fs::path& Pdf) {
  const std::string info = RunTool("pdfinfo -f 1 -l 99 '" + Pdf.string() + "'");
  std::string pages;
  for (size_t at = info.find(" size: "); at != std::string::npos; at = info.find(" size: ", at + 1)) {
    double w = 0, h = 0;
    if (std::sscanf(info.c_str() + at, " size: %lf x %lf", &w, &h) == 2) pages += w > h ? 'L' : 'P';
  }
  return pages;
}

bool Convert(const fs::path& Source, const fs::path& Pdf) {
  return conversion::HtmlToPdfProc(platform::Utf8ToString(Source.string()), platform::Utf8ToString(Pdf.string()));
}

struct TSheetCase {
  const char* Name;
  const char* Text;
  const char* Pages;
};

TEST(SectionSheets, EachSectionsSheetReachesThePdf) {
  const TSheetCase cases[] = {
      {"three.html",
       "<doc-section size='210mm 297mm'></doc-section><p>one</p>"
       "<doc-section size='297mm 210mm landscape'></doc-section>"
       "<div style='page-break-before: always'>two</div><doc-section size='210mm 297mm'></doc-section>"
       "<div style='page-break-before: always'>three</div>",
       "PLP"},
      // LibreOffice's PDF of the same RTF has the same three sheets.
      {"three.rtf",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838\\sectd\\pgwsxn11906\\pghsxn16838 "
       "one\\par\\sect\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906 two\\par\\sect\\sectd\\pgwsxn11906\\pghsxn16838 "
       "three\\par}",
       "PLP"},
  };
  const ::tests::TempDir work;
  for (const TSheetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path source = work / c.Name, pdf = work / (std::string(c.Name) + ".pdf");
    ::tests::WriteFileText(source, c.Text);
    ASSERT_TRUE(Convert(source, pdf));
    EXPECT_EQ(Orientations(pdf), c.Pages);
    EXPECT_EQ(QpdfProblems(pdf), "");
  }
  // A portrait section, then a landscape one (scripts/generate/docx_fixtures.py).
  const fs::path docx = work / "sections.docx.pdf";
  ASSERT_TRUE(Convert(::tests::DataDir() / "office" / "docx" / "sections.docx", docx));
  EXPECT_EQ(Orientations(docx), "PL");
  EXPECT_NE(RunTool("pdfinfo -f 2 -l 2 '" + docx.string() + "'").find("842 x 596"), std::string::npos);
}

// Word sections: the last section of FloatingPictures.doc is landscape, as on the last page
// of LibreOffice's PDF; the pages before stay portrait.
TEST(SectionSheets, AWordDocumentsLandscapeSectionPrintsLandscape) {
  const fs::path doc = ::tests::CorpusDir() / "doc" / "document_FloatingPictures.doc";
  if (!fs::exists(doc)) GTEST_SKIP() << "no corpus at " << doc;
  const ::tests::TempDir work;
  const fs::path pdf = work / "FloatingPictures.pdf";
  ASSERT_TRUE(Convert(doc, pdf));
  const std::string pages = Orientations(pdf);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages.back(), 'L') << pages;
  EXPECT_EQ(pages.substr(0, pages.size() - 1), std::string(pages.size() - 1, 'P')) << pages;
}

TEST(SectionBands, AFooterTablePrintsOnEveryPage) {
  const ::tests::TempDir work;
  const fs::path html = work / "footer.html", pdf = work / "footer.pdf";
  ::tests::WriteFileText(
      html,
      "<style>.pageheader {position: running(heading)} .pagefooter {position: running(footer)}</style>"
      "<div class='pageheader' id='h1'><table border='1'><tr><td>HeaderCell</td></tr></table></div>"
      "<div class='pagefooter' id='f1'><table border='1'><tr><td>FooterLeft</td><td>FooterRight</td></tr>"
      "</table></div>"
      "<div class='pagefooter' id='f2'><table><tr><td>BareFooter</td></tr></table></div>"
      "<doc-section><header ref='h1'></header><footer ref='f1'></footer></doc-section><p>one</p>"
      "<div style='page-break-before: always'>two</div>"
      "<doc-section><footer ref='f2'></footer></doc-section><div style='page-break-before: always'>three</div>");
  ASSERT_TRUE(Convert(html, pdf));
  ASSERT_EQ(PdfInfoField(pdf, "Pages"), "3");
  const char* const footers[] = {"FooterLeft", "FooterLeft", "BareFooter"};
  for (int32_t page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    const std::string text = RunTool("pdftotext -f " + n + " -l " + n + " '" + pdf.string() + "' -");
    EXPECT_NE(text.find("HeaderCell"), std::string::npos) << "page " << n << ": " << text;
    EXPECT_NE(text.find(footers[page - 1]), std::string::npos) << "page " << n << ": " << text;
    if (page < 3) {
      EXPECT_NE(text.find("FooterRight"), std::string::npos) << "page " << n << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tarnel::tests
