// Replays the tokenizer's fuzz corpus (garbled documents and every crash input the
// fuzzer found) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/TokenizerFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(HTMLTokenizerFuzzCorpus, EveryFileTokenizesCleanly) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "tokenizer", fuzz::TokenizeForFuzzing), 10);
}

TEST(HTMLTokenizerFuzzCorpus, Utf16InputKeepsNulsAndLoneSurrogates) {
  const uint8_t bytes[] = {0xFF, 0xFE, '<', 0, 0, 0, 0x00, 0xD8, '>', 0};
  EXPECT_EQ(fuzz::FuzzInputText(bytes, sizeof bytes), platform::String(u"<\0\xD800>", 4));
  EXPECT_EQ(fuzz::TokenizeForFuzzing(bytes, sizeof bytes), "");
}

}  // namespace
}  // namespace vyk::tests
