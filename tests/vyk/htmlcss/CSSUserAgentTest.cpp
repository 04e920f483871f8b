// The user-agent and default style sheets: their texts parse whole, with pinned rule and
// selector counts and their low order numbers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSUserAgent.h"
#include "vyk/htmlcss/CSSWeightList.h"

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
  // Two more than the design's 194: reset and plain input buttons share the submit
  // button's padding rule.
  EXPECT_EQ(SelectorCount(*sheet), 196);
  EXPECT_EQ(sheet->SelectorCounter, 196u);
  const auto* first = static_cast<TCSSSection*>(sheet->Sections().Get(0));
  EXPECT_EQ(U8(SelectorToText(first->Selectors.Items(0))), ":Link");
  EXPECT_EQ(first->Selectors.Items(0)->OrderNumber, 1u);
  EXPECT_EQ(first->Selectors.Items(0)->Weight, 0u);
  const auto* last = static_cast<TCSSSection*>(sheet->Sections().Get(87));
  EXPECT_EQ(last->Selectors.Items(3)->OrderNumber, 196u);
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

// The value the user-agent sheet, then the document's sheet leave for Name on element Id.
std::string Cascaded(TStyledDocument& Doc, TCSSStyleSheet* Document, std::u16string_view Id,
                     std::u16string_view Name) {
  TCSSWeightList list;
  TStyledHTMLNode* e = Doc.ById(Id);
  UserAgentStyleSheet()->GetElementSelectors(e, list, UserAgentStyleSheet()->Main.get(), 0);
  if (Document) Document->GetElementSelectors(e, list, Document->Main.get(), 0);
  std::string out = "(none)";
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.ValueAt(i)->Name == Name) {
      out.clear();
      for (const TCSSToken& t : list.ValueAt(i)->Tokens) out += U8(t.Name);
    }
  return out;
}

TEST(CSSUserAgent, GivesElementsTheirDefaultLook) {
  TStyledDocument doc(
      u"<html><body><p id=p1>a</p><table><tr><td><p id=p2>b</p></td></tr></table>"
      u"<ol id=lower type=a></ol><ol id=upper type=A></ol><input id=hidden type=hidden><option id=o>"
      u"<xbody id=x></xbody></body></html>");
  EXPECT_EQ(Cascaded(doc, nullptr, u"p1", u"margin-top"), "1em");
  EXPECT_EQ(Cascaded(doc, nullptr, u"p2", u"margin-top"), "1em");
  // Structural pseudo-classes come from the element's state.
  doc.SetState(u"p2", CSSPseudoBit(pcFirstChild) | CSSPseudoBit(pcLastChild));
  TCSSStyleSheet document;
  document.Assign(*DefaultStyleSheet());
  EXPECT_EQ(Cascaded(doc, &document, u"p2", u"margin-top"), "0px");
  EXPECT_EQ(Cascaded(doc, &document, u"p1", u"margin-top"), "1em");
  EXPECT_EQ(Cascaded(doc, nullptr, u"lower", u"list-style-type"), "lower-alpha");
  EXPECT_EQ(Cascaded(doc, nullptr, u"upper", u"list-style-type"), "upper-alpha");
  EXPECT_EQ(Cascaded(doc, nullptr, u"hidden", u"display"), "none");
  EXPECT_EQ(Cascaded(doc, nullptr, u"o", u"display"), "none");
  EXPECT_EQ(Cascaded(doc, nullptr, u"x", u"display"), "block");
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
