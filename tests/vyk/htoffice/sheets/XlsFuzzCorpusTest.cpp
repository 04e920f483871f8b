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
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xls", fuzz::XlsForFuzzing), 17);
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

}  // namespace
}  // namespace tests::sheets
