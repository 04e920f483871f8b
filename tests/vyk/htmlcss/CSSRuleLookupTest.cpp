// Rule lookup: the declarations that match an element come back from the user-agent,
// document and element sheets in cascade order, on trees parsed from HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/vyk/htmlcss/SelectorFixture.h"
#include "vyk/htmlcss/CSSSection.h"
#include "vyk/htmlcss/CSSStyleSheet.h"
#include "vyk/htmlcss/CSSWeightList.h"

namespace vyk::tests {
namespace {

const char16_t kPage[] =
    u"<html><body>"
    u"<div id=d><section><p id=deep class='a a'>x</p></section><p id=near class=x>y</p></div>"
    u"<h1 id=h>t</h1> text <!-- c --> <p id=after>z</p><span></span><p id=later>w</p>"
    u"<q id=quote>q</q>"
    u"</body></html>";

// The three origins as the element style computation consults them.
struct TCascade {
  explicit TCascade(const String& UserAgentText, const String& AuthorText) {
    UserAgent.SelectorCounter = 0;
    UserAgent.UserAgent = true;
    UserAgent.Parse(UserAgentText, 0);
    Author.Parse(AuthorText);
  }
  // The list for element Id, with its style attribute and hints in an own sheet.
  void Collect(TStyledDocument& Doc, std::u16string_view Id, const String& Style = u"", const String& Hint = u"") {
    TStyledHTMLNode* e = Doc.ById(Id);
    List.Clear();
    UserAgent.GetElementSelectors(e, List, UserAgent.Main.get(), 0);
    Author.GetElementSelectors(e, List, Author.Main.get(), 0);
    if (!Style.empty() || !Hint.empty()) {
      Own = std::make_unique<TCSSStyleSheet>();
      Own->ParseHint(Hint, true);
      Own->ParseValues(Style, CSSStyleAttributeWeight);
      Own->GetAllSelectors(List);
    }
  }
  // "name:value" of each entry, with its weight and order number.
  std::string Entries() const {
    std::string out;
    for (int32_t i = 0; i < List.Count(); ++i) {
      const TCSSValue* v = List.ValueAt(i);
      char key[40];
      std::snprintf(key, sizeof key, " %08X/%u", List.WeightAt(i), List.OrderAt(i));
      out += (out.empty() ? "" : ", ") + U8(v->Name) + ":" + U8(v->Tokens.empty() ? u"" : v->Tokens[0].Name) + key;
    }
    return out;
  }
  // The value applying the list from first to last leaves for Name.
  std::string Winner(std::u16string_view Name) const {
    std::string out = "(none)";
    for (int32_t i = 0; i < List.Count(); ++i)
      if (List.ValueAt(i)->Name == Name) out = U8(List.ValueAt(i)->Tokens[0].Name);
    return out;
  }

  TCSSStyleSheet UserAgent, Author;
  std::unique_ptr<TCSSStyleSheet> Own;
  TCSSWeightList List;
};

struct TLookupCase {
  const char16_t* UserAgent;
  const char16_t* Author;
  const char16_t* Id;
  const char16_t* Style;
  const char16_t* Hint;
  const char* Entries;
};

const TLookupCase kLookupCases[] = {
    // user-agent against a universal author rule: both weigh 0, the author's number wins
    {u"p { color: red }", u"* { color: blue }", u"near", u"", u"",
     "color:red 00000000/1, color:blue 00000000/10001"},
    // the style attribute against an important id rule
    {u"", u"#near { color: blue !important }", u"near", u"color: red", u"",
     "color:red FF000000/10001, color:blue FF000101/10001"},
    // an important user-agent value and the style attribute: equal weights, order decides
    {u"p { color: green !important }", u"", u"near", u"color: red", u"",
     "color:green FF000000/1, color:red FF000000/10001"},
    // hints sit between the user-agent and the author rules
    {u"p { color: green }", u"p { color: blue }", u"near", u"", u"color: red",
     "color:green 00000000/1, color:red 00000000/5000, color:blue 00000001/10001"},
    // hints weigh 0 even when important
    {u"", u"* { color: blue !important }", u"near", u"", u"color: red !important",
     "color:red 00000000/5000, color:blue FF000001/10001"},
    // the class given twice brings each declaration once
    {u"", u".a { color: red }", u"deep", u"", u"", "color:red 00000010/10001"},
    // combinators across sections and text nodes
    {u"", u"div > p { color: red } div p { color: blue }", u"deep", u"", u"", "color:blue 00000002/10002"},
    {u"", u"div > p { color: red }", u"near", u"", u"", "color:red 00000002/10001"},
    {u"", u"h1 + p { color: red } h1 ~ p { color: blue }", u"after", u"", u"",
     "color:red 00000002/10001, color:blue 00000002/10002"},
    {u"", u"h1 + p { color: red } h1 ~ p { color: blue }", u"later", u"", u"", "color:blue 00000002/10002"},
    {u"", u"p:not(.x) { color: red } p { margin-top: 1px }", u"near", u"", u"", "margin-top:1px 00000001/10002"},
    // id, class, attribute and pseudo-class buckets all reach the element
    {u"", u"[class] { color: red } #near { color: blue } .x { color: green }", u"near", u"", u"",
     "color:red 00000010/10001, color:green 00000010/10003, color:blue 00000100/10002"},
};

TEST(CSSRuleLookup, GathersTheTableInCascadeOrder) {
  TStyledDocument doc(kPage);
  for (const TLookupCase& c : kLookupCases) {
    SCOPED_TRACE(U8(c.Author) + " at " + U8(c.Id));
    TCascade cascade(c.UserAgent, c.Author);
    cascade.Collect(doc, c.Id, c.Style, c.Hint);
    EXPECT_EQ(cascade.Entries(), c.Entries);
  }
}

TEST(CSSRuleLookup, ExcludedMediaIsSkippedWithoutReparsing) {
  TStyledDocument doc(kPage);
  TCascade cascade(u"", u"@media print { p { color: red } } p { margin-top: 0 }");
  cascade.Author.TestMediaSets(cmScreen, 800, 800, 600, 600);
  cascade.Collect(doc, u"near");
  EXPECT_EQ(cascade.Winner(u"color"), "(none)");
  cascade.Author.TestMediaSets(cmPrint, 800, 800, 600, 600);
  cascade.Collect(doc, u"near");
  EXPECT_EQ(cascade.Winner(u"color"), "red");
}

TEST(CSSRuleLookup, PseudoElementRulesAreFoundBeforeStyling) {
  TStyledDocument doc(kPage);
  TCascade cascade(u"", u"@media print { q:before { content: 'x' } } p::after { content: 'y' }");
  cascade.Author.TestMediaSets(cmScreen, 800, 800, 600, 600);
  TCSSPseudo pseudo = 0;
  cascade.Author.GetElementPseudoClasses(doc.ById(u"quote"), pseudo);
  EXPECT_EQ(pseudo, CSSPseudoBit(pcBefore));
  pseudo = 0;
  cascade.Author.GetElementPseudoClasses(doc.ById(u"near"), pseudo);
  EXPECT_EQ(pseudo, CSSPseudoBit(pcAfter));
  // The ::after rule is found through the After map with the pseudo-element asked for.
  cascade.List.Clear();
  cascade.Author.GetElementSelectors(doc.ById(u"near"), cascade.List, cascade.Author.After.get(), CSSPseudoBit(pcAfter));
  EXPECT_EQ(cascade.Winner(u"content"), "y");
  cascade.List.Clear();
  cascade.Author.GetElementSelectors(doc.ById(u"near"), cascade.List, cascade.Author.Main.get(), 0);
  EXPECT_EQ(cascade.List.Count(), 0);
}

// Ancestors of several kinds, so chains that need them can be found or dropped.
const char16_t kNestedPage[] =
    u"<html><body class='Outer wide'><div id=box class=frame><section lang=en><ul>"
    u"<li id=item class='x Y'><span id=leaf>t</span></li></ul></section></div>"
    u"<p id=other><span id=lone>u</span></p></body></html>";

struct TChainCase {
  const char16_t* Selector;
  const char16_t* Id;
  bool Matches;
};

const TChainCase kChainCases[] = {
    {u"div span", u"leaf", true},
    {u"DIV span", u"leaf", true},  // type selectors fold case like tags do
    {u"#box span", u"leaf", true},
    {u"#BOX span", u"leaf", false},  // ids do not
    {u".frame span", u"leaf", true},
    {u".Outer span", u"leaf", true},
    {u".outer span", u"leaf", false},
    {u"body.wide div li > span", u"leaf", true},
    {u"html body div section ul li span", u"leaf", true},  // more ancestors than the filter keeps
    {u"html body div section ul table span", u"leaf", false},
    {u"* span", u"leaf", true},
    {u"* > span", u"leaf", true},
    {u"[lang] span", u"leaf", true},
    {u"[lang=fr] span", u"leaf", false},
    {u"section:not(.x) span", u"leaf", true},
    {u"li:not(.x) span", u"leaf", false},
    {u"div.frame > ul span", u"leaf", false},
    {u"section > ul > li > span", u"leaf", true},
    {u"p span", u"leaf", false},
    {u"p span", u"lone", true},
    {u"#other > span", u"lone", true},
    {u"div ~ p span", u"lone", true},  // the sibling part is tested by the walk alone
    {u"section ~ p span", u"lone", false},
    {u"table span", u"leaf", false},
    {u"span", u"leaf", true},
};

TEST(CSSRuleLookup, ChainsNeedingAncestorsAreFoundExactlyWhenTheyMatch) {
  TStyledDocument doc(kNestedPage);
  for (const TChainCase& c : kChainCases) {
    SCOPED_TRACE(U8(c.Selector) + " at " + U8(c.Id));
    TCascade cascade(u"", String(c.Selector) + u" { color: red }");
    cascade.Collect(doc, c.Id);
    EXPECT_EQ(cascade.Winner(u"color"), c.Matches ? "red" : "(none)");
    EXPECT_EQ(doc.Matches(c.Selector, c.Id), c.Matches);
  }
}

TEST(CSSAncestorFilter, DropsOnlyChainsWhoseAncestorsAreMissing) {
  TStyledDocument doc(kNestedPage);
  TCSSAncestorFilter filter;
  filter.Fill(doc.ById(u"leaf"));
  for (const char16_t* text : {u"div span", u"#box .x span", u"ul > li span", u"span", u"p + span"}) {
    TReadSelectors read(text);
    EXPECT_TRUE(filter.MayMatch(read.First())) << U8(text);
  }
  for (const char16_t* text : {u"table span", u"#other span", u".nothing span", u"div p > span"}) {
    TReadSelectors read(text);
    EXPECT_FALSE(filter.MayMatch(read.First())) << U8(text);
  }
}

TEST(CSSAncestorFilter, ScopesOfTheStylingWalkAgreeWithAFreshFill) {
  TStyledDocument doc(kNestedPage);
  TStyledHTMLNode* leaf = doc.ById(u"leaf");
  TStyledHTMLNode* li = leaf->StyledParent();
  TStyledHTMLNode* ul = li->StyledParent();
  TStyledHTMLNode* section = ul->StyledParent();
  TStyledHTMLNode* box = section->StyledParent();
  TCSSAncestorFilter fresh;
  fresh.Fill(leaf);
  {
    const TCSSAncestorScope a(box);
    EXPECT_EQ(TCSSAncestorScope::For(doc.ById(u"lone")), nullptr);  // not a child of the scope's node
    const TCSSAncestorScope b(section), c(ul), d(li);
    const TCSSAncestorFilter* kept = TCSSAncestorScope::For(leaf);
    ASSERT_NE(kept, nullptr);
    for (const TChainCase& k : kChainCases) {
      if (std::u16string_view(k.Id) != u"leaf") continue;
      SCOPED_TRACE(U8(k.Selector));
      TReadSelectors read(k.Selector);
      EXPECT_EQ(kept->MayMatch(read.First()), fresh.MayMatch(read.First()));
      TCascade cascade(u"", String(k.Selector) + u" { color: red }");
      cascade.Collect(doc, k.Id);
      EXPECT_EQ(cascade.Winner(u"color"), k.Matches ? "red" : "(none)");
    }
  }
  EXPECT_EQ(TCSSAncestorScope::For(leaf), nullptr);
}

TEST(CSSRuleLookup, KeyframeStepsComeAboveEveryRule) {
  TCSSStyleSheet sheet;
  sheet.Parse(u"@keyframes k { from { width: 0 } to { width: 10px; height: 2px } }");
  TCSSWeightList list;
  sheet.GetAnimationSelectors(u"k", 1, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.WeightAt(0), CSSImportantWeight);
  EXPECT_EQ(list.OrderAt(0), 0u);
  sheet.GetAnimationSelectors(u"k", 2, list);
  sheet.GetAnimationSelectors(u"other", 0, list);
  EXPECT_EQ(list.Count(), 2);
}

TEST(CSSWeightList, InsertsByWeightThenOrderOnce) {
  TCSSValue v[6];
  TCSSWeightList list;
  list.AddValue(5, 10, &v[0]);
  list.AddValue(0xFF000000u, 3, &v[1]);
  list.AddValue(5, 2, &v[2]);
  list.AddValue(1, 99, &v[3]);
  list.AddValue(5, 10, &v[4]);
  list.AddValue(5, 10, &v[0]);
  list.AddValue(0xFFFFFFFFu, 0, &v[5]);
  const TCSSValue* expected[] = {&v[3], &v[2], &v[0], &v[4], &v[1], &v[5]};
  ASSERT_EQ(list.Count(), 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list.ValueAt(i), expected[i]) << i;
  EXPECT_EQ(list.WeightAt(5), 0xFFFFFFFFu);
}

// Which adds of one value are kept: a value is dropped when it is already there with the
// same weight and an order number not above the new one's; at another weight, or before
// the order of every entry of it, it goes in again. Each step is (weight, order, value).
struct TWeightListCase {
  const char* Name;
  std::vector<std::array<uint32_t, 3>> Adds;
  const char* Expected;  // "value@weight/order" of every entry in list order
};

TEST(CSSWeightList, KeepsOrDropsRepeatedValuesByWeightAndOrder) {
  const TWeightListCase cases[] = {
      {"the same add twice", {{5, 10, 0}, {5, 10, 0}}, "0@5/10"},
      {"again at a later order", {{5, 10, 0}, {5, 11, 0}}, "0@5/10"},
      {"again at an earlier order", {{5, 10, 0}, {5, 9, 0}}, "0@5/9 0@5/10"},
      {"again at another weight", {{5, 10, 0}, {6, 10, 0}, {4, 10, 0}}, "0@4/10 0@5/10 0@6/10"},
      {"a later duplicate behind another value", {{5, 10, 0}, {5, 10, 1}, {5, 12, 0}}, "0@5/10 1@5/10"},
      {"an earlier add then its duplicate", {{5, 12, 1}, {5, 9, 0}, {5, 10, 0}}, "0@5/9 1@5/12"},
      {"equal keys keep the order of adding", {{5, 10, 2}, {5, 10, 1}, {5, 10, 0}}, "2@5/10 1@5/10 0@5/10"},
      {"the duplicate check looks past other weights",
       {{5, 10, 0}, {7, 10, 1}, {3, 10, 2}, {5, 10, 0}, {7, 10, 1}}, "2@3/10 0@5/10 1@7/10"},
  };
  for (const TWeightListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Small lists, lists whose values fill most bits of the list's value hash (so the
    // search for a copy runs and finds none), and long runs of one weight (filler values
    // of weight 5 added first).
    for (const int32_t filler : {0, 40, 100}) {
      SCOPED_TRACE(filler);
      std::vector<TCSSValue> values(3 + filler);
      TCSSWeightList list;
      for (int32_t i = 0; i < filler; ++i) list.AddValue(5, 1, &values[3 + i]);
      for (const auto& [weight, order, value] : c.Adds) list.AddValue(weight, order, &values[value]);
      std::string got;
      for (int32_t i = 0; i < list.Count(); ++i) {
        const auto index = list.ValueAt(i) - values.data();
        if (index >= 3) continue;
        got += (got.empty() ? "" : " ") + std::to_string(index) + "@" + std::to_string(list.WeightAt(i)) + "/" +
               std::to_string(list.OrderAt(i));
      }
      EXPECT_EQ(got, c.Expected);
      EXPECT_EQ(list.Count() - filler, std::count(c.Expected, c.Expected + std::strlen(c.Expected), '@'));
      // A cleared list forgets what it held.
      list.Clear();
      list.AddValue(5, 10, &values[0]);
      EXPECT_EQ(list.Count(), 1);
    }
  }
}

}  // namespace
}  // namespace vyk::tests
