// Replays the corpora of the selector reader's, the media query parser's and the style
// sheet parser's fuzz targets (garbled preludes, deep nesting, long chains, and every
// input the fuzzers found a fault with) through the targets' own entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/CSSSelectorFuzzEntry.h"
#include "fuzz/CSSSheetFuzzEntry.h"
#include "fuzz/MediaQueryFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

using TCorpus = ::tests::TFuzzCorpus;

class ConditionFuzzCorpus : public ::testing::TestWithParam<TCorpus> {};

TEST_P(ConditionFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / GetParam().Folder, GetParam().Entry), 10);
}

INSTANTIATE_TEST_SUITE_P(Readers, ConditionFuzzCorpus,
                         ::testing::Values(TCorpus{"selectors", fuzz::CSSSelectorsForFuzzing},
                                           TCorpus{"mediaqueries", fuzz::MediaQueryForFuzzing},
                                           TCorpus{"sheets", fuzz::CSSSheetForFuzzing}),
                         [](const auto& info) { return std::string(info.param.Folder); });

}  // namespace
}  // namespace vyk::tests
