/*
 * Tests looking up elements by id in an SVG tree, along with what builds on it: gradient and
 * pattern href chains, use targets, drawable counts and a cost budget for patterns. The tests
 * parse short markup into a root of its own, find nodes by id and hand them to the chain and count
 * functions. Trees are made of plain HTML nodes, so the fixture installs hooks that recognise use
 * instances and images by tag, and puts the old hooks back afterwards. The id cache and the cost
 * table are keyed by root and keep their entries between calls, so their state is read between
 * lookups to see when an index is built, dropped or evicted.
 */
#include "vyk/htsvg/SvgIdLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vyk/htmlcss/StyledHTMLNode.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk {
namespace {

// Widens one char to one code unit without decoding UTF-8, so the markup passed in has to be
// ASCII.
platform::String U(const std::string& S) { return platform::String(S.begin(), S.end()); }

// A use element holds an instance when it has children (the instance is its copy of
// the target); the svg image element is the tag "image".
bool TestHoldsUseInstance(const THtNode* Node) { return Node->Tag() == u"use" && Node->Count() > 0; }
bool TestIsImage(const THtNode* Node) { return Node->Tag() == u"image"; }

class SvgIdLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook table is global, so it is copied whole before two of its entries are replaced.
    Saved = SvgElementHooks;
    SvgElementHooks.HoldsUseInstance = TestHoldsUseInstance;
    SvgElementHooks.IsImageElement = TestIsImage;
  }
  // Runs after a failed assertion too, and also undoes a hook that a test body set for itself,
  // such as RootIdMemo.
  void TearDown() override { SvgElementHooks = Saved; }

  // A fresh tree root of its own (each test's roots are new nodes for the cache).
  std::unique_ptr<THtmlNode> Tree(const std::string& Html) {
    auto root = std::make_unique<THtmlNode>();
    root->Parse(U(Html), false);
    return root;
  }
  // Turns a node into "tag.class", or just the tag without a class. A null node becomes "nil", so
  // a failed lookup shows up as a text mismatch and not as a crash.
  static std::string Name(const THtNode* N) {
    if (!N) return "nil";
    std::string s(N->Tag().begin(), N->Tag().end());
    const platform::String c = N->GetAttribute(u"class");
    return c.empty() ? s : s + "." + std::string(c.begin(), c.end());
  }

  TSvgElementHooks Saved;
};

// An empty tag accepts any element. With a tag, the first element that matches both tag and id is
// the answer, so "circle" passes over the earlier rect.
TEST_F(SvgIdLookup, DuplicateIdsGiveTheFirstInDocumentOrder) {
  auto root = Tree("<svg><g><rect id=a class=first></rect></g><circle id=a class=second></circle></svg>");
  EXPECT_EQ(Name(SvgFindById(root.get(), u"", u"a", true)), "rect.first");
  EXPECT_EQ(Name(SvgFindById(root.get(), u"circle", u"a", true)), "circle.second");
  // Linear, then through the dictionary: the same answers.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Name(SvgFindByIdCached(root.get(), u"", u"a")), "rect.first") << i;
  TSvgIdCacheState state;
  ASSERT_TRUE(SvgIdCacheStateOf(root.get(), state));
  EXPECT_TRUE(state.Valid);
  // Two elements share the id, but the index counts ids and not elements.
  EXPECT_EQ(state.IdCount, 1u);
  TSvgIdMap ids;
  SvgCollectIds(root.get(), ids);
  EXPECT_EQ(Name(ids[u"a"]), "rect.first");
  // An empty id finds nothing; it does not match the elements that have no id.
  EXPECT_EQ(SvgFindById(root.get(), u"", u"", true), nullptr);
  EXPECT_TRUE(SvgSubtreeHasId(root.get()));
  EXPECT_FALSE(SvgSubtreeHasId(Tree("<svg><g><rect></rect></g></svg>").get()));
}

// The last argument of SvgFindById decides whether the search enters use instances: true skips
// their content and false goes in. The cached lookup behaves like true. The copied rect stands
// before the outside one in the document, so only the skipping makes "r" give the outside rect.
TEST_F(SvgIdLookup, UseInstancesHideTheirIdsFromOutside) {
  auto root = Tree(
      "<svg><use id=u><g id=inner class=copy><rect id=r class=copy></rect></g></use>"
      "<rect id=r class=outside></rect></svg>");
  EXPECT_EQ(SvgFindById(root.get(), u"", u"inner", true), nullptr);
  EXPECT_EQ(Name(SvgFindById(root.get(), u"", u"inner", false)), "g.copy");
  EXPECT_EQ(Name(SvgFindById(root.get(), u"", u"r", true)), "rect.outside");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SvgFindByIdCached(root.get(), u"", u"inner"), nullptr) << i;
  // From inside the instance its own elements come first.
  THtNode* inner = SvgFindById(root.get(), u"", u"inner", false);
  THtNode* rect = inner->ChildNodes(0);
  EXPECT_EQ(Name(SvgFindElementById(rect, u"", u"r")), "rect.copy");
  // An id missing from the instance is looked up over the whole tree.
  EXPECT_EQ(Name(SvgFindElementById(rect, u"", u"u")), "use");
}

// A lookup without a valid index searches linearly and counts as a miss. Once the misses have
// reached the threshold, the next lookup builds the index. With threshold 1 the second lookup
// builds, with threshold 2 the third.
TEST_F(SvgIdLookup, AGenerationBumpDoublesTheThreshold) {
  auto root = Tree("<svg><g id=a></g><g id=b></g></svg>");
  TSvgIdCacheState s;
  EXPECT_EQ(Name(SvgFindByIdCached(root.get(), u"", u"a")), "g");  // linear: a first miss
  ASSERT_TRUE(SvgIdCacheStateOf(root.get(), s));
  EXPECT_FALSE(s.Valid);
  EXPECT_EQ(s.Threshold, 1);
  EXPECT_EQ(s.Misses, 1);
  SvgFindByIdCached(root.get(), u"", u"a");  // the second lookup builds
  ASSERT_TRUE(SvgIdCacheStateOf(root.get(), s));
  EXPECT_TRUE(s.Valid);
  EXPECT_EQ(s.IdCount, 2u);

  // An id is added: the tree's generation moves on.
  root->ChildNodes(0)->AddChild(&THtmlNode::ClassInfo)->SetAttr(u"id", u"c");
  // The bump makes the built index stale. The next lookup notices, drops it and doubles the
  // threshold, so a tree whose ids keep changing pays for fewer and fewer rebuilds.
  HtBumpIdGeneration();
  // Invalidated with threshold 2: two linear lookups (they find the new id), then a build.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_NE(SvgFindByIdCached(root.get(), u"", u"c"), nullptr) << i;
    ASSERT_TRUE(SvgIdCacheStateOf(root.get(), s));
    EXPECT_FALSE(s.Valid) << i;
    EXPECT_EQ(s.Threshold, 2) << i;
    EXPECT_EQ(s.Misses, i);
  }
  EXPECT_NE(SvgFindByIdCached(root.get(), u"", u"c"), nullptr);
  ASSERT_TRUE(SvgIdCacheStateOf(root.get(), s));
  EXPECT_TRUE(s.Valid);
  EXPECT_EQ(s.IdCount, 3u);
  // Every further bump doubles again, up to the cap.
  for (int bump = 0; bump < 20; ++bump) {
    HtBumpIdGeneration();
    // s still holds the threshold from before the bump, which the first lookup doubles. From 2 it
    // goes to 4: k runs from 0 to 4, which makes four linear lookups and a fifth that builds. The
    // bound of 5000 limits the work of one round.
    for (int k = 0; k <= s.Threshold * 2 && k <= 5000; ++k) SvgFindByIdCached(root.get(), u"", u"c");
    ASSERT_TRUE(SvgIdCacheStateOf(root.get(), s));
  }
  EXPECT_EQ(s.Threshold, kSvgIdCacheMaxThreshold);
}

TEST_F(SvgIdLookup, AFrozenGenerationSearchesLinearly) {
  auto root = Tree("<svg><g id=a></g></svg>");
  // A counter and not a switch, so freezes can nest, and each increment needs its decrement. While
  // it is above 0 lookups still answer, but no cache entry is made for the root.
  ++HtIdGenerationFrozen;
  EXPECT_EQ(Name(SvgFindByIdCached(root.get(), u"", u"a")), "g");
  --HtIdGenerationFrozen;
  TSvgIdCacheState s;
  EXPECT_FALSE(SvgIdCacheStateOf(root.get(), s));
}

// The index keeps one element per id, here the rect. A request for a circle cannot be answered
// from it, so the tree is searched with the tag, which finds the later element. Returning null as
// soon as the tags differ would lose it.
TEST_F(SvgIdLookup, ATagFilterOfAnotherTagFallsBackToTheFilteredSearch) {
  auto root = Tree("<svg><rect id=a></rect><circle id=a class=late></circle></svg>");
  SvgFindByIdCached(root.get(), u"", u"a");
  SvgFindByIdCached(root.get(), u"", u"a");  // built
  EXPECT_EQ(Name(SvgFindByIdCached(root.get(), u"circle", u"a")), "circle.late");
  EXPECT_EQ(SvgFindByIdCached(root.get(), u"ellipse", u"a"), nullptr);
  EXPECT_EQ(SvgFindByIdCached(root.get(), u"", u"missing"), nullptr);
}

TEST_F(SvgIdLookup, AFifthRootEvictsAndAFreedRootsEntryIsReusedFirst) {
  std::unique_ptr<THtmlNode> roots[5];
  for (auto& r : roots) {
    r = Tree("<svg><g id=a></g></svg>");
    SvgFindByIdCached(r.get(), u"", u"a");
  }
  TSvgIdCacheState s;
  int32_t present = 0;
  for (auto& r : roots) present += SvgIdCacheStateOf(r.get(), s) ? 1 : 0;
  // All five roots are still alive here, so the one without an entry was evicted and not freed.
  EXPECT_EQ(present, kSvgIdCacheEntries);
  ASSERT_TRUE(SvgIdCacheStateOf(roots[4].get(), s));
  // A freed root empties its entry, which the next new root takes.
  ASSERT_TRUE(SvgIdCacheStateOf(roots[2].get(), s) || SvgIdCacheStateOf(roots[1].get(), s));
  // Which of the older roots was evicted is left open. At least one of these two still has an
  // entry, and that one is taken.
  THtmlNode* freed = SvgIdCacheStateOf(roots[2].get(), s) ? roots[2].get() : roots[1].get();
  // Read again, because s may have been filled for another root by the condition above.
  SvgIdCacheStateOf(freed, s);
  // The slot number is copied before the root is deleted. Afterwards the pointer in "freed" is
  // dangling and must not be used.
  const int32_t slot = s.Slot;
  (freed == roots[2].get() ? roots[2] : roots[1]).reset();
  auto next = Tree("<svg><g id=a></g></svg>");
  SvgFindByIdCached(next.get(), u"", u"a");
  ASSERT_TRUE(SvgIdCacheStateOf(next.get(), s));
  EXPECT_EQ(s.Slot, slot);
  // No surviving root may hold the slot as well. The root freed above is a null pointer in the
  // array and is skipped.
  for (auto& r : roots)
    if (r) {
      TSvgIdCacheState other;
      if (SvgIdCacheStateOf(r.get(), other)) {
        EXPECT_NE(other.Slot, slot);
      }
    }
}

// A chain starts with the gradient itself and follows its href until a target is already in the
// chain, is missing or is not a gradient. So a, b and back to a gives two links, and c, whose href
// names a rect, stands alone.
TEST_F(SvgIdLookup, GradientChainsEndAtCyclesAndStrangers) {
  auto root = Tree(
      "<svg><lineargradient id=a href=#b x1=1></lineargradient>"
      "<radialgradient id=b xlink:href=#a x1=2 r=5></radialgradient>"
      "<lineargradient id=c href=#d></lineargradient><rect id=d></rect>"
      "<lineargradient id=e href='#a' xlink:href=#c></lineargradient></svg>");
  THtNode* a = SvgFindById(root.get(), u"", u"a", true);
  const TSvgGradChain ab = SvgGradChain(a, a);
  ASSERT_EQ(ab.size(), 2u);
  EXPECT_EQ(Name(ab[1]), "radialgradient");
  // With true the r of the radial link is passed over for this chain, which starts at a linear
  // gradient; with false it is found.
  EXPECT_EQ(SvgGradChainAttr(ab, u"r", true), u"");
  EXPECT_EQ(SvgGradChainAttr(ab, u"r", false), u"5");
  EXPECT_EQ(SvgGradChainAttr(ab, u"x1", true), u"1");
  THtNode* c = SvgFindById(root.get(), u"", u"c", true);
  EXPECT_EQ(SvgGradChain(c, c).size(), 1u);
  // href comes before xlink:href.
  THtNode* e = SvgFindById(root.get(), u"", u"e", true);
  // Through href the chain is e, a, b, which makes 3. Through xlink:href it would be e and c,
  // since c ends at a rect.
  EXPECT_EQ(SvgGradChain(e, e).size(), 3u);
}

// Both chains have 100 links and no cycle, so only the limits can end them early. The last href of
// each names an id that does not exist.
TEST_F(SvgIdLookup, LongChainsStopAtTheirLimits) {
  std::string html = "<svg>";
  for (int i = 0; i < 100; ++i)
    html += "<lineargradient id=g" + std::to_string(i) + " href=#g" + std::to_string(i + 1) + "></lineargradient>";
  for (int i = 0; i < 100; ++i)
    html += "<pattern id=p" + std::to_string(i) + " href=#p" + std::to_string(i + 1) + "></pattern>";
  auto root = Tree(html + "</svg>");
  THtNode* g0 = SvgFindById(root.get(), u"", u"g0", true);
  EXPECT_EQ(static_cast<int32_t>(SvgGradChain(g0, g0).size()), kSvgGradChainMax);
  THtNode* p0 = SvgFindById(root.get(), u"", u"p0", true);
  TSvgPatternChain chain{};
  EXPECT_EQ(SvgPatternChain(p0, p0, chain), kSvgPatternChainMax);
}

// The first pattern in the chain that has an attribute supplies it: width comes from a, with its
// blanks trimmed, and height from b.
TEST_F(SvgIdLookup, PatternChainsAttributesAndContent) {
  auto root = Tree(
      "<svg><pattern id=a xlink:href=#b width=' 5 '></pattern>"
      "<pattern id=b href=#a height=7><rect></rect></pattern>"
      "<pattern id=c href=#d></pattern><g id=d><rect></rect></g>"
      "<pattern id=e href=#></pattern></svg>");
  THtNode* a = SvgFindById(root.get(), u"", u"a", true);
  TSvgPatternChain chain{};
  const int32_t n = SvgPatternChain(a, a, chain);
  ASSERT_EQ(n, 2);  // a -> b -> a stops after b
  EXPECT_EQ(SvgChainAttr(chain, n, u"width"), u"5");
  EXPECT_EQ(SvgChainAttr(chain, n, u"height"), u"7");
  EXPECT_EQ(SvgChainContent(chain, n), chain[1]);
  // With a count of 1 only a itself is considered, and it has no children. The count bounds the
  // walk, so it must be the one SvgPatternChain returned.
  EXPECT_EQ(SvgChainContent(chain, 1), nullptr);
  THtNode* c = SvgFindById(root.get(), u"", u"c", true);
  EXPECT_EQ(SvgPatternChain(c, c, chain), 1);  // a group is not a pattern
  THtNode* e = SvgFindById(root.get(), u"", u"e", true);
  // A lone # names no id, so the chain ends at the pattern itself.
  EXPECT_EQ(SvgPatternChain(e, e, chain), 1);
}

TEST_F(SvgIdLookup, PatternUseImage) {
  auto root = Tree(
      "<svg><pattern id=p><use xlink:href=#img></use></pattern><image id=img></image>"
      "<pattern id=q><use href=#r></use></pattern><rect id=r></rect></svg>");
  THtNode* use = nullptr;
  THtNode* p = SvgFindById(root.get(), u"", u"p", true);
  EXPECT_EQ(Name(SvgPatternUseImage(p, root.get(), use)), "image");
  EXPECT_EQ(Name(use), "use");
  THtNode* q = SvgFindById(root.get(), u"", u"q", true);
  EXPECT_EQ(SvgPatternUseImage(q, root.get(), use), nullptr);
  // The out parameter still held the use element of "p". It is cleared when the target is not an
  // image, so a caller cannot go on with an old value.
  EXPECT_EQ(use, nullptr);
}

// The total is 3 + 2 + 2 * 3 = 11. Neither the svg node the count starts from nor the text node
// adds to it.
TEST_F(SvgIdLookup, CountDrawablesCountsUseTargetsPerUseAndStopsAtDepth) {
  auto root = Tree(
      "<svg><g id=t><rect></rect><rect></rect></g>"
      "<use href=#t></use><use href=#t></use>text</svg>");
  // g, 2 rects, 2 uses, and per use its target (g with two rects: 3) plus 1.
  EXPECT_EQ(SvgCountDrawables(root->ChildNodes(0), 0), 3 + 2 + 2 * (2 + 1));
  std::string deep = "<svg>";
  for (int i = 0; i < 20; ++i) deep += "<g>";
  for (int i = 0; i < 20; ++i) deep += "</g>";
  auto nested = Tree(deep + "</svg>");
  // Each level holds one group. The levels from 0 up to and including the limit are counted, which
  // gives the limit plus 1, and a null node counts as 0.
  EXPECT_EQ(SvgCountDrawables(nested->ChildNodes(0), 0), kSvgDrawablesMaxDepth + 1);
  EXPECT_EQ(SvgCountDrawables(nullptr, 0), 0);
}

TEST_F(SvgIdLookup, UseCyclesAndHugeFanOutStayBounded) {
  // Each use draws its own group again: a cycle through the use, and a fan-out of
  // ten uses per level.
  std::string html = "<svg><g id=a><g>";
  // The uses sit in an inner group, so their target a is not their direct parent. A use of its own
  // parent is not followed, and that rule would end the cycle before the cap is reached.
  for (int i = 0; i < 10; ++i) html += "<use href=#a></use>";
  auto root = Tree(html + "</g></g></svg>");
  // The walk stops once the count reaches the cap; the step that reached it may pass it.
  const int32_t n = SvgCountDrawables(root->ChildNodes(0), 0);
  EXPECT_GE(n, kSvgMaxDrawables);
  EXPECT_LT(n, 2 * kSvgMaxDrawables);
  // A use of its own parent group is not drawn again.
  auto self = Tree("<svg><g id=s><use href=#s></use></g></svg>");
  // The group and the use count as one each, and the target adds nothing.
  EXPECT_EQ(SvgCountDrawables(self->ChildNodes(0), 0), 2);
}

// A use reads xlink:href before href, the reverse of the order for gradients. Blanks around the
// value are trimmed, and a lone # gives no target. The rect and the circle come first, so the uses
// are children 2 to 4.
TEST_F(SvgIdLookup, UseTargetReadsXlinkHrefFirst) {
  auto root = Tree("<svg><rect id=a></rect><circle id=b></circle><use xlink:href=' #a ' href=#b></use>"
                   "<use href=#b></use><use href=#></use></svg>");
  THtNode* svg = root->ChildNodes(0);
  EXPECT_EQ(Name(SvgUseTarget(svg->ChildNodes(2))), "rect");
  EXPECT_EQ(Name(SvgUseTarget(svg->ChildNodes(3))), "circle");
  EXPECT_EQ(SvgUseTarget(svg->ChildNodes(4)), nullptr);
}

// The hook is a plain function and cannot capture anything, so the memo reaches it through this
// pointer. It does not own the memo, which is a local of the test, and is null outside that test.
TSvgIdMap* TestMemo = nullptr;
TSvgIdMap* TestRootMemo(THtNode* Node) { return Node->Tag() == u"svg" ? TestMemo : nullptr; }

TEST_F(SvgIdLookup, TheSvgRootsMemoKeepsAnswersAndMisses) {
  TStyledHTMLNode svg;
  svg.SetTag(u"svg");
  auto* g = static_cast<TStyledHTMLNode*>(svg.AddChild(&TStyledHTMLNode::ClassInfo));
  g->SetTag(u"g");
  g->SetAttr(u"id", u"a");
  g->Container = &svg;
  TSvgIdMap memo;
  TestMemo = &memo;
  SvgElementHooks.RootIdMemo = TestRootMemo;
  EXPECT_EQ(SvgFindElementById(g, u"", u"a"), g);
  EXPECT_EQ(SvgFindElementById(g, u"", u"zz"), nullptr);
  // A miss is stored too, as a null entry. The size has to be checked before the next line, since
  // operator[] would itself insert a null for a missing key.
  ASSERT_EQ(memo.size(), 2u);
  EXPECT_EQ(memo[u"zz"], nullptr);
  // The memo answers without a walk, even after the tree changed.
  g->SetAttr(u"id", u"b");
  EXPECT_EQ(SvgFindElementById(g, u"", u"a"), g);
  // With a tag the container is searched.
  EXPECT_EQ(SvgFindElementById(g, u"g", u"a"), nullptr);
  EXPECT_EQ(SvgFindElementById(g, u"g", u"b"), g);
  // The memo is about to go out of scope, and the pointer must not outlive it.
  TestMemo = nullptr;
}

// The budget is 2000000 for each root, with the limit itself still allowed. 1500000 + 600000 would
// pass it, so that charge is refused and the total stays at 1500000. Adding 500000 then reaches
// the limit exactly, and 1 more is refused. A null root is always refused.
TEST_F(SvgIdLookup, PatternCostsAreBudgetedPerRoot) {
  THtmlNode roots[9];
  EXPECT_TRUE(SvgChargePatternCost(&roots[0], 1500000));
  EXPECT_FALSE(SvgChargePatternCost(&roots[0], 600000));
  EXPECT_EQ(SvgPatternCostOf(&roots[0]), 1500000);
  EXPECT_TRUE(SvgChargePatternCost(&roots[0], 500000));
  EXPECT_FALSE(SvgChargePatternCost(&roots[0], 1));
  EXPECT_FALSE(SvgChargePatternCost(nullptr, 1));
  SvgDropPatternCost(&roots[0]);
  // -1 stands for no entry, which keeps it apart from a total of 0.
  EXPECT_EQ(SvgPatternCostOf(&roots[0]), -1);
  // There are more roots here than the table has entries. Every charge is still accepted, and
  // older entries give way, so a root that lost its entry has also lost its total.
  for (THtmlNode& r : roots) EXPECT_TRUE(SvgChargePatternCost(&r, 10));
  int32_t kept = 0;
  for (THtmlNode& r : roots) kept += SvgPatternCostOf(&r) >= 0 ? 1 : 0;
  EXPECT_EQ(kept, kSvgPatternCostEntries);
  for (THtmlNode& r : roots) SvgDropPatternCost(&r);
}

TEST_F(SvgIdLookup, AFreedTreeDropsItsCostAndCacheEntry) {
  // Both tables are keyed by the address of the root. An entry left behind could be taken for that
  // of a new tree allocated at the same address, so freeing the tree has to remove it.
  THtmlNode* raw = nullptr;
  {
    auto root = Tree("<svg><g id=a></g></svg>");
    raw = root.get();
    SvgFindByIdCached(raw, u"", u"a");
    EXPECT_TRUE(SvgChargePatternCost(raw, 5));
    TSvgIdCacheState s;
    EXPECT_TRUE(SvgIdCacheStateOf(raw, s));
  }
  // The tree is gone and raw is dangling. It may serve only as a key to compare with and must not
  // be dereferenced.
  TSvgIdCacheState s;
  EXPECT_FALSE(SvgIdCacheStateOf(raw, s));
  EXPECT_EQ(SvgPatternCostOf(raw), -1);
}

}  // namespace
}  // namespace vyk
