// Replays the fuzz corpus of the routines that read script text
// (scripts/generate/script_text_readers_fuzz_corpus.py and every input the fuzzer found a
// fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ScriptTextReadersFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(ScriptTextReadersFuzzCorpus, EveryTextReadsOrIsRefusedWithTheConversionError) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "script-text-readers",
                                      fuzz::ScriptTextReadersForFuzzing),
            56);
}

// The date bound the entry checks holds the years 1 to 9999 and nothing past them.
TEST(ScriptTextReadersFuzzCorpus, TheDateBoundIsTheCalendarsRange) {
  EXPECT_TRUE(fuzz::detail::IsScriptDate(HtEncodeDate(1, 1, 1)));
  EXPECT_TRUE(fuzz::detail::IsScriptDate(HtEncodeDate(9999, 12, 31) + 0.9999));
  EXPECT_FALSE(fuzz::detail::IsScriptDate(HtEncodeDate(1, 1, 1) - 1));
  EXPECT_FALSE(fuzz::detail::IsScriptDate(HtEncodeDate(9999, 12, 31) + 1));
}

}  // namespace
}  // namespace vyk::tests
