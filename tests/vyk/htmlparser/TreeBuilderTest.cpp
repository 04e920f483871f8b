// Tree building: the recovery rules turn real-world markup into the expected trees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/ElementClasses.h"
#include "vyk/htmlpars/HtmlNode.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {
namespace {

using testing::Dump;
using testing::ParseTree;
using testing::U8;

struct TreeCase {
  const char16_t* Html;
  const char* Expected;
  bool Browser = false;
};

class TreeBuilding : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeBuilding, GivesTheTree) {
  auto root = ParseTree(GetParam().Html, GetParam().Browser);
  EXPECT_EQ(Dump(root.get()), GetParam().Expected) << U8(GetParam().Html);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeBuilding,
    ::testing::Values(
        // Implicitly closed elements.
        TreeCase{u"<p>a<p>b", "p\n  \"a\"\np\n  \"b\"\n"},
        TreeCase{u"<p>a<div>b</div>", "p\n  \"a\"\ndiv\n  \"b\"\n"},
        TreeCase{u"<ul><li>a<li>b</ul>c", "ul\n  li\n    \"a\"\n  li\n    \"b\"\n\"c\"\n"},
        TreeCase{u"<dl><dt>a<dd>b<dt>c</dl>", "dl\n  dt\n    \"a\"\n  dd\n    \"b\"\n  dt\n    \"c\"\n"},
        TreeCase{u"<a href=1>x<a href=2>y", "a href=1\n  \"x\"\na href=2\n  \"y\"\n"},
        TreeCase{u"<html><head><title>t</title><p>x",
                 "html\n  head\n    title\n      \"t\"\n  p\n    \"x\"\n"},
        // Void elements never hold content.
        TreeCase{u"<p>a<br>b<img src=x>c</p>", "p\n  \"a\"\n  br\n  \"b\"\n  img src=x\n  \"c\"\n"},
        TreeCase{u"<embed src=x>y", "embed src=x\n  \"y\"\n"},
        TreeCase{u"<embed src=x>y", "embed src=x\n\"y\"\n", true},
        // Stray end tags are ignored.
        TreeCase{u"<p>a</p></p>b", "p\n  \"a\"\n\"b\"\n"},
        TreeCase{u"<span><div>a</span>b</div>", "span\n  div\n    \"a\"\n    \"b\"\n"},
        TreeCase{u"<div><table><tr><td>a</div>b</td></tr></table></div>",
                 "div\n  table\n    tr\n      td\n        \"a\"\n        \"b\"\n"},
        // Implied rows and cells.
        TreeCase{u"<table><td>x</td></table>", "table\n  tr\n    td\n      \"x\"\n"},
        TreeCase{u"<table><p>x</p></table>", "table\n  tr\n    td\n      p\n        \"x\"\n"},
        TreeCase{u"<table><tr><td>1<td>2<tr><td>3</table>",
                 "table\n  tr\n    td\n      \"1\"\n    td\n      \"2\"\n  tr\n    td\n      \"3\"\n"},
        TreeCase{u"<table><tbody><tr><td>1</td></tr><tbody><tr><td>2</table>",
                 "table\n  tbody\n    tr\n      td\n        \"1\"\n  tbody\n    tr\n      td\n        \"2\"\n"},
        // Content moved into the last cell or out of the table.
        TreeCase{u"<table><tr><td>a</td><div>b</div></tr></table>",
                 "table\n  tr\n    td\n      \"a\"\n      div\n        \"b\"\n"},
        TreeCase{u"<table><span>x</span></table>", "table\nspan\n  \"x\"\n"},
        TreeCase{u"<table><tr><span>x</span></tr></table>y", "table\n  tr\nspan\n  \"x\"\n\"y\"\n"},
        TreeCase{u"<div><table><em>x</table></div>", "div\n  table\n  em\n    \"x\"\n"},
        TreeCase{u"<table><tbody><tr><td>a</td></tr><input type=hidden></tbody></table>",
                 "input type=hidden\ntable\n  tbody\n    tr\n      td\n        \"a\"\n"},
        // Misnested formatting is re-opened after the end tag that broke it.
        TreeCase{u"<b><i>x</b>y</i>", "b\n  i\n    \"x\"\ni\n  \"y\"\n"},
        TreeCase{u"<p><b class=k><i>x</p>y", "p\n  b class=k\n    i\n      \"x\"\nb class=k\n  i\n    \"y\"\n"},
        TreeCase{u"<b>x</i>y</b>", "b\n  \"x\"\n  \"y\"\n"},
        // Repeated body and html merge into the first.
        TreeCase{u"<body class=a><p>x</p><body id=b>y",
                 "body class=a id=b\n  p\n    \"x\"\n  body\n    \"y\"\n"},
        TreeCase{u"<html lang=en><body><html lang=de dir=rtl>x</body></html>",
                 "html dir=rtl lang=en\n  body\n    html\n      \"x\"\n"},
        // Options close each other in every mode; an optgroup closes an open option.
        TreeCase{u"<select><option>a<option>b</select>", "select\n  option\n    \"a\"\n  option\n    \"b\"\n", true},
        TreeCase{u"<select><option>a<option selected>b</select>",
                 "select\n  option\n    \"a\"\n  option selected(valueless)\n    \"b\"\n"},
        TreeCase{u"<select><option>a<optgroup><option>b</select>",
                 "select\n  option\n    \"a\"\n  optgroup\n    option\n      \"b\"\n"},
        // Comments, processing instructions, CDATA and raw elements; DOCTYPE is dropped.
        TreeCase{u"<!DOCTYPE html><!--c--><?pi x?><p><![CDATA[d]]></p><script src=a>if(a<b)x();</script>",
                 "!\"c\"\n?\"pi x\"\np\n  cdata\"d\"\nscript\"if(a<b)x();\" src=a\n"}));

TEST(TreeBuilding, ListItemInACellStaysThereAndMarksTheList) {
  auto root = ParseTree(u"<ul><li>a<table><tr><td><li>b</td></tr></table><li>c</ul>");
  EXPECT_EQ(Dump(root.get()),
            "ul\n  li\n    \"a\"\n    table\n      tr\n        td\n          li\n            \"b\"\n  li\n    \"c\"\n");
  EXPECT_TRUE(root->GetNode(0)->HasCellItems);
  auto plain = ParseTree(u"<ul><li>a<li>b</ul>");
  EXPECT_FALSE(plain->GetNode(0)->HasCellItems);
}

// The deepest start tags close their node and its parent and go into the grandparent,
// so the tree never gets deeper than 256 elements below the start node; nothing is lost.
TEST(TreeBuilding, ContentEndingInATableLeavesItInLinearWork) {
  // Each div ends in the table and goes after it: searched for from the list's start,
  // it would cost a pass over all the rows before it.
  constexpr int32_t kRows = 20000;
  std::u16string html = u"<table>";
  for (int32_t i = 0; i < kRows; ++i) html += u"<tr><td>x</td></tr><div></div>";
  html += u"</table>";
  const int64_t start = HtNodeListRemovalSteps;
  auto root = ParseTree(html.c_str(), false);
  EXPECT_LE(HtNodeListRemovalSteps - start, 10 * kRows);
  ASSERT_EQ(root->Count(), kRows + 1);
  THtNode* table = root->GetNode(0);
  EXPECT_EQ(table->Tag(), u"table");
  EXPECT_EQ(table->Count(), kRows);
  for (int32_t i = 1; i <= kRows; ++i) {
    ASSERT_EQ(root->GetNode(i)->Tag(), u"div") << i;
    ASSERT_EQ(root->GetNode(i)->PreviousSibling(), root->GetNode(i - 1)) << i;
    ASSERT_EQ(root->GetNode(i - 1)->NextSibling(), root->GetNode(i)) << i;
  }
}

TEST(TreeBuilding, ContentMovedOutOfATableClosesWhatItWouldClose) {
  // Several nodes moved out of each table, most going on past what they would close (an
  // "a" past the "a" the table stands in, a "dd" past the "dd"), the others staying.
  const TreeCase cases[] = {
      {u"<a href=x><table><tr><td>x</td></tr><a>1<a>2<img>3</table>z",
       "a href=x\n  table\n    tr\n      td\n        \"x\"\n  \"z\"\na\n  \"1\"\na\n  \"2\"\n  img\n  \"3\"\n"},
      {u"<p><a href=x><table><tr><td>x</td></tr><a>1<hr><a>2</table>z",
       "p\n  a href=x\n    table\n      tr\n        td\n          \"x\"\n    \"z\"\n"
       "  a\n    \"1\"\n    hr\n  a\n    \"2\"\n"},
      {u"<dl><dd><table><tr><td>x</td></tr><dd>1<img><dd>2</table></dl>",
       "dl\n  dd\n    table\n      tr\n        td\n          \"x\"\n  dd\n    \"1\"\n    img\n  dd\n    \"2\"\n"},
      {u"<a href=x><p><table><tr><td>x</td></tr><img><a>1<br><div>2</table>z",
       "a href=x\n  p\n    table\n      tr\n        td\n          \"x\"\n    img\n    \"z\"\n"
       "a\n  \"1\"\n  br\n  div\n    \"2\"\n"},
  };
  for (const TreeCase& c : cases) {
    auto root = ParseTree(c.Html, false);
    EXPECT_EQ(Dump(root.get()), c.Expected) << U8(c.Html);
  }
}

TEST(TreeBuilding, ManyNodesMovedOutOfATableGoOnInLinearWork) {
  constexpr int32_t kLinks = 20000;
  std::u16string html = u"<a href=x><table><tr><td>x</td></tr>";
  for (int32_t i = 0; i < kLinks; ++i) html += u"<a>y";
  html += u"</table>";
  const int64_t start = HtNodeListRemovalSteps;
  auto root = ParseTree(html.c_str(), false);
  EXPECT_LE(HtNodeListRemovalSteps - start, 10 * kLinks);
  ASSERT_EQ(root->Count(), kLinks + 1);
  for (int32_t i = 1; i <= kLinks; ++i) {
    ASSERT_EQ(root->GetNode(i)->Tag(), u"a") << i;
    ASSERT_EQ(root->GetNode(i)->Parent(), root.get()) << i;
    ASSERT_EQ(root->GetNode(i)->PreviousSibling(), root->GetNode(i - 1)) << i;
  }
  EXPECT_EQ(root->GetNode(0)->Count(), 1) << "the first a holds the table alone";
}

TEST(TreeBuilding, NestingIsLimited) {
  String html;
  for (int i = 0; i < 300; ++i) html += u"<div>";
  html += u"x<br>";
  auto root = ParseTree(html);
  int divs = 0, deepest = 0;
  std::function<void(const THtNode*, int)> walk = [&](const THtNode* n, int depth) {
    if (n->Tag() == u"div") {
      ++divs;
      deepest = std::max(deepest, depth);
    }
    for (int32_t i = 0; i < n->Count(); ++i) walk(n->GetNode(i), depth + (n->Tag() == u"div" ? 1 : 0));
  };
  walk(root.get(), 1);
  EXPECT_EQ(divs, 300);
  EXPECT_EQ(deepest, 256);
  // The 254th div holds the rest as 23 pairs: each second div lies at level 257.
  const THtNode* n = root.get();
  for (int i = 0; i < 254; ++i) n = n->GetNode(0);
  ASSERT_EQ(n->Count(), 23);
  for (int32_t i = 0; i < n->Count(); ++i) {
    ASSERT_EQ(n->GetNode(i)->Count(), 1) << i;
    EXPECT_EQ(n->GetNode(i)->GetNode(0)->Tag(), u"div");
  }
  // Text and void elements are placed without the check.
  const THtNode* last = n->GetNode(22)->GetNode(0);
  EXPECT_EQ(Dump(last), "\"x\"\nbr\n");
}

// A start tag keeps its first kHtMaxAttributesPerElement attributes; the rest are
// read and dropped, and what follows the tag is read as usual. Many attributes,
// distinct or all of one name, cost their reading only.
TEST(TreeBuilding, AttributesPerElementAreLimited) {
  for (const bool sameName : {false, true}) {
    String html = u"<p";
    html.reserve(4000000);
    for (int i = 0; i < 200000; ++i) {
      const std::string number = std::to_string(i);
      html += u" a";
      if (!sameName) html.append(number.begin(), number.end());
      html += u'=';
      html.append(number.begin(), number.end());
    }
    html += u" b=\"x\">text</p><i c=1>";
    auto root = ParseTree(html);
    ASSERT_EQ(root->Count(), 2) << sameName;
    const THtNode* p = root->GetNode(0);
    ASSERT_TRUE(p->Attributes());
    EXPECT_EQ(p->Attributes()->Count(), sameName ? 1 : kHtMaxAttributesPerElement);
    EXPECT_EQ(p->GetAttribute(u"a0"), sameName ? u"" : u"0");
    EXPECT_EQ(p->GetAttribute(u"a"), sameName ? u"0" : u"");
    EXPECT_EQ(p->GetAttribute(u"a4095"), sameName ? u"" : u"4095");
    EXPECT_EQ(p->GetAttribute(u"a4096"), u"");
    EXPECT_EQ(p->GetAttribute(u"b"), u"");  // past the limit
    EXPECT_EQ(Dump(p), "\"text\"\n");
    EXPECT_EQ(root->GetNode(1)->GetAttribute(u"c"), u"1");
  }
}

// A node class that records which nodes the tree builder finished.
class TRecordingNode : public THtmlNode {
  HT_NODE_CLASS(TRecordingNode)
 public:
  static std::vector<std::string> Finished;
  void AfterParse() override { Finished.push_back(Tag().empty() ? (Content().empty() ? "#root" : "#text") : U8(Tag())); }
};
std::vector<std::string> TRecordingNode::Finished;
HT_NODE_CLASS_IMPL(TRecordingNode, THtmlNode);

TEST(TreeBuilding, AfterParseRunsForNodesThatEndedNormally) {
  TRecordingNode::Finished.clear();
  TRecordingNode root;
  root.Parse(u"<div><br/><img src=x><p>a<p>b</div><span>x</span><em>y", false);
  EXPECT_EQ(Dump(&root), "div\n  br\n  img src=x\n  p\n    \"a\"\n  p\n    \"b\"\nspan\n  \"x\"\nem\n  \"y\"\n");
  // The first p is closed by the second's start tag; br, img and text never finish.
  EXPECT_EQ(TRecordingNode::Finished, (std::vector<std::string>{"p", "div", "span", "em", "#root"}));
}

// A node class with its own element-class table, as the document's trees have.
class TClassRoot : public THtmlNode {
  HT_NODE_CLASS(TClassRoot)
 public:
  THtNodeClass GetElementClass(std::u16string_view Tag, THtNode* ARoot) override {
    if (ARoot && ARoot != this) return ARoot->GetElementClass(Tag, nullptr);
    return Table().GetElementClass(Tag);
  }
  static TElementClasses& Table();
};
class TSvgShape : public THtmlNode {
  HT_NODE_CLASS(TSvgShape)
};
class TUnknownElement : public THtmlNode {
  HT_NODE_CLASS(TUnknownElement)
};
HT_NODE_CLASS_IMPL(TClassRoot, THtmlNode);
HT_NODE_CLASS_IMPL(TSvgShape, THtmlNode);
HT_NODE_CLASS_IMPL(TUnknownElement, THtmlNode);

TElementClasses& TClassRoot::Table() {
  struct Filled : TElementClasses {
    Filled() {
      DefaultClass = &THtmlNode::ClassInfo;
      TextNodeClass = &THtmlNode::ClassInfo;
      UnknownTagClass = &TUnknownElement::ClassInfo;
      for (const char16_t* tag : {u"svg", u"p"}) AddObject(new THtElementClassContainer(tag, &THtmlNode::ClassInfo));
      for (const char16_t* tag : {u"path", u"circle"}) AddObject(new THtElementClassContainer(tag, &TSvgShape::ClassInfo));
    }
  };
  static Filled table;
  return table;
}

void DumpClasses(const THtNode* node, std::string& out) {
  for (int32_t i = 0; i < node->Count(); ++i) {
    const THtNode* c = node->GetNode(i);
    if (!c->Tag().empty()) out += U8(c->Tag()) + ":" + c->ClassType()->ClassName + " ";
    DumpClasses(c, out);
  }
}

TEST(TreeBuilding, SvgOnlyTagsOutsideSvgGetTheUnregisteredClass) {
  TClassRoot root;
  root.Parse(u"<p><path d=1></path><circle/></p><svg><circle r=2></circle><g><path/></g></svg>", false);
  std::string classes;
  DumpClasses(&root, classes);
  EXPECT_EQ(classes,
            "p:THtmlNode path:TUnknownElement circle:TUnknownElement svg:THtmlNode circle:TSvgShape "
            "g:TUnknownElement path:TSvgShape ");
}

TEST(TreeBuilding, InnerHtmlStaysInsideItsNode) {
  // The parse's Root bounds the end tags: a stray "</p>" cannot close the host.
  auto root = ParseTree(u"<div><p>x</p></div>");
  THtmlNode* p = root->FindNode(u"p");
  ASSERT_NE(p, nullptr);
  p->SetInnerHTML(u"a</p>b<b>c");
  EXPECT_EQ(Dump(root.get()), "div\n  p\n    \"a\"\n    \"b\"\n    b\n      \"c\"\n");
}

}  // namespace
}  // namespace vyk
