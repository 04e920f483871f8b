// Replays the HTTP client's response fuzz corpus (scripts/generate/inet_response_fuzz_corpus.py
// and every input the fuzzer found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/InetResponseFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(InetResponseFuzzCorpus, EveryResponseKeepsTheRules) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "inet-response", fuzz::InetResponseForFuzzing), 20);
}

}  // namespace
}  // namespace vyk::tests
