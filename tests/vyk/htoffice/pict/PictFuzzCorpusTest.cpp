// Replays the PICT reader's fuzz corpus (the fixture pictures, hostile lengths and
// inputs the fuzzer grew) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PictFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pict {
namespace {

TEST(PictFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pict", fuzz::PictForFuzzing), 38);
}

// The reader's opcode error is its answer to an unknown opcode, not a fault; an error
// of another kind is one.
TEST(PictFuzzCorpus, OnlyTheOpcodeErrorIsAllowed) {
  const std::vector<uint8_t> unknown = {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0x01, 0x00};
  EXPECT_EQ(fuzz::PictForFuzzing(unknown.data(), unknown.size()), "");
}

}  // namespace
}  // namespace tests::pict
