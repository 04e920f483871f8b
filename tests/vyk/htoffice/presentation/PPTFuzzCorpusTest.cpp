// Replays the PowerPoint 97-2003 fuzz corpus (tests/data/fuzz/ppt, written by
// scripts/generate/ppt_fuzz_corpus.py) through the fuzz entry's invariants.
#include <gtest/gtest.h>

#include "fuzz/PPTDocumentFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(PPTDocumentFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "ppt", fuzz::PPTDocumentForFuzzing), 22);
}

TEST(PPTDocumentFuzzCorpus, TinyInputs) {
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::PPTDocumentForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::PPTDocumentForFuzzing(nothing, 1), "");
  const uint8_t cfbHead[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  EXPECT_EQ(fuzz::PPTDocumentForFuzzing(cfbHead, sizeof cfbHead), "");
}

}  // namespace
}  // namespace tests::office
