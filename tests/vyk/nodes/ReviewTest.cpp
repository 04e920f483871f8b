// Review checks of the node tree: the general float form and the sibling chain
// after each kind of edit a node offers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/HtNode.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {
namespace {

using testing::Chain;
using testing::Dump;
using testing::El;
using testing::Text;
using testing::U8;

TEST(HtNodeReview, SetFloatKeepsFifteenSignificantDigits) {
  THtNode node;
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> cases[] = {
      // Rounding to 15 digits carries into a 16th place before the point: exponent form.
      {999999999999999.9, "1E15"},
      {-999999999999999.9, "-1E15"},
      {999999999999999.0, "999999999999999"},
      // Small plain values keep all 15 significant digits.
      {0.0000123456789012345, "0.0000123456789012345"},
      {0.000123456789012345, "0.000123456789012345"},
      {1.5e15, "1.5E15"},
      {100, "100"},
      {-0.5, "-0.5"},
      {std::nan(""), "NAN"},
      {inf, "INF"},
      {-inf, "-INF"},
  };
  for (const auto& [value, text] : cases) {
    node.SetFloat(u"g", value);
    EXPECT_EQ(U8(node.GetAttribute(u"g")), text) << value;
  }
}

TEST(HtNodeReview, GetFloatReadsBackEveryGeneralFormExactly) {
  THtNode node;
  // Values with at most 15 significant digits come back as the same double.
  for (double value : {1e20, 1.5e-7, -1.5e-7, 0.1, 0.12345678, 123456789012345.0, 1.5e15, 1e-300, 1.7e308,
                       0.0000125, -2.25, 0.0}) {
    node.SetFloat(u"g", value);
    EXPECT_EQ(node.GetFloat(u"g"), value) << U8(node.GetAttribute(u"g"));
  }
  // Longer values come back as the double nearest to the 15 digits written.
  for (double value : {1.0 / 3, 2.0 / 3 * 1e-9, 1e20 / 7}) {
    node.SetFloat(u"g", value);
    const std::string text = U8(node.GetAttribute(u"g"));
    EXPECT_EQ(node.GetFloat(u"g"), std::strtod(text.c_str(), nullptr)) << text;
    EXPECT_NEAR(node.GetFloat(u"g"), value, std::fabs(value) * 1e-14) << text;
  }
  const double inf = std::numeric_limits<double>::infinity();
  node.SetFloat(u"g", inf);
  EXPECT_EQ(node.GetFloat(u"g"), inf);
  node.SetFloat(u"g", -inf);
  EXPECT_EQ(node.GetFloat(u"g"), -inf);
  node.SetFloat(u"g", std::nan(""));
  EXPECT_TRUE(std::isnan(node.GetFloat(u"g")));
  // Other texts keep the lenient reading.
  const std::pair<const char16_t*, double> lenient[] = {
      {u"1,5", 1.5}, {u" 2.5", 2.5}, {u"12px", 0}, {u"", 0}, {u"1e+3", 0}, {u"nan", 0}, {u"1E999", 0}};
  for (const auto& [text, value] : lenient) {
    node.SetAttr(u"g", text);
    EXPECT_EQ(node.GetFloat(u"g"), value) << U8(text);
  }
  // The plain float reader stays lenient too.
  node.SetAttr(u"g", u"0.12345678");
  EXPECT_DOUBLE_EQ(node.GetAttrF(u"g"), 0.1234567);
}

TEST(HtNodeReview, EveryEditKeepsTheSiblingChain) {
  THtNode root;
  THtNode* body = El(&root, u"body");
  THtNode* table = El(body, u"table");
  THtNode* a = El(body, u"a");
  THtNode* tr = El(table, u"tr");
  El(table, u"div");
  El(tr, u"td");
  El(tr, u"p");
  Text(body, u"t");
  struct Step {
    const char* What;
    std::function<void()> Do;
    const char* BodyChain;
  };
  const Step steps[] = {
      // The row is cleaned when the walk reaches it, so its p leaves before the div.
      {"fix table", [&] { table->FixTableContent(); }, "table>a>\"t\">p>div"},
      {"exchange", [&] { body->Exchange(table, a); }, "a>table>\"t\">p>div"},
      {"delete middle", [&] { body->DeleteChild(body->GetNode(2)); }, "a>table>p>div"},
      {"delete last", [&] { body->DeleteChild(body->LastChild()); }, "a>table>p"},
      {"add child", [&] { El(body, u"q"); }, "a>table>p>q"},
      {"move", [&] { body->GetNodes()->Move(3, 0); }, "q>a>table>p"},
      // All keys equal: the order is the quicksort's own, the chain must follow it.
      {"sort", [&] { body->GetNodes()->SortbyAttr(u"x", scCaseSensitive, true); }, nullptr},
  };
  for (const auto& step : steps) {
    step.Do();
    const std::string chain = Chain(body);
    if (step.BodyChain) {
      EXPECT_EQ(chain, step.BodyChain) << step.What;
    }
    EXPECT_EQ(chain.find("broken"), std::string::npos) << step.What << ": " << chain;
    EXPECT_EQ(Chain(table), "tr") << step.What;
    EXPECT_EQ(Chain(tr), "td") << step.What;
  }
  body->DeleteAllChildren();
  El(body, u"x");
  El(body, u"y");
  EXPECT_EQ(Chain(body), "x>y");
  EXPECT_EQ(Dump(&root), "body\n  x\n  y\n");
}

}  // namespace
}  // namespace vyk
