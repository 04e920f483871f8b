// Replays the number-format fuzz corpus (scripts/generate/number_format_fuzz_corpus.py)
// through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/NumberFormatFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::sheets {
namespace {

TEST(NumberFormatFuzzCorpus, EveryCodeKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "number-formats", fuzz::NumberFormatForFuzzing), 20);
}

// The seeds reach the formatter: the sections seed renders its second section.
TEST(NumberFormatFuzzCorpus, TheSeedsReachTheFormatter) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "number-formats" / "sections");
  const size_t nul = seed.find('\0');
  ASSERT_NE(nul, std::string::npos);
  EXPECT_EQ(platform::StringToUtf8(vyk::FormatNumberBySections(platform::Utf8ToString(seed.substr(0, nul)),
                                                               platform::Utf8ToString(seed.substr(nul + 1)), -5)),
            "(5.00)");
}

}  // namespace
}  // namespace tests::sheets
