// Replays the path-data reader's fuzz corpus (seed path data, inputs the fuzzer grew,
// and every input it found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/PathDataFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests {
namespace {

TEST(PathDataFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(DataDir() / "fuzz" / "pathdata", fuzz::PathDataForFuzzing), 14);
}

}  // namespace
}  // namespace tests
