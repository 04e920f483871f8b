// Replays the XLS fuzz corpus (scripts/generate/xls_fuzz_corpus.py) through the fuzz
// target's own entry, and checks that the seeds reach the paths they were written for.
#include <gtest/gtest.h>

#include "fuzz/XlsFuzzEntry.h"
#include "tests/support/TestSupport.h"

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
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xls", fuzz::XlsForFuzzing), 21);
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

}  // namespace
}  // namespace tests::sheets
