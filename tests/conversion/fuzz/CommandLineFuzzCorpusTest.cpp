// Replays the command-line fuzz corpus through the fuzz target's own entry and pins
// the fault it found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/CommandLineFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace conversion::tests {
namespace {

TEST(CommandLineFuzzCorpus, EveryFileSplitsCleanlyAndQuotesBack) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "cmdline", fuzz::CommandLineForFuzzing), 10);
}

TEST(CommandLineFuzzFaults, ACommandLineEndsAtItsFirstNul) {
  using platform::process::SplitCommandLine;
  EXPECT_EQ(SplitCommandLine(String(u"x a\0b \"c", 8)), (std::vector<String>{u"x", u"a"}));
  EXPECT_EQ(SplitCommandLine(String(u"\"p\0q\" r", 7)), (std::vector<String>{u"p"}));
  EXPECT_EQ(SplitCommandLine(String(u"\0x y", 4)), std::vector<String>{});
  EXPECT_EQ(SplitCallerArgs(String(u"-a \"b\0c\" -d", 11)), (std::vector<String>{u"-a", u"b"}));
}

}  // namespace
}  // namespace conversion::tests
