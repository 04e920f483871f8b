// Fixture documents with generated content: the computed style of every element and
// generated box, as a readable dump, equals the dump checked in beside the document.
// Set VYK_UPDATE_DUMPS=1 to write the dumps afresh after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"
#include "tests/vyk/htmldraw/ElementFixture.h"

namespace vyk::tests {
namespace {

class ElementStyleDump : public testing::TestWithParam<const char*> {};

TEST_P(ElementStyleDump, MatchesTheCheckedInDump) {
  const std::filesystem::path dir = ::tests::DataDir() / "htmldraw";
  const std::string name = GetParam();
  TTestDocument doc(platform::Utf8ToString(::tests::ReadFileText(dir / (name + ".html"))));
  const std::string dump = DumpElementStyles(doc.Doc.get());
  const std::filesystem::path expected = dir / (name + ".dump");
  if (const char* update = std::getenv("VYK_UPDATE_DUMPS"); update && *update == '1')
    ::tests::WriteFileText(expected, dump);
  EXPECT_EQ(dump, ::tests::ReadFileText(expected));
  // A second pass over the same tree changes nothing: counters, quotes and boxes settle.
  doc.Restyle();
  EXPECT_EQ(DumpElementStyles(doc.Doc.get()), dump);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ElementStyleDump, testing::Values("generated-content"));

}  // namespace
}  // namespace vyk::tests
