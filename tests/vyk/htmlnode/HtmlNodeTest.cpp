// THtmlNode operations that need no parser: construction, text, classes and style,
// moving children, numbering, re-decoding, and the node lists' HTML operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exception.h"
#include "tests/vyk/htmlnode/HtmlTree.h"
#include "vyk/htutils/Colors.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {
namespace {

using namespace htmlnode_testing;

// A node with a class list, as the styled node keeps one.
class TClassNode : public THtmlNode {
  HT_NODE_CLASS(TClassNode)
 public:
  void AddClass(std::u16string_view C) override { Classes.insert(String(C)); }
  void RemoveClass(std::u16string_view C) override { Classes.erase(String(C)); }
  bool HasClass(std::u16string_view C) override { return Classes.count(String(C)) > 0; }
  void CSS(const String& Value) override { Style += Value + u";"; }
  std::set<String> Classes;
  String Style;
};
HT_NODE_CLASS_IMPL(TClassNode, THtmlNode);

// A node of a document in standards mode, as the element classes answer it.
class TStandardsNode : public THtmlNode {
  HT_NODE_CLASS(TStandardsNode)
 public:
  bool ClassNamesIgnoreCase() override { return false; }
};
HT_NODE_CLASS_IMPL(TStandardsNode, THtmlNode);

TEST(HtmlNode, CreateWithTag) {
  std::unique_ptr<THtmlNode> p(THtmlNode::Create(u"p"));
  EXPECT_EQ(p->ClassType(), &THtmlNode::ClassInfo);
  EXPECT_EQ(U8(p->Tag()), "p");
  EXPECT_EQ(p->TagType, htIdent);

  std::unique_ptr<THtmlNode> text(THtmlNode::Create(u""));
  EXPECT_EQ(text->TagType, htUnknown);

  std::unique_ptr<THtmlNode> derived(THtmlNode::Create(u"x", &TClassNode::ClassInfo));
  EXPECT_EQ(derived->ClassType(), &TClassNode::ClassInfo);
  EXPECT_EQ(derived->TagType, htIdent);

  EXPECT_THROW(THtmlNode::Create(u"x", &THtNode::ClassInfo), platform::Exception);
}

TEST(HtmlNode, StartupMakesItTheDefaultClass) {
  EXPECT_EQ(HtHtmlNodeClass, &THtmlNode::ClassInfo);
  TElementClasses table;
  EXPECT_EQ(table.GetElementClass(u"anything"), &THtmlNode::ClassInfo);
  THtmlNode node;
  EXPECT_TRUE(node.ClassNamesIgnoreCase());
  EXPECT_FALSE(node.HasClass(u"a"));
}

TEST(HtmlNode, IsQuirksFollowsTheClassCaseOverride) {
  THtmlNode plain;
  EXPECT_TRUE(plain.IsQuirks());
  std::unique_ptr<THtmlNode> standards(THtmlNode::Create(u"p", &TStandardsNode::ClassInfo));
  EXPECT_FALSE(standards->IsQuirks());
  // Asked through the base class, as the style code asks any node of the tree.
  THtmlNode* asBase = standards.get();
  EXPECT_FALSE(asBase->IsQuirks());
}

TEST(HtmlNodeText, SetInnerTextKeepsALeadingTextNode) {
  THtmlNode root;
  THtmlNode* div = El(&root, u"div");
  THtmlNode* text = Text(div, u"old");
  Text(El(div, u"b"), u"bold");
  El(div, u"i");
  div->SetInnerText(u"x");
  EXPECT_EQ(div->GetNode(0), text);
  EXPECT_EQ(Dump(div), "\"x\"\n");
  EXPECT_EQ(Chain(div), "\"x\"");
}

TEST(HtmlNodeText, SetInnerTextReplacesElementsByOneText) {
  THtmlNode root;
  THtmlNode* div = El(&root, u"div");
  Text(El(div, u"b"), u"bold");
  Text(div, u"after");
  div->SetInnerText(u"x");
  EXPECT_EQ(Dump(div), "\"x\"\n");
  EXPECT_EQ(div->GetNode(0)->Parent(), div);

  THtmlNode* empty = El(&root, u"p");
  empty->SetInnerText(u"y");
  EXPECT_EQ(U8(empty->GetOuterHTML()), "<p>y</p>");
}

TEST(HtmlNodeStyle, ClassAndStyleAttributes) {
  THtmlNode node(u"div");
  node.SetSelfStyle(u"");
  EXPECT_EQ(node.Attributes(), nullptr);  // nothing created for an empty style
  node.SetStyleClass(u"");
  EXPECT_EQ(node.Attributes(), nullptr);

  node.SetStyleClass(u"a b");
  node.SetSelfStyle(u"color: red");
  node.SetId(u"n1");
  EXPECT_EQ(U8(node.StyleClass()), "a b");
  EXPECT_EQ(U8(node.ClassName()), "a b");
  EXPECT_EQ(U8(node.SelfStyle()), "color: red");
  EXPECT_EQ(U8(node.Id()), "n1");
  EXPECT_EQ(U8(node.GetOuterHTML()), "<div class=\"a b\" id=\"n1\" style=\"color: red\"></div>");

  node.SetClassName(u"");
  EXPECT_FALSE(node.HasAttribute(u"class"));
  node.SetSelfStyle(u"");
  EXPECT_TRUE(node.HasAttribute(u"style"));  // an existing set stores the empty value
  EXPECT_EQ(U8(node.GetOuterHTML()), "<div id=\"n1\" style=\"\"></div>");
}

TEST(HtmlNodeStyle, ToggleClassGoesThroughTheClassHooks) {
  TClassNode node;
  node.ToggleClass(u"a");
  EXPECT_TRUE(node.HasClass(u"a"));
  node.ToggleClass(u"a");
  EXPECT_FALSE(node.HasClass(u"a"));

  // The plain node has no class list: toggling changes nothing.
  THtmlNode plain(u"p");
  plain.ToggleClass(u"a");
  EXPECT_EQ(plain.Attributes(), nullptr);
}

TEST(HtmlNodeStyle, SetThemeColorPrc) {
  const TThemeColorProc saved = HtThemeColorHook;
  THtmlNode::SetThemeColorPrc([](int32_t) -> uint32_t { return 0xFF123456; });
  EXPECT_EQ(HtSystemColorByName(u"ButtonFace"), 0xFF123456u);
  THtmlNode::SetThemeColorPrc(saved);
  EXPECT_EQ(HtThemeColorHook, saved);
}

// --- moving children ---

TEST(HtmlNodeMove, MoveChildrentoParentAfterTheNode) {
  THtmlNode root;
  THtmlNode* parent = El(&root, u"div");
  El(parent, u"a");
  THtmlNode* b = El(parent, u"b");
  El(b, u"x");
  Text(b, u"y");
  El(parent, u"c");
  b->MoveChildrentoParent(false);
  EXPECT_EQ(Chain(parent), "a>b>x>\"y\">c");
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(b->Parent(), parent);
  // The moved children are owned by the parent now: freeing b leaves them alone.
  parent->DeleteChild(b);
  EXPECT_EQ(Chain(parent), "a>x>\"y\">c");
}

TEST(HtmlNodeMove, MoveChildrentoParentBeforeTheNode) {
  THtmlNode root;
  THtmlNode* parent = El(&root, u"div");
  El(parent, u"a");
  THtmlNode* b = El(parent, u"b");
  El(b, u"x");
  El(b, u"y");
  El(parent, u"c");
  b->MoveChildrentoParent(true);
  EXPECT_EQ(Chain(parent), "a>x>y>b>c");
}

TEST(HtmlNodeMove, MoveChildrentoSkipsTheTarget) {
  for (int32_t index : {-1, 0, 1}) {
    THtmlNode root;
    THtmlNode* node = El(&root, u"div");
    El(node, u"a");
    THtmlNode* e = El(node, u"e");
    El(e, u"e1");
    El(e, u"e2");
    El(node, u"b");
    Text(node, u"c");
    node->MoveChildrento(e, index);
    EXPECT_EQ(Chain(node), "e") << index;
    const char* expected = index == -1 ? "e1>e2>a>b>\"c\"" : index == 0 ? "a>b>\"c\">e1>e2" : "e1>a>b>\"c\">e2";
    EXPECT_EQ(Chain(e), expected) << index;
  }
}

TEST(HtmlNodeMove, MoveNodeTakesTheOtherIndex) {
  THtmlNode root;
  THtmlNode* a = El(&root, u"a");
  El(&root, u"b");
  THtmlNode* c = El(&root, u"c");
  root.MoveNode(a, c);
  EXPECT_EQ(Chain(&root), "b>c>a");
  root.MoveNode(a, root.GetNode(0));
  EXPECT_EQ(Chain(&root), "a>b>c");
}

// --- numbering ---

TEST(HtmlNodeNumbering, EnumerateElements) {
  THtmlNode root;
  Comment(&root, u"c");
  THtmlNode* html = El(&root, u"html");
  El(html, u"head");
  THtmlNode* body = El(html, u"body");
  Text(El(body, u"p"), u"t");
  Directive(body, u"pi");
  El(body, u"datapacket");
  El(body, u"DataPacket", {{u"id", u"z"}});
  root.EnumerateElements();
  EXPECT_EQ(Dump(&root),
            "! {c}\n"
            "html _id=0\n"
            "  head _id=1\n"
            "  body _id=2\n"
            "    p _id=3\n"
            "      \"t\"\n"
            "    ? {pi}\n"
            "    datapacket _id=4 id=4\n"
            "    DataPacket _id=5 id=z\n");
}

TEST(HtmlNodeNumbering, EnumerateFromAnInnerNodeRunsToTheEnd) {
  THtmlNode root;
  THtmlNode* a = El(&root, u"a");
  El(a, u"a1");
  El(&root, u"b");
  a->GetNode(0)->SetAttr(u"x", u"1");
  static_cast<THtmlNode*>(a->GetNode(0))->EnumerateElements();
  EXPECT_EQ(Dump(&root), "a\n  a1 _id=0 x=1\nb _id=1\n");
}

TEST(HtmlNodeNumbering, AbsoluteTagIndex) {
  THtmlNode root;
  Comment(&root, u"c");
  THtmlNode* html = El(&root, u"html");
  El(html, u"head");
  THtmlNode* body = El(html, u"body");
  THtmlNode* text = Text(body, u"t");
  THtmlNode* p = El(body, u"p");
  EXPECT_EQ(root.AbsoluteTagIndex(), 0);
  EXPECT_EQ(html->AbsoluteTagIndex(), 2);
  EXPECT_EQ(p->AbsoluteTagIndex(), 5);
  EXPECT_EQ(text->AbsoluteTagIndex(), 4);
}

// --- re-decoding ---

String AsAnsiText(const std::string& bytes) { return platform::AnsiToString(bytes); }

TEST(HtmlNodeRecode, HtRecodeString) {
  const String utf8Misread = AsAnsiText(platform::StringToUtf8(u"\u00E9\u20AC\u4E2D"));
  EXPECT_EQ(HtRecodeString(utf8Misread, heUTF8, 0), u"\u00E9\u20AC\u4E2D");

  const String cyrillicMisread = AsAnsiText(platform::EncodeCodePage(1251, u"\u041F\u0440\u0438\u0432\u0435\u0442"));
  EXPECT_EQ(HtRecodeString(cyrillicMisread, heANSI, 1251), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(HtRecodeString(cyrillicMisread, heANSI, 0), cyrillicMisread);
  EXPECT_EQ(HtRecodeString(cyrillicMisread, heDefault, 1251), cyrillicMisread);
  EXPECT_EQ(HtRecodeString(utf8Misread, heUTF16, 0), utf8Misread);
  // A code page the platform does not know leaves the text as it was read.
  EXPECT_EQ(HtRecodeString(cyrillicMisread, heANSI, 12345), cyrillicMisread);
}

TEST(HtmlNodeRecode, RecodeWalksTheSubtreeOnly) {
  const String misread = AsAnsiText(platform::StringToUtf8(u"\u00E9"));
  THtmlNode root;
  THtmlNode* div = El(&root, u"div", {{u"title", misread.c_str()}});
  Text(El(div, u"p", {{u"alt", misread.c_str()}}), misread.c_str());
  Text(div, misread.c_str());
  THtmlNode* after = Text(&root, misread.c_str());

  const uint32_t before = HtIdGeneration.load();
  div->Recode(heUTF8, 0);
  EXPECT_GE(HtIdGeneration.load() - before, 4u);  // once per node of the subtree
  EXPECT_EQ(div->GetAttribute(u"title"), u"\u00E9");
  EXPECT_EQ(div->GetNode(0)->GetAttribute(u"alt"), u"\u00E9");
  EXPECT_EQ(div->GetNode(0)->GetNode(0)->Content(), u"\u00E9");
  EXPECT_EQ(div->GetNode(1)->Content(), u"\u00E9");
  EXPECT_EQ(after->Content(), misread);
}

// --- node lists ---

TEST(HtmlNodeList, HtmlOperationsReachTheNodes) {
  THtmlNode root;
  THtmlNode* a = static_cast<THtmlNode*>(root.AddChild(&TClassNode::ClassInfo));
  a->SetTag(u"div");
  Text(El(a, u"b"), u"x<y");
  THtmlNode* b = static_cast<THtmlNode*>(root.AddChild(&TClassNode::ClassInfo));
  b->SetTag(u"p");
  Text(b, u"z");
  THtNode plain;  // not an HTML node: passed over
  plain.SetContent(u"plain");

  THtNodeList list(false);
  list.Add(a);
  list.Add(&plain);
  list.Add(b);
  EXPECT_EQ(U8(list.GetHTML()), "<b>x&lt;y</b>");
  // Blocks under a tagless root start on a new line.
  EXPECT_EQ(U8(list.GetText()), "\r\nx<y\r\nz");

  list.AddClass(u"k");
  EXPECT_TRUE(a->HasClass(u"k"));
  list.ToggleClass(u"k");
  EXPECT_FALSE(static_cast<TClassNode*>(b)->HasClass(u"k"));
  list.ToggleClass(u"m");
  list.RemoveClass(u"k");
  EXPECT_EQ(static_cast<TClassNode*>(a)->Classes, std::set<String>{u"m"});
  list.SetCSS(u"color", u"red");
  EXPECT_EQ(U8(static_cast<TClassNode*>(b)->Style), "color: red;");
}

}  // namespace
}  // namespace vyk
