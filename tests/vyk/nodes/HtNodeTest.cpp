/*
 * Checks the node tree: building it, walking and searching it, reading and writing typed
 * attributes, and taking it apart. Most tests build a small tree under a tagless root, many
 * through Sample, and compare node pointers or dumps. Deleting a root deletes the nodes below it,
 * so raw pointers into a tree hold only while its root lives. Two process-wide pieces of state
 * take part, the id generation counter and the free hook, and tests that replace or freeze them
 * put them back.
 */
#include "vyk/htmlpars/HtNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htutils/DateTime.h"
#include "vyk/htutils/Errors.h"

namespace vyk {
namespace {

using testing::Dump;
using testing::El;
using testing::Text;
using testing::U8;

// A node class with case-sensitive attributes, as the XML node will have.
class TExactNode : public THtNode {
  HT_NODE_CLASS(TExactNode)
 public:
  // The true makes names case-sensitive. Nodes start without a set, so this choice applies when
  // the first attribute creates one.
  void CreateAttributes() override { FAttributes = std::make_unique<THtAttributes>(true); }
};
HT_NODE_CLASS_IMPL(TExactNode, THtNode);

// A node class that records SetParent calls.
class TCountingNode : public THtNode {
  HT_NODE_CLASS(TCountingNode)
 public:
  void SetParent(THtNode* Value) override {
    ++SetParentCalls;
    // The call must still reach the base class, or the node would be counted but never linked to
    // its parent.
    THtNode::SetParent(Value);
  }
  static inline int SetParentCalls = 0;
};
HT_NODE_CLASS_IMPL(TCountingNode, THtNode);

// html > head, body > (p#a "one" <!--c--> p "two" (b "bold")), div > p#deep
std::unique_ptr<THtNode> Sample() {
  // The caller owns the returned root; the raw pointers used while building belong to the tree.
  auto root = std::make_unique<THtNode>();
  THtNode* html = El(root.get(), u"html");
  El(html, u"head");
  THtNode* body = El(html, u"body");
  Text(El(body, u"p", {{u"id", u"a"}}), u"one");
  THtNode* comment = El(body, u"!");
  comment->SetContent(u"c");
  THtNode* p2 = El(body, u"p", {{u"class", u"x"}});
  Text(p2, u"two ");
  Text(El(p2, u"b"), u"bold");
  El(El(body, u"div"), u"p", {{u"id", u"deep"}});
  return root;
}

TEST(HtNode, BuildsAndDumpsATree) {
  auto root = Sample();
  EXPECT_EQ(Dump(root.get()),
            "html\n"
            "  head\n"
            "  body\n"
            "    p id=a\n"
            "      \"one\"\n"
            "    !\n"
            "    p class=x\n"
            "      \"two \"\n"
            "      b\n"
            "        \"bold\"\n"
            "    div\n"
            "      p id=deep\n");
  THtNode* body = root->NodebyName(u"html/body");
  ASSERT_NE(body, nullptr);
  // The c in the middle is the content of the comment node: TextContent joins it in with the real
  // text.
  EXPECT_EQ(U8(body->TextContent()), "onectwo bold");
  EXPECT_EQ(body->Count(), 4);
  EXPECT_EQ(body->Countof(u"p"), 2);
  EXPECT_EQ(body->Countof(u"P"), 0);
  EXPECT_EQ(root->GetNode(0)->Parent(), root.get());
  THtNode leaf;
  EXPECT_EQ(leaf.GetNode(0), nullptr);
  // An index past the end raises when the node has children, as with 4 out of 4 here, while a leaf
  // answers null above.
  EXPECT_THROW(body->GetNode(4), EListError);
}

TEST(HtNode, TagHashFoldsAsciiOnly) {
  THtNode a, b;
  a.SetTag(u"DIV");
  b.SetTag(u"div");
  // Equal hashes do not mean equal tags: DIV and div share a hash, yet Countof tells p from P. A
  // match by hash still needs the tags compared.
  EXPECT_EQ(a.TagHash(), b.TagHash());
  EXPECT_EQ(U8(a.Tag()), "DIV");
}

TEST(HtNode, Navigation) {
  auto root = Sample();
  THtNode* html = root->GetNode(0);
  THtNode* body = html->GetNode(1);
  THtNode* p1 = body->GetNode(0);
  THtNode* comment = body->GetNode(1);
  THtNode* p2 = body->GetNode(2);
  THtNode* div = body->GetNode(3);
  THtNode* deep = div->GetNode(0);

  // Document order, both ways.
  std::vector<std::string> order;
  for (THtNode* n = root->NextNode(); n; n = n->NextNode())
    order.push_back(n->Tag().empty() ? "\"" + U8(n->Content()) + "\"" : U8(n->Tag()));
  EXPECT_EQ(order, (std::vector<std::string>{"html", "head", "body", "p", "\"one\"", "!", "p", "\"two \"", "b",
                                             "\"bold\"", "div", "p"}));
  EXPECT_EQ(deep->NextNode(), nullptr);
  EXPECT_EQ(p1->GetNode(0)->NextNode(), comment);  // leaves the subtree
  // Going back from div does not stop at its sibling p2 but at that sibling's deepest last node,
  // the text "bold". A first child, as in the next line, goes back to its parent.
  EXPECT_EQ(div->PreviousNode(), p2->GetNode(1)->GetNode(0));
  EXPECT_EQ(p1->PreviousNode(), body);

  EXPECT_EQ(p2->PreviousSibling(), comment);
  EXPECT_EQ(p1->PreviousSibling(), nullptr);
  EXPECT_EQ(root->PreviousSibling(), nullptr);
  EXPECT_EQ(body->Last(), deep);
  EXPECT_EQ(deep->Last(), deep);
  EXPECT_EQ(body->LastChild(), div);
  EXPECT_EQ(deep->LastChild(), nullptr);
  EXPECT_EQ(U8(deep->Path()), "/html/body/div/p");
  EXPECT_EQ(U8(html->Path()), "/html");
  EXPECT_EQ(deep->Root(), root.get());
  EXPECT_TRUE(deep->HasAsParent(body));
  // A null parent counts as an ancestor of any node, as if it stood above the root.
  EXPECT_TRUE(deep->HasAsParent(nullptr));
  EXPECT_FALSE(body->HasAsParent(deep));
  EXPECT_TRUE(deep->HasParentTag(u"body"));
  EXPECT_FALSE(deep->HasParentTag(u"BODY"));
  EXPECT_EQ(deep->UpTo(u"body"), body);
  EXPECT_EQ(deep->UpTo(u"p"), nullptr);  // not the node itself
  // The nearest matching ancestor wins, whatever the order of the list: html matches too but lies
  // further up.
  EXPECT_EQ(deep->UpTo({u"table", u"html", u"div"}), div);
}

TEST(HtNode, IndexesAmongSiblings) {
  THtNode root;
  THtNode* parent = El(&root, u"div");
  Text(parent, u"t0");
  THtNode* a = El(parent, u"p");
  El(parent, u"!");
  Text(parent, u"t1");
  THtNode* b = El(parent, u"p");
  THtNode* last = Text(parent, u"t2");
  // The children are t0, p, comment, t1, p, t2. For the second p, NodeIndex counts the four nodes
  // before it, ChildIndex the two of them that have a tag, and TagIndex the one with the same tag.
  EXPECT_EQ(b->ChildIndex(), 2);  // p and the comment, not the texts
  EXPECT_EQ(b->NodeIndex(), 4);
  EXPECT_EQ(b->TagIndex(), 1);
  EXPECT_EQ(a->TagIndex(), 0);
  EXPECT_EQ(last->TagIndex(), 2);  // the earlier text nodes share the empty tag
  EXPECT_EQ(root.ChildIndex(), 0);
  // Without a parent NodeIndex is -1, while the other two indexes answer 0, so a 0 from them does
  // not prove that there are siblings.
  EXPECT_EQ(root.NodeIndex(), -1);
  EXPECT_EQ(root.TagIndex(), 0);
  EXPECT_EQ(parent->FirstChildTag(), a);
  EXPECT_EQ(parent->LastChildTag(), b);
  THtNode* withComment = El(&root, u"span");
  Text(withComment, u"x");
  THtNode* c = El(withComment, u"!");
  // The two are not mirror images: FirstChildTag passes over a comment, and LastChildTag accepts
  // one.
  EXPECT_EQ(withComment->FirstChildTag(), nullptr);
  EXPECT_EQ(withComment->LastChildTag(), c);
}

TEST(HtNode, Searches) {
  auto root = Sample();
  THtNode* body = root->NodebyName(u"html/body");
  EXPECT_EQ(root->NodebyName(u"html/nothing"), nullptr);
  EXPECT_EQ(root->NodebyName(u"html/body/"), body);
  EXPECT_EQ(U8(root->FindNode(u"b")->Path()), "/html/body/p/b");
  EXPECT_EQ(root->FindNode(u"B"), nullptr);
  EXPECT_EQ(root->FindNodebyAttr(u"p", u"id", u"deep")->Parent()->Tag(), u"div");
  // An empty tag name matches a node with any tag.
  EXPECT_EQ(root->FindNodebyAttr(u"", u"class", u"x"), body->GetNode(2));
  // An empty value matches the first node of that tag without the attribute.
  EXPECT_EQ(root->FindNodebyAttr(u"p", u"title", u""), body->GetNode(0));
  EXPECT_EQ(body->NodebyAttr(u"id", u"a"), body->GetNode(0));
  // Here an empty value does not match nodes lacking the attribute, unlike in FindNodebyAttr
  // above.
  EXPECT_EQ(body->NodebyAttr(u"title", u""), nullptr);
  EXPECT_EQ(body->NodebyNameAttr(u"p", u"class", u"x"), body->GetNode(2));
  EXPECT_EQ(body->NodebyNameAttr(u"div", u"class", u"x"), nullptr);
  EXPECT_EQ(body->NodebyNameIndex(u"p", 1), body->GetNode(2));
  EXPECT_EQ(body->NodebyNameIndex(u"p", 2), nullptr);

  // body/p finds p only under the first body.
  THtNode doc;
  El(&doc, u"body");
  El(El(&doc, u"body"), u"p");
  EXPECT_EQ(doc.NodebyName(u"body/p"), nullptr);
}

TEST(HtNode, SetAttributeRules) {
  THtNode node;
  uint32_t before = HtIdGeneration;
  // The result tells whether something changed. An empty value on a node without a set is ignored
  // and creates nothing, but once the set exists, as for Title below, the same kind of call
  // inserts an empty attribute.
  EXPECT_FALSE(node.SetAttribute(u"title", u""));
  EXPECT_EQ(node.Attributes(), nullptr);
  EXPECT_TRUE(node.SetAttribute(u"ID", u"x"));  // creates the set; its Add bumps
  EXPECT_EQ(HtIdGeneration - before, 1u);
  before = HtIdGeneration;
  EXPECT_FALSE(node.SetAttribute(u"id", u"x"));  // same value still bumps
  EXPECT_EQ(HtIdGeneration - before, 1u);
  before = HtIdGeneration;
  EXPECT_TRUE(node.SetAttribute(u"iD", u"y"));
  EXPECT_TRUE(node.SetAttribute(u"Title", u""));  // inserted with an empty value
  EXPECT_FALSE(node.SetAttribute(u"title", u""));
  EXPECT_TRUE(node.SetAttribute(u"title", u"t"));
  EXPECT_EQ(HtIdGeneration - before, 1u);
  EXPECT_EQ(U8(node.Attributes()->AsString()), "id=\"y\" title=\"t\"");
  node.Attributes()->GetItem(1)->Valueless = true;
  node.SetAttr(u"title", u"t");
  // Setting even the same value clears the mark, so the attribute counts as written with a value
  // again.
  EXPECT_FALSE(node.Attributes()->GetItem(1)->Valueless);

  TExactNode exact;
  exact.SetAttr(u"Class", u"a");
  THtNode html;
  html.SetAttr(u"Class", u"a");
  EXPECT_EQ(U8(exact.Attributes()->GetName(0)), "Class");
  EXPECT_EQ(U8(html.Attributes()->GetName(0)), "class");
  // Inserting keeps the set sorted.
  html.SetAttr(u"B", u"1");
  html.SetAttr(u"z", u"2");
  EXPECT_EQ(U8(html.Attributes()->AsString()), "b=\"1\" class=\"a\" z=\"2\"");

  ++HtIdGenerationFrozen;
  before = HtIdGeneration;
  html.SetAttr(u"id", u"q");
  EXPECT_EQ(HtIdGeneration, before);
  --HtIdGenerationFrozen;
}

TEST(HtNode, AttributeQueries) {
  THtNode node;
  EXPECT_FALSE(node.HasAttribute(u"a"));
  // A missing attribute compares as the empty string, so this query cannot tell missing from
  // empty; HasAttribute can.
  EXPECT_TRUE(node.HasAttributeValue(u"a", u""));
  EXPECT_FALSE(node.HasAttributeValue(u"a", u"v"));
  node.SetAttr(u"a", u"V");
  node.SetAttribute(u"e", u"");
  EXPECT_TRUE(node.HasAttribute(u"A"));
  EXPECT_TRUE(node.HasAttributeValue(u"a", u"V"));
  EXPECT_FALSE(node.HasAttributeValue(u"a", u"v"));
  EXPECT_FALSE(node.HasAttributeValue(u"a", u""));
  EXPECT_TRUE(node.HasAttributeValue(u"e", u""));

  THtNode copy;
  node.Attributes()->GetItem(1)->Valueless = true;
  copy.CopyAttributesFrom(&node);
  EXPECT_EQ(U8(copy.Attributes()->AsString()), "a=\"V\" e=\"\"");
  EXPECT_TRUE(copy.Attributes()->GetItem(1)->Valueless);
  THtNode none;
  // A source without attributes leaves the target as it was instead of emptying it.
  copy.CopyAttributesFrom(&none);
  EXPECT_EQ(copy.Attributes()->Count(), 2);
}

TEST(HtNode, TypedAttributes) {
  THtNode node;
  node.SetAttrI(u"i", -42);
  EXPECT_EQ(U8(node.GetAttribute(u"i")), "-42");
  EXPECT_EQ(node.GetAttrI(u"i"), -42);
  // The whole text must be a number that fits: trailing letters, fractions and inner blanks raise,
  // and so does 99999999999, which is beyond 32 bits.
  for (const char16_t* bad : {u"", u"12x", u"1.5", u"- 1", u"99999999999"}) {
    node.SetAttr(u"bad", bad);
    EXPECT_THROW(node.GetAttrI(u"bad"), EConvertError) << U8(bad);
  }
  EXPECT_THROW(node.GetAttrI(u"absent"), EConvertError);
  node.SetAttr(u"plus", u"+7");
  EXPECT_EQ(node.GetAttrI(u"plus"), 7);

  // SetAttrF keeps at most two decimals and drops trailing zeros: -0.125 is rounded away from zero
  // to -0.13, and 1.004 becomes 1.
  const std::pair<double, const char*> floats[] = {{2.5, "2.5"}, {3, "3"}, {-0.125, "-0.13"}, {1.004, "1"}};
  for (const auto& [value, text] : floats) {
    node.SetAttrF(u"f", value);
    EXPECT_EQ(U8(node.GetAttribute(u"f")), text) << value;
  }
  node.SetAttr(u"f", u"1,5");
  EXPECT_DOUBLE_EQ(node.GetAttrF(u"f"), 1.5);

  // SetFloat keeps up to 15 significant digits and changes to an exponent for very large or very
  // small values.
  const std::pair<double, const char*> general[] = {
      {0.1, "0.1"}, {1.0 / 3, "0.333333333333333"}, {123456789012345.0, "123456789012345"},
      {1e20, "1E20"}, {-1.5e-7, "-1.5E-7"}, {0, "0"}};
  for (const auto& [value, text] : general) {
    node.SetFloat(u"g", value);
    EXPECT_EQ(U8(node.GetAttribute(u"g")), text) << value;
  }
  // Read back within the lenient reader's reach (seven decimals, small exponents).
  for (double value : {0.1, -2.25, 123456789012345.0, 1e10, 0.0000125}) {
    node.SetFloat(u"g", value);
    EXPECT_DOUBLE_EQ(node.GetFloat(u"g"), value) << value;
  }

  const std::pair<const char16_t*, bool> bools[] = {{u"1", true}, {u"true", true}, {u"on", true},
                                                    {u"TRUE", false}, {u"yes", false}, {u"", false}};
  for (const auto& [text, value] : bools) {
    node.SetAttr(u"b", text);
    EXPECT_EQ(node.GetAttrB(u"b"), value) << U8(text);
  }
  node.SetAttrB(u"b", false);
  EXPECT_EQ(U8(node.GetAttribute(u"b")), "0");
  node.SetAttrB(u"b", true);
  EXPECT_EQ(U8(node.GetAttribute(u"b")), "1");
}

TEST(HtNode, DatesAndTimes) {
  THtNode node;
  // A date-time is a day number plus the part of the day gone by. 13:45:07 is 49507 seconds, and
  // 49507 / 86400 is about 0.573.
  const double when = HtEncodeDate(2024, 5, 1) + (13 * 3600 + 45 * 60 + 7) / 86400.0;
  node.SetDateTime(u"dt", when);
  EXPECT_EQ(U8(node.GetAttribute(u"dt")), "2024-05-01T13:45:07");
  node.SetDate(u"d", when);
  EXPECT_EQ(U8(node.GetAttribute(u"d")), "2024-05-01");
  node.SetTime(u"t", when);
  EXPECT_EQ(U8(node.GetAttribute(u"t")), "13:45:07");
  EXPECT_DOUBLE_EQ(node.GetDate(u"d"), HtEncodeDate(2024, 5, 1));
  EXPECT_NEAR(node.GetTime(u"t"), (13 * 3600 + 45 * 60 + 7) / 86400.0, 1e-9);
  node.SetAttr(u"dt2", u"2024-05-01 13:45:07");
  // Adding the time to a day number in the tens of thousands costs some low bits, so the
  // comparison allows 1e-9 of a day, far less than a second.
  EXPECT_NEAR(node.GetDateTime(u"dt2"), when, 1e-9);
  // A missing date reads as 0 without an exception, the same number as the real date 1899-12-30
  // below; malformed text raises instead.
  EXPECT_EQ(node.GetDate(u"absent"), 0);
  EXPECT_EQ(node.GetDateTime(u"absent"), 0);
  node.SetDate(u"epoch", 0);
  EXPECT_EQ(U8(node.GetAttribute(u"epoch")), "1899-12-30");
  node.SetDate(u"leap", HtEncodeDate(2000, 2, 29));
  EXPECT_EQ(U8(node.GetAttribute(u"leap")), "2000-02-29");
  node.SetAttr(u"bad", u"not a date");
  EXPECT_THROW(node.GetDate(u"bad"), EConvertError);
}

TEST(HtNode, ChildrenAreCreatedAddedAndDeleted) {
  TCountingNode::SetParentCalls = 0;
  TCountingNode root;
  THtNode* a = root.AddChild(&TCountingNode::ClassInfo);
  EXPECT_EQ(TCountingNode::SetParentCalls, 1);
  THtNode* b = root.CreateChild(&TCountingNode::ClassInfo);
  // AddChild goes through the virtual SetParent and CreateChild does not, so an override of
  // SetParent must not be relied on to see each new child.
  EXPECT_EQ(TCountingNode::SetParentCalls, 1);  // parent set directly
  EXPECT_EQ(b->Parent(), &root);
  EXPECT_EQ(a->ClassType(), &TCountingNode::ClassInfo);
  EXPECT_TRUE(a->ClassType()->InheritsFrom(&THtNode::ClassInfo));
  EXPECT_FALSE(THtNode::ClassInfo.InheritsFrom(&TCountingNode::ClassInfo));
  a->SetTag(u"a");
  b->SetTag(u"b");
  THtNode* c = root.AddNode(new THtNode());
  c->SetTag(u"c");
  EXPECT_EQ(c->Parent(), &root);
  EXPECT_EQ(testing::Chain(&root), "a>b>c");
  root.Exchange(a, c);
  EXPECT_EQ(testing::Chain(&root), "c>b>a");

  THtNode stranger;
  // The inner catch checks the message and rethrows, because EXPECT_THROW looks at the type alone
  // and must still see the exception leave the block.
  EXPECT_THROW(
      {
        try {
          root.DeleteChild(&stranger);
        } catch (const platform::Exception& e) {
          EXPECT_EQ(U8(e.Message()), "Child node not found");
          throw;
        }
      },
      platform::Exception);
  EXPECT_THROW(stranger.DeleteChild(a), platform::Exception);
  root.DeleteChild(b);
  EXPECT_EQ(testing::Chain(&root), "c>a");
  root.DeleteAllChildren();
  EXPECT_EQ(root.Count(), 0);
  stranger.DeleteAllChildren();
}

TEST(HtNode, GetElementClassAsksTheRoot) {
  THtNode plain;
  EXPECT_EQ(plain.GetElementClass(u"p", nullptr), &THtNode::ClassInfo);
  TExactNode exactRoot;
  THtNode* child = exactRoot.CreateChild(&THtNode::ClassInfo);
  // The child is a plain THtNode, yet the answer is the root's class: with a null second argument
  // the root decides. In the next line the node passed in decides instead.
  EXPECT_EQ(child->GetElementClass(u"p", nullptr), &TExactNode::ClassInfo);
  EXPECT_EQ(exactRoot.GetElementClass(u"p", &plain), &THtNode::ClassInfo);
  EXPECT_EQ(plain.ScriptEventParam(nullptr, &plain), 0);
  plain.ScriptEvent(nullptr);
  EXPECT_EQ(plain.GetJQueryList(u"p", false), nullptr);
}

// The hook is a plain function pointer and cannot carry captured state, so the record is global.
// The stored nodes are already being destroyed and may be compared by address but not
// dereferenced.
std::vector<THtNode*> FreedRoots;
void RecordFree(THtNode* Node) { FreedRoots.push_back(Node); }

TEST(HtNode, DestroyCallsTheHookForRootsAndBumpsForIds) {
  FreedRoots.clear();
  // The hook the modules installed (the SVG id cache's) comes back afterwards.
  const THtNodeFreeHook installed = HtNodeFreeHook;
  HtNodeFreeHook = RecordFree;
  auto* root = new THtNode();
  El(El(root, u"div"), u"p", {{u"id", u"x"}});
  // The count is taken after building, because setting the id moves the counter too.
  const uint32_t before = HtIdGeneration;
  delete root;
  // The hook goes back before the assertions, since a failing ASSERT leaves the test at once and
  // would leave RecordFree installed for later tests.
  HtNodeFreeHook = installed;
  ASSERT_EQ(FreedRoots.size(), 1u);
  EXPECT_EQ(FreedRoots[0], root);
  // root and div have children, p holds an id: three bumps.
  EXPECT_EQ(HtIdGeneration - before, 3u);

  const uint32_t quiet = HtIdGeneration;
  { THtNode leaf; leaf.SetAttr(u"class", u"c"); }
  EXPECT_EQ(HtIdGeneration, quiet);
}

}  // namespace
}  // namespace vyk
