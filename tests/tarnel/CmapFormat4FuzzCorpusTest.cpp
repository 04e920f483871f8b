// Replays the fuzz corpus of the format 4 character map reader (subtables of installed
// fonts, overlapping, hostile and cut-short ones) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/CmapFormat4FuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tarnel::tests {
namespace {

TEST(CmapFormat4FuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "cmap4", fuzz::CmapFormat4ForFuzzing), 8);
}

}  // namespace
}  // namespace tarnel::tests
