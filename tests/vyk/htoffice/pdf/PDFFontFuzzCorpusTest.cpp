// Replays the fuzz corpus of the PDF fonts and CMaps (made by
// scripts/generate/pdf_font_fuzz_corpus.py, with the inputs the fuzzer found) through the
// fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfFontFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfFontFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-fonts", fuzz::PdfFontsForFuzzing), 6);
}

TEST(PdfFontFuzzCorpus, TheEntryAnswersNothingForEmptyInput) {
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::PdfFontsForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfFontsForFuzzing(empty, 1), "");
}

// The entry does report what it checks.
TEST(PdfFontFuzzCorpus, TheInvariantsCatchALineCountingPastItsText) {
  vyk::TPDFLine line;
  line.Count = 3;
  EXPECT_EQ(fuzz::PdfLineInvariants(line), "the line counts past its text");
  line.Grow(3);
  EXPECT_EQ(fuzz::PdfLineInvariants(line), "");
}

}  // namespace
}  // namespace tests::pdf
