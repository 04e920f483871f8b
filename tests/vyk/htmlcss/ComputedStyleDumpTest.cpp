// Fixture documents with their own style sheets: the computed style of every element,
// as a readable dump, equals the dump checked in beside the document. Set
// VYK_UPDATE_DUMPS=1 to write the dumps afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmlcss/ComputedStyleFixture.h"

namespace vyk::tests {
namespace {

class ComputedStyleDump : public testing::TestWithParam<const char*> {};

TEST_P(ComputedStyleDump, MatchesTheCheckedInDump) {
  const std::filesystem::path dir = ::tests::DataDir() / "css" / "computed";
  const std::string name = GetParam();
  const std::string html = ::tests::ReadFileText(dir / (name + ".html"));
  TComputedDocument doc(platform::Utf8ToString(html));
  ASSERT_GT(doc.Count, 5);
  const std::string dump = DumpComputedStyles(&doc.Root());
  const std::filesystem::path expected = dir / (name + ".dump");
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ComputedStyleDump, testing::Values("article", "lists", "bidi", "legacy"));

}  // namespace
}  // namespace vyk::tests
