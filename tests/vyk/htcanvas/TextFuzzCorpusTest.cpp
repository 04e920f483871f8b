// Replays the corpora of the canvas's text fuzz targets (text splitting, hyphenation
// dictionaries) through the targets' own entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/CanvasTextFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk {
namespace {

using TCorpus = ::tests::TFuzzCorpus;

class TextFuzzCorpus : public ::testing::TestWithParam<TCorpus> {};

TEST_P(TextFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / GetParam().Folder, GetParam().Entry), 8);
}

INSTANTIATE_TEST_SUITE_P(Readers, TextFuzzCorpus,
                         ::testing::Values(TCorpus{"splitstring", fuzz::SplitStringForFuzzing},
                                           TCorpus{"hyphenation", fuzz::HyphenationForFuzzing}));

}  // namespace
}  // namespace vyk
