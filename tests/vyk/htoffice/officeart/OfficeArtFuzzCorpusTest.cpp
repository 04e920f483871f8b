// Replays the OfficeArt fuzz corpus (scripts/generate/officeart_fuzz_corpus.py and what
// fuzzing grew from it) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/OfficeArtFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(OfficeArtFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "officeart", fuzz::OfficeArtForFuzzing), 39);
}

}  // namespace
}  // namespace tests::office
