#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "vyk/htcanvas/TextRun.h"
#include "vyk/htmldraw/text/LineBlock.h"
#include "vyk/htutils/BlockHeap.h"

namespace vyk {
namespace {

struct TCarved {
  void* P;
  size_t Size;
};

// Fills each object with its own byte, so that two objects sharing memory show.
std::vector<TCarved> CarveMany(size_t Count, uint32_t Seed) {
  std::mt19937 random(Seed);
  std::vector<TCarved> carved;
  for (size_t i = 0; i < Count; ++i) {
    const size_t size = 1 + random() % 300;
    void* p = HtBlockAllocate(size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, static_cast<int>(i & 0xFF), size);
    carved.push_back({p, size});
  }
  return carved;
}

void CheckAndFree(std::vector<TCarved>& Carved, uint32_t Seed) {
  for (size_t i = 0; i < Carved.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(Carved[i].P);
    for (size_t k = 0; k < Carved[i].Size; ++k) ASSERT_EQ(bytes[k], i & 0xFF) << "object " << i;
  }
  std::shuffle(Carved.begin(), Carved.end(), std::mt19937(Seed));
  for (const TCarved& c : Carved) HtBlockFree(c.P, c.Size);
  Carved.clear();
}

TEST(BlockHeap, ReturnsEveryBlockWhenItsObjectsAreFreed) {
  const size_t before = HtBlockCount();
  auto carved = CarveMany(5000, 1);
  // Several blocks were needed; only the thread's current one stays once all are freed.
  EXPECT_GT(HtBlockCount(), before + 2);
  CheckAndFree(carved, 2);
  EXPECT_LE(HtBlockCount(), before + 1);
}

TEST(BlockHeap, BigObjectsComeFromTheGeneralHeap) {
  const size_t before = HtBlockCount();
  void* big = HtBlockAllocate(kHtBlockObjectLimit + 1);
  std::memset(big, 1, kHtBlockObjectLimit + 1);
  HtBlockFree(big, kHtBlockObjectLimit + 1);
  EXPECT_LE(HtBlockCount(), before + 1);
}

// A block whose objects are all freed is reused by the next objects carved: a second
// layout pass after the first takes the same memory instead of new memory.
TEST(BlockHeap, FreedBlocksAreReused) {
  constexpr uintptr_t kBlockMask = ~uintptr_t(32 * 1024 - 1);
  auto blocksOf = [&](const std::vector<TCarved>& Carved) {
    std::set<uintptr_t> blocks;
    for (const TCarved& c : Carved) blocks.insert(reinterpret_cast<uintptr_t>(c.P) & kBlockMask);
    return blocks;
  };
  auto first = CarveMany(5000, 5);
  const std::set<uintptr_t> firstBlocks = blocksOf(first);
  CheckAndFree(first, 6);
  auto second = CarveMany(5000, 5);
  size_t reused = 0;
  for (uintptr_t b : blocksOf(second)) reused += firstBlocks.count(b);
  // All but the blocks current while carving (one each time) come back.
  EXPECT_GE(reused + 2, firstBlocks.size());
  CheckAndFree(second, 7);
}

constexpr uintptr_t kBlock = 32 * 1024;

std::set<uintptr_t> BlocksOf(const std::vector<TCarved>& Carved) {
  std::set<uintptr_t> blocks;
  for (const TCarved& c : Carved) blocks.insert(reinterpret_cast<uintptr_t>(c.P) & ~(kBlock - 1));
  return blocks;
}

// How many of Blocks hold any page of memory.
size_t BlocksWithPages(const std::set<uintptr_t>& Blocks) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident(kBlock / page);
  size_t count = 0;
  for (uintptr_t b : Blocks) {
    EXPECT_EQ(mincore(reinterpret_cast<void*>(b), kBlock, resident.data()), 0);
    count += std::any_of(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; });
  }
  return count;
}

// The blocks of many objects freed at once: all but the few the heap keeps give their
// pages back, and none is touched again until it is taken (the free blocks' list must
// not live in their pages).
TEST(BlockHeap, FreedBlocksGiveTheirPagesBack) {
  auto carved = CarveMany(40000, 8);
  const std::set<uintptr_t> blocks = BlocksOf(carved);
  ASSERT_GT(blocks.size(), 100u);
  CheckAndFree(carved, 9);
  // The thread's current block and the few free ones kept: a small share of them.
  EXPECT_LT(BlocksWithPages(blocks), blocks.size() / 8);
}

// Under a batch the freed blocks keep their pages, are the first taken again, and give
// their pages back when the outermost batch ends.
TEST(BlockHeap, ABatchGivesThePagesBackAtItsEnd) {
  auto carved = CarveMany(40000, 10);
  const std::set<uintptr_t> blocks = BlocksOf(carved);
  ASSERT_GT(blocks.size(), 100u);
  {
    THtBlockReturnBatch outer;
    {
      THtBlockReturnBatch inner;
      CheckAndFree(carved, 11);
    }
    EXPECT_GE(BlocksWithPages(blocks) + 1, blocks.size());
    auto again = CarveMany(5000, 12);
    for (uintptr_t b : BlocksOf(again)) EXPECT_EQ(blocks.count(b), 1u) << "a block not freed under the batch";
    CheckAndFree(again, 13);
  }
  EXPECT_LT(BlocksWithPages(blocks), blocks.size() / 8);
  // The blocks stay usable: freshly carved objects over them hold what they are given.
  auto after = CarveMany(40000, 14);
  CheckAndFree(after, 15);
}

// Objects made on one thread and freed on another: the blocks go back once the
// making thread has ended and the last object is freed.
TEST(BlockHeap, ObjectsMayBeFreedByAnotherThread) {
  const size_t before = HtBlockCount();
  std::vector<TCarved> carved;
  std::thread maker([&carved] { carved = CarveMany(3000, 3); });
  maker.join();
  EXPECT_GT(HtBlockCount(), before);
  std::thread freer([&carved] { CheckAndFree(carved, 4); });
  freer.join();
  EXPECT_EQ(HtBlockCount(), before);
}

// A document holds a text run and a line block per word or East Asian character: they
// are carved from blocks, which go back once the runs are freed.
TEST(BlockHeap, TextRunsAndLineBlocksAreCarvedFromBlocks) {
#if defined(VYK_TREE_OBJECTS_ON_GENERAL_HEAP)
  GTEST_SKIP() << "tree objects come from the general heap under the sanitizer";
#endif
  const size_t before = HtBlockCount();
  {
    THtTextRuns runs;
    for (int32_t i = 0; i < 5000; ++i) {
      THtTextRun* run = i % 2 ? new THtTextRun() : new THtLineBlock();
      run->Start = i + 1;
      runs.Add(run);
    }
    EXPECT_GT(HtBlockCount(), before + 2);
    for (int32_t i = 0; i < runs.Count(); ++i) ASSERT_EQ(runs.GetRun(i)->Start, i + 1);
  }
  EXPECT_LE(HtBlockCount(), before + 1);
}

}  // namespace
}  // namespace vyk
