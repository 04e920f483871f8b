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
  const auto folder = ::tests::DataDir() / "fuzz" / "dib";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ::tests::ReadFileText(entry.path());
    EXPECT_EQ(fuzz::DibLoaderForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 20);
}

}  // namespace
}  // namespace vyk::tests
