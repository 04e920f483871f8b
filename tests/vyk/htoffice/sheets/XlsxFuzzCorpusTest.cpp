// Replays the XLSX fuzz corpora (scripts/generate/xlsx_fuzz_corpus.py) through the fuzz
// targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/XlsxFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::sheets {
namespace {

TEST(XlsxFuzzCorpus, EveryPackageKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xlsx", fuzz::XlsxForFuzzing), 7);
}

TEST(XlsxSheetFuzzCorpus, EveryWorksheetKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "xlsx-sheets", fuzz::XlsxSheetForFuzzing), 5);
}

// The seeds reach the reader: the cells seed fills a sheet whose text holds its strings.
TEST(XlsxSheetFuzzCorpus, TheSeedsReachTheSheetModel) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "xlsx-sheets" / "cells");
  fuzz::TFuzzWorkbook doc;
  const size_t nul = seed.find('\0');
  doc.Strings = seed.substr(0, nul);
  doc.Sheet = seed.substr(nul + 1);
  doc.SetTextMode(true);
  doc.LoadFromBytes({0});
  ASSERT_EQ(doc.SheetCount(), 1);
  const std::string text = platform::StringToUtf8(doc.AsText(nullptr));
  EXPECT_NE(text.find("plain & text"), std::string::npos) << text;
  EXPECT_NE(text.find("beforerun"), std::string::npos) << text;
  EXPECT_EQ(text.find("ph"), std::string::npos) << text;
  EXPECT_NE(text.find("1.23457"), std::string::npos) << text;
  EXPECT_EQ(fuzz::XlsxSheetForFuzzing(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), "");
}

}  // namespace
}  // namespace tests::sheets
