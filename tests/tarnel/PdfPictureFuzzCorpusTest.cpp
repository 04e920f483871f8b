// Replays the PDF writer's picture fuzz corpus (seed pictures, pictures cut short,
// hostile headers, inputs the fuzzer grew, and every input it found a fault with)
// through the fuzz target's own entry.
#include <gtest/gtest.h>

#include "fuzz/PdfPictureFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tarnel::tests {
namespace {

TEST(PdfPictureFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / "pdfpictures", fuzz::PdfPicturesForFuzzing), 90);
}

}  // namespace
}  // namespace tarnel::tests
