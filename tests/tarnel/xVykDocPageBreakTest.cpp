// A Word paragraph that ends in a section mark on paper: body.doc's paragraph before its
// landscape section (scripts/generate/word_doc_fixtures.sh) is drawn once, at the end of
// the first page, and the landscape page starts with what follows it; in sections.doc
// that paragraph runs onto a second page, which keeps the portrait sheet.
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

int32_t Count(const std::string& Text, const std::string& Part) {
  int32_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + Part.size())) ++n;
  return n;
}

// The Word fixture Name converted to Pdf through the conversion road.
bool Converted(const std::string& Name, const fs::path& Pdf) {
  return conversion::HtmlToPdfProc(platform::Utf8ToString((::tests::DataDir() / "office" / "word" / Name).string()),
                                   platform::Utf8ToString(Pdf.string()));
}

std::string PageText(const fs::path& Pdf, int32_t Page) {
  const std::string page = std::to_string(Page);
  return RunTool("pdftotext -f " + page + " -l " + page + " -enc UTF-8 '" + Pdf.string() + "' -");
}

TEST(DocPageBreak, AParagraphEndingInASectionMarkIsDrawnOnce) {
  const ::tests::TempDir work;
  const fs::path pdf = work / "body.pdf";
  ASSERT_TRUE(Converted("body.doc", pdf));
  EXPECT_EQ(QpdfProblems(pdf), "");
  const std::string info = RunTool("pdfinfo -f 1 -l 2 '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  792 x 612 pts"), std::string::npos) << info;
  const std::string first = PageText(pdf, 1), second = PageText(pdf, 2);
  const std::string paragraph = "A paragraph with a frame.";
  EXPECT_EQ(Count(first, paragraph), 1) << first;
  EXPECT_EQ(Count(second, paragraph), 0) << second;
  EXPECT_EQ(Count(first, "The landscape section."), 0) << first;
  EXPECT_EQ(second.rfind("The landscape section.", 0), 0u) << second;
  EXPECT_NE(second.find("Landscape heading"), std::string::npos) << second;
}

TEST(DocPageBreak, ASectionsLastParagraphKeepsItsSheetOnItsSecondPage) {
  const ::tests::TempDir work;
  const fs::path pdf = work / "sections.pdf";
  ASSERT_TRUE(Converted("sections.doc", pdf));
  const std::string info = RunTool("pdfinfo -f 1 -l 3 '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  792 x 612 pts"), std::string::npos) << info;
  const std::string second = PageText(pdf, 2), third = PageText(pdf, 3);
  EXPECT_NE(second.find("The tail of the portrait section."), std::string::npos) << second;
  EXPECT_EQ(third.rfind("The landscape section.", 0), 0u) << third;
}

}  // namespace
}  // namespace tarnel::tests
