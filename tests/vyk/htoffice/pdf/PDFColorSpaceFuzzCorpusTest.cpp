// Replays the fuzz corpus of the PDF colour spaces and tint transforms (made by
// scripts/generate/pdf_colour_space_fuzz_corpus.py, with the inputs the fuzzer found)
// through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfColorSpaceFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::pdf {
namespace {

TEST(PdfColorSpaceFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "pdf-colorspaces", fuzz::PdfColorSpacesForFuzzing), 15);
}

TEST(PdfColorSpaceFuzzCorpus, TheEntryAnswersNothingForEmptyInput) {
  const uint8_t empty[] = {0};
  EXPECT_EQ(fuzz::PdfColorSpacesForFuzzing(empty, 0), "");
  EXPECT_EQ(fuzz::PdfColorSpacesForFuzzing(empty, 1), "");
}

// The entry does report what it checks.
TEST(PdfColorSpaceFuzzCorpus, TheInvariantsCatchAPatternWithAColour) {
  class TColouredPattern : public vyk::TPDFPatternColorSpace {
   public:
    uint32_t ConvertColor(uint32_t) override { return 0xFF000000u; }
  } pattern;
  EXPECT_EQ(fuzz::PdfColorSpaceInvariants(pattern, nullptr), "a pattern space gave a colour");
}

}  // namespace
}  // namespace tests::pdf
