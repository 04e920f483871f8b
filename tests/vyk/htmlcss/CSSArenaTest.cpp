// The style sheet arena: pieces never overlap and keep what was written to them, also in
// the blocks a thread keeps from one arena for the next and across threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "vyk/htmlcss/CSSArena.h"

namespace vyk::tests {
namespace {

struct TPiece {
  unsigned char* At;
  size_t Size;
  unsigned char Mark;
};

// Fills Arena with Count pieces of varied sizes (some larger than a block's quarter),
// each filled with its own mark.
std::vector<TPiece> Fill(TCSSArena& Arena, int Count, unsigned Seed) {
  std::vector<TPiece> pieces;
  for (int i = 0; i < Count; ++i) {
    const size_t size = (i % 997 == 0) ? 70000 + i : 16 + (Seed * 7919u + static_cast<unsigned>(i) * 131u) % 600;
    auto* at = static_cast<unsigned char*>(Arena.Allocate(size, 8));
    const auto mark = static_cast<unsigned char>(Seed + static_cast<unsigned>(i));
    std::memset(at, mark, size);
    pieces.push_back({at, size, mark});
  }
  return pieces;
}

// Every piece still holds its mark (so no two overlap) and is aligned as asked.
void ExpectIntact(const std::vector<TPiece>& Pieces) {
  for (const TPiece& p : Pieces) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p.At) % 8, 0u);
    size_t i = 0;
    while (i < p.Size && p.At[i] == p.Mark) ++i;
    ASSERT_EQ(i, p.Size) << "piece of " << p.Size << " bytes changed at byte " << i;
  }
}

TEST(CSSArena, ArenasAfterOthersGetSoundMemory) {
  // The first arena grows to its largest blocks; those that follow take them again,
  // while two arenas live at the same time.
  auto first = std::make_unique<TCSSArena>();
  ExpectIntact(Fill(*first, 20000, 1));
  EXPECT_GT(first->Reserved(), size_t(4) << 20);  // more than the blocks a thread keeps
  first.reset();
  TCSSArena second, third;
  const std::vector<TPiece> a = Fill(second, 20000, 2);
  const std::vector<TPiece> b = Fill(third, 20000, 3);
  ExpectIntact(a);
  ExpectIntact(b);
}

TEST(CSSArena, AnArenaMayGoOnAnotherThread) {
  // Made here, given back on another thread, which keeps its blocks until it ends; then
  // arenas on each side still get sound memory.
  for (int round = 0; round < 3; ++round) {
    auto arena = std::make_unique<TCSSArena>();
    ExpectIntact(Fill(*arena, 12000, static_cast<unsigned>(round)));
    std::thread([&] {
      arena.reset();
      TCSSArena there;
      ExpectIntact(Fill(there, 12000, 40u + static_cast<unsigned>(round)));
    }).join();
    TCSSArena here;
    ExpectIntact(Fill(here, 12000, 80u + static_cast<unsigned>(round)));
  }
}

}  // namespace
}  // namespace vyk::tests
