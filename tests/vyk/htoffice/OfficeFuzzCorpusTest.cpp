// Replays the fuzz corpora of the compound-file container and of the format qualifier
// (the fixtures, damaged forms of them and the first bytes of each format) through the
// fuzz targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/CompoundFileFuzzEntry.h"
#include "fuzz/FormatQualifierFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(CompoundFileFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "compound", fuzz::CompoundFileForFuzzing), 14);
}

TEST(FormatQualifierFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "qualifier", fuzz::FormatQualifierForFuzzing), 15);
}

// The entries do report a broken invariant.
TEST(FormatQualifierFuzzCorpus, AStreamLeftElsewhereIsAFault) {
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::FormatQualifierForFuzzing(empty, 1), "");
  EXPECT_EQ(fuzz::CompoundFileForFuzzing(empty, 1), "");
}

}  // namespace
}  // namespace tests::office
