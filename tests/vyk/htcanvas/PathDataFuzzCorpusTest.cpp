// Replays the path-data reader's fuzz corpus (seed path data, inputs the fuzzer grew,
// and every input it found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/PathDataFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests {
namespace {

TEST(PathDataFuzzCorpus, EveryFileKeepsTheInvariants) {
  const auto folder = DataDir() / "fuzz" / "pathdata";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadFileText(entry.path());
    EXPECT_EQ(fuzz::PathDataForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 14);
}

}  // namespace
}  // namespace tests
