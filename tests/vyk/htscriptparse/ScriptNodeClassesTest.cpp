// The library's node classes as scripts make and use them (THtNode, THtNodeList,
// THtXMLNode, THtmlNode), and $() / JQuery picking its context and its result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ExceptionMessage.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htscriptparse/ScriptEvalFixture.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/NodeList.h"
#include "vyk/htscriptparse/ObjectHandles.h"
#include "vyk/htscriptparse/ScriptBuiltins.h"
#include "vyk/htscriptparse/ScriptGlobal.h"
#include "vyk/htscriptparse/ScriptParser.h"

namespace vyk::tests {
namespace {

using namespace platform;

using ::tests::ExceptionMessage;

// r of Text, run with a styled document named document when Html is given.
std::string ResultOf(const String& Text, const String& Html = String()) {
  HtScriptGlobal();
  // Declared before the parser, so it is destroyed after it: the parser is handed the document's
  // bare address and must not outlive it.
  THtDocument document;
  THtScriptParser p(Text);
  // Without Html the name document stays unset, which the error cases of $() below depend on.
  if (!Html.empty()) {
    document.Parse(Html);
    p.SetObj(u"document", &document);
  }
  p.Run();
  // DescribeValue gives the type's name and then the value, so an Integer 2 and a text 2 compare
  // as different results.
  std::string r = DescribeValue(p.GetVar(u"r"));
  HtForgetLiveObject(&document);
  return r;
}

// The result of a script that succeeds is dropped, and the answer is then the text (no exception)
// rather than an empty one.
std::string ErrorOf(const String& Text, const String& Html = String()) {
  return ExceptionMessage([&] { ResultOf(Text, Html); });
}

// Searching backwards from position 0 leaves index 0 as the one place to match, so the rest of
// Text is not scanned. An empty Prefix matches every Text.
bool StartsWith(const std::string& Text, const std::string& Prefix) { return Text.rfind(Prefix, 0) == 0; }

// Expected is the whole DescribeValue text in the tables of results, but just the start of the
// message in the tables of errors.
struct TCase {
  const char16_t* Script;
  const char* Expected;
};

// The counts below come from this page: three p, two of them with class k (a and c), and one p (b)
// and one link inside the div. Changing the markup changes those numbers.
const char16_t kPage[] = u"<body><p id=a class=k>one</p><div><p id=b>two</p><a href=x>l</a></div><p id=c class=k>three</p></body>";

// Count takes direct children, so the i inside the second p is left out and the first case gives
// 2. Text is a child too: in <p>a<b>x</b></p> the b is n[0][1]. A THtmlNode holds what it parsed
// as children, while a THtXMLNode is itself the root element, hence a2b: tag a, two children, the
// first of them b.
TEST(ScriptNodeClasses, ScriptsMakeAndReadNodes) {
  const std::vector<TCase> cases = {
      {u"begin n := THtmlNode.Create; n.Parse('<p>a</p><p>b<i>c</i></p>'); r := n.Count end", "Integer 2"},
      {u"begin n := THtmlNode.Create; n.Parse('<p id=q class=z>a</p>'); r := n[0].Id + n[0].ClassName + n.Nodes[0].Tag "
       u"end",
       "UnicodeString qzp"},
      {u"begin n := THtmlNode.Create; n.InnerHTML := '<b>x</b>y'; r := n.InnerHTML end", "UnicodeString <b>x</b>y"},
      {u"begin n := THtmlNode.Create; n.Parse('<p>a<b>b</b></p>'); r := n[0].TextContent end", "UnicodeString ab"},
      {u"begin n := THtmlNode.Create; n.Parse('<p>a</p>'); n[0].SetAttribute('title', 't'); "
       u"r := n[0].GetAttribute('title'); if not n[0].HasAttribute('id') then r := r + '-' end",
       "UnicodeString t-"},
      {u"begin n := THtmlNode.Create; n.Parse('<p>a<b>x</b></p>'); r := n[0][1].Parent.Tag end", "UnicodeString p"},
      {u"var c: Variant; begin n := THtmlNode.Create; n.Parse('<p></p><div></div><i></i>'); r := ''; "
       u"for c in n do r := r + c.Tag; for c in n.Children do r := r + c.Tag end",
       "UnicodeString pdivipdivi"},
      {u"begin x := THtXMLNode.Create('<a><b>t</b><c/></a>'); r := x.Tag + IntToStr(x.Count) + x[0].Tag end",
       "UnicodeString a2b"},
      {u"begin l := THtNodeList.Create; r := l.Count end", "Integer 0"},
      {u"begin n := THtNode.Create; r := n.Count end", "Integer 0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ResultOf(c.Script), c.Expected) << StringToUtf8(c.Script);
}

// Indexes start at 0, so 0 already fails on an empty node and 1 on a list of one. ResultOf grants
// no roots, so the absolute path is refused.
TEST(ScriptNodeClasses, OutOfBoundsAndBadInputRaise) {
  const std::vector<TCase> cases = {
      {u"begin n := THtmlNode.Create; r := n[0] end", "List index out of bounds (0)"},
      {u"begin n := THtmlNode.Create; n.Parse('<p></p>'); c := n.Children; r := c[1] end", "List index out of bounds (1)"},
      {u"begin x := THtXMLNode.Create('<a><b></a>') end", ""},
      {u"begin n := THtmlNode.Create; n.LoadFromFile('/etc/hostname') end", "Access to '/etc/hostname' is not granted"},
  };
  for (const TCase& c : cases) {
    const std::string message = ErrorOf(c.Script);
    EXPECT_FALSE(message.empty()) << StringToUtf8(c.Script);
    EXPECT_TRUE(StartsWith(message, c.Expected)) << StringToUtf8(c.Script) << ": " << message;
  }
}

// In the selection for 'div p, a' the div holds p b and then the link, which gives pa. With d[0]
// as context the count falls from 3 to 1, since b is the one p below the div.
TEST(ScriptNodeClasses, JQueryPicksItsContextAndAnswersASelection) {
  const std::vector<TCase> cases = {
      {u"begin r := $('p').Count end", "Integer 3"},
      {u"begin r := JQuery('p.k').Count end", "Integer 2"},
      {u"begin s := $('p.k'); r := s[0].Id + s.Items[1].Id end", "UnicodeString ac"},
      {u"var n: Variant; begin r := ''; for n in $('div p, a') do r := r + n.Tag end", "UnicodeString pa"},
      {u"begin r := $('section').Count end", "Integer 0"},
      // A node as the query is the whole selection.
      {u"begin b := $('#b'); s := $(b[0]); r := IntToStr(s.Count) + s[0].Id end", "UnicodeString 1b"},
      // The second argument is the context: a styled node searches below itself.
      {u"begin d := $('div'); r := $('p', d[0]).Count end", "Integer 1"},
      // A plain node runs no selector: the answer is nil.
      {u"begin n := THtmlNode.Create; n.Parse('<p>a</p>'); r := Assigned($('p', n)) end", "Boolean False"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ResultOf(c.Script, kPage), c.Expected) << StringToUtf8(c.Script);
  const std::vector<TCase> errors = {
      {u"begin r := $('p') end", "JQuery $() function is available only inside HTML document"},
      {u"begin r := $() end", "Parameter count mismatch for function $"},
      {u"begin l := TStringList.Create; r := $('p', l) end", "Invalid class typecast"},
  };
  // No page is passed here, so the first script finds no document. The other two still raise their
  // own messages about the arguments.
  for (const TCase& c : errors) {
    const std::string message = ErrorOf(c.Script);
    EXPECT_TRUE(StartsWith(message, c.Expected)) << StringToUtf8(c.Script) << ": " << message;
  }
}

// A selection outlives the tree it was taken from: its freed nodes read as nil, and a
// node the script held from a replaced subtree names nothing any more.
TEST(ScriptNodeClasses, NodesOfAFreedOrReplacedTreeReadAsNil) {
  // The second Parse replaces the children instead of adding to them, so the p that c named is
  // gone. Setting InnerHTML below must have the same effect.
  EXPECT_EQ(ResultOf(u"begin n := THtmlNode.Create; n.Parse('<p>a</p>'); c := n[0]; n.Parse('<i></i>'); "
                     u"r := Assigned(c) end"),
            "Boolean False");
  EXPECT_EQ(ResultOf(u"begin n := THtmlNode.Create; n.Parse('<p>a</p>'); c := n[0]; n.InnerHTML := 'x'; "
                     u"r := Assigned(c) end"),
            "Boolean False");
  HtScriptGlobal();
  // Held by pointer so that the tree can be destroyed halfway through, while the parser and its
  // variable s live on.
  auto document = std::make_unique<THtDocument>();
  document->Parse(kPage);
  THtScriptParser p(u"begin s := $('p') end");
  p.SetObj(u"document", document.get());
  p.Run();
  // Must come before the reset, while the address still belongs to a live document.
  HtForgetLiveObject(document.get());
  document.reset();
  auto* selection = dynamic_cast<THtNodeList*>(HtVarToObject(p.GetVar(u"s")));
  ASSERT_NE(selection, nullptr);
  // The selection keeps its three places after the nodes are gone. The loop relies on this count
  // to stay in range, so a mismatch ends the test here.
  ASSERT_EQ(selection->Count(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(HtScriptNodeListItem(*selection, i), nullptr);
  // A freed node in range answers nullptr, whereas an index past the end raises, so callers can
  // tell the two apart.
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { HtScriptNodeListItem(*selection, 3); }), "List index out of bounds (3)"));
}

TEST(ScriptNodeClasses, LoadFromFileReadsOnlyInsideTheGrantedRoots) {
  ::tests::TempDir dir;
  std::filesystem::create_directories(dir / "root");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a script reads it.
  std::ofstream(dir / "root" / "page.html") << "<p>in</p>";
  std::ofstream(dir / "secret.html") << "<p>out</p>";
  HtScriptGlobal();
  // The path reaches the script as a variable, so it needs no quoting inside the script's text.
  const auto run = [&](const String& Name) {
    THtScriptParser p(u"begin n := THtmlNode.Create; n.LoadFromFile(name); r := n.InnerText end");
    p.GrantedRoots = {Utf8ToString((dir / "root").string())};
    p.SetVar(u"name", Variant(Name));
    p.Run();
    return DescribeValue(p.GetVar(u"r"));
  };
  // A relative name is looked up under the granted root, where page.html lies.
  EXPECT_EQ(run(u"page.html"), "UnicodeString in");
  // The file exists one level above the root, so the refusal comes from where it lies, not from
  // its absence.
  EXPECT_TRUE(StartsWith(ExceptionMessage([&] { run(u"../secret.html"); }), "Access to '../secret.html' is not granted"));
  // The same file by its absolute path. The message is compared up to the path, which varies with
  // the temporary folder.
  EXPECT_TRUE(
      StartsWith(ExceptionMessage([&] { run(Utf8ToString((dir / "secret.html").string())); }), "Access to"));
  EXPECT_FALSE(ExceptionMessage([&] { run(u"missing.html"); }).empty());
}

}  // namespace
}  // namespace vyk::tests
