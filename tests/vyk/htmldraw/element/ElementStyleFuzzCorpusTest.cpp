// Replays the element style pass's fuzz corpus (hostile counters and quotes, extreme
// z-indexes, malformed DOCTYPEs, deep nesting with generated boxes) through the fuzz
// target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ElementStyleFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(ElementStyleFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "element-style", fuzz::ElementStyleForFuzzing), 8);
}

}  // namespace
}  // namespace vyk::tests
