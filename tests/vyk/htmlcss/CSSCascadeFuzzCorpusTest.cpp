// Replays the cascade's fuzz corpus (documents with hostile author styles: var() bombs,
// cycles, deep nesting, malformed var()) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/CSSCascadeFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(CSSCascadeFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "cascade", fuzz::CSSCascadeForFuzzing), 8);
}

}  // namespace
}  // namespace vyk::tests
