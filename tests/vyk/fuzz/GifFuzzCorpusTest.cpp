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
  const auto folder = ::tests::DataDir() / "fuzz" / "gif";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ::tests::ReadFileText(entry.path());
    EXPECT_EQ(fuzz::GifReaderForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 8);
}

}  // namespace
}  // namespace vyk::tests
