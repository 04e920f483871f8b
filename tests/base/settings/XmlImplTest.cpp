/*
 * Tests the shared-pointer interfaces laid over a tree of TxmlNode objects. WrapNode turns a node
 * into an IXMLNode, calls on that wrapper act on the node behind it, and NodeOf leads back to it.
 * Two wrappers can stand for one node, so a change made through one shows through the other, and
 * nodes are compared instead of wrappers when identity matters. Attribute lists, node lists and
 * enumerators are reached from the wrappers.
 */
#include <gtest/gtest.h>

#include "base/XMLImpl.h"
#include "base/xXML.h"

using namespace base;

namespace {

// A new fixture is built for each test, so every test starts from an empty tree. FRoot stands
// before FTop because FTop's initializer takes its address, and the reverse order of destruction
// lets the wrapper go before the node.
class XmlImpl : public ::testing::Test {
 protected:
  TxmlNode FRoot;
  IXMLNodePtr FTop = WrapNode(&FRoot);
};

// An IXMLNode made elsewhere: it has no node behind it to offer.
class Stranger : public IXMLNode {
 public:
  String GetPath() override { return {}; }
  IXMLNodePtr GetNode(int32_t) override { return {}; }
  String GetName() override { return {}; }
  void SetName(const String&) override {}
  String GetValues(const String&) override { return {}; }
  void SetValues(const String&, const String&) override {}
  bool GetValueBool(const String&) override { return {}; }
  void SetValueBool(const String&, bool) override {}
  int32_t GetValueInt(const String&) override { return {}; }
  void SetValueInt(const String&, int32_t) override {}
  String GetValue() override { return {}; }
  void SetValue(const String&) override {}
  IAttributeListPtr GetAttr() override { return {}; }
  IXMLNodePtr GetParent() override { return {}; }
  void SetParent(const IXMLNodePtr&) override {}
  double GetValueDate(const String&) override { return {}; }
  void SetValueDate(const String&, double) override {}
  bool ValueExists(const String&) override { return {}; }
  int32_t Count() override { return {}; }
  void Clear() override {}
  IXMLNodePtr Insert(int32_t) override { return {}; }
  void Delete(int32_t) override {}
  void Delete(const String&) override {}
  void Remove() override {}
  void Swap(const IXMLNodePtr&) override {}
  IXMLNodePtr FindNode(const String&, bool) override { return {}; }
  IXMLNodePtr FindNodeByAttr(const String&, const String&, const String&, bool) override { return {}; }
  IXMLNodePtr FindNodeByAttrRecursive(const String&, const String&, const String&) override { return {}; }
  uint64_t GetEnumValue(const String&, const String&, uint64_t) override { return {}; }
  void SetEnumValue(const String&, const String&, uint64_t) override {}
  uint32_t GetOrdValue(const String&, const String&, uint32_t) override { return {}; }
  void SetOrdValue(const String&, const String&, uint32_t) override {}
  IXMLNodePtr Add() override { return {}; }
  IXMLNodePtr Add(const String&) override { return {}; }
  void CopyNode(const IXMLNodePtr&, bool) override {}
  void AddFile(const String&, const String&) override {}
  void SaveToFile(const String&) override {}
  void LoadFromFile(const String&) override {}
  bool IsName(const String&) override { return {}; }
  INodeListPtr List(const String&) override { return {}; }
  void Assign(const IXMLNodePtr&) override {}
  void Sort(const String&, bool) override {}
};

}  // namespace

TEST_F(XmlImpl, BooleansAndIntegers) {
  IXMLNodePtr key = FTop->Add(u"Key");
  for (const char16_t* text : {u"1", u"True", u"TRUE"}) {
    key->SetValues(u"b", text);
    EXPECT_TRUE(key->GetValueBool(u"b")) << platform::StringToUtf8(text);
  }
  key->SetValues(u"b", u"yes");
  EXPECT_FALSE(key->GetValueBool(u"b"));
  EXPECT_FALSE(key->GetValueBool(u"absent"));
  key->SetValueBool(u"b", false);
  EXPECT_EQ(key->GetValues(u"b"), u"False");
  key->SetValueBool(u"b", true);
  EXPECT_EQ(key->GetValues(u"b"), u"True");
  key->SetValueInt(u"i", -7);
  EXPECT_EQ(key->GetValueInt(u"i"), -7);
  EXPECT_TRUE(key->ValueExists(u"i"));
}

TEST_F(XmlImpl, AttributeLists) {
  IXMLNodePtr key = FTop->Add(u"Key");
  EXPECT_EQ(key->GetAttr()->Count(), 0);
  EXPECT_TRUE(key->GetAttr()->IsEmpty());
  // One wrapper hands back the same list object on each call, while a second wrapper of the same
  // node has a list object of its own. Both still work on the same attributes.
  EXPECT_EQ(key->GetAttr(), key->GetAttr());
  IXMLNodePtr same = FTop->GetNode(0);
  EXPECT_NE(same->GetAttr(), key->GetAttr());
  // Lines may end in CR LF or LF alone, and a line is cut at its first "=": b=x=y gives the name b
  // and the value x=y, and c= gives c with an empty value.
  key->GetAttr()->SetText(u"a=1\r\nb=x=y\nc=");
  EXPECT_EQ(same->GetAttr()->Count(), 3);
  EXPECT_EQ(same->GetAttr()->GetItem(1), u"b=x=y");
  EXPECT_EQ(same->GetAttr()->GetName(2), u"c");
  EXPECT_EQ(same->GetAttr()->GetText(), u"a=\"1\" b=\"x=y\" c=\"\"");
  EXPECT_THROW(same->GetAttr()->GetItem(3), EListError);
  same->GetAttr()->Clear();
  EXPECT_EQ(key->GetAttr()->Count(), 0);
}

TEST_F(XmlImpl, NodeListsCollectOnceWhileEnumeratorsSeeTheLiveTree) {
  for (int i = 0; i < 3; ++i) FTop->Add(u"Item");
  FTop->Add(u"Other");
  // The list matches the name in any case and stays at three after a fourth Item is added. Its
  // enumerator looks at the tree as it walks and so visits four. It starts before the first node,
  // hence the null current until MoveNext.
  INodeListPtr list = FTop->List(u"item");
  EXPECT_EQ(list->Count(), 3);
  FTop->Add(u"Item");
  EXPECT_EQ(list->Count(), 3);
  auto it = list->GetEnumerator();
  EXPECT_EQ(it->GetCurrent(), nullptr);
  int visited = 0;
  while (it->MoveNext()) {
    EXPECT_EQ(it->GetCurrent()->GetName(), u"Item");
    ++visited;
  }
  EXPECT_EQ(visited, 4);
  it->Reset();
  EXPECT_TRUE(it->MoveNext());
  EXPECT_FALSE(list->IsEmpty());
  EXPECT_TRUE(FTop->List(u"none")->IsEmpty());
  EXPECT_THROW(list->GetNode(3), EListError);

  auto plain = list->GetEnumeratorPlain();
  ASSERT_TRUE(plain->MoveNext());
  try {
    plain->GetCurrentObject();
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Wrong method call");
  }
}

TEST_F(XmlImpl, FindingAndCreating) {
  IXMLNodePtr c = FTop->FindNode(u"A\\B\\C", true);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetPath(), u"\\A\\B\\C");  // the top node here has no name
  EXPECT_EQ(FTop->FindNode(u"A\\X", false), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<TXMLNodeWrap>(FTop)->GetNodeByName(u"a\\b")->GetName(), u"B");

  IXMLNodePtr made = FTop->FindNodeByAttr(u"Entry", u"id", u"7", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetValues(u"id"), u"7");
  EXPECT_EQ(NodeOf(FTop->FindNodeByAttr(u"entry", u"ID", u"7", false)), NodeOf(made));
  EXPECT_EQ(FTop->FindNodeByAttr(u"Entry", u"id", u"8", false), nullptr);
  try {
    // Creation by attribute works for a single name, as above; a path of several names is refused
    // when the key has to be made.
    FTop->FindNodeByAttr(u"A\\Entry", u"id", u"8", true);
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"not implemented");
  }
  EXPECT_NE(FTop->FindNodeByAttrRecursive(u"Entry", u"id", u"7"), nullptr);
}

TEST_F(XmlImpl, ForeignNodesAndBadIndexes) {
  IXMLNodePtr stranger = std::make_shared<Stranger>();
  try {
    // Add has finished by the time SetParent throws, so the x stays as the tree's one child.
    FTop->Add(u"x")->SetParent(stranger);
    FAIL() << "no exception";
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), u"Interface not supported");
  }
  EXPECT_EQ(NodeOf(nullptr), nullptr);
  // A negative index throws, but one past the last child gives null, so callers must check the
  // result.
  EXPECT_THROW(FTop->GetNode(-1), EListError);
  EXPECT_EQ(FTop->GetNode(1), nullptr);  // one child: "x"
}

TEST_F(XmlImpl, SwapParentsAndRemoval) {
  IXMLNodePtr a = FTop->Add(u"a");
  IXMLNodePtr b = FTop->Add(u"b");
  IXMLNodePtr inner = b->Add(u"inner");
  // Swap trades the places of two children of one parent. The node inner lies one level deeper,
  // under b, so swapping a with it throws and leaves it where it was.
  a->Swap(b);
  EXPECT_EQ(FTop->GetNode(0)->GetName(), u"b");
  EXPECT_THROW(a->Swap(inner), EListError);
  EXPECT_EQ(inner->GetParent()->GetName(), u"b");
  inner->SetParent(a);
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(FTop->GetParent(), nullptr);
  IXMLNodePtr inserted = FTop->Insert(0);
  inserted->SetName(u"first");
  EXPECT_EQ(FTop->GetNode(0)->GetName(), u"first");
  inserted->Remove();
  EXPECT_EQ(FTop->Count(), 2);
  FTop->Delete(u"B");
  EXPECT_EQ(FTop->Count(), 1);
  FTop->Delete(0);
  EXPECT_EQ(FTop->Count(), 0);
}

TEST_F(XmlImpl, ValuesOrdinalsAndCopies) {
  IXMLNodePtr key = FTop->Add(u"Key");
  key->SetValue(u"  text  ");
  EXPECT_EQ(key->GetValue(), u"text");
  // The number is stored as the name at that zero-based place, so 1 becomes the b read from the
  // copy below. The 9 is a fallback and must not come back.
  key->SetOrdValue(u"o", u"a,b,c", 1);
  EXPECT_EQ(key->GetOrdValue(u"o", u"a,b,c", 9), 1u);
  // A set travels as a bit mask: 6 has bits 1 and 2 set.
  key->SetEnumValue(u"e", u"a,b,c", 6);
  EXPECT_EQ(key->GetEnumValue(u"e", u"a,b,c", 0), 6u);
  key->SetValueDate(u"d", 45000.25);
  EXPECT_DOUBLE_EQ(key->GetValueDate(u"d"), 45000.25);
  IXMLNodePtr copy = FTop->Add(u"Copy");
  // Assign replaces the name too, so Copy becomes Key.
  copy->Assign(key);
  EXPECT_EQ(copy->GetName(), u"Key");
  EXPECT_EQ(copy->GetValues(u"o"), u"b");
  EXPECT_TRUE(copy->IsName(u"KEY"));
}
