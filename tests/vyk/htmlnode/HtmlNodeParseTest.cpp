// THtmlNode's parsing entry points, and HTML text that comes back byte for byte after
// a parse and a write.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/Exception.h"
#include "tests/vyk/htmlnode/HtmlTree.h"
#include "vyk/htmlpars/HtNodeIds.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htutils/FastString.h"

namespace vyk {
namespace {

using namespace htmlnode_testing;

// A node without a parent stands for the whole document, so text with no html or body tag makes it
// the body: the div given to the constructor is overwritten.
TEST(HtmlNodeParse, PlainTextOnAParentlessNodeGetsTheTagBody) {
  THtmlNode node(u"div");
  node.Parse(u"just text", false);
  EXPECT_EQ(U8(node.Tag()), "body");
  EXPECT_EQ(Dump(&node), "\"just text\"\n");

  // A node that has a parent keeps its own tag, and the parsed text takes the place of its old
  // children.
  THtmlNode root;
  THtmlNode* child = El(&root, u"div");
  Text(child, u"old");
  child->Parse(u"just text", false);
  EXPECT_EQ(U8(child->Tag()), "div");
  EXPECT_EQ(Dump(child), "\"just text\"\n");
}

TEST(HtmlNodeParse, ADocumentKeepsTheTaglessRoot) {
  THtmlNode root;
  root.Parse(u"<html><body><p>x</p></body></html>", false);
  EXPECT_EQ(U8(root.Tag()), "");
  EXPECT_EQ(Dump(&root), "html\n  body\n    p\n      \"x\"\n");
}

TEST(HtmlNodeParse, ParseBrowserTextUsesBrowserVoidTags) {
  // The two entries differ in whether embed is void. Parse leaves it open, so x becomes its child
  // until the end of the p closes both; ParseBrowserText ends it at its own tag, so x follows it
  // as a sibling.
  THtmlNode plain, browser;
  plain.Parse(u"<p><embed src=a>x</p>", false);
  browser.ParseBrowserText(u"<p><embed src=a>x</p>");
  EXPECT_EQ(Dump(&plain), "p\n  embed src=a\n    \"x\"\n");
  EXPECT_EQ(Dump(&browser), "p\n  embed src=a\n  \"x\"\n");
}

TEST(HtmlNodeParse, SetInnerHTMLOfATableKeepsTheRows) {
  THtmlNode root;
  THtmlNode* table = El(&root, u"table");
  Text(table, u"old");
  // The row goes straight under the table: neither a tbody nor a second table appears around it.
  table->SetInnerHTML(u"<tr><td>c</td></tr>");
  EXPECT_EQ(Dump(table), "tr\n  td\n    \"c\"\n");
  EXPECT_EQ(Chain(table), "tr");
  EXPECT_EQ(U8(table->GetInnerHTML()), "<tr><td>c</td></tr>");
}

TEST(HtmlNodeParse, SetInnerHTMLRepairsTheFragment) {
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  THtmlNode* div = El(body, u"div");
  El(body, u"span");
  // The second p start tag closes the first, so the two end up as siblings, and the span after the
  // div is not drawn into the repair.
  div->SetInnerHTML(u"<p>a<p>b");
  EXPECT_EQ(Chain(div), "p>p");
  EXPECT_EQ(U8(root.GetOuterHTML()), "<body><div><p>a</p><p>b</p></div><span></span></body>");
}

TEST(HtmlNodeParse, ParseAttributesReplacesTheSet) {
  THtmlNode node(u"a");
  node.SetAttr(u"id", u"x");
  node.SetAttr(u"class", u"c");
  // The counter is shared by all nodes, so the test compares it with a value taken just before the
  // call, not with a fixed number. Dropping the set that held id=x must move it.
  uint32_t before = HtIdGeneration.load();
  node.ParseAttributes(u"href=a title=b");
  EXPECT_NE(HtIdGeneration.load(), before);
  EXPECT_EQ(U8(node.GetOuterHTML()), "<a href=\"a\" title=\"b\"></a>");

  before = HtIdGeneration.load();
  // The written order is not the order of the text: hidden is read last but written first, and as
  // a bare name because it has no value.
  node.ParseAttributes(u"rel=next title='b c' hidden");
  EXPECT_EQ(HtIdGeneration.load(), before);  // the old set held no id
  EXPECT_EQ(U8(node.GetOuterHTML()), "<a hidden rel=\"next\" title=\"b c\"></a>");

  node.ParseAttributes(u"");  // no attributes parsed: the set stays
  EXPECT_EQ(U8(node.GetOuterHTML()), "<a hidden rel=\"next\" title=\"b c\"></a>");
}

TEST(HtmlNodeParse, SetOuterHTMLReplacesTagAttributesAndChildren) {
  THtmlNode root;
  El(&root, u"a");
  THtmlNode* node = El(&root, u"div", {{u"id", u"n"}});
  Text(node, u"old");
  El(&root, u"c");
  // The doctype and the line break after it are skipped, and the section gives the node its tag,
  // attributes and children. The node object itself is kept at index 1, so pointers to it stay
  // valid.
  node->SetOuterHTML(u"<!DOCTYPE html>\r\n<section class=s><b>x</b></section>");
  EXPECT_EQ(Dump(&root), "a\nsection class=s\n  b\n    \"x\"\nc\n");
  EXPECT_EQ(Chain(&root), "a>section>c");
  EXPECT_EQ(root.GetNode(1), node);
}

TEST(HtmlNodeParse, SetOuterHTMLWithoutAnElement) {
  THtmlNode root;
  THtmlNode* node = El(&root, u"div", {{u"class", u"k"}});
  Text(node, u"old");
  // With no element to take over, the node still loses its attributes and children; only its tag
  // is left.
  node->SetOuterHTML(u"");
  EXPECT_EQ(U8(node->GetOuterHTML()), "<div></div>");

  // Only declarations: the node stays empty with its tag.
  Text(node, u"old");
  node->SetOuterHTML(u"<!DOCTYPE html>  ");
  EXPECT_EQ(U8(node->GetOuterHTML()), "<div></div>");
  node->SetOuterHTML(u"<!DOCTYPE html>");
  EXPECT_EQ(U8(node->GetOuterHTML()), "<div></div>");
}

TEST(HtmlNodeParse, AddHTMLAppendsAndAnswersTheFirst) {
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  El(body, u"h1");
  // The answer is the first node added, not the first child: h1 was there before, so it is the
  // node at index 1. Empty text adds nothing and answers null.
  THtmlNode* first = body->AddHTML(u"<p>1</p><p>2</p>");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Chain(body), "h1>p>p");
  EXPECT_EQ(first, body->GetNode(1));
  EXPECT_EQ(first->Parent(), body);
  EXPECT_EQ(body->AddHTML(u""), nullptr);
  EXPECT_EQ(U8(body->GetInnerHTML()), "<h1></h1><p>1</p><p>2</p>");
}

// Blocks and br are parted by one CRLF with none at the end, cells by a tab. Script text and
// comments are left out, while the blank before the script stays, which gives "x y".
TEST(HtmlNodeParse, HTMLtoText) {
  EXPECT_EQ(U8(THtmlNode::HTMLtoText(u"<div>a</div><div>b</div>")), "a\r\nb");
  EXPECT_EQ(U8(THtmlNode::HTMLtoText(u"a<br>b")), "a\r\nb");
  EXPECT_EQ(U8(THtmlNode::HTMLtoText(u"<p>x <script>var s;</script>y</p><!-- c -->")), "x y");
  EXPECT_EQ(U8(THtmlNode::HTMLtoText(u"<tr><td>1</td><td>2</td></tr>")), "1\t2");
  EXPECT_EQ(U8(THtmlNode::HTMLtoText(u"&lt;&amp;&gt;")), "<&>");
}

// An element class whose finishing hook fails for "b".
class TFailingNode : public THtmlNode {
  HT_NODE_CLASS(TFailingNode)
 public:
  // Runs for an element once its content has been read, which is why the b in the test below
  // already holds its text when this throws.
  void AfterParse() override {
    if (FTag == u"b") throw platform::Exception(u"boom");
  }
};
HT_NODE_CLASS_IMPL(TFailingNode, THtmlNode);

TEST(HtmlNodeParse, FailuresPassThroughAndKeepWhatWasBuilt) {
  TFailingNode root;  // a parentless root answers its own class for every tag
  // The exception leaves Parse as b is finished, so p and b stay in the tree and i is never read.
  // The root also keeps its empty tag, although text without html or body would otherwise have
  // made it a body.
  EXPECT_THROW(root.Parse(u"<p>a</p><b>x</b><i>y</i>", false), platform::Exception);
  EXPECT_EQ(Dump(&root), "p\n  \"a\"\nb\n  \"x\"\n");
  EXPECT_EQ(U8(root.Tag()), "");
}

TEST(HtmlNodeParse, NodeListSetsInnerHTML) {
  THtmlNode root;
  THtmlNode* a = El(&root, u"div");
  THtmlNode* b = El(&root, u"div");
  THtNodeList list(false);
  list.Add(a);
  list.Add(b);
  // Each node in the list gets its own copy of the markup. GetHTML then answers that markup once,
  // not the two joined.
  list.SetHTML(u"<i>x</i>");
  EXPECT_EQ(U8(root.GetOuterHTML()), "<div><i>x</i></div><div><i>x</i></div>");
  EXPECT_EQ(U8(list.GetHTML()), "<i>x</i>");
}

// Written as it was read. (A parentless root without body or html becomes a body, so
// the inner markup is compared.)
TEST(HtmlNodeRoundTrip, OuterHTMLOfAParsedText) {
  // Each text is already in the form the writer uses: double-quoted values, void elements closed
  // with a slash, named references. Script and style bodies must come back unescaped, and the
  // table must not gain a tbody.
  const char16_t* texts[] = {
      u"<body><p>Hi</p></body>",
      u"<?xml version=\"1.0\"?><p>x</p>",
      u"<!--text-->",
      u"<div class=\"a\" id=\"b\"><span>s</span> t</div>",
      u"<p>a &lt;b&gt; &amp; &euro; &nbsp;</p>",
      u"<script type=\"text/javascript\">if (a<b && c) x();</script>",
      u"<style>p>a{color:red}</style>",
      u"<ul><li>1</li><li>2</li></ul>",
      u"<table><tr><td>1</td><td>2</td></tr></table>",
      u"<img src=\"x.png\"/><br/><hr/>",
      u"<input checked type=\"checkbox\"/>",
      u"<p>x<![CDATA[<y>]]></p>",
  };
  for (const char16_t* text : texts) {
    THtmlNode root;
    root.Parse(text, false);
    EXPECT_EQ(U8(root.GetInnerHTML()), U8(text));
  }
}

// Read loosely, written in the repaired form.
TEST(HtmlNodeRoundTrip, RepairedMarkup) {
  struct Case {
    const char16_t* In;
    const char* Out;
  };
  // In the crossed b and i case, the end of b closes both, and i is opened again around y. A
  // double quote inside a value is written as a reference, a bare td gets a row, and the meta
  // loses its charset but keeps the semicolon before it.
  const Case cases[] = {
      {u"<p>a<p>b", "<p>a</p><p>b</p>"},
      {u"<p>a<div>b</div>", "<p>a</p><div>b</div>"},
      {u"<ul><li>a<li>b</ul>", "<ul><li>a</li><li>b</li></ul>"},
      {u"<b><i>x</b>y</i>", "<b><i>x</i></b><i>y</i>"},
      {u"<img src=x><br>", "<img src=\"x\"/><br/>"},
      {u"<DIV Title='q\"'>x</DIV>", "<div title=\"q&quot;\">x</div>"},
      {u"<table><td>x</td></table>", "<table><tr><td>x</td></tr></table>"},
      {u"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">",
       "<meta http-equiv=\"Content-Type\" content=\"text/html;\"/>"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    root.Parse(c.In, false);
    EXPECT_EQ(U8(root.GetInnerHTML()), c.Out) << U8(c.In);
  }
}

TEST(HtmlNodeRoundTrip, FormattedOutputOfAParsedDocument) {
  THtmlNode root;
  root.Parse(u"<html><head><title>T</title></head><body><div>Some <b>bold</b> text</div>"
             u"<p>short</p></body></html>",
             false);
  TFastString fs;
  bool afterBlock = true;
  // The root has no tag, so its children are written instead. The start level 1 and step 2 indent
  // html by 2 blanks, head by 4 and title by 6. The same afterBlock variable goes into each call.
  for (int32_t i = 0; i < root.Count(); ++i) root.GetNode(i)->FastFormattedHTML(fs, 1, 2, afterBlock);
  // An element holding only text, such as title or p, stays on one line. The div mixes text with a
  // b, so its content gets a line of its own, one level deeper, with the b left inline.
  EXPECT_EQ(U8(fs.AsString()),
            "\r\n  <html>"
            "\r\n    <head>"
            "\r\n      <title>T</title>"
            "\r\n    </head>"
            "\r\n    <body>"
            "\r\n      <div>"
            "\r\n        Some <b>bold</b> text"
            "\r\n      </div>"
            "\r\n      <p>short</p>"
            "\r\n    </body>"
            "\r\n  </html>");
}

}  // namespace
}  // namespace vyk
