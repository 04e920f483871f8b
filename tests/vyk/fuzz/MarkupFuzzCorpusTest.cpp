// Replays the markup parsers' fuzz corpora (garbled, truncated and deeply nested
// documents, and every input the fuzzers found a fault with) through the fuzz
// targets' own entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/MarkupFuzzEntry.h"
#include "tests/support/TestSupport.h"

namespace vyk::tests {
namespace {

using TCorpus = ::tests::TFuzzCorpus;

class MarkupFuzzCorpus : public ::testing::TestWithParam<TCorpus> {};

TEST_P(MarkupFuzzCorpus, EveryFileKeepsTheInvariants) {
  EXPECT_GE(::tests::ReplayFuzzCorpus(::tests::DataDir() / "fuzz" / GetParam().Folder, GetParam().Entry), 8);
}

INSTANTIATE_TEST_SUITE_P(Parsers, MarkupFuzzCorpus,
                         ::testing::Values(TCorpus{"html", fuzz::HtmlTreeForFuzzing},
                                           TCorpus{"xml", fuzz::XmlTreeForFuzzing},
                                           TCorpus{"json", fuzz::JsonForFuzzing},
                                           TCorpus{"sax", fuzz::SaxForFuzzing}),
                         [](const auto& info) { return std::string(info.param.Folder); });

// The deepest element holding children, counted from the parse root (its children are 1).
int32_t DeepestParent(const THtNode* Root) {
  int32_t deepest = 0;
  std::vector<std::pair<const THtNode*, int32_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (node->Count() > 0 && depth > deepest) deepest = depth;
    for (int32_t i = 0; i < node->Count(); ++i) stack.emplace_back(node->GetNode(i), depth + 1);
  }
  return deepest;
}

// A p met in a table implies a row and a cell: both count towards the depth limit, near
// the limit the table is closed instead of making rows that hand the p back (this hung),
// and an answer closing the implied cell ends at the table (this dropped the rest of the
// document).
TEST(MarkupFuzzFindings, ImpliedTableCellsKeepTheDepthLimitAndTheText) {
  struct TCase {
    const char16_t* Unit;
    int Repeat;
    const char16_t* Tail;
    const char* Text;
  };
  const TCase cases[] = {
      {u"<table><p>", 300, u"x", "x"},       // a chain of implied cells
      {u"<div>", 253, u"<table><p>x", "x"},  // the table just above the limit
      {u"<div>", 254, u"<table><p>x", "x"},  // its cell would lie past the limit
      {u"<div>", 255, u"<table><p>x", "x"},
      {u"<div>", 1, u"<table><p>a<td>b</table>c</div>d", "abcd"},
  };
  for (const TCase& c : cases) {
    platform::String html;
    for (int i = 0; i < c.Repeat; ++i) html += c.Unit;
    html += c.Tail;
    THtmlNode root;
    root.Parse(html, false);
    const std::string label = platform::StringToUtf8(c.Unit) + " x" + std::to_string(c.Repeat);
    EXPECT_LE(DeepestParent(&root), fuzz::kHtmlMaxTreeDepth) << label;
    EXPECT_EQ(platform::StringToUtf8(root.TextContent()), c.Text) << label;
  }
}

}  // namespace
}  // namespace vyk::tests
