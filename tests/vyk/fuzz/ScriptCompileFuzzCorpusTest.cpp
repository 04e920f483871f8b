// Replays the script compiler's fuzz corpus (scripts/generate/script_fuzz_corpus.py and
// every input the fuzzer found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ScriptCompileFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(ScriptCompileFuzzCorpus, EveryTextKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "script", fuzz::ScriptCompileForFuzzing), 90);
}

// A fault the entry reports is a fault: a list whose marker points nowhere is caught.
TEST(ScriptCompileFuzzCorpus, TheItemChecksCatchABrokenList) {
  auto e = TScriptExpression::CreateAndParse(u"a and b");
  EXPECT_EQ(fuzz::detail::CheckItems(*e), "");
  e->FItems[1].LeftIndex = 0;
  EXPECT_EQ(fuzz::detail::CheckItems(*e), "marker points outside its right operand");
}

}  // namespace
}  // namespace vyk::tests
