// Replays the tokenizer's fuzz corpus (garbled documents and every crash input the
// fuzzer found) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/TokenizerFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(HTMLTokenizerFuzzCorpus, EveryFileTokenizesCleanly) {
  const auto folder = ::tests::DataDir() / "fuzz" / "tokenizer";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ::tests::ReadFileText(entry.path());
    const std::string fault =
        fuzz::TokenizeForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(fault, "") << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 10);
}

TEST(HTMLTokenizerFuzzCorpus, Utf16InputKeepsNulsAndLoneSurrogates) {
  const uint8_t bytes[] = {0xFF, 0xFE, '<', 0, 0, 0, 0x00, 0xD8, '>', 0};
  EXPECT_EQ(fuzz::FuzzInputText(bytes, sizeof bytes), platform::String(u"<\0\xD800>", 4));
  EXPECT_EQ(fuzz::TokenizeForFuzzing(bytes, sizeof bytes), "");
}

}  // namespace
}  // namespace vyk::tests
