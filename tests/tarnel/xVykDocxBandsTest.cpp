// DOCX headers and footers on paper beside LibreOffice 24.2's PDF of the same corpus
// files (soffice --headless --convert-to pdf; pdftotext -bbox and pdfimages -list on
// both, pages looked at): a framed page number aligned right in the footer stands at
// the right end of the footer line on every page, and the pictures of a header come
// out as many as LibreOffice's on the page it puts them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

struct TWordBox {
  double Left = -1, Right = -1, Top = -1;
};

// The last word Text on page N below the point Below (in PDF points from the top).
TWordBox WordBox(const fs::path& Pdf, int N, const std::string& Text, double Below) {
  const std::string n = std::to_string(N);
  const std::string boxes = RunTool("pdftotext -bbox -f " + n + " -l " + n + " '" + Pdf.string() + "' -");
  static const std::regex kWord(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
  TWordBox found;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), kWord), end; it != end; ++it)
    if ((*it)[4] == Text && std::stod((*it)[2]) > Below)
      found = {std::stod((*it)[1]), std::stod((*it)[3]), std::stod((*it)[2])};
  return found;
}

// pdfimages -list: the images (no soft masks) on page N.
int ImagesOnPage(const fs::path& Pdf, int N) {
  std::istringstream rows(RunTool("pdfimages -list '" + Pdf.string() + "' 2>/dev/null"));
  int count = 0;
  std::string row;
  for (int skip = 0; skip < 2 && std::getline(rows, row); ++skip) {
  }
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    int page = 0, number = 0;
    std::string type;
    if (fields >> page >> number >> type && page == N && type == "image") ++count;
  }
  return count;
}

TEST(DocxBands, AFramedPageNumberStandsAtTheRightEndOfTheFooterLine) {
  const fs::path file = ::tests::CorpusDir() / "docx" / "document_Bug51170.docx";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  const ::tests::TempDir work;
  const fs::path pdf = work / "bug51170.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(file.string()), platform::Utf8ToString(pdf.string())));
  // LibreOffice: pages 2 to 7 end in the number, from 519 to 524 pt across, at 781 pt
  // down, beside the centred footer text.
  for (int page = 2; page <= 7; ++page) {
    const TWordBox number = WordBox(pdf, page, std::to_string(page), 700);
    EXPECT_NEAR(number.Right, 524, 2) << "page " << page;
    EXPECT_NEAR(number.Top, 781, 8) << "page " << page;
    const TWordBox text = WordBox(pdf, page, "Estatutos", 700);
    EXPECT_NEAR(text.Left, 180, 2) << "page " << page;
    EXPECT_NEAR(text.Top, number.Top, 1) << "page " << page;
  }
}

TEST(DocxBands, HeaderPicturesComeOutAsManyAsLibreOfficesOnTheirPage) {
  const fs::path file = ::tests::CorpusDir() / "docx" / "document_issue_51265_3.docx";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus";
  const ::tests::TempDir work;
  const fs::path pdf = work / "51265.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(file.string()), platform::Utf8ToString(pdf.string())));
  // LibreOffice: one page holding seven pictures.
  EXPECT_EQ(ImagesOnPage(pdf, 1), 7);
  EXPECT_EQ(ImagesOnPage(pdf, 2), 0);
}

}  // namespace
}  // namespace tarnel::tests
