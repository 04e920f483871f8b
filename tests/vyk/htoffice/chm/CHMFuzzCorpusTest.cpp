// Replays the fuzz corpora of the help-file reader and of its LZX decoder
// (scripts/generate/chm_fuzz_corpus.py, and inputs the fuzzers grew) through the fuzz
// targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/CHMFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(CHMFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "chm", fuzz::CHMForFuzzing), 3);
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "lzx", fuzz::LZXForFuzzing), 2);
}

// The seeds are what they say: the first frame of the small help file decodes into its
// first entry's bytes.
TEST(CHMFuzzCorpus, TheLZXSeedsAreFrames) {
  const std::string seed = ReadFileText(DataDir() / "fuzz" / "lzx" / "other-one-frame");
  ASSERT_GT(seed.size(), 4u);
  vyk::TLZXDecoder decoder(14 + static_cast<uint8_t>(seed[0]));
  const int32_t frame = 1 + (static_cast<uint8_t>(seed[1]) | static_cast<uint8_t>(seed[2]) << 8);
  std::vector<uint8_t> out(static_cast<size_t>(frame));
  EXPECT_EQ(decoder.Decompress(reinterpret_cast<const uint8_t*>(seed.data()) + 4, out.data(),
                               static_cast<int32_t>(seed.size() - 4), frame),
            vyk::TLZXDecoder::kOK);
  const std::string first(out.begin(), out.begin() + 4);
  EXPECT_EQ(first, std::string("\0\0\0\x04", 4));  // $OBJINST opens the section
}

}  // namespace
}  // namespace tests::office
