// Replays the CSS tokenizer's fuzz corpus (garbled style sheets and every input the
// fuzzer found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/CSSTokenizerFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

TEST(CSSTokenizerFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "css", fuzz::CSSTokenizeForFuzzing), 10);
}

TEST(CSSTokenizerFuzzCorpus, RealStyleSheetKeepsTheInvariants) {
  // Bootstrap's style sheet as Debian installs it; the first 64 KB keep the run short.
  const std::filesystem::path sheet = "/usr/share/javascript/bootstrap5/css/bootstrap.css";
  ASSERT_TRUE(std::filesystem::exists(sheet)) << "scripts/setup.sh installs libjs-bootstrap5";
  std::string bytes = ::tests::ReadFileText(sheet);
  bytes.resize(std::min<size_t>(bytes.size(), 64 * 1024));
  EXPECT_EQ(fuzz::CSSTokenizeForFuzzing(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "");
}

}  // namespace
}  // namespace vyk::tests
