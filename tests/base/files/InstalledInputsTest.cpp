// The installed files the tests read as real inputs are the ones their lists name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/InstalledInputs.h"

namespace tests {
namespace {

TEST(InstalledInputs, EveryListedFileIsInstalled) {
  for (const char* list : {"gif.txt", "svg.txt", "manuals.txt"}) {
    SCOPED_TRACE(list);
    const auto listed = ListedInputs(list);
    EXPECT_GT(listed.size(), 20u);
    std::string missing;
    for (const std::filesystem::path& p : listed)
      if (!std::filesystem::is_regular_file(p)) missing += p.string() + "\n";
    EXPECT_EQ(missing, "") << "listed but not installed: run scripts/setup.sh, or, after a package update, "
                              "scripts/generate/installed_inputs.py";
    EXPECT_EQ(InstalledInputs(list).size(), listed.size());
  }
}

}  // namespace
}  // namespace tests
