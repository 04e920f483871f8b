// XLSB workbooks on the road to PDF and HTML through the conversion program: every
// workbook of the corpus that the reader reads (tests/data/office/xlsb/
// xlsb-corpus-manifest.txt says which) becomes a PDF that qpdf finds sound and an HTML
// file with the sheets' style sheet in front; the password-protected one is not
// converted. The sample workbook's cells come back from the PDF in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

TEST(XlsbRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xlsb";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::map<std::string, bool> readable;
  std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "xlsb" / "xlsb-corpus-manifest.txt"));
  for (std::string row; std::getline(rows, row);) {
    const size_t tab = row.find('\t');
    if (tab != std::string::npos) readable[row.substr(0, tab)] = row.compare(tab + 1, 7, "sheets ") == 0;
  }
  ASSERT_GE(readable.size(), 8u);
  EXPECT_FALSE(readable["spreadsheet_protected_passtika.xlsb"]);
  const TempDir work;
  int converted = 0;
  for (const auto& [name, reads] : readable) {
    SCOPED_TRACE(name);
    const fs::path file = dir / name;
    ASSERT_TRUE(fs::exists(file));
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);
    EXPECT_EQ(conversion::HtmlToPdfProc(U16(file), U16(pdf)), reads);
    EXPECT_EQ(ConvertDocumentToHTML(U16(file), U16(html)), reads);
    if (!reads) continue;
    ++converted;
    EXPECT_EQ(QpdfProblems(pdf), "");
    EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>.sheet {font-size:11px;"));
  }
  EXPECT_GE(converted, 7);
}

TEST(XlsbRoad, TheSampleWorkbooksCellsComeBackInOrder) {
  const fs::path file = ::tests::CorpusDir() / "xlsb" / "spreadsheet_sample.xlsb";
  if (!fs::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  const TempDir work;
  const fs::path pdf = work / "sample.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  for (const char* cell : {"Lorem", "111", "ipsum", "222", "dolor", "333", "Nunc", "999", "at", "4995"}) {
    const size_t found = text.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " after " << at << " in " << text;
    at = found + 1;
  }
}

}  // namespace
}  // namespace tarnel::tests
