// Replays the Variant text fuzz corpus (scripts/generate/variant_text_fuzz_corpus.py and
// every fault input the fuzzer found) through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/VariantTextFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace platform::tests {
namespace {

TEST(VariantTextFuzzCorpus, EveryTextConvertsOrFailsAndReadsBack) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "variant-text", fuzz::VariantTextForFuzzing), 50);
}

// Texts the corpus holds whose results are pinned.
TEST(VariantTextFuzzCorpus, PinnedReadings) {
  EXPECT_EQ(VarToCurrency(Variant(u"922337203685477.5807")), INT64_MAX);
  EXPECT_THROW(VarToCurrency(Variant(u"922337203685477.5808")), EVariantTypeCastError);
  EXPECT_EQ(VarToCurrency(Variant(u"0.00005")), 0);
  EXPECT_EQ(VarToCurrency(Variant(u"0.00015")), 2);
  EXPECT_EQ(VarToCurrency(Variant(u"-1,234.56789")), -12345679);
  EXPECT_EQ(VarToCurrency(Variant(u"1e3")), 10000000);
  EXPECT_THROW(VarToInteger(Variant(u"\uff11\uff12")), EVariantTypeCastError);
  EXPECT_EQ(VarToDouble(Variant(u"1e-400")), 0.0);
}

}  // namespace
}  // namespace platform::tests
