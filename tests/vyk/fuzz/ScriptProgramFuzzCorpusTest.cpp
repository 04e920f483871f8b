// Replays the whole-script fuzz corpus (scripts/generate/script_program_fuzz_corpus.py
// and every input the fuzzer found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ScriptProgramFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(ScriptProgramFuzzCorpus, EveryScriptKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "script-program", fuzz::ScriptProgramForFuzzing),
            76);
}

// A fault the entry reports is a fault: a nesting counter left set is caught.
TEST(ScriptProgramFuzzCorpus, TheStateChecksCatchALeftCounter) {
  THtScriptParser p(u"x := 1;");
  p.Parse();
  EXPECT_EQ(fuzz::detail::CheckParserState(p), "");
  p.FStatementDepth = 1;
  EXPECT_EQ(fuzz::detail::CheckParserState(p), "statement nesting counter left set");
}

}  // namespace
}  // namespace vyk::tests
