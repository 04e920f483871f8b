// Parsing into a node that already stands in a tree: the parse stays inside that node.
#include <gtest/gtest.h>

#include "tests/vyk/htmlnode/HtmlTree.h"
#include "platform/rtl/CodePage.h"
#include "vyk/htmlpars/HtmlParser.h"
#include "vyk/htutils/FastString.h"

#include <string>
#include <vector>

namespace vyk {
namespace {

using namespace htmlnode_testing;

// Tags that close a p, an li or an a, and end tags of the host or its ancestors, met
// while adding HTML to a node, must not end the parse: nothing outside the node is
// closed and nothing of the text is lost.
TEST(HtmlNodeReview, AddHTMLInsideANodeKeepsEverything) {
  const struct {
    const char16_t* Host;
    const char16_t* Html;
    const char* Expected;
  } cases[] = {
      {u"p", u"<div>x</div>y", "<p><div>x</div>y</p>"},
      {u"p", u"a</p>b", "<p>ab</p>"},
      {u"li", u"<li>x", "<li><li>x</li></li>"},
      {u"a", u"<a href=1>x</a>", "<a><a href=\"1\">x</a></a>"},
      {u"td", u"</tr>x", "<td>x</td>"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    THtmlNode* ul = El(&root, u"div");
    THtmlNode* host = El(ul, c.Host);
    host->AddHTML(c.Html);
    EXPECT_EQ(U8(host->GetOuterHTML()), c.Expected) << U8(c.Html);
    EXPECT_EQ(ul->Count(), 1);
  }
}

TEST(HtmlNodeReview, ParseOfANodeInATreeStaysInsideIt) {
  THtmlNode root;
  THtmlNode* p = El(&root, u"p");
  THtmlNode* span = El(p, u"span");
  span->Parse(u"<div>a</div></p>b", false);
  EXPECT_EQ(U8(root.GetInnerHTML()), "<p><span><div>a</div>b</span></p>");

  // A detached node is not closed by its own content either.
  THtmlNode detached(u"p");
  detached.Parse(u"a<div>b</div>c", false);
  EXPECT_EQ(U8(detached.GetInnerHTML()), "a<div>b</div>c");
}

// The parse re-decodes what it built before a meta charset; text that never came from
// 8-bit bytes stays as it is instead of turning into question marks.
TEST(HtmlNodeReview, RecodeKeepsTextThatDidNotComeFromBytes) {
  THtmlNode root;
  root.Parse(u"<title>\u041f\u0440\u0438\u0432\u0435\u0442</title><meta charset=utf-8><p>\u00c3\u00a9</p>", false);
  EXPECT_EQ(U8(root.GetInnerHTML()),
            "<title>\u041f\u0440\u0438\u0432\u0435\u0442</title><meta charset=\"utf-8\"/><p>\u00e9</p>");

  EXPECT_EQ(HtRecodeString(u"\u041f \u00e9", heUTF8, 0), u"\u041f \u00e9");
  EXPECT_EQ(HtRecodeString(u"\u041f \u00e9", heANSI, 1251), u"\u041f \u00e9");
  // Text read from 8-bit bytes is still re-decoded.
  EXPECT_EQ(HtRecodeString(u"caf\u00c3\u00a9", heUTF8, 0), u"caf\u00e9");
  EXPECT_EQ(HtRecodeString(platform::AnsiToString(platform::EncodeCodePage(1251, u"\u0422\u0435\u0441\u0442")), heANSI, 1251),
            u"\u0422\u0435\u0441\u0442");
  // The text parsed before the meta is re-decoded through the node.
  THtmlNode doc;
  doc.Parse(platform::AnsiToString(platform::EncodeCodePage(1251, u"<title>\u0422\u0435\u0441\u0442</title>") +
                                   "<meta charset=windows-1251><p>x</p>"),
            false);
  EXPECT_EQ(U8(doc.FindNode(u"title")->GetNode(0)->Content()), "\u0422\u0435\u0441\u0442");
}

// A processing instruction starts its own line in the formatted output: the spaces
// written before it (indentation, text) are trimmed first, also when they fill a
// chunk of their own, while other blanks stay.
TEST(HtmlNodeReview, FormattedDirectiveTrimsTheSpacesBeforeIt) {
  const struct {
    std::vector<const char16_t*> Before;  // appended one by one to a builder of 4-unit chunks
    const char* Expected;
  } cases[] = {
      {{u"x   "}, "x\r\n<?d?>\r\n"},
      {{u"x\t", u"   "}, "x\t\r\n<?d?>\r\n"},
      {{u"ab", u"  ", u"  "}, "ab\r\n<?d?>\r\n"},
      {{u"a\r\n", u"    "}, "a\r\n<?d?>\r\n"},
      {{u"   "}, "\r\n<?d?>\r\n"},
      {{}, "\r\n<?d?>\r\n"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    THtmlNode* d = Directive(&root, u"d");
    TFastString fs(4);
    std::string before;
    for (const char16_t* part : c.Before) {
      fs.Add(part);
      before += U8(part);
    }
    bool afterBlock = false;
    d->FastFormattedHTML(fs, 1, 2, afterBlock);
    EXPECT_EQ(U8(fs.AsString()), c.Expected) << before;
    EXPECT_TRUE(afterBlock);
  }
  // In a whole document: the text's own trailing space goes too.
  THtmlNode root;
  Text(El(&root, u"p"), u"a");
  Text(&root, u"b ");
  Directive(&root, u"d");
  TFastString fs;
  bool afterBlock = true;
  root.FastFormattedHTML(fs, 0, 2, afterBlock);
  EXPECT_EQ(U8(fs.AsString()), "\r\n  <p>a</p>\r\n  b\r\n<?d?>\r\n");
}

}  // namespace
}  // namespace vyk
