// Replays the fuzz corpora of the book readers (the fixture books and damaged forms of
// them) through the fuzz targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/EbookFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(EpubFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "epub", fuzz::EpubForFuzzing), 14);
}

TEST(FictionBookFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "fb2", fuzz::FictionBookForFuzzing), 6);
}

TEST(EbookFuzzCorpus, TheEntriesTakeAnyBytes) {
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::EpubForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::FictionBookForFuzzing(nothing, 1), "");
}

}  // namespace
}  // namespace tests::office
