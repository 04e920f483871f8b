// Replays the DOCX fuzz corpus (tests/data/fuzz/docx, seeded by
// scripts/generate/docx_fixtures.py) through the fuzz entry's invariants.
#include <gtest/gtest.h>

#include "fuzz/DocxPackageFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(DocxPackageFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "docx", fuzz::DocxPackageForFuzzing), 12);
}

TEST(DocxPackageFuzzCorpus, TinyInputs) {
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::DocxPackageForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::DocxPackageForFuzzing(nothing, 1), "");
  const uint8_t zipHead[] = {'P', 'K', 3, 4};
  EXPECT_EQ(fuzz::DocxPackageForFuzzing(zipHead, sizeof zipHead), "");
}

}  // namespace
}  // namespace tests::office
