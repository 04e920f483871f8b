// Replays the SVG attribute readers' fuzz corpus (seed attribute values, inputs the
// fuzzer grew, and every input it found a fault with) through the fuzz target's entry.
#include <gtest/gtest.h>

#include "fuzz/SvgAttrFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests {
namespace {

TEST(SvgAttrFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(DataDir() / "fuzz" / "svgattr", fuzz::SvgAttrForFuzzing), 33);
}

}  // namespace
}  // namespace tests
