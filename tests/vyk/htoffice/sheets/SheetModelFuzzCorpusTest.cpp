// Replays the sheet-model fuzz corpus through the fuzz target's entry, and runs the
// entry over operation streams drawn at random (mostly near the grid's top corner, now
// and then at its edges and past them), so that the invariants are held here too.
#include <gtest/gtest.h>

#include <random>

#include "fuzz/SheetModelFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::sheets {
namespace {

TEST(SheetModelFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "sheet-model", fuzz::SheetModelForFuzzing), 13);
}

// A stream of operations whose rows and columns are mostly small.
std::vector<uint8_t> RandomStream(std::mt19937& Random) {
  std::vector<uint8_t> bytes;
  const auto put = [&](uint32_t Value, int Bytes) {
    for (int i = Bytes - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(Value >> (8 * i)));
  };
  const auto coordinate = [&](uint32_t Small, uint32_t Edge, int Bytes) {
    const uint32_t pick = Random() % 20;
    put(pick == 0 ? Edge - 1 + Random() % 3 : pick == 1 ? static_cast<uint32_t>(Random()) : Random() % Small, Bytes);
  };
  const int ops = 1 + static_cast<int>(Random() % 40);
  for (int i = 0; i < ops; ++i) {
    const uint8_t op = static_cast<uint8_t>(Random() % 16);
    bytes.push_back(op);
    if (op == 6 || op == 14) {
      put(Random(), op == 6 ? 1 : 2);
      continue;
    }
    if (op == 15) continue;
    if (op == 3 || op == 4) {
      coordinate(12, 16384, 2);
      put(Random(), 1);
      continue;
    }
    if (op != 8 && op != 9 && op != 13) coordinate(30, 1048576, 3);
    if (op == 0 || op == 1 || op == 7 || op == 9 || op == 10 || op == 11) coordinate(12, 16384, 2);
    const int rest = static_cast<int>(Random() % 6);
    for (int k = 0; k < rest; ++k) bytes.push_back(static_cast<uint8_t>(Random() % 8));
  }
  return bytes;
}

TEST(SheetModelFuzzCorpus, RandomStreamsKeepTheInvariants) {
  std::mt19937 random(1830);
  for (int round = 0; round < 1000; ++round) {
    const std::vector<uint8_t> bytes = RandomStream(random);
    ASSERT_EQ(fuzz::SheetModelForFuzzing(bytes.data(), bytes.size()), "") << "round " << round;
  }
}

// The entry lowers the HTML limit for its run only.
TEST(SheetModelFuzzCorpus, TheEntryPutsTheHtmlLimitBack) {
  EXPECT_EQ(fuzz::SheetModelForFuzzing(nullptr, 0), "");
  const uint8_t cell[] = {0, 0, 0, 1, 0, 2, 1, 1, 'x'};
  EXPECT_EQ(fuzz::SheetModelForFuzzing(cell, sizeof cell), "");
  EXPECT_EQ(vyk::MaxHtmlLength, vyk::kDefaultMaxHtmlLength);
}

}  // namespace
}  // namespace tests::sheets
