// Replays the bidi lines fuzz corpus (Hebrew and Arabic among Latin, numbers at line
// starts, nested dir spans, deep brackets, explicit formatting characters around boxes,
// isolates and overrides, boxed inlines in reordered lines, tabs, marks and breaks,
// supplementary characters, justified right-to-left lines) through the target's entry,
// then random inputs of the same shape.
#include <gtest/gtest.h>

#include <random>

#include "fuzz/BidiLineFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(BidiLineFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "bidi-lines", fuzz::BidiLineForFuzzing), 10);
}

TEST(BidiLineFuzzCorpus, RandomLinesKeepTheInvariants) {
  std::mt19937 rng(66);
  for (int32_t i = 0; i < 300; ++i) {
    std::vector<uint8_t> data(1 + rng() % 60);
    for (uint8_t& b : data) b = uint8_t(rng());
    EXPECT_EQ(fuzz::BidiLineForFuzzing(data.data(), data.size()), "") << "input " << i;
  }
}

}  // namespace
}  // namespace vyk::tests
