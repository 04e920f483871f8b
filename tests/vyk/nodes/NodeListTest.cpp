/*
 * Exercises THtNodeList in two roles: as a node's own child list, which frees its nodes and
 * maintains their sibling links, and as a selection that merely points at nodes living elsewhere.
 * Trees are built in line with El and Text, and results are compared as short strings from Tags,
 * Chain, Links and Dump, so a wrong order or a broken link shows up as a text difference. Two
 * globals outlive a single test: HtIdGeneration, which is therefore read as a difference, and
 * HtNodeListHtmlOps, which is saved and restored around its use.
 */
#include "vyk/htmlpars/NodeList.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htutils/Errors.h"

namespace vyk {
namespace {

using testing::Chain;
using testing::Dump;
using testing::El;
using testing::Text;
using testing::U8;

// Writes one entry per item with a space between them: the tag, quoted content for a text node, or
// the attribute when one is named. A null entry gives "-". A missing attribute gives nothing but
// keeps its separator, so three nodes without it read as two spaces.
std::string Tags(const THtNodeList& list, std::u16string_view attr = u"") {
  std::string out;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const THtNode* n = list.GetNode(i);
    if (i) out += " ";
    if (!n) out += "-";
    else if (!attr.empty()) out += U8(n->GetAttribute(attr));
    else out += n->Tag().empty() ? "\"" + U8(n->Content()) + "\"" : U8(n->Tag());
  }
  return out;
}

// Returns a node that no list holds yet. The caller owns it until an owning list takes it over.
THtNode* Tagged(const char16_t* tag) {
  auto* n = new THtNode();
  n->SetTag(tag);
  return n;
}

// Each expected chain builds on the list left by the step before, so a step inserted in the middle
// changes the expectations after it.
TEST(HtNodeList, OwningListKeepsTheSiblingChain) {
  THtNode parent;
  THtNodeList* list = parent.GetNodes();
  list->Add(Tagged(u"a"));
  THtNode* b = Tagged(u"b");
  list->Add(b);
  THtNode* c = Tagged(u"c");
  list->Add(c);
  EXPECT_EQ(Chain(&parent), "a>b>c");
  // Deleting from an owning list also frees the node, so b must not be used from here on.
  list->Delete(1);
  EXPECT_EQ(Chain(&parent), "a>c");
  // RemoveItem returns the index the node had and leaves the node alive, which is why c can be
  // inserted again below.
  EXPECT_EQ(list->RemoveItem(c), 1);
  EXPECT_EQ(Chain(&parent), "a");
  // Out of the list, a node has no earlier sibling.
  EXPECT_EQ(c->PreviousSibling(), nullptr);
  EXPECT_EQ(list->RemoveItem(c), -1);
  list->Insert(0, c);
  EXPECT_EQ(Chain(&parent), "c>a");
  list->Insert(1, Tagged(u"m"));
  list->Insert(3, Tagged(u"z"));
  EXPECT_EQ(Chain(&parent), "c>m>a>z");
  list->Exchange(0, 3);
  EXPECT_EQ(Chain(&parent), "z>m>a>c");
  // Neighbours are the delicate case of an exchange: m and a link to each other, so the links
  // between them have to turn round as well as those to z and c.
  list->Exchange(1, 2);
  EXPECT_EQ(Chain(&parent), "z>a>m>c");
  // The target is the index in the finished list: z leaves 0, the others shift down, and z lands
  // at 3, the end.
  list->Move(0, 3);
  EXPECT_EQ(Chain(&parent), "a>m>c>z");
  list->Move(3, 0);
  EXPECT_EQ(Chain(&parent), "z>a>m>c");
  list->Delete(3);
  EXPECT_EQ(Chain(&parent), "z>a>m");
  // Three nodes remain, so index 3 is the first one past the end.
  EXPECT_THROW(list->Delete(3), EListError);
  EXPECT_THROW(list->GetNode(-1), EListError);
}

// Each item's list position and its links, as positions in the list it started in.
std::string Links(const std::vector<THtNode*>& Items, const THtNodeList& List) {
  // Turns a node into its starting index, so two separate trees can be compared as text. A null
  // link gives "-" and a node not among Items gives "?".
  const auto pos = [&](const THtNode* n) {
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i] == n) return std::to_string(i);
    return std::string(n ? "?" : "-");
  };
  std::string out;
  // For an untouched list of three the first part reads "-<0>1 0<1>2 1<2>- ". Removed nodes are
  // written too, so the links they are left with are compared as well.
  for (const THtNode* n : Items) out += pos(n->PreviousSibling()) + "<" + pos(n) + ">" + pos(n->NextSibling()) + " ";
  for (int32_t i = 0; i < List.Count(); ++i) out += " " + pos(List.GetNode(i));
  return out;
}

// Runs the bulk removal and the one by one removal on twin lists of six and expects the same
// order, the same links and the same number of generation bumps.
TEST(HtNodeList, ExtractPositionsMatchesRemoveItemInTurn) {
  // Positions refer to the list before any removal and rise strictly. The cases cover an end, the
  // middle, runs, gaps, the whole list and no positions.
  const std::vector<std::vector<int32_t>> cases = {
      {0}, {5}, {2}, {0, 1, 2}, {3, 4, 5}, {0, 2, 4}, {1, 3, 5}, {0, 1, 3, 5}, {0, 1, 2, 3, 4, 5}, {}};
  for (const std::vector<int32_t>& at : cases) {
    SCOPED_TRACE(::testing::PrintToString(at));
    THtNode bulkParent;
    THtNode singleParent;
    std::vector<THtNode*> bulk, single;
    for (int32_t i = 0; i < 6; ++i) {
      bulk.push_back(El(&bulkParent, u"p"));
      single.push_back(El(&singleParent, u"p"));
    }
    const uint32_t bulkStart = HtIdGeneration.load();
    bulkParent.GetNodes()->ExtractPositions(at);
    const uint32_t bulkBumps = HtIdGeneration.load() - bulkStart;
    const uint32_t singleStart = HtIdGeneration.load();
    // Goes by node and not by index, since each removal shifts the later items: after position 0
    // is gone, the node from position 2 sits at 1.
    for (const int32_t i : at) singleParent.GetNodes()->RemoveItem(single[size_t(i)]);
    EXPECT_EQ(HtIdGeneration.load() - singleStart, bulkBumps);
    EXPECT_EQ(Links(bulk, *bulkParent.GetNodes()), Links(single, *singleParent.GetNodes()));
    // The parent frees only the items it still holds.
    for (const int32_t i : at) {
      // Extracted nodes belong to the test now. They are freed only after Links has read them.
      delete bulk[size_t(i)];
      delete single[size_t(i)];
    }
  }
}

TEST(HtNodeList, ExtractPositionsRaisesOnABadPositionChangingNothing) {
  // In turn: a duplicate, a falling order, a position past the end of three nodes, and a negative
  // one. The first three begin with a valid position, so a removal made before the whole input is
  // checked would show in the chain.
  for (const std::vector<int32_t>& at : std::vector<std::vector<int32_t>>{{1, 1}, {2, 1}, {0, 3}, {-1}}) {
    THtNode parent;
    for (const char16_t* t : {u"a", u"b", u"c"}) El(&parent, t);
    EXPECT_THROW(parent.GetNodes()->ExtractPositions(at), EListError);
    EXPECT_EQ(Chain(&parent, true), "a>b>c");
  }
}

TEST(HtNodeList, NonOwningListLeavesLinksAlone) {
  THtNode parent;
  THtNode* a = El(&parent, u"a");
  THtNode* b = El(&parent, u"b");
  // The selection holds b, a, the reverse of the document. Exchange gives a, b, Move gives b, a
  // again, and Delete drops b from the selection while the parent keeps it.
  THtNodeList result(false, false);
  result.Add(b);
  result.Add(a);
  result.Exchange(0, 1);
  result.Move(0, 1);
  result.Delete(0);
  EXPECT_EQ(Chain(&parent), "a>b");
  EXPECT_EQ(Tags(result), "a");
}

TEST(HtNodeList, IdGenerationMovesAsDocumented) {
  THtNode parent;
  THtNodeList* list = parent.GetNodes();
  struct Step {
    const char* What;
    std::function<void()> Do;
    uint32_t Bumps;
  };
  THtNode* plain = Tagged(u"p");
  THtNode* withId = Tagged(u"q");
  withId->SetAttr(u"id", u"x");
  // The steps share one list and must run in this order. After the exchange and the move the list
  // is p, q again; p is taken out and put back at 0, and the sort keeps it first because it has no
  // id. That leaves p at index 0 for the last step.
  const Step steps[] = {
      {"add plain", [&] { list->Add(plain); }, 0},
      {"add with id", [&] { list->Add(withId); }, 1},
      {"exchange", [&] { list->Exchange(0, 1); }, 1},
      {"move", [&] { list->Move(0, 1); }, 1},
      {"remove plain", [&] { list->RemoveItem(plain); }, 0},
      {"insert plain", [&] { list->Insert(0, plain); }, 0},
      {"sort", [&] { list->SortbyAttr(u"id", scCaseSensitive, true); }, 1},
      {"delete with id", [&] { list->Delete(list->IndexOf(withId)); }, 2},  // the list, then the node
      {"delete plain", [&] { list->Delete(0); }, 0},
  };
  for (const auto& step : steps) {
    const uint32_t before = HtIdGeneration;
    step.Do();
    // The unsigned difference stays right even if the counter wraps.
    EXPECT_EQ(HtIdGeneration - before, step.Bumps) << step.What;
  }
  THtNodeList result(false, false);
  THtNode loose;
  const uint32_t before = HtIdGeneration;
  result.Add(&loose);
  result.Exchange(0, 0);
  result.SortbyAttr(u"x", scFloat, true);  // sorts bump whether or not they own
  EXPECT_EQ(HtIdGeneration - before, 1u);
}

TEST(HtNodeList, SelectionOperations) {
  THtNode root;
  THtNode* div = El(&root, u"div");
  THtNode* p1 = El(div, u"p");
  THtNode* p2 = El(div, u"p", {{u"id", u"a"}});
  THtNode* p3 = El(div, u"p");
  THtNode* p4 = El(div, u"p", {{u"id", u"b"}});
  THtNodeList list(false, false);
  for (THtNode* p : {p1, p2, p3, p4}) list.AddNode(p);
  // p1 and p3 have no id. The leading gap leaves no comma while the inner one does: a separator is
  // written only once the result has text, giving "", "a", "a,", "a,,b".
  EXPECT_EQ(U8(list.GetAttr(u"id")), "a,,b");
  EXPECT_EQ(list.on(u"click", u"go()"), &list);
  EXPECT_EQ(list.Attribute(u"title", u"t"), &list);
  EXPECT_EQ(U8(list.GetAttr(u"onclick")), "go(),go(),go(),go()");
  EXPECT_EQ(U8(list.GetAttr(u"title")), "t,t,t,t");
  EXPECT_EQ(list.GetCSS(u"color"), u"");
  EXPECT_EQ(list.FirstNode(), p1);

  // Append moves the selection on to the new children, so the calls that follow act on the spans
  // and not on the paragraphs.
  list.Append(u"span");
  EXPECT_EQ(Tags(list), "span span span span");
  // The selection moves again, now to the new text nodes, which is why the first Parent below
  // leads back to the spans.
  list.SetText(u"hi");
  EXPECT_EQ(Tags(list), "\"hi\" \"hi\" \"hi\" \"hi\"");
  EXPECT_EQ(Dump(&root),
            "div\n"
            "  p onclick=go() title=t\n"
            "    span\n"
            "      \"hi\"\n"
            "  p id=a onclick=go() title=t\n"
            "    span\n"
            "      \"hi\"\n"
            "  p onclick=go() title=t\n"
            "    span\n"
            "      \"hi\"\n"
            "  p id=b onclick=go() title=t\n"
            "    span\n"
            "      \"hi\"\n");
  list.Parent();
  EXPECT_EQ(Tags(list), "span span span span");
  list.Parent();
  list.Parent();
  // Four paragraphs share one div, and it is listed four times: Parent keeps one entry per item
  // and does not merge duplicates.
  EXPECT_EQ(Tags(list), "div div div div");
  list.Parent();
  list.Parent();
  EXPECT_EQ(Tags(list), "- - - -");  // the root has no parent
  // Null entries contribute no children, so the list ends up empty.
  list.Children();
  EXPECT_EQ(Tags(list), "");

  THtNodeList siblings(false, false);
  siblings.Add(p1);
  siblings.Add(p2);
  siblings.Parent();
  EXPECT_EQ(siblings.GetNode(0), div);
  EXPECT_EQ(siblings.GetNode(1), div);
  siblings.Children();
  // The div is listed twice, so its four children appear twice. p1 and p3 have no id and show as
  // the empty entries.
  EXPECT_EQ(Tags(siblings, u"id"), " a  b  a  b");
  siblings.First();
  EXPECT_EQ(Tags(siblings), "p");
  EXPECT_EQ(siblings.GetNode(0), p1);
  // p1 has a single child, its span, so the list is span, p3, p4 when Last is called.
  siblings.Children();
  siblings.Add(p3);
  siblings.Add(p4);
  siblings.Last();
  EXPECT_EQ(siblings.GetNode(0), p4);
  THtNodeList empty(false, false);
  EXPECT_EQ(empty.FirstNode(), nullptr);
  EXPECT_EQ(empty.First(), &empty);
  EXPECT_EQ(empty.GetHTML(), u"");
}

TEST(HtNodeList, EnumeratorWalksEveryItem) {
  THtNode root;
  El(&root, u"a");
  El(&root, u"b");
  // The enumerator starts before the first item: MoveNext must succeed before GetCurrent is read.
  THtNodeListEnumerator e = root.GetNodes()->GetEnumerator();
  std::string seen;
  while (e.MoveNext()) seen += U8(e.GetCurrent()->Tag());
  EXPECT_EQ(seen, "ab");
  EXPECT_FALSE(e.MoveNext());
  // A null list enumerates as an empty one.
  THtNodeListEnumerator none(nullptr);
  EXPECT_FALSE(none.MoveNext());
}

TEST(HtNodeList, RemoveDeletesFromTheDocument) {
  THtNode root;
  THtNode* div = El(&root, u"div");
  THtNode* a = El(div, u"a");
  El(div, u"b");
  THtNode* c = El(div, u"c");
  THtNode* inner = El(c, u"i");
  THtNode loose;
  THtNodeList list(false, false);
  // The awkward inputs together: inner lies inside c, which is listed after it, a is listed twice,
  // and loose has no parent. Each removed node must be freed once, and loose, a local object, must
  // not be freed at all.
  for (THtNode* n : {inner, a, c, a, &loose}) list.Add(n);
  list.Remove();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Dump(&root), "div\n  b\n");
  EXPECT_EQ(Chain(div), "b");

  THtNode* d = El(div, u"d");
  THtNodeList stale(false, false);
  stale.Add(d);
  div->GetNodes()->RemoveItem(d);
  // d has left div's child list since it was selected. Remove raises here, unlike for loose above,
  // which never had a parent.
  EXPECT_THROW(stale.Remove(), platform::Exception);
  // RemoveItem gave up ownership and the failed Remove did not free d, so the test has to.
  delete d;
}

TEST(HtNodeList, ReferenceCounting) {
  auto* counted = new THtNodeList(false, true);
  // A counted list starts at zero; the first smart pointer brings it to one and so takes charge of
  // its lifetime.
  EXPECT_EQ(counted->RefCount(), 0);
  {
    IHtNodeListPtr first(counted);
    EXPECT_EQ(counted->RefCount(), 1);
    IHtNodeListPtr second = first;
    EXPECT_EQ(counted->RefCount(), 2);
    // Free refuses while references are held, as the holders would be left with a dead pointer.
    EXPECT_THROW(counted->Free(), EInvalidPointer);
    void* same = nullptr;
    EXPECT_EQ(counted->QueryInterface(IID_IHtNodeList, &same), platform::com::S_OK);
    EXPECT_EQ(same, static_cast<IHtNodeList*>(counted));
    // Balances the reference that the successful QueryInterface added. Without it the list would
    // outlive both pointers.
    counted->Release();
    // Starts as a non-null value so the check below proves that a failed query clears it.
    void* other = &same;
    EXPECT_EQ(counted->QueryInterface(platform::com::IID_IDispatch, &other), platform::com::E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(first->AddClass(u"x"), first.Get());
  }
  // Freed with the last reference (the sanitizer build checks that it was).

  THtNodeList plain(false, false);
  EXPECT_EQ(plain.AddRef(), 0u);
  EXPECT_EQ(plain.Release(), 0u);
  {
    // The list is a local object. Since its count stays at zero, the pointer going out of scope
    // must not delete it.
    IHtNodeListPtr ref(&plain);
    EXPECT_EQ(plain.RefCount(), 0);
  }
  EXPECT_EQ(plain.Count(), 0);  // still alive
  try {
    auto* busy = new THtNodeList(false, true);
    IHtNodeListPtr hold(busy);
    busy->Free();
  } catch (const EInvalidPointer& e) {
    EXPECT_EQ(U8(e.Message()), "THtNodeList");
  }
}

TEST(HtNodeList, WorksThroughTheInterface) {
  THtNode root;
  THtNode* div = El(&root, u"div");
  THtNode* a = El(div, u"a");
  THtNode* b = El(div, u"b");
  IHtNodeListPtr list(new THtNodeList(false, true));
  EXPECT_EQ(list->AddNode(a), a);
  list->AddNode(b);
  EXPECT_EQ(list->GetCount(), 2);
  list->SetAttr(u"id", u"k");
  EXPECT_EQ(U8(list->GetAttr(u"ID")), "k,k");
  EXPECT_EQ(list->FirstNode(), a);
  EXPECT_EQ(list->GetNode(1), b);
  THtNodeListEnumerator e = list->GetEnumerator();
  int32_t seen = 0;
  while (e.MoveNext()) ++seen;
  EXPECT_EQ(seen, 2);
  list->SetText(u"t");
  EXPECT_EQ(Dump(&root), "div\n  a id=k\n    \"t\"\n  b id=k\n    \"t\"\n");
  // SetText left the selection on the text nodes, so Remove deletes the texts while a and b stay.
  list->Remove();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(Dump(&root), "div\n  a id=k\n  b id=k\n");
}

// Builds one x element per pair under parent, leaving out an attribute whose value is null. The
// caller frees the list; the nodes stay with parent.
THtNodeList* ListOf(THtNode* parent, const std::vector<std::pair<const char16_t*, const char16_t*>>& nodes) {
  auto* list = new THtNodeList(false, false);
  for (const auto& [a, b] : nodes) {
    THtNode* n = El(parent, u"x");
    if (a) n->SetAttr(u"a", a);
    if (b) n->SetAttr(u"b", b);
    list->Add(n);
  }
  return list;
}

TEST(HtNodeList, SortbyAttr) {
  struct Case {
    // Attribute names separated by commas or line breaks. A leading ^ turns that key's direction
    // round relative to Asc.
    const char16_t* Keys;
    THtSortCompareType Compare;
    bool Asc;
    std::vector<std::pair<const char16_t*, const char16_t*>> Nodes;
    const char* ByA;
    const char* ByB;
  };
  // With "a,^b" rising, equal a values are ordered by falling b: c before a, then z before b. With
  // Asc false the same mark makes b rise, so a comes before c. A value that is no number sorts
  // below 9.5, and a missing date comes first.
  const Case cases[] = {
      {u"a", scFloat, true, {{u"10", nullptr}, {u"9.5", nullptr}, {u"x", nullptr}}, "x 9.5 10", "  "},
      {u"a", scFloat, false, {{u"10", nullptr}, {u"9,5", nullptr}, {u"-1", nullptr}}, "10 9,5 -1", "  "},
      {u"a", scCaseSensitive, true, {{u"b", nullptr}, {u"B", nullptr}, {u"a", nullptr}}, "B a b", "  "},
      {u"a", scCaseInsensitive, true, {{u"b", nullptr}, {u"C", nullptr}, {u"A", nullptr}}, "A b C", "  "},
      {u"a,^b", scCaseSensitive, true, {{u"1", u"a"}, {u"2", u"z"}, {u"1", u"c"}, {u"2", u"b"}}, "1 1 2 2", "c a z b"},
      {u"a\r\n^b", scCaseSensitive, false, {{u"1", u"a"}, {u"2", u"z"}, {u"1", u"c"}}, "2 1 1", "z a c"},
      {u"a", scDate, true, {{u"2024-05-01", nullptr}, {nullptr, nullptr}, {u"2023-12-31", nullptr}},
       " 2023-12-31 2024-05-01", "  "},
  };
  for (const auto& c : cases) {
    THtNode parent;
    std::unique_ptr<THtNodeList> list(ListOf(&parent, c.Nodes));
    list->SortbyAttr(c.Keys, c.Compare, c.Asc);
    EXPECT_EQ(Tags(*list, u"a"), c.ByA) << U8(c.Keys);
    // Two spaces mark the rows whose nodes have no b, where there is nothing to compare.
    if (std::string(c.ByB) != "  ") {
      EXPECT_EQ(Tags(*list, u"b"), c.ByB) << U8(c.Keys);
    }
    EXPECT_FALSE(list->OwnsObjects());
  }
}

TEST(HtNodeList, SortingAChildListRebuildsTheChain) {
  THtNode parent;
  for (const char16_t* n : {u"3", u"1", u"2", u"0"}) El(&parent, u"x", {{u"n", n}});
  parent.GetNodes()->SortbyAttr(u"n", scFloat, true);
  EXPECT_EQ(Tags(*parent.GetNodes(), u"n"), "0 1 2 3");
  // The tags are all alike, so this proves that the links agree with the list order; the order
  // itself is checked through n.
  EXPECT_EQ(Chain(&parent), "x>x>x>x");
  EXPECT_EQ(U8(parent.GetNode(0)->NextSibling()->GetAttribute(u"n")), "1");
  EXPECT_TRUE(parent.GetNodes()->OwnsObjects());

  // A failing key conversion leaves ownership and the chain whole.
  El(&parent, u"x", {{u"n", u"not a date"}});
  EXPECT_THROW(parent.GetNodes()->SortbyAttr(u"n", scDate, true), platform::Exception);
  EXPECT_TRUE(parent.GetNodes()->OwnsObjects());
  EXPECT_EQ(Chain(&parent), "x>x>x>x>x");
}

// A node class whose script comparison orders by the "n" attribute.
class TScriptedNode : public THtNode {
  HT_NODE_CLASS(TScriptedNode)
 public:
  // Negative when this node belongs before Param, zero when they tie. SortElements takes its order
  // from this result.
  int32_t ScriptEventParam(TObject*, THtNode* Param) override {
    const int32_t a = GetAttrI(u"n");
    const int32_t b = Param->GetAttrI(u"n");
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Leaves a mark on the node, so the test can see that Each reached it.
  void ScriptEvent(TObject*) override { SetAttr(u"seen", u"1"); }
};
HT_NODE_CLASS_IMPL(TScriptedNode, THtNode);

TEST(HtNodeList, SortElementsReordersTheDocument) {
  TScriptedNode parent;
  THtNode* other = El(&parent, u"other");
  THtNodeList selection(false, false);
  for (const char16_t* n : {u"4", u"2", u"3", u"1"}) {
    // Creates the child with the scripted class, so that the comparison override above is the one
    // called.
    THtNode* child = parent.AddChild(&TScriptedNode::ClassInfo);
    child->SetTag(u"x");
    child->SetAttr(u"n", n);
    selection.Add(child);
  }
  selection.SortElements(nullptr, false);
  EXPECT_EQ(Tags(selection, u"n"), "1 2 3 4");
  // Sorting the selection also rearranges the nodes in their parent. The node outside the
  // selection keeps place 0 and, having no n, shows as the leading space.
  EXPECT_EQ(Tags(*parent.GetNodes(), u"n"), " 1 2 3 4");
  EXPECT_EQ(parent.GetNode(0), other);
  EXPECT_EQ(Chain(&parent), "other>x>x>x>x");
  selection.Each(nullptr);
  EXPECT_EQ(U8(selection.GetAttr(u"seen")), "1,1,1,1");

  // The node's own child list sorted directly.
  parent.GetNodes()->Delete(0);
  // Turns 1 2 3 4 into 4 2 3 1, so the sort has work to do.
  parent.GetNodes()->Exchange(0, 3);
  parent.GetNodes()->SortElements(nullptr, true);
  EXPECT_EQ(Tags(*parent.GetNodes(), u"n"), "1 2 3 4");
  EXPECT_EQ(Chain(&parent), "x>x>x>x");

  // Plain nodes compare equal: only the quicksort's own swaps happen.
  THtNode plainParent;
  THtNodeList plain(false, false);
  for (const char16_t* n : {u"a", u"b", u"c"}) plain.Add(El(&plainParent, u"x", {{u"n", n}}));
  plain.SortElements(nullptr, true);
  // The two ends are swapped although they tie and b stays in the middle. This pins the algorithm
  // itself: a stable sort would leave a b c.
  EXPECT_EQ(Tags(plain, u"n"), "c b a");
  EXPECT_EQ(Tags(*plainParent.GetNodes(), u"n"), "c b a");
  EXPECT_EQ(Chain(&plainParent), "x>x>x");
}

// Stand-ins for the HTML node's operations, as its module installs them.
std::string Calls;
void RecordCSS(THtNode* n, const String& v) { Calls += U8(n->Tag()) + ".css(" + U8(v) + ") "; }
void RecordAdd(THtNode* n, std::u16string_view c) { Calls += U8(n->Tag()) + ".add(" + U8(c) + ") "; }
void RecordRemove(THtNode* n, std::u16string_view c) { Calls += U8(n->Tag()) + ".remove(" + U8(c) + ") "; }
// Ignores the class name and answers yes for a alone, so one ToggleClass call takes both paths: it
// removes from a and adds to b.
bool HasFirst(THtNode* n, std::u16string_view) { return n->Tag() == u"a"; }
String InnerText(THtNode* n) { return n->TextContent(); }
String InnerHTML(THtNode* n) { return u"<" + n->Tag() + u">"; }
void SetInnerHTML(THtNode* n, const String& v) { n->SetContent(v); }

TEST(HtNodeList, HtmlOperationsGoThroughTheInstalledHooks) {
  THtNode root;
  THtNode* a = El(&root, u"a");
  Text(a, u"x");
  THtNode* b = El(&root, u"b");
  Text(b, u"y");
  THtNodeList list(false, false);
  list.Add(a);
  list.Add(b);
  // Nothing installed: nothing happens.
  list.Style(u"color", u"red");
  list.ToggleClass(u"k");
  EXPECT_EQ(list.GetText(), u"");
  EXPECT_EQ(list.GetHTML(), u"");

  // The hooks are global, so they are put back at the end; otherwise later tests would run with
  // these recorders.
  const THtNodeListHtmlOps saved = HtNodeListHtmlOps;
  HtNodeListHtmlOps = {RecordCSS, RecordAdd, RecordRemove, HasFirst, InnerText, InnerHTML, SetInnerHTML};
  Calls.clear();
  list.Style(u"color", u"red")->AddClass(u"k")->RemoveClass(u"k")->ToggleClass(u"t");
  EXPECT_EQ(Calls,
            "a.css(color: red) b.css(color: red) a.add(k) b.add(k) a.remove(k) b.remove(k) a.remove(t) b.add(t) ");
  // The text is joined over all nodes, whereas GetHTML below answers for the first node alone.
  EXPECT_EQ(U8(list.GetText()), "xy");
  EXPECT_EQ(U8(list.GetHTML()), "<a>");
  list.SetHTML(u"z");
  EXPECT_EQ(U8(a->Content()), "z");
  HtNodeListHtmlOps = saved;
}

}  // namespace
}  // namespace vyk
