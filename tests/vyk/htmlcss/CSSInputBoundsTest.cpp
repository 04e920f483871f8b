// Hostile style input whose cost must stay in proportion to its size: long var() chains
// are styled in time linear in the chain, with the links past the depth limit invalid,
// and style sheets longer than the limit are refused with an error that names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmlcss/ComputedStyleFixture.h"
#include "vyk/htmlcss/CSSParser.h"
#include "vyk/htmlcss/CSSSection.h"

namespace vyk::tests {
namespace {

// "--v0: 5px; --v1: var(--v0); ... --vN-1: var(--vN-2)".
String ChainDeclarations(int32_t Count) {
  std::string css = "--v0: 5px;";
  for (int32_t i = 1; i < Count; ++i) css += " --v" + std::to_string(i) + ": var(--v" + std::to_string(i - 1) + ");";
  return platform::Utf8ToString(css);
}

std::u16string VarName(int32_t Index) { return u"--v" + platform::Utf8ToString(std::to_string(Index)); }

// 20,000 links took seconds while each link's lookup searched every custom property of
// the element; the lookup is now by name, so this runs in a fraction of a second.
TEST(CSSVarChain, LongChainsSettleUpToTheDepthLimit) {
  constexpr int32_t kLinks = 20000;
  TComputedDocument doc(u"<div><p id=a>x</p></div>",
                        u"p { " + ChainDeclarations(kLinks) + u" margin-left: var(--v10) }");
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ComputedValue(e, u"margin-left"), "5");
  EXPECT_EQ(ComputedValue(e, VarName(1)), "5px");
  EXPECT_EQ(ComputedValue(e, VarName(CSSMaxVarDepth)), "5px");
  EXPECT_EQ(ComputedValue(e, VarName(CSSMaxVarDepth + 1)), "(none)");
  EXPECT_EQ(ComputedValue(e, VarName(kLinks - 1)), "(none)");
}

// A child reads its parent's settled values: the chain goes on from where the parent's
// stopped, with the same limit counted afresh.
TEST(CSSVarChain, ChildrenReadTheSettledValuesOfTheirParent) {
  TComputedDocument doc(u"<div id=d><p id=a>x</p></div>",
                        u"div { " + ChainDeclarations(3000) + u" } p { --w: var(--v30); margin-left: var(--w) }");
  TStyledHTMLNode* e = doc.ById(u"a");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ComputedValue(e, u"--w"), "5px");
  EXPECT_EQ(ComputedValue(e, u"margin-left"), "5");
  EXPECT_EQ(ComputedValue(e, VarName(2999)), "(none)");
}

// A block that names each of 20,000 properties twice keeps one value per name: the later
// one, placed by its second naming, unless only the earlier one is important. Each
// repeat passed over the block and moved the values behind the replaced one.
TEST(CSSRepeatedNames, LongBlocksKeepOneValuePerNameInLinearTime) {
  constexpr int32_t kNames = 20000;
  std::string css = "p {";
  for (int32_t i = 0; i < kNames; ++i)
    css += " --v" + std::to_string(i) + ": 1px" + (i % 3 == 0 ? " !important;" : ";");
  for (int32_t i = 0; i < kNames; ++i) css += " --v" + std::to_string(i) + ": 2px;";
  css += " }";
  TCSSParser parser(platform::Utf8ToString(css), true);
  ASSERT_TRUE(parser.ReadRule());
  const auto& values = parser.Section->Values;
  ASSERT_EQ(values.size(), size_t(kNames));
  // The important ones first, in their order, then the rest in the order of their repeat.
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < kNames; i += 3) expected.push_back(i);
  for (int32_t i = 0; i < kNames; ++i)
    if (i % 3 != 0) expected.push_back(i);
  for (size_t k = 0; k < values.size(); ++k) {
    const int32_t i = expected[k];
    ASSERT_EQ(values[k].NameToken.Name, VarName(i)) << k;
    ASSERT_EQ(StyleU8(values[k].Tokens[0].Name), i % 3 == 0 ? "1px" : "2px") << k;
    ASSERT_EQ(values[k].Important, i % 3 == 0) << k;
  }
}

// Names of a few letters, repeated once a block is long enough to be indexed and after
// its values have moved: the replacement rule holds for them as for long names.
TEST(CSSRepeatedNames, ShortNamesInALongBlockAreReplacedToo) {
  std::string css = "p {";
  for (int32_t i = 0; i < 40; ++i) css += " --a" + std::to_string(i) + ": 1px;";
  css += " top: 1px; gap: 2px !important; top: 3px; gap: 4px; --a5: 9px; GAP: 5px }";
  TCSSParser parser(platform::Utf8ToString(css), true);
  ASSERT_TRUE(parser.ReadRule());
  std::vector<std::string> got;
  for (const TCSSValue& v : parser.Section->Values)
    got.push_back(StyleU8(v.NameToken.Name) + "=" + StyleU8(v.Tokens[0].Name) + (v.Important ? "!" : ""));
  std::vector<std::string> expected;
  for (int32_t i = 0; i < 40; ++i)
    if (i != 5) expected.push_back("--a" + std::to_string(i) + "=1px");
  for (const char* tail : {"gap=2px!", "top=3px", "--a5=9px", "GAP=5px"}) expected.push_back(tail);
  EXPECT_EQ(got, expected);
}

// A sheet takes at most MaxLength code units over all its Parse calls; text past that is
// refused whole, with the limit in the message, and what the sheet holds stays.
TEST(CSSSheetSize, TextPastTheLimitIsRefusedWhole) {
  TCSSStyleSheet sheet;
  sheet.MaxLength = 100;
  const String first = u"p { color: red }";  // 16
  sheet.Parse(first);
  ASSERT_EQ(sheet.Sections().Count(), 1);
  const String second(85, u' ');
  try {
    sheet.Parse(second + u"a{b:c}");
    FAIL() << "a text past the limit was taken";
  } catch (const ECSSSheetTooLarge& e) {
    EXPECT_EQ(StyleU8(e.Message()), "The style sheet is too large: 107 characters; the limit is 100.");
  }
  EXPECT_EQ(sheet.Sections().Count(), 1);
  // What still fits is taken, up to the limit exactly.
  sheet.Parse(String(78, u' ') + u"a{b:c}");
  EXPECT_EQ(sheet.Sections().Count(), 2);
  EXPECT_THROW(sheet.Parse(u"i{b:c}"), ECSSSheetTooLarge);
  // The same for a text the caller keeps.
  const String past = u"i{b:c}";
  EXPECT_THROW(sheet.Parse(past), ECSSSheetTooLarge);
  EXPECT_EQ(sheet.Sections().Count(), 2);
  EXPECT_THROW(sheet.ParseValues(u"color: red"), ECSSSheetTooLarge);
  // A cleared sheet starts afresh.
  sheet.Clear();
  sheet.Parse(first);
  EXPECT_EQ(sheet.Sections().Count(), 1);
}

// The named limit holds without any setting: a document's sheet of more text is refused
// before any of it is read.
TEST(CSSSheetSize, TheDefaultLimitIsCSSMaxSheetLength) {
  TCSSStyleSheet sheet;
  EXPECT_EQ(sheet.MaxLength, CSSMaxSheetLength);
  String text(CSSMaxSheetLength, u' ');
  text += u"p{color:red}";
  TComputedDocument doc(u"<p>x</p>");
  try {
    doc.Doc->ParseStyles(text);
    FAIL() << "a sheet past the limit was taken";
  } catch (const ECSSSheetTooLarge& e) {
    EXPECT_NE(StyleU8(e.Message()).find("the limit is " + std::to_string(CSSMaxSheetLength)), std::string::npos);
  }
}

}  // namespace
}  // namespace vyk::tests
