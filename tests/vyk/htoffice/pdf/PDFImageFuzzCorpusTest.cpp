// Replays the fuzz corpus of the PDF reader's pictures (made by
// scripts/generate/pdf_image_fuzz_corpus.py, with the inputs the fuzzer found) through
// the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfImageFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfImageFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-images", fuzz::PdfImagesForFuzzing), 15);
}

TEST(PdfImageFuzzCorpus, TheEntryAnswersNothingForEmptyInputs) {
  const uint8_t bytes[] = {0, 1};
  EXPECT_EQ(fuzz::PdfImagesForFuzzing(bytes, 0), "");
  EXPECT_EQ(fuzz::PdfImagesForFuzzing(bytes, 1), "");
  EXPECT_EQ(fuzz::PdfImagesForFuzzing(bytes + 1, 1), "");
}

}  // namespace
}  // namespace tests::pdf
