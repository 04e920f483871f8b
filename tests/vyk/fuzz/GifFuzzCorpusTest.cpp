// Replays the GIF reader's fuzz corpus (seed pictures, inputs the fuzzer grew, and
// every input it found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/GifFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(GifFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "gif", fuzz::GifReaderForFuzzing), 8);
}

}  // namespace
}  // namespace vyk::tests
