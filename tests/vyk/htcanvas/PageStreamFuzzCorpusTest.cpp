// Replays the page-stream reader's fuzz corpus (seed streams, inputs the fuzzer grew,
// and every input it found a fault with) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/PageStreamFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests {
namespace {

TEST(PageStreamFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(DataDir() / "fuzz" / "pagestream", fuzz::PageStreamForFuzzing), 40);
}

// The seeds are written by a script of their own (scripts/generate): the lists it means
// to be whole read whole, so the two writers agree on the format.
TEST(PageStreamFuzzCorpus, SeedsWrittenByTheScriptReadWhole) {
  const struct {
    const char* File;
    int32_t Records;
  } cases[] = {{"seed-every-kind.bin", 18}, {"seed-text.bin", 2},   {"seed-paths.bin", 2},
               {"seed-shapes.bin", 4},      {"seed-image.bin", 2},  {"seed-empty.bin", 0}};
  for (const auto& c : cases) {
    const std::string bytes = ReadFileText(DataDir() / "fuzz" / "pagestream" / c.File);
    vyk::THtFontCollection fonts(&fuzz::kPageStreamFuzzCanvasClass, false);
    vyk::THtMetaList list(true);
    EXPECT_TRUE(fuzz::ReadPageStream(std::vector<uint8_t>(bytes.begin(), bytes.end()), list, fonts)) << c.File;
    EXPECT_EQ(list.Count(), c.Records) << c.File;
  }
}

}  // namespace
}  // namespace tests
