// XLS workbooks on the road to PDF and HTML through the conversion program: every
// workbook of the corpus that the reader reads (tests/data/office/xls/
// xls-corpus-manifest.txt says which) becomes a PDF that qpdf finds sound and an HTML
// file with the sheets' style sheet in front; every other one is not converted. The
// LibreOffice fixture's cells come back from the PDF in order.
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

// File name to whether the reader reads it.
std::map<std::string, bool> ReadableWorkbooks() {
  std::map<std::string, bool> out;
  std::istringstream rows(::tests::ReadFileText(::tests::DataDir() / "office" / "xls" / "xls-corpus-manifest.txt"));
  for (std::string row; std::getline(rows, row);) {
    const size_t tab = row.find('\t');
    if (tab != std::string::npos) out[row.substr(0, tab)] = row.compare(tab + 1, 8, "refused ") != 0;
  }
  return out;
}

TEST(XlsRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xls";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const std::map<std::string, bool> readable = ReadableWorkbooks();
  ASSERT_GE(readable.size(), 100u);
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
    EXPECT_TRUE(::tests::ReadFileText(html).starts_with("\xEF\xBB\xBF<style>.sheet {font-size: 11px;"));
  }
  EXPECT_GE(converted, 100);
}

TEST(XlsRoad, TheFixturesCellsComeBackInOrder) {
  const TempDir work;
  const fs::path pdf = work / "workbook.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "xls" / "workbook.xls"), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  // The sheets' names are drawn before their tables.
  for (const char* name : {"Données", "Лист2", "Third sheet"}) EXPECT_NE(text.find(name), std::string::npos) << name;
  size_t at = 0;
  for (const char* cell : {"Café & crème", "42", "Hello World", "Привет", "Café & crème"}) {
    const size_t found = text.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " after " << at << " in " << text;
    at = found + 1;
  }
}

}  // namespace
}  // namespace tarnel::tests
