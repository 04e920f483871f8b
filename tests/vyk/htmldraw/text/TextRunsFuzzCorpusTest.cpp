// Replays the text runs fuzz corpus (white space of every kind under each white-space
// value, tabs with tab stops, keep-all Hangul, lone surrogates, page-count markers, blank
// text next to blocks, long texts) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/TextRunsFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(TextRunsFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "text-runs", fuzz::TextRunsForFuzzing), 9);
}

}  // namespace
}  // namespace vyk::tests
