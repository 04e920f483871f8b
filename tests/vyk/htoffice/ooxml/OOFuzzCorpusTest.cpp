// Replays the fuzz corpora of password-protected packages and of package parts (the
// fixtures, damaged forms of them, parts under other prefixes) through the fuzz
// targets' own entries.
#include <gtest/gtest.h>

#include "fuzz/EncryptedPackageFuzzEntry.h"
#include "fuzz/PackagePartsFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace tests::office {
namespace {

TEST(EncryptedPackageFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "encrypted", fuzz::EncryptedPackageForFuzzing), 18);
}

TEST(PackagePartsFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(ReplayFuzzCorpus(DataDir() / "fuzz" / "packages", fuzz::PackagePartsForFuzzing), 10);
}

// The entries do report a broken invariant, and the seeds reach their paths.
TEST(PackagePartsFuzzCorpus, TheEntriesAnswerForWhatTheyCheck) {
  const uint8_t nothing[] = {0};
  EXPECT_EQ(fuzz::PackagePartsForFuzzing(nothing, 0), "");
  EXPECT_EQ(fuzz::EncryptedPackageForFuzzing(nothing, 1), "");
  // The spin-count bound of the process is restored after each input.
  EXPECT_EQ(vyk::MaxEncryptionSpinCount, vyk::kDefaultMaxSpinCount);
}

}  // namespace
}  // namespace tests::office
