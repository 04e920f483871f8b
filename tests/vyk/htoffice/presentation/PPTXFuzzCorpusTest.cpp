// Replays the presentation fuzz corpus (tests/data/fuzz/pptx, written by
// scripts/generate/pptx_fuzz_corpus.py) through the fuzz entry's invariants.
#include <gtest/gtest.h>

#include "fuzz/PPTXDocumentFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(PPTXDocumentFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pptx", fuzz::PPTXDocumentForFuzzing), 12);
}

TEST(PPTXDocumentFuzzCorpus, TinyInputs) {
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::PPTXDocumentForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::PPTXDocumentForFuzzing(nothing, 1), "");
  const uint8_t zipHead[] = {'P', 'K', 3, 4};
  EXPECT_EQ(fuzz::PPTXDocumentForFuzzing(zipHead, sizeof zipHead), "");
}

}  // namespace
}  // namespace tests::office
