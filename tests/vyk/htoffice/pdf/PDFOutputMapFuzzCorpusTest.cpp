// Replays the fuzz corpus of the PDF output maps (made by
// scripts/generate/pdf_output_map_fuzz_corpus.py, with the inputs the fuzzer found)
// through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfOutputMapFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfOutputMapFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-output-maps", fuzz::PdfOutputMapForFuzzing), 12);
}

TEST(PdfOutputMapFuzzCorpus, TheEntryAnswersNothingForEmptyInput) {
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::PdfOutputMapForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfOutputMapForFuzzing(empty, 1), "");
}

// The entry does report what it checks: a map that shows one value for two codes.
TEST(PdfOutputMapFuzzCorpus, TheInvariantsCatchTwoCodesOnOneValue) {
  vyk::TPDFDocument document;
  vyk::TPDFType0Font font(&document, nullptr, vyk::fkType0);
  auto* tounicode = new vyk::THtCMap();
  tounicode->AddRec(1, 2, 0x41);
  tounicode->Sort();
  font.SetToUnicodeMap(tounicode, false);
  auto* output = new vyk::THtCMap();
  output->AddRec(1, 1, 0x41);
  output->AddRec(2, 2, 0x41);
  output->Sort();
  font.SetEncodingMap(output, false);
  EXPECT_EQ(fuzz::PdfOutputMapInvariants(font), "two codes show one value");
  output->Records()[1].CBase = 0x42;
  EXPECT_EQ(fuzz::PdfOutputMapInvariants(font), "");
  output->Records().pop_back();
  output->Sort();
  EXPECT_EQ(fuzz::PdfOutputMapInvariants(font), "a ToUnicode code lost its record");
}

}  // namespace
}  // namespace tests::pdf
