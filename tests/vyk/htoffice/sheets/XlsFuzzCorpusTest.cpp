// Replays the XLS fuzz corpus (scripts/generate/xls_fuzz_corpus.py) through the fuzz
// target's own entry, and checks that the seeds reach the paths they were written for.
#include <gtest/gtest.h>

#include <array>

#include "fuzz/XlsFuzzEntry.h"
#include "tests/support/TestSupport.h"
#include "vyk/htoffice/sheets/ExcelSheet.h"
#include "vyk/htoffice/sheets/SheetPrint.h"

namespace tests::sheets {
namespace {

std::unique_ptr<vyk::TExcelDocument> LoadSeed(const std::string& Name) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "xls" / Name);
  auto doc = std::make_unique<vyk::TExcelDocument>();
  doc->SetTextMode(true);
  doc->LoadFromBytes(std::vector<uint8_t>(seed.begin(), seed.end()));
  return doc;
}

TEST(XlsFuzzCorpus, EveryInputKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xls", fuzz::XlsForFuzzing), 24);
}

TEST(XlsFuzzCorpus, TheSeedsReachTheReader) {
  for (const char* name : {"plain", "rc4-default"}) {
    SCOPED_TRACE(name);
    const auto doc = LoadSeed(name);
    ASSERT_EQ(doc->FSST.size(), 3u);
    EXPECT_EQ(platform::StringToUtf8(doc->FSST[1].Text), "abcdef\u0416\u0436gh");
    EXPECT_EQ(platform::StringToUtf8(doc->FSST[2].Text), "\u0416bcd\u00E9");
    EXPECT_TRUE(doc->FSST[0].IsHtml);
    ASSERT_EQ(doc->SheetCount(), 3);
  }
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("rc4-default")->Sheets(2).FName), "C");
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("book-biff5")->Sheets(0).FName), "\u041B\u0438\u0441\u04421");
  EXPECT_EQ(platform::StringToUtf8(LoadSeed("bare-biff5-codepage")->Sheets(0).FName), "\u041B\u0438");
  EXPECT_THROW(LoadSeed("xor"), vyk::EHtOfficeFileEncrypted);
  EXPECT_THROW(LoadSeed("rc4-other-password"), vyk::EHtOfficeFileEncrypted);
  EXPECT_THROW(LoadSeed("rc4-cryptoapi"), vyk::EHtOfficeFileEncrypted);
  // The second worksheet is named by its position, the first by what is left.
  const auto lying = LoadSeed("names-lie");
  ASSERT_EQ(lying->SheetCount(), 2);
  EXPECT_EQ(platform::StringToUtf8(lying->Sheets(0).FName), "A");
  EXPECT_EQ(platform::StringToUtf8(lying->Sheets(1).FName), "B");
}

// print-names: the first sheet's areas stop at kMaxPrintAreas and its margins that are
// no number or past the bounds are passed over or held; the second sheet's names are
// cut off or claim all rows as titles, which print no titles; the third's area is an
// error reference; the workbook converts.
TEST(XlsFuzzCorpus, ThePrintNameSeedReachesTheSheets) {
  const auto doc = LoadSeed("print-names");
  ASSERT_EQ(doc->SheetCount(), 3);
  EXPECT_TRUE(doc->Sheets(2).FPrintAreas.empty());
  const vyk::TExcelSheet& a = doc->Sheets(0);
  EXPECT_EQ(a.FPrintAreas.size(), vyk::kMaxPrintAreas);
  EXPECT_EQ(a.FTitleFirstRow, -1);
  const std::array<double, 4> margins{0, vyk::kMaxSheetMarginInches, 1, 0.75};
  EXPECT_EQ(a.FMargins, margins);
  EXPECT_TRUE(doc->Sheets(1).FPrintAreas.empty());
  EXPECT_EQ(doc->Sheets(1).FTitleFirstRow, -1);
  EXPECT_FALSE(doc->GetHTML().empty());
}

TEST(XlsFuzzCorpus, TheSheetSeedsReachTheSheetRecords) {
  const auto cells = LoadSeed("sheet-cells");
  ASSERT_EQ(cells->SheetCount(), 1);
  const vyk::TExcelSheet& s = cells->Sheets(0);
  EXPECT_EQ(platform::StringToUtf8(s.FindCell(0, 0)->Text), "8.02");
  EXPECT_EQ(platform::StringToUtf8(s.FindCell(0, 1)->Text), "25%");
  EXPECT_EQ(platform::StringToUtf8(s.FindCell(3, 1)->Text), "str");
  EXPECT_EQ(platform::StringToUtf8(s.FindCell(4, 0)->Text), "#DIV/0!");
  EXPECT_EQ(platform::StringToUtf8(s.FPageSize), "A4 landscape");
  EXPECT_EQ(s.FindCell(2, 7)->Kind, 5);
  // Rows with colMac 65535 make no cells; their empty rows are not written.
  const auto rows = LoadSeed("rows-colmac");
  EXPECT_EQ(rows->Sheets(0).FRowCount, 65536);
  EXPECT_LE(rows->Sheets(0).FRows.Find(97)->Cells.StoredCount(), 0);
  EXPECT_LT(rows->GetHTML().size(), 100000u);
  // A merge over everything spans the format's 256 columns over the sheet's one row.
  const auto merge = LoadSeed("merge-everything");
  EXPECT_EQ(merge->Sheets(0).FindCell(0, 0)->ColSpan, 256);
  EXPECT_EQ(merge->Sheets(0).FCols.size(), 256u);
  EXPECT_EQ(merge->Sheets(0).FRowCount, 1);
  // Nested chart substreams keep their cells out; the empty second worksheet leaves
  // its sheet to the third.
  const auto charts = LoadSeed("nested-charts");
  ASSERT_EQ(charts->SheetCount(), 2);
  EXPECT_EQ(charts->Sheets(0).FindCell(1, 1), nullptr);
  EXPECT_EQ(platform::StringToUtf8(charts->Sheets(1).FName), "C");
}

// Cell formats whose indexes and sizes lie still write one class each, with what holds.
TEST(XlsFuzzCorpus, TheStyleSeedsReachTheCellFormats) {
  const auto doc = LoadSeed("styles-lie");
  ASSERT_EQ(doc->FXFs.size(), 21u);
  // The PALETTE's count is limited to the three entries the record holds.
  EXPECT_EQ(doc->FPalette.size(), 3u);
  const std::string styles = platform::StringToUtf8(doc->GetStyles());
  // Colour 63 of the default palette fills it; the four sides take the workbook's colour 8.
  EXPECT_NE(styles.find(".sheettable .x17{background-color:#333333;border:solid 1px #00ff00;"), std::string::npos)
      << styles;
  // XF 18 walks all five of its XFEXT properties (the last, indexed colour 200, clears
  // the fill); the XFEXT of XF 19 ends at its first property, whose size runs past it.
  EXPECT_NE(styles.find("padding-left:393210px"), std::string::npos);
  const size_t x19 = styles.find(".sheettable .x19{");
  ASSERT_NE(x19, std::string::npos);
  EXPECT_EQ(styles.substr(x19, styles.find('}', x19) - x19).find("padding-left"), std::string::npos);
  EXPECT_NE(styles.find(".sheettable .x20{vertical-align:bottom;white-space:nowrap;}"), std::string::npos);
  const auto biff5 = LoadSeed("styles-lie-biff5");
  EXPECT_NE(platform::StringToUtf8(biff5->GetStyles()).find(".sheettable .x20{"), std::string::npos);
}

}  // namespace
}  // namespace tests::sheets
