// Replays the corpora of the canvas's text fuzz targets (text splitting, hyphenation
// dictionaries) through the targets' own entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/CanvasTextFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk {
namespace {

using TFuzzEntry = std::string (*)(const uint8_t*, size_t);

struct TCorpus {
  const char* Folder;
  TFuzzEntry Entry;
};

class TextFuzzCorpus : public ::testing::TestWithParam<TCorpus> {};

TEST_P(TextFuzzCorpus, EveryFileKeepsTheInvariants) {
  const auto folder = ::tests::DataDir() / "fuzz" / GetParam().Folder;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ::tests::ReadFileText(entry.path());
    EXPECT_EQ(GetParam().Entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
        << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 8);
}

INSTANTIATE_TEST_SUITE_P(Readers, TextFuzzCorpus,
                         ::testing::Values(TCorpus{"splitstring", fuzz::SplitStringForFuzzing},
                                           TCorpus{"hyphenation", fuzz::HyphenationForFuzzing}));

}  // namespace
}  // namespace vyk
