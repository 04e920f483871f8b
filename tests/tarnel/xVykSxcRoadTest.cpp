// OpenOffice.org 1.x Calc files on the road to PDF and HTML through the conversion
// program: the fixtures of scripts/generate/sxc_fixtures.py, and every file of the
// corpus's sxc folder once there is one, each with the outcome its row gives. The
// fixture sheet's cells come back from the PDF in order.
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

const char* const kHtmlStart = "\xEF\xBB\xBF<style> body {font-size: 11px;}";

// The corpus's sxc folder: one row per file (none yet).
const std::vector<TSheetRoadFile> kCorpusFiles = {};

class SxcRoad : public ::testing::TestWithParam<int> {};

TEST_P(SxcRoad, EveryCorpusFileConvertsOrIsRefused) {
  const fs::path dir = ::tests::CorpusDir() / "sxc";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  if (GetParam() == 0)
    for (const auto& e : fs::directory_iterator(dir)) {
      bool listed = false;
      for (const TSheetRoadFile& f : kCorpusFiles) listed = listed || f.Name == e.path().filename().string();
      EXPECT_TRUE(listed) << e.path().filename().string() << " has no row in kCorpusFiles";
    }
  CheckSheetRoadShard(dir, kCorpusFiles, GetParam(), kHtmlStart);
}

INSTANTIATE_TEST_SUITE_P(Shards, SxcRoad, ::testing::Range(0, kSheetShards));

TEST(SxcRoadFiles, TheFixturesConvertOrAreRefusedForTheirCause) {
  const fs::path dir = ::tests::DataDir() / "office" / "sxc";
  const std::vector<TSheetRoadFile> files = {{"encrypted.sxc", false}, {"nobody.sxc", false}, {"sheet.sxc", true}};
  for (int shard = 0; shard < kSheetShards; ++shard) CheckSheetRoadShard(dir, files, shard, kHtmlStart);
  const TempDir work;
  EXPECT_FALSE(conversion::HtmlToPdfProc(U16(dir / "encrypted.sxc"), U16(work / "e.pdf")));
  EXPECT_EQ(platform::StringToUtf8(HtmlToPdfFailure()), "File is password protected");
  EXPECT_FALSE(conversion::HtmlToPdfProc(U16(dir / "nobody.sxc"), U16(work / "n.pdf")));
  EXPECT_EQ(platform::StringToUtf8(HtmlToPdfFailure()),
            "The spreadsheet has no readable content: its content part is missing or damaged.");
}

TEST(SxcRoadFiles, TheFixtureSheetsCellsComeBackInOrder) {
  const TempDir work;
  const fs::path pdf = work / "sheet.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(::tests::DataDir() / "office" / "sxc" / "sheet.sxc"), U16(pdf)));
  const std::string text = RunTool("pdftotext -raw -enc UTF-8 '" + pdf.string() + "' -");
  size_t at = 0;
  for (const char* cell : {"Name", "Qty", "Price", "Note", "apple", "3", "1.25", "fresh & red", "pear", "b", "b", "b",
                           "merged", "right", "<tag>", "below"}) {
    const size_t found = text.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << " after " << at << " in " << text;
    at = found + 1;
  }
}

}  // namespace
}  // namespace tarnel::tests
