// Replays the DIB reader's fuzz corpus (seed bitmaps, hostile headers, inputs the
// fuzzer grew, and every input it found a fault with) through the fuzz target's own
// entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/DibFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(DibFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "dib", fuzz::DibLoaderForFuzzing), 20);
}

}  // namespace
}  // namespace vyk::tests
