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

TEST(DocPageBreak, AParagraphEndingInASectionMarkIsDrawnOnce) {
  const ::tests::TempDir work;
  const fs::path pdf = work / "body.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(
      platform::Utf8ToString((::tests::DataDir() / "office" / "word" / "body.doc").string()),
      platform::Utf8ToString(pdf.string())));
  EXPECT_EQ(QpdfProblems(pdf), "");
  const std::string info = RunTool("pdfinfo -f 1 -l 2 '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  792 x 612 pts"), std::string::npos) << info;
  const std::string first = RunTool("pdftotext -f 1 -l 1 -enc UTF-8 '" + pdf.string() + "' -");
  const std::string second = RunTool("pdftotext -f 2 -l 2 -enc UTF-8 '" + pdf.string() + "' -");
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
  ASSERT_TRUE(conversion::HtmlToPdfProc(
      platform::Utf8ToString((::tests::DataDir() / "office" / "word" / "sections.doc").string()),
      platform::Utf8ToString(pdf.string())));
  const std::string info = RunTool("pdfinfo -f 1 -l 3 '" + pdf.string() + "'");
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  792 x 612 pts"), std::string::npos) << info;
  const std::string second = RunTool("pdftotext -f 2 -l 2 -enc UTF-8 '" + pdf.string() + "' -");
  const std::string third = RunTool("pdftotext -f 3 -l 3 -enc UTF-8 '" + pdf.string() + "' -");
  EXPECT_NE(second.find("The tail of the portrait section."), std::string::npos) << second;
  EXPECT_EQ(third.rfind("The landscape section.", 0), 0u) << third;
}

}  // namespace
}  // namespace tarnel::tests
