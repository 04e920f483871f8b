// Replays the fuzz corpora of the settings file reader, the settings store and the
// token helpers (garbled files and every fault input the fuzzers found) through the
// fuzz targets' own entries, and pins the faults they found.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "base/Parser.h"
#include "base/xXML.h"
#include "fuzz/SettingsFuzzEntry.h"
#include "fuzz/TokensFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace base::tests {
namespace {

using ::tests::DataDir;
using ::tests::ReadFileText;

int ReplayCorpus(const std::string& name, const ::tests::TFuzzEntry& entry) {
  return ::tests::ReplayFuzzCorpus(DataDir() / "fuzz" / name, entry);
}

TEST(SettingsFuzzCorpus, EveryFileReadsWritesAndReadsBack) {
  EXPECT_GE(ReplayCorpus("settings", fuzz::XmlRoundTripForFuzzing), 10);
}

TEST(SettingsFuzzCorpus, EveryFileServesEveryReadAsAStatus) {
  ::tests::TempDir dir;
  const platform::String file = platform::Utf8ToString((dir / "Tessivo.xml").string());
  EXPECT_GE(ReplayCorpus("ini", [&](const uint8_t* data, size_t size) { return fuzz::IniForFuzzing(data, size, file); }),
            10);
}

TEST(SettingsFuzzCorpus, EveryTextKeepsTheTokenRules) {
  EXPECT_GE(ReplayCorpus("tokens", fuzz::TokensForFuzzing), 10);
}

// Faults the fuzzers found, pinned to their expected values.

TEST(SettingsFuzzFaults, NegativeHexAtTheLowestValueWrapsToItself) {
  EXPECT_EQ(StrToIntDef(u"-$80000000", 5), INT32_MIN);
  EXPECT_EQ(StrToIntDef(u"-0x80000000", 5), INT32_MIN);
  EXPECT_EQ(StrToIntDef(u"-$1", 5), -1);
  EXPECT_EQ(StrToIntDef(u"-$100000000", 5), 5);

  TxmlParser parser;
  parser.LoadFromText(R"(<k a="-$80000000" b="-0x80000000" c="-$7FFFFFFF" />)");
  TxmlNode* key = parser.Root()->Find("k");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetValueInt("a"), INT32_MIN);
  EXPECT_EQ(key->GetValueInt("b"), INT32_MIN);
  EXPECT_EQ(key->GetValueInt("c"), -INT32_MAX);
  EXPECT_TRUE(key->GetValueBool("a"));
}

TEST(SettingsFuzzFaults, RectangleWithTenDigitNegativesReadsBack) {
  const TRect fallback{1, 2, 3, 4};
  const TRect extremes{INT32_MIN, INT32_MAX, -1000000000, 0};
  EXPECT_EQ(RectToStr(extremes), u"[-2147483648,2147483647,-1000000000,0]");
  EXPECT_EQ(StrToRect(RectToStr(extremes), fallback), extremes);
  // Without a sign the cut stays at ten characters.
  EXPECT_EQ(StrToRect(u"[12345678901,+12,- 5,7]", fallback), (TRect{1234567890, 12, 3, 7}));
}

}  // namespace
}  // namespace base::tests
