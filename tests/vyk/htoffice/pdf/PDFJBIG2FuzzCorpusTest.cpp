// Replays the fuzz corpus of the JBIG2 decoder (seeded by
// scripts/generate/pdf_jbig2_fuzz_corpus.py, with the inputs the fuzzer found) through
// the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfJbig2FuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfJbig2FuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-jbig2", fuzz::PdfJbig2ForFuzzing), 400);
}

TEST(PdfJbig2FuzzCorpus, TheEntryAnswersNothingForShortInputs) {
  const uint8_t bytes[] = {1, 0, 0};
  EXPECT_EQ(fuzz::PdfJbig2ForFuzzing(bytes, 0), "");
  EXPECT_EQ(fuzz::PdfJbig2ForFuzzing(bytes, 1), "");
  EXPECT_EQ(fuzz::PdfJbig2ForFuzzing(bytes, 3), "");
}

}  // namespace
}  // namespace tests::pdf
