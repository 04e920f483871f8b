#include "vyk/htmlpars/XPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "tests/vyk/nodes/NodeDump.h"
#include "vyk/htmlpars/NodeList.h"

namespace vyk {
namespace {

using testing::El;
using testing::Text;
using testing::U8;

// One line per node: the tag with its attributes, or the quoted text of a text node.
std::string Describe(const THtNode* node) {
  if (node->Tag().empty()) return "\"" + U8(node->Content()) + "\"";
  std::string out = U8(node->Tag());
  if (const THtAttributes* a = node->Attributes())
    for (int32_t i = 0; i < a->Count(); ++i) out += " " + U8(a->GetName(i)) + "=" + U8(a->GetValue(i));
  return out;
}

std::string DumpList(IHtNodeList* list) {
  std::string out;
  for (int32_t i = 0; i < list->GetCount(); ++i) out += Describe(list->GetNode(i)) + "\n";
  return out;
}

const char* KindName(TXPathNodeKind k) {
  static const char* const names[] = {"tag", "attr", "asterisk", "parent", "current"};
  return names[k];
}

std::string Operand(const String& s, bool literal, bool attr) {
  return (literal ? "'" : attr ? "@" : "") + U8(s) + (literal ? "'" : "");
}

// The compiled steps: "kind[//] tag {condition}...", one step per line.
std::string DumpSteps(const TXPathProcessor& xp) {
  static const char* const ops[] = {"and", "or", "not"};
  static const char* const types[] = {"=", "!=", "<", ">", "<=", ">=", "index"};
  std::string out = xp.Root ? "root\n" : "";
  for (const TXPathNode& n : xp.Nodes) {
    out += KindName(n.Kind);
    if (n.All) out += "//";
    out += " " + U8(n.Tag);
    for (const TXCondition& c : n.Conditions) {
      out += " {";
      out += ops[c.Op];
      if (c.ctype == ctIndex) {
        out += " index " + std::to_string(c.index);
      } else {
        out += " " + Operand(c.left, c.leftstr, c.leftattr);
        if (!c.right.empty() || c.rightstr || c.rightattr)
          out += std::string(" ") + types[c.ctype] + " " + Operand(c.right, c.rightstr, c.rightattr);
      }
      out += "}";
    }
    if (n.Processor != &xp) out += " (foreign)";
    out += "\n";
  }
  return out;
}

struct CompileCase {
  const char16_t* Path;
  const char* Expected;
};

TEST(XPathCompile, StepsAndConditions) {
  const CompileCase cases[] = {
      {u"", ""},
      {u"w:sectPr/w:pgSz/@w:h", "tag w:sectPr\ntag w:pgSz\nattr w:h\n"},
      {u".//a:blip/@r:embed", "tag// a:blip\nattr r:embed\n"},
      {u"//img", "root\ntag// img\n"},
      {u"/html/body", "root\ntag html\ntag body\n"},
      {u"a//*/../Current/text()", "tag a\nasterisk// *\nparent ..\ncurrent Current\ntag \n"},
      {u"tr[0]", "tag tr {and index 0}\n"},
      {u"td[LAST()]", "tag td {and index -1}\n"},
      {u"p[@id='x/y']/b", "tag p {and @id = 'x/y'}\ntag b\n"},
      {u"p[@id]", "tag p {and @id}\n"},
      {u"p[@n>5][x]", "tag p {and @n > 5][x}\n"},
      {u"a[1][2]", "tag a {and 1][2}\n"},
      {u"q[@a='1' or @b = \"2\" and not @c<=3]",
       "tag q {and @a = '1'} {or @b = '2'} {not @c <= 3}\n"},
      {u"q[not @a != b/c and @d >= @e and x]", "tag q {not @a != b/c} {and @d >= @e} {and x}\n"},
      {u"q[@a @b<2]", "tag q {and @a} {and @b < 2}\n"},
      {u"q[text()='Hi']", "tag q {and text() = 'Hi'}\n"},
      {u"q['lit']", "tag q {and 'lit'}\n"},
      {u"q[@a='unclosed]", "tag q {and @a = 'unclose'}\n"},
      {u"a[", "tag a\n"},
      {u"//", "root\ntag// \n"},
      {u"a[@x=]", "tag a {and @x}\n"},
  };
  for (const CompileCase& c : cases) {
    TXPathProcessor xp(c.Path);
    EXPECT_EQ(DumpSteps(xp), c.Expected) << U8(c.Path);
    for (size_t i = 0; i < xp.Nodes.size(); ++i)
      EXPECT_EQ(xp.Nodes[i].Next, i + 1 < xp.Nodes.size() ? &xp.Nodes[i + 1] : nullptr) << U8(c.Path);
  }
}

// root > html > (head > title "T"), body > ...
struct Sample {
  std::unique_ptr<THtNode> Root = std::make_unique<THtNode>();
  THtNode* Html;
  THtNode* Body;
  THtNode* PA;
  THtNode* Div;
  THtNode* Deep;

  Sample() {
    Html = El(Root.get(), u"html");
    Text(El(El(Html, u"head"), u"title"), u"T");
    Body = El(Html, u"body");
    PA = El(Body, u"p", {{u"id", u"a"}});
    Text(PA, u"one");
    El(Body, u"!")->SetContent(u"c");
    THtNode* p2 = El(Body, u"p", {{u"class", u"x"}});
    Text(p2, u"two ");
    Text(El(p2, u"b"), u"bold");
    Div = El(Body, u"div");
    Deep = El(Div, u"p", {{u"id", u"deep"}, {u"n", u"7"}});
    Text(Deep, u"deep");
    Text(El(Div, u"p", {{u"n", u"abc"}}), u"z");
    THtNode* table = El(Body, u"table");
    THtNode* r0 = El(table, u"tr", {{u"id", u"r0"}});
    Text(El(r0, u"td", {{u"id", u"c1"}}), u"1");
    Text(El(r0, u"td", {{u"id", u"c2"}}), u"2");
    THtNode* r1 = El(table, u"tr", {{u"id", u"r1"}});
    Text(El(r1, u"td"), u"3");
    Text(El(r1, u"td"), u"4");
    Text(r1, u"\n");
    Text(El(Body, u"a", {{u"href", u"u1"}}), u"L1");
    Text(El(Body, u"a"), u"L2");
    Text(El(Body, u"a", {{u"href", u"u3"}}), u"L3");
    El(Body, u"q", {{u"a", u"1"}, {u"c", u"3"}});
    El(Body, u"q", {{u"b", u"2"}, {u"c", u"0"}});
    El(Body, u"q", {{u"a", u"0"}, {u"b", u"0"}, {u"c", u"3"}});
    El(Body, u"q", {{u"b", u"2"}, {u"c", u"3"}});
    El(Body, u"q", {{u"a", u"1"}, {u"c", u"0"}});
  }
  THtNode* Named(const char* name) {
    const std::string n = name;
    if (n == "root") return Root.get();
    if (n == "html") return Html;
    if (n == "body") return Body;
    if (n == "div") return Div;
    return Deep;
  }
};

struct QueryCase {
  const char* From;
  const char16_t* Path;
  const char* Expected;
};

TEST(XPath, NodeListQueries) {
  Sample s;
  const QueryCase cases[] = {
      {"html", u"body/p", "p id=a\np class=x\n"},
      {"html", u"./body/p", "p id=a\np class=x\n"},
      {"root", u"p", ""},
      {"root", u"//p", "p id=a\np class=x\np id=deep n=7\np n=abc\n"},
      {"div", u"//p", "p id=deep n=7\np n=abc\n"},
      {"root", u"/html/body", "body\n"},
      {"deep", u"/html/body", ""},
      {"html", u"body/a/@href", "a href=u1\na href=u3\n"},
      {"root", u"//tr[0]", "tr id=r0\n"},
      {"root", u"//td[0]", "td id=c1\ntd\n"},
      {"root", u"//td[last()]", "td id=c2\ntd\n"},
      {"body", u"*[1]", "!\n"},
      {"root", u"//p[@id='deep']", "p id=deep n=7\n"},
      {"root", u"//p[@id='dee']", ""},
      {"root", u"//p[@id]", "p id=a\np id=deep n=7\n"},
      {"root", u"//p[@n>5]", "p id=deep n=7\n"},
      {"root", u"//p[@n<=7]", "p id=deep n=7\n"},
      {"root", u"//p[@n<7]", ""},
      {"root", u"//p[text()='one']", "p id=a\n"},
      {"root", u"//p[text()='two bold']", "p class=x\n"},
      {"root", u"//p[text()]", "p id=a\np class=x\np id=deep n=7\np n=abc\n"},
      {"body", u"q[@a='1' or @b='2' and @c='3']", "q a=1 c=3\nq b=2 c=3\n"},
      {"body", u"q[@c='3' and not @b]", "q a=1 c=3\n"},
      {"body", u"q[not @a]", "q b=2 c=0\nq b=2 c=3\n"},
      {"body", u"q[@a!=@c]", "q a=1 c=3\nq b=2 c=0\nq a=0 b=0 c=3\nq b=2 c=3\nq a=1 c=0\n"},
      {"body", u"q[@c>=@a]", "q a=1 c=3\nq a=0 b=0 c=3\n"},
      {"body", u"a[@href!='u1']", "a\na href=u3\n"},
      {"root", u"//tr[td='3']", "tr id=r1\n"},
      {"root", u"//tr[td/@id='c1']", "tr id=r0\n"},
      {"root", u"//tr[td/@id]", "tr id=r0\n"},
      {"root", u"//tr[td]", "tr id=r0\ntr id=r1\n"},
      {"body", u"p/text()", "\"one\"\n\"two \"\n"},
      {"root", u"//b/..", "p class=x\n"},
      {"deep", u"../../table/tr/td[1]", "td id=c2\ntd\n"},
      {"root", u"a[1][2]", ""},
      {"root", u"", ""},
  };
  for (const QueryCase& c : cases) {
    IHtNodeListPtr list = s.Named(c.From)->XPath(c.Path);
    EXPECT_EQ(DumpList(list.Get()), c.Expected) << c.From << " " << U8(c.Path);
  }
}

TEST(XPath, FirstOnlyAndCurrent) {
  Sample s;
  EXPECT_EQ(DumpList(s.Root->XPath(u"//p", true).Get()), "p id=a\n");
  EXPECT_EQ(DumpList(s.Body->XPath(u"*", true).Get()), "p id=a\n");
  EXPECT_EQ(DumpList(s.Root->XPath(u"//td/..", true).Get()), "tr id=r0\n");
  // "current" is the node itself unless a Current is given.
  EXPECT_EQ(DumpList(s.Div->XPath(u"current").Get()), "div\n");
  EXPECT_EQ(DumpList(s.Div->XPath(u"current/p", false, s.Body).Get()), "p id=a\np class=x\n");
  // Conditions see the query's Current.
  EXPECT_EQ(DumpList(s.Body->XPath(u"q[@c=current/@c]", false, s.Deep).Get()), "");
  s.Deep->SetAttr(u"c", u"0");
  EXPECT_EQ(DumpList(s.Body->XPath(u"q[@c=current/@c]", false, s.Deep).Get()), "q b=2 c=0\nq a=1 c=0\n");
}

TEST(XPath, FirstOnlyAnswersTheFirstMatchInDocumentOrder) {
  // <div id=o><div id=i><p>2</p></div><p>1</p><span><p>3</p></span></div>
  THtNode root;
  THtNode* outer = El(&root, u"div");
  outer->SetAttr(u"id", u"o");
  THtNode* inner = El(outer, u"div");
  inner->SetAttr(u"id", u"i");
  Text(El(inner, u"p"), u"2");
  Text(El(outer, u"p"), u"1");
  Text(El(El(outer, u"span"), u"p"), u"3");
  struct Case {
    const char16_t* Path;
    const char* All;
    const char* First;
  };
  const Case cases[] = {
      // The outer div's own p is met first, the inner div's p stands first.
      {u"//div/p", "p\np\n", "p\n"},
      {u"//div/p[text()='1']", "p\n", "p\n"},
      {u"//div[p]", "div id=o\ndiv id=i\n", "div id=o\n"},
      {u"//p/..", "div id=i\ndiv id=o\nspan\n", "div id=o\n"},
      {u"//div/@id", "div id=o\ndiv id=i\n", "div id=o\n"},
      {u"//span/p", "p\n", "p\n"},
      {u"//table", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DumpList(root.XPath(c.Path).Get()), c.All) << U8(c.Path);
    IHtNodeListPtr first = root.XPath(c.Path, true);
    EXPECT_EQ(DumpList(first.Get()), c.First) << U8(c.Path);
  }
  EXPECT_EQ(U8(root.XPath(u"//div/p", true)->GetNode(0)->TextContent()), "2");
  EXPECT_EQ(U8(root.XPath(u"//div/p[text()='1']", true)->GetNode(0)->TextContent()), "1");
  EXPECT_EQ(U8(root.XPath(u"//p", true)->GetNode(0)->TextContent()), "2");
}

TEST(XPath, ResultListIsCountedAndNonOwning) {
  Sample s;
  IHtNodeListPtr list = s.Root->XPath(u"//p");
  auto* raw = static_cast<THtNodeList*>(list.Get());
  EXPECT_EQ(raw->RefCount(), 1);
  EXPECT_FALSE(raw->OwnsObjects());
  list.Reset();  // frees the list, not the nodes
  EXPECT_EQ(s.Body->XPath(u"p")->GetCount(), 2);
}

TEST(XPath, ValueQueries) {
  Sample s;
  const QueryCase cases[] = {
      {"root", u"//p", "one"},
      {"root", u"//title", "T"},
      {"html", u"body/p", "one"},
      {"deep", u"/html/body/p", "one"},
      {"deep", u"html/body/p", ""},
      {"html", u"body/a/@href", "u1"},
      {"html", u"body/a[@href!='u1']/@href", "u3"},
      {"root", u"//td[last()]", "2"},
      {"root", u"//tr[1]/td[1]", "4"},
      {"body", u"q[@b='2']/@c", "0"},
      {"body", u"q[@b='2'][@c='3']/@c", ""},
      {"deep", u"../p[1]", "z"},
      {"deep", u"..", "deepz"},
      {"deep", u"@n", "7"},
      {"deep", u"current", "deep"},
      {"body", u"p/text()", "one"},
      {"root", u"//p[@n>5]", "deep"},
      {"root", u"//p[@n>50]", ""},
      {"root", u"", ""},
  };
  for (const QueryCase& c : cases)
    EXPECT_EQ(U8(s.Named(c.From)->XPathValue(c.Path)), c.Expected) << c.From << " " << U8(c.Path);
  EXPECT_EQ(U8(s.Div->XPathValue(u"current/@id", s.PA)), "a");
}

TEST(XPath, ValueLooksOnlyAtTheFirstTextChildOfEachElement) {
  THtNode root;
  THtNode* p1 = El(&root, u"p");
  Text(p1, u"");
  Text(p1, u"skipped");
  Text(El(&root, u"p"), u"second");
  EXPECT_EQ(U8(root.XPathValue(u"p/text()")), "second");
}

TEST(XPath, DeepValueKeepsTheFirstMatch) {
  THtNode root;
  THtNode* outer = El(&root, u"p");
  Text(outer, u"outer ");
  Text(El(outer, u"p"), u"inner");
  // The first match in document order is the outer p; a nested match must not replace it.
  EXPECT_EQ(U8(root.XPathValue(u"//p")), "outer inner");
  // An empty first match lets the walk look further down.
  THtNode root2;
  Text(El(El(&root2, u"p"), u"p"), u"inner");
  EXPECT_EQ(U8(root2.XPathValue(u"//p")), "inner");
}

TEST(XPath, CallbackWalk) {
  Sample s;
  auto collect = [](THtNode* from, const char16_t* path, int stopAfter = -1) {
    std::string out;
    int n = 0;
    from->XPath(path, [&](THtNode* node, bool& go) {
      out += Describe(node) + "\n";
      if (++n == stopAfter) go = false;
    });
    return out;
  };
  EXPECT_EQ(collect(s.Root.get(), u"//p"), "p id=a\np class=x\np id=deep n=7\np n=abc\n");
  EXPECT_EQ(collect(s.Root.get(), u"//td/.."), "tr id=r0\ntr id=r0\ntr id=r1\ntr id=r1\n");
  EXPECT_EQ(collect(s.Root.get(), u"//td/..", 3), "tr id=r0\ntr id=r0\ntr id=r1\n");
  EXPECT_EQ(collect(s.Deep, u"/html/body/p"), "p id=a\np class=x\n");
  EXPECT_EQ(collect(s.Body, u"p/@id"), "");
  EXPECT_EQ(collect(s.Root.get(), u""), "");

  // Descendants come before their ancestor in this form.
  THtNode root;
  THtNode* outer = El(&root, u"p", {{u"id", u"outer"}});
  El(outer, u"p", {{u"id", u"inner"}});
  EXPECT_EQ(collect(&root, u"//p"), "p id=inner\np id=outer\n");
  EXPECT_EQ(collect(&root, u"//p", 1), "p id=inner\n");
}

TEST(XPath, ExceptionsFromTheProcedurePassThrough) {
  Sample s;
  EXPECT_THROW(s.Root->XPath(u"//p", [](THtNode*, bool&) { throw std::runtime_error("stop"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace vyk
