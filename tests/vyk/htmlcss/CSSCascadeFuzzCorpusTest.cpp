// Replays the cascade's fuzz corpus (documents with hostile author styles: var() bombs,
// cycles, deep nesting, malformed var()) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/CSSCascadeFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(CSSCascadeFuzzCorpus, EveryFileKeepsTheInvariants) {
  const auto folder = ::tests::DataDir() / "fuzz" / "cascade";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ::tests::ReadFileText(entry.path());
    EXPECT_EQ(fuzz::CSSCascadeForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 8);
}

}  // namespace
}  // namespace vyk::tests
