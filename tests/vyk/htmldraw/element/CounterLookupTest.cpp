// Counters of long sibling lists: a counter rule looks back over the siblings for the
// node that holds the counter. The answer kept from the last sibling ends the next walk,
// so a style pass over a long list costs its length, and the answers stay right when
// the list or its holders change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmlcss/CounterLookup.h"
#include "vyk/htmldraw/element/GeneratedContent.h"

namespace vyk::tests {
namespace {

String Paragraphs(int32_t Count) {
  String html;
  for (int32_t i = 0; i < Count; ++i) html += u"<p id=p" + platform::Utf8ToString(std::to_string(i)) + u">x</p>";
  return html;
}

TEST(CounterLookup, AStylePassOverALongListCostsItsLength) {
  // counter-increment and counter() on every paragraph looked back over all the
  // siblings before it: 20,000 paragraphs took 5.4 s against 0.35 s without the counter.
  struct TCase {
    const char* Name;
    const char16_t* Rules;
    // The text of the 1000th paragraph's ::before box.
    const char* Expected;
  };
  const TCase cases[] = {
      {"reset on the body", u"body { counter-reset: k } p { counter-increment: k } p::before { content: counter(k) }",
       "1000"},
      // Without a reset the first paragraph starts the counter and the others count on
      // from it; the walk is still short.
      {"no reset", u"p { counter-increment: k } p::before { content: '[' counter(k) ']' }", "[1000]"},
      {"reset on a first sibling",
       u"h1 { counter-reset: k 10 } p { counter-increment: k } p::before { content: counter(k) }", "1010"},
  };
  constexpr int32_t kCount = 3000;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int64_t start = HtCounterSearchSteps;
    TTestDocument doc(u"<style>" + String(c.Rules) + u"</style><body><h1>h</h1>" + Paragraphs(kCount) + u"</body>");
    EXPECT_LE(HtCounterSearchSteps - start, 20 * kCount);
    EXPECT_EQ(BoxContent(doc.ById(u"p999")->Before()), c.Expected);
  }
}

TEST(CounterLookup, ManyListsAskedInTurnEachKeepTheirAnswer) {
  // The answers were kept in a few slots picked by the parent's address: two parents in
  // one slot pushed each other out and every walk went back to the list's start. A pass
  // asks under the body and the root in turn, so 3000 paragraphs took 9 million steps
  // in the runs where the heap had put those two in one slot, and 9,000 in the others.
  // Forty lists asked in turn share slots wherever they lie.
  constexpr int32_t kLists = 40;
  constexpr int32_t kItems = 300;
  String html = u"<body>";
  for (int32_t l = 0; l < kLists; ++l) html += u"<div>" + Paragraphs(kItems) + u"</div>";
  TTestDocument doc(html + u"</body>");
  std::vector<TElement*> lists;
  for (int32_t l = 0; l < kLists; ++l) {
    lists.push_back(doc.ByTag(u"div", l));
    ASSERT_NE(lists.back(), nullptr);
    ASSERT_EQ(lists.back()->Count(), kItems);
    TElement::From(lists.back()->ChildNodes(0))->SetCounter(u"k", l);
  }
  const int64_t start = HtCounterSearchSteps;
  for (int32_t i = 0; i < kItems; ++i)
    for (int32_t l = 0; l < kLists; ++l)
      ASSERT_EQ(HtCounterHereOrBefore(lists[l]->ChildNodes(i), u"k"), HtAsStyledNode(lists[l]->ChildNodes(0)));
  EXPECT_LE(HtCounterSearchSteps - start, 4 * kLists * kItems);
}

TEST(CounterLookup, KeptAnswersFollowChangesOfTheList) {
  TTestDocument doc(u"<body><div id=a></div><div id=b></div><div id=c></div><div id=d></div></body>");
  TElement* a = doc.ById(u"a");
  TElement* c = doc.ById(u"c");
  TElement* d = doc.ById(u"d");
  EXPECT_EQ(HtCounterHereOrBefore(c, u"k"), nullptr);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"k"), nullptr);
  // A holder that comes into being before the asked node is found.
  a->SetCounter(u"k", 3);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"k"), a);
  EXPECT_EQ(HtCounterHereOrBefore(c, u"k"), a);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"other"), nullptr);
  // A nearer holder put into the list wins; taken out again, the farther one answers.
  auto* fresh = new TElement();
  doc.Doc->Body()->GetNodes()->Insert(2, fresh);
  fresh->SetParent(doc.Doc->Body());
  fresh->SetCounter(u"k", 7);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"k"), fresh);
  doc.Doc->Body()->GetNodes()->RemoveItem(fresh);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"k"), a);
  delete fresh;
  // The node itself holds it first.
  d->SetCounter(u"k", 1);
  EXPECT_EQ(HtCounterHereOrBefore(d, u"k"), d);
  // Increments reach the holder the walk finds.
  c->IncrementCounter(u"k");
  int32_t value = 0;
  EXPECT_TRUE(HtFindCounter(c, u"k", value));
  EXPECT_EQ(value, 4);
}

}  // namespace
}  // namespace vyk::tests
