// XLSB workbooks on the road to PDF and HTML through the conversion program: every
// workbook of the corpus that the reader reads (tests/data/office/xlsb/
// xlsb-corpus-manifest.txt says which) becomes a PDF that qpdf finds sound and an HTML
// file with the sheets' style sheet in front; the password-protected one is not
// converted. The sample workbook's cells come back from the PDF in order.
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

// The reader's corpus manifest (tests/data/office/xlsb/xlsb-corpus-manifest.txt): every
// file that it reads converts; the password-protected one is not read without its password.
const std::vector<TSheetRoadFile>& Workbooks() {
  static const std::vector<TSheetRoadFile> files =
      SheetManifestFiles(::tests::DataDir() / "office" / "xlsb" / "xlsb-corpus-manifest.txt",
                         [](const std::string& Outcome) { return Outcome.starts_with("sheets "); });
  return files;
}

class XlsbRoad : public ::testing::TestWithParam<int> {};

TEST_P(XlsbRoad, EveryCorpusWorkbookConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "xlsb";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  ASSERT_GE(Workbooks().size(), 8u);
  for (const TSheetRoadFile& f : Workbooks()) {
    if (f.Name == "spreadsheet_protected_passtika.xlsb") {
      EXPECT_FALSE(f.Converts);
    }
  }
  EXPECT_GE(SheetRoadConverts(Workbooks()), 7);
  CheckSheetRoadShard(dir, Workbooks(), GetParam(), "\xEF\xBB\xBF<style>.sheet {font-size:11px;");
}

INSTANTIATE_TEST_SUITE_P(Shards, XlsbRoad, ::testing::Range(0, kSheetShards));

TEST(XlsbRoadFiles, TheSampleWorkbooksCellsComeBackInOrder) {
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
