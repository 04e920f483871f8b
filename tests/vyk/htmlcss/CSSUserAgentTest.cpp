// The user-agent and default style sheets: their texts parse whole, with pinned rule and
// selector counts and their low order numbers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"

namespace vyk::tests {
namespace {

int32_t SelectorCount(const TCSSStyleSheet& Sheet) {
  int32_t n = 0;
  for (int32_t i = 0; i < Sheet.Sections().Count(); ++i)
    n += static_cast<TCSSSection*>(Sheet.Sections().Get(i))->Selectors.Count();
  return n;
}

TEST(CSSUserAgent, TheSheetHasItsRulesAndNumbers) {
  TCSSStyleSheet* sheet = UserAgentStyleSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(UserAgentStyleSheet(), sheet);
  EXPECT_TRUE(sheet->UserAgent);
  EXPECT_EQ(sheet->Sections().Count(), 88);
  EXPECT_EQ(SelectorCount(*sheet), 194);
  EXPECT_EQ(sheet->SelectorCounter, 194u);
  const auto* first = static_cast<TCSSSection*>(sheet->Sections().Get(0));
  EXPECT_EQ(U8(SelectorToText(first->Selectors.Items(0))), ":Link");
  EXPECT_EQ(first->Selectors.Items(0)->OrderNumber, 1u);
  EXPECT_EQ(first->Selectors.Items(0)->Weight, 0u);
  const auto* last = static_cast<TCSSSection*>(sheet->Sections().Get(87));
  EXPECT_EQ(last->Selectors.Items(3)->OrderNumber, 194u);
  // Every selector is filed somewhere.
  std::vector<String> classes;
  sheet->GetAllClasses(classes);
  EXPECT_EQ(classes, std::vector<String>{u"footnote"});
}

TEST(CSSUserAgent, TheTextIsKeptAsWritten) {
  EXPECT_NE(UserAgentStyleText.find(u"_body            { margin: 8px }"), std::u16string_view::npos);
  EXPECT_NE(UserAgentStyleText.find(u"apadding-bottom: -1px;"), std::u16string_view::npos);
  EXPECT_NE(UserAgentStyleText.find(u"summary:before {content:\\25B8;}"), std::u16string_view::npos);
  // The unknown property stays as written but gives the cascade nothing.
  TCSSStyleSheet* sheet = UserAgentStyleSheet();
  bool found = false;
  for (int32_t i = 0; i < sheet->Sections().Count(); ++i) {
    auto* s = static_cast<TCSSSection*>(sheet->Sections().Get(i));
    if (s->Selectors.Count() != 1 || SelectorToText(s->Selectors.Items(0)) != u"hr") continue;
    found = true;
    EXPECT_NE(s->ItembyName(u"apadding-bottom"), nullptr);
    EXPECT_TRUE(s->CompiledValuebyName(u"apadding-bottom").empty());
    EXPECT_NE(s->ItembyName(u"margin-bottom"), nullptr);
  }
  EXPECT_TRUE(found);
}

TEST(CSSUserAgent, TheDefaultSheetNumbersFrom101) {
  TCSSStyleSheet* sheet = DefaultStyleSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(SelectorCount(*sheet), 6);
  const auto* first = static_cast<TCSSSection*>(sheet->Sections().Get(0));
  EXPECT_EQ(first->Selectors.Items(0)->OrderNumber, 101u);
  TCSSStyleSheet document;
  document.Parse(u"p { color: red }");
  document.Assign(*sheet);
  EXPECT_EQ(first->Selectors.Items(0)->OrderNumber, 101u);
}

TEST(CSSUserAgent, ThreadsShareOneSheet) {
  std::vector<TCSSStyleSheet*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = UserAgentStyleSheet(); });
  for (std::thread& t : threads) t.join();
  for (TCSSStyleSheet* s : seen) EXPECT_EQ(s, seen[0]);
}

}  // namespace
}  // namespace vyk::tests
