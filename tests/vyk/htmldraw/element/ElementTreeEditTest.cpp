// Inserting, moving and removing elements and markup: document-order keys stay in
// document order, nothing leaks, and the document forgets what is destroyed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "tests/vyk/htmldraw/ElementFixture.h"
#include "vyk/htmldraw/table/TableElement.h"
#include "vyk/htmlpars/HtNodeIds.h"

namespace vyk::tests {

// An element that keeps count of its living instances, each in a slot of Live.
class TCountedElement : public TElement {
  HT_NODE_CLASS(TCountedElement)

 public:
  static inline std::vector<TCountedElement*> Live;
  TCountedElement() {
    SetTag(u"i");
    Slot = Live.size();
    Live.push_back(this);
  }
  ~TCountedElement() override {
    Live[Slot] = Live.back();
    Live[Slot]->Slot = Slot;
    Live.pop_back();
  }
  size_t Slot = 0;
};
HT_NODE_CLASS_IMPL(TCountedElement, TElement);

namespace {

// Keys strictly ascending in document order; the counted elements in the tree.
size_t CheckKeys(THtDocument* Doc) {
  size_t counted = 0;
  double last = -1;
  for (THtNode* n = Doc->NextNode(); n; n = n->NextNode()) {
    TStyledHTMLNode* s = HtAsStyledNode(n);
    if (!s) continue;
    EXPECT_GT(s->Index, last) << "key out of document order";
    if (s->Index <= last) return counted;
    last = s->Index;
    if (dynamic_cast<TCountedElement*>(n)) ++counted;
  }
  return counted;
}

TEST(ElementTreeEdit, RandomEditsKeepKeysInDocumentOrderAndLeakNothing) {
  ASSERT_TRUE(TCountedElement::Live.empty());
  {
    TTestDocument d(u"<div id=root><p>a</p><p>b</p></div>");
    TElement* root = d.ById(u"root");
    std::mt19937 rng(60);
    const auto pick = [&](size_t N) { return size_t(std::uniform_int_distribution<size_t>(0, N - 1)(rng)); };
    // A random place: a parent, and one of its children or none.
    const auto parentAt = [&]() -> TElement* {
      const size_t n = TCountedElement::Live.size();
      return n == 0 || pick(8) == 0 ? root : TCountedElement::Live[pick(n)];
    };
    int32_t inserted = 0;
    for (int32_t step = 0; inserted < 10000; ++step) {
      const size_t live = TCountedElement::Live.size();
      const uint32_t what = uint32_t(pick(10));
      if (what < 6 || live < 4) {
        TElement* parent = parentAt();
        auto* e = new TCountedElement;
        ++inserted;
        const int32_t count = parent->Count();
        TElement* ref = count ? TElement::From(parent->ChildNodes(int32_t(pick(size_t(count))))) : nullptr;
        if (what % 3 == 0 || !ref)
          parent->Add(e);
        else if (what % 3 == 1)
          parent->InsertBefore(ref, e);
        else
          parent->InsertAfter(pick(4) == 0 ? nullptr : ref, e);
      } else if (what < 9) {
        // Removing an element frees its subtree; mostly leaves, so that the tree grows.
        THtNode* e = TCountedElement::Live[pick(live)];
        if (pick(4) != 0) e = e->Last();
        e->Parent()->DeleteChild(e);
      } else {
        // Moving a subtree elsewhere, never into itself.
        TCountedElement* e = TCountedElement::Live[pick(live)];
        TElement* parent = parentAt();
        if (parent == e || parent->HasAsParent(e)) continue;
        parent->Add(e);
      }
      if (step % 200 == 0) { ASSERT_EQ(CheckKeys(d.Doc.get()), TCountedElement::Live.size()) << "step " << step; }
    }
    EXPECT_EQ(CheckKeys(d.Doc.get()), TCountedElement::Live.size());
    EXPECT_GT(TCountedElement::Live.size(), 1000u);
  }
  EXPECT_TRUE(TCountedElement::Live.empty()) << "elements outlived their document";
}

TEST(ElementTreeEdit, InsertionKeysLieBetweenTheNeighbours) {
  TTestDocument d(u"<div id=a><p id=p>x</p><p id=q>y</p></div>");
  TElement* p = d.ById(u"p");
  const double high = d.ById(u"q")->Index;
  TElement* first = new TCountedElement;
  TElement* second = new TCountedElement;
  d.ById(u"a")->InsertAfter(p, first);
  d.ById(u"a")->InsertAfter(p, second);
  // p's text lies between p and its next sibling in document order.
  const double textKey = HtAsStyledNode(p->ChildNodes(0))->Index;
  EXPECT_GT(first->Index, textKey);
  EXPECT_LT(first->Index, high);
  EXPECT_GT(second->Index, textKey);
  EXPECT_LT(second->Index, first->Index) << "the second insertion lies nearer to the element";
  EXPECT_EQ(second->Index, std::nearbyint(second->Index)) << "keys are whole ten-thousandths";
}

TEST(ElementTreeEdit, AnExhaustedGapRenumbers) {
  TTestDocument d(u"<div id=a><p id=p>x</p><p id=q>y</p></div>");
  TElement* a = d.ById(u"a");
  // 40 halvings of the gap after p exhaust it many times over.
  for (int32_t i = 0; i < 40; ++i) a->InsertBefore(d.ById(u"q"), new TCountedElement);
  EXPECT_EQ(CheckKeys(d.Doc.get()), 40u);
}

TEST(ElementTreeEdit, AppendChildrenMovesInOrderAndKeysTheLotOnce) {
  String html = u"<div id=a><p id=first>f</p></div><div id=src>";
  for (int32_t i = 0; i < 200; ++i) html += u"<p>x</p>";
  html += u"</div>";
  TTestDocument d(html);
  TElement* a = d.ById(u"a");
  TElement* src = d.ById(u"src");
  std::vector<TElement*> moved;
  for (int32_t i = 0; i < src->Count(); ++i) moved.push_back(TElement::From(src->ChildNodes(i)));
  // The one already last is passed too: it stays where it is.
  moved.insert(moved.begin(), d.ById(u"first"));
  // The moved elements come to lie before src: numbered anew, it would take a later key.
  const double srcKey = src->Index;
  a->AppendChildren(moved);
  EXPECT_EQ(src->Count(), 0);
  ASSERT_EQ(a->Count(), 201);
  for (size_t i = 0; i < moved.size(); ++i) {
    EXPECT_EQ(a->ChildNodes(int32_t(i)), moved[i]) << i;
    EXPECT_EQ(moved[i]->Parent(), a) << i;
  }
  EXPECT_EQ(CheckKeys(d.Doc.get()), 0u);
  // One by one, each element's keys would take most of what the one before left, and the
  // document would be numbered anew every few elements.
  EXPECT_EQ(src->Index, srcKey) << "the document was numbered anew";
}

// Every node of the document in order with its parent, siblings and children given as
// positions in that order (-1 for none): two trees with the same shape and links match.
std::vector<std::string> Shape(THtDocument* Doc) {
  std::map<const THtNode*, int32_t> at;
  std::vector<THtNode*> nodes;
  for (THtNode* n = Doc; n; n = n->NextNode()) {
    at[n] = int32_t(nodes.size());
    nodes.push_back(n);
  }
  const auto pos = [&](const THtNode* n) { return n ? (at.count(n) ? std::to_string(at[n]) : "?") : "-1"; };
  std::vector<std::string> out;
  for (THtNode* n : nodes) {
    std::string line = ElementU8(n->Tag()) + "#" + ElementU8(n->Attributes() ? n->GetAttribute(u"id") : u"") +
                       " parent " + pos(n->Parent()) + " prev " + pos(n->PreviousSibling()) + " next " +
                       pos(n->NextSibling()) + " children";
    for (int32_t i = 0; i < n->Count(); ++i) line += " " + pos(n->GetNode(i));
    out.push_back(line);
  }
  return out;
}

// Elements named by id, "-" for none.
std::vector<TElement*> Named(const TTestDocument& D, const std::vector<std::u16string>& Ids) {
  std::vector<TElement*> out;
  for (const std::u16string& id : Ids) out.push_back(id == u"-" ? nullptr : D.ById(id));
  return out;
}

TEST(ElementTreeEdit, AppendChildrenMatchesMovesOneByOne) {
  struct TCase {
    const char16_t* Html;
    std::vector<std::u16string> Moved;
  };
  const TCase cases[] = {
      // Rows between blank texts, as a table's rows go into its implied body.
      {u"<div id=t>\n<p id=a>a</p>\n<p id=b>b</p>\n<p id=c>c</p>\n<div id=to></div></div>", {u"a", u"b", u"c"}},
      // Runs of neighbours, the first and last children among them.
      {u"<div id=s><p id=a></p><p id=b></p><p id=x></p><p id=c></p><p id=d></p></div><div id=to></div>",
       {u"a", u"b", u"c", u"d"}},
      // Positions apart, in and out of the list's order, and nulls.
      {u"<div id=s><p id=a></p><i></i><p id=b></p><i></i><p id=c></p><i></i></div><div id=to><b></b></div>",
       {u"-", u"c", u"a", u"-", u"b"}},
      // Several parents, taking turns, one of them emptied; one element holds another.
      {u"<div id=s><p id=a><b id=ab></b></p><p id=b></p></div><div id=r><p id=c></p><p id=d></p></div>"
       u"<div id=to></div>",
       {u"c", u"a", u"d", u"b", u"ab"}},
      // The target's own parent and its siblings give children up.
      {u"<div id=s><p id=a></p><div id=to><p id=in></p></div><p id=b></p></div>", {u"b", u"a"}},
      // The rare cases that move one by one: the target's last child first (it stays),
      // another of its children (it moves to the end), an element listed twice.
      {u"<div id=to><p id=a></p><p id=b></p></div><div id=s><p id=c></p></div>", {u"b", u"c"}},
      {u"<div id=to><p id=a></p><p id=b></p></div><div id=s><p id=c></p></div>", {u"c", u"a"}},
      {u"<div id=s><p id=a></p><p id=b></p></div><div id=to></div>", {u"a", u"b", u"a"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTestDocument bulk(c.Html);
    TTestDocument single(c.Html);
    const uint32_t bulkStart = HtIdGeneration.load();
    bulk.ById(u"to")->AppendChildren(Named(bulk, c.Moved));
    const uint32_t bulkBumps = HtIdGeneration.load() - bulkStart;
    // What AppendChildren did before it took each list's elements out in one pass.
    TElement* to = single.ById(u"to");
    TElement* last = to->Count() > 0 ? TElement::From(to->LastChild()) : nullptr;
    const uint32_t singleStart = HtIdGeneration.load();
    for (TElement* e : Named(single, c.Moved)) {
      if (!e || e == last) continue;
      to->InsertAfter(last, e);
      last = e;
    }
    EXPECT_EQ(HtIdGeneration.load() - singleStart, bulkBumps) << "the id caches hear of as many changes";
    EXPECT_EQ(Shape(bulk.Doc.get()), Shape(single.Doc.get()));
    CheckKeys(bulk.Doc.get());
  }
}

TEST(ElementTreeEdit, AppendChildrenIntoAMovedElementRaisesAsOneByOne) {
  for (const bool holdsTarget : {false, true}) {
    TTestDocument d(u"<div id=s><p id=a></p><div id=h><div id=to></div></div></div>");
    try {
      d.ById(u"to")->AppendChildren(Named(d, {u"a", holdsTarget ? u"h" : u"to"}));
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& x) {
      EXPECT_EQ(ElementU8(x.Message()), "An element cannot be inserted into itself");
    }
    // The moves before the one that raises are made.
    EXPECT_EQ(d.ById(u"a")->Parent(), d.ById(u"to"));
    EXPECT_EQ(d.ById(u"h")->Parent(), d.ById(u"s"));
  }
}

TEST(ElementTreeEdit, ATableOfManyRowsFillsItsImpliedBodyInLinearWork) {
  // Rows standing in the table between blank texts, as written without a tbody. Taken
  // out one by one, each row would cost a search and a shift of the table's list: about
  // 1.5 n^2 steps, 600 million here.
  constexpr int32_t kRows = 20000;
  String html = u"<table id=t>\n";
  for (int32_t i = 0; i < kRows; ++i) html += u"<tr><td>x</td></tr>\n";
  html += u"</table>";
  const int64_t start = HtNodeListRemovalSteps;
  TTestDocument d(html);
  auto* table = dynamic_cast<TTableElement*>(d.ById(u"t"));
  ASSERT_TRUE(table);
  table->Prepare();
  EXPECT_LE(HtNodeListRemovalSteps - start, 10 * kRows);
  TElement* body = TElement::From(table->LastChild());
  ASSERT_EQ(body->Tag(), u"tbody");
  ASSERT_EQ(body->Count(), kRows);
  EXPECT_EQ(table->Count(), kRows + 2) << "the blank texts stay in the table";
  for (int32_t i = 0; i < kRows; ++i) {
    ASSERT_EQ(body->ChildNodes(i)->Tag(), u"tr") << i;
    ASSERT_EQ(body->ChildNodes(i)->Parent(), body) << i;
  }
  EXPECT_EQ(body->ChildNodes(kRows - 1)->NextSibling(), nullptr);
  for (int32_t i = 1; i < table->Count(); ++i)
    ASSERT_EQ(table->ChildNodes(i)->PreviousSibling(), table->ChildNodes(i - 1)) << i;
  CheckKeys(d.Doc.get());
}

TEST(ElementTreeEdit, AppendedChildrenAreKeyedOnceInPlace) {
  // Paragraphs of four nodes each moved into the last div. 300 of them fit the gap
  // before the next paragraph, so the div keeps its key (the document is not numbered
  // anew); 2,600 do not, and the document is numbered anew. The keys stay in document
  // order either way.
  for (const int32_t count : {300, 2600}) {
    SCOPED_TRACE(count);
    String html = u"<p id=first>a</p><div id=from>";
    for (int32_t i = 0; i < count; ++i) html += u"<p>x<b>y</b></p>";
    html += u"</div><div id=to></div><p id=last>z</p>";
    TTestDocument d(html);
    const double to = d.ById(u"to")->Index;
    TElement* from = d.ById(u"from");
    std::vector<TElement*> moved;
    for (int32_t i = 0; i < from->Count(); ++i) moved.push_back(TElement::From(from->ChildNodes(i)));
    d.ById(u"to")->AppendChildren(moved);
    EXPECT_EQ(from->Count(), 0);
    ASSERT_EQ(d.ById(u"to")->Count(), count);
    EXPECT_EQ(d.ById(u"to")->ChildNodes(count - 1), moved.back());
    CheckKeys(d.Doc.get());
    EXPECT_EQ(d.ById(u"to")->Index == to, count == 300);
  }
}

TEST(ElementTreeEdit, AReferenceThatIsNoChildRaises) {
  TTestDocument d(u"<div id=a><p id=p>x</p></div><div id=b></div>");
  TElement* e = new TCountedElement;
  d.ById(u"b")->Add(e);
  for (const bool before : {true, false}) {
    try {
      if (before)
        d.ById(u"b")->InsertBefore(d.ById(u"p"), e);
      else
        d.ById(u"b")->InsertAfter(d.ById(u"p"), e);
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& x) {
      EXPECT_EQ(ElementU8(x.Message()), "Element not found");
    }
    EXPECT_EQ(e->Parent(), d.ById(u"b")) << "the element stays where it was";
  }
}

TEST(ElementTreeEdit, AddMovesAnElementOfAnotherParentToTheEnd) {
  TTestDocument d(u"<div id=a><p id=p>x</p></div><div id=b><p id=q>y</p></div>");
  TElement* b = d.ById(u"b");
  EXPECT_EQ(b->Add(d.ById(u"p")), d.ById(u"p"));
  EXPECT_EQ(d.ById(u"a")->Count(), 0);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->ChildNodes(1), d.ById(u"p"));
  EXPECT_EQ(CheckKeys(d.Doc.get()), 0u);
}

TEST(ElementTreeEdit, AnAttachedSubtreeTakesTheDocument) {
  TTestDocument d(u"<div id=a></div>");
  auto* top = new TCountedElement;
  auto* mid = new TCountedElement;
  auto* leaf = new TCountedElement;
  top->Add(mid);
  mid->Add(leaf);
  ASSERT_EQ(leaf->Document, nullptr);
  d.ById(u"a")->Add(top);
  for (TElement* e : {static_cast<TElement*>(top), static_cast<TElement*>(mid), static_cast<TElement*>(leaf)})
    EXPECT_EQ(e->Document, d.Doc.get());
  EXPECT_EQ(CheckKeys(d.Doc.get()), 3u);
  // Detached again, the element keeps its document and must find its pseudo-classes again.
  mid->SetFlag(efPseudoCalculated, true);
  mid->SetParent(nullptr);
  EXPECT_EQ(mid->Document, d.Doc.get());
  EXPECT_FALSE(mid->HasFlag(efPseudoCalculated));
  EXPECT_FALSE(mid->HasFlag(efStyleCalculated));
  top->GetNodes()->RemoveItem(mid);
  delete mid;
}

TEST(ElementTreeEdit, InsertHTMLPutsMarkupFirst) {
  const struct {
    const char16_t* Html;
    const char* First;
    int32_t Children;
  } cases[] = {{u"", "(none)", 1}, {u"<b>n</b><i>m</i>", "b", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ElementU8(c.Html));
    TTestDocument d(u"<div id=a><p>x</p></div>");
    TElement* a = d.ById(u"a");
    THtNode* first = a->InsertHTML(c.Html);
    EXPECT_EQ(first ? ElementU8(first->Tag()) : std::string("(none)"), c.First);
    EXPECT_EQ(a->Count(), c.Children);
    EXPECT_EQ(a->ChildNodes(a->Count() - 1)->Tag(), u"p");
    EXPECT_TRUE(a->StyleCalculated()) << "the document was styled again";
    EXPECT_EQ(CheckKeys(d.Doc.get()), 0u);
  }
}

TEST(ElementTreeEdit, AddHTMLStylesAndKeysTheNewElements) {
  TTestDocument d(u"<style>b { color: red }</style><div id=a><p>x</p></div>");
  TElement* a = d.ById(u"a");
  a->AddHTML(u"<b id=n>n</b>");
  TElement* n = d.ById(u"n");
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->StyleCalculated());
  EXPECT_EQ(CheckKeys(d.Doc.get()), 0u);
}

TEST(ElementTreeEdit, AddZIndexKeepsOneSortedCopy) {
  TElement e;
  for (int32_t z : {5, -2, 5, 0, 3, -2}) e.AddZIndex(z);
  EXPECT_EQ(e.ElementRareData().FZLayers, (std::vector<int32_t>{-2, 0, 3, 5}));
}

TEST(ElementTreeEdit, DestroyingForgetsTheElement) {
  TTestDocument d(u"<div id=a><p id=p><b id=b>x</b></p></div>");
  THtDocument* doc = d.Doc.get();
  std::vector<TElement*> told;
  doc->OnElementDeleted = [&](THtDocument*, TElement* E) { told.push_back(E); };
  doc->FHoverElement = d.ById(u"b");
  doc->FPressedElement = d.ById(u"p");
  doc->DragElement = d.ById(u"p");
  TElement* a = d.ById(u"a");
  TElement* p = d.ById(u"p");
  a->DeleteChild(p);
  // The hover element was inside: it moves to the nearest ancestor that stays.
  EXPECT_EQ(doc->FHoverElement, a);
  EXPECT_EQ(doc->FPressedElement, a);
  EXPECT_EQ(doc->DragElement, nullptr);
  EXPECT_GE(told.size(), 2u);
  EXPECT_EQ(told.front(), p);
}

}  // namespace
}  // namespace vyk::tests
