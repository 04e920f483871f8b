// XLS workbooks on the road to PDF and HTML through the conversion program: every
// workbook of the corpus that the reader reads (tests/data/office/xls/
// xls-corpus-manifest.txt says which) becomes a PDF that qpdf finds sound and an HTML
// file with the sheets' style sheet in front; every other one is not converted. The
// LibreOffice fixture's cells come back from the PDF in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/SheetRoadSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// The reader's corpus manifest (tests/data/office/xls/xls-corpus-manifest.txt): every
// file it does not refuse converts.
const std::vector<TSheetRoadFile>& Workbooks() {
  static const std::vector<TSheetRoadFile> files =
      SheetManifestFiles(::tests::DataDir() / "office" / "xls" / "xls-corpus-manifest.txt",
                         [](const std::string& Outcome) { return !Outcome.starts_with("refused "); });
  return files;
}

class XlsRoad : public ::testing::TestWithParam<int> {};

TEST_P(XlsRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xls";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  ASSERT_GE(Workbooks().size(), 100u);
  EXPECT_GE(SheetRoadConverts(Workbooks()), 100);
  CheckSheetRoadShard(dir, Workbooks(), GetParam(), "\xEF\xBB\xBF<style>.sheet {font-size: 11px;");
}

INSTANTIATE_TEST_SUITE_P(Shards, XlsRoad, ::testing::Range(0, kSheetShards));

TEST(XlsRoadFiles, TheFixturesCellsComeBackInOrder) {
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
