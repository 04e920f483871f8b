// Replays the document formula fuzz corpus (scripts/generate/script_formula_fuzz_corpus.py
// and every input the fuzzer found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/ScriptFormulaFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(ScriptFormulaFuzzCorpus, EveryFormulaKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "script-formula", fuzz::ScriptFormulaForFuzzing),
            58);
}

// A fault the entry reports is a fault: a list holding a call or another name is caught.
TEST(ScriptFormulaFuzzCorpus, TheItemChecksCatchWhatTheProfileRefuses) {
  auto script = TScriptExpression::CreateAndParse(u"value = other");
  EXPECT_EQ(fuzz::detail::CheckFormulaItems(*script), "a variable other than value");
  auto call = TScriptExpression::CreateAndParse(u"value = f(1)");
  EXPECT_EQ(fuzz::detail::CheckFormulaItems(*call), "an item the profile does not allow");
  auto set = TScriptExpression::CreateAndParse(u"value shl 1");
  EXPECT_EQ(fuzz::detail::CheckFormulaItems(*set), "an operation the profile does not allow");
  auto fine = TScriptExpression::CreateAndParse(u"value = 1", TScriptProfile::spDocument);
  EXPECT_EQ(fuzz::detail::CheckFormulaItems(*fine), "");
}

}  // namespace
}  // namespace vyk::tests
