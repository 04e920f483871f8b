// Markup and text output of hand-built THtmlNode trees, compared byte for byte.
#include <gtest/gtest.h>

#include <memory>

#include "tests/vyk/htmlnode/HtmlTree.h"
#include "vyk/htmlpars/HtmlOutput.h"
#include "vyk/htutils/FastString.h"

namespace vyk {
namespace {

using namespace htmlnode_testing;

// --- HtEncodeEntities ---

struct EncodeCase {
  String In;
  String Out;
};

TEST(HtEncodeEntities, TableOfCases) {
  const EncodeCase cases[] = {
      {u"a<b & c", u"a&lt;b &amp; c"},
      {u"x > y", u"x &gt; y"},
      {u"plain text, \"quoted\" 'too'", u"plain text, \"quoted\" 'too'"},
      {String(1, u'\0'), u"&#0;"},
      {u"\x07", u"&#7;"},
      {u"\x08\t\n\r", u"&#8;\t\n\r"},
      {u"a\u00A0b", u"a&nbsp;b"},
      {u"\u00E9\u00FF\u00A1", u"\u00E9\u00FF\u00A1"},
      // Latin Extended, Greek and Cyrillic, Armenian to Syriac, punctuation: as is.
      {u"\u0100\u024F\u03B1\u0416\u0531\u05D0\u2014\u2026\u209F", u"\u0100\u024F\u03B1\u0416\u0531\u05D0\u2014\u2026\u209F"},
      // Outside those ranges: the entity table's name.
      {u"\u20AC5", u"&euro;5"},
      {u"\u2190\u2264", u"&larr;&le;"},
      // No name: as is.
      {u"\u4E2D", u"\u4E2D"},
      {u"\U0001F600!", u"&#x01F600;!"},
      {u"\U0010FFFF", u"&#x10FFFF;"},
      // Unpaired surrogates stay.
      {u"a\xD83D" u"b", u"a\xD83D" u"b"},
      {u"\xDE00", u"\xDE00"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(HtEncodeEntities(c.In)), U8(c.Out)) << U8(c.In);
    TFastString fs;
    fs.Add(u"[");
    HtAddEncodedEntities(fs, c.In);
    EXPECT_EQ(U8(fs.AsString()), "[" + U8(c.Out)) << U8(c.In);
  }
}

TEST(HtEncodeEntities, HighSurrogateAtTheEndStays) {
  const String s = u"ab\xD83D";
  EXPECT_EQ(HtEncodeEntities(s), s);
}

// --- compact markup ---

std::string Inner(THtmlNode* node) { return U8(node->GetInnerHTML()); }
std::string Outer(THtmlNode* node) { return U8(node->GetOuterHTML()); }

TEST(HtmlCompactOutput, TaglessRootWritesOnlyItsChildren) {
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  Text(El(body, u"p"), u"Hi");
  EXPECT_EQ(Outer(&root), "<body><p>Hi</p></body>");
  EXPECT_EQ(Inner(&root), "<body><p>Hi</p></body>");
  EXPECT_EQ(Inner(body), "<p>Hi</p>");
  EXPECT_EQ(Outer(body), "<body><p>Hi</p></body>");
}

TEST(HtmlCompactOutput, ElementsOfEveryKind) {
  THtmlNode root;
  Directive(&root, u"xml version=\"1.0\"");
  THtmlNode* body = El(&root, u"xbody", {{u"class", u"a&b"}});
  Comment(body, u" note ");
  El(body, u"div")->GetNodes();  // an empty child list
  El(body, u"img", {{u"src", u"x.png"}, {u"alt", u"\"q\""}});
  El(body, u"br");
  El(body, u"span");
  El(body, u"input", {{u"checked", u"checked"}});
  THtmlNode* script = Leaf(body, u"script", htScript, u"if (a<b && c) x();");
  script->SetAttr(u"type", u"text/javascript");
  Leaf(body, u"style", htStyle, u"p>a{}");
  Leaf(body, u"", htCData, u"<raw>");
  Text(body, u"1 < 2 \u20AC");
  EXPECT_EQ(Outer(&root),
            "<?xml version=\"1.0\"?>"
            "<body class=\"a&amp;b\">"
            "<!-- note -->"
            "<div></div>"
            "<img alt=\"&quot;q&quot;\" src=\"x.png\"/>"
            "<br/>"
            "<span></span>"
            "<input checked/>"
            "<script type=\"text/javascript\">if (a<b && c) x();</script>"
            "<style>p>a{}</style>"
            "<![CDATA[<raw>]]>"
            "1 &lt; 2 &euro;"
            "</body>");
}

TEST(HtmlCompactOutput, MetaContentTypeGetsTheWritersCharset) {
  THtmlNode root;
  THtmlNode* head = El(&root, u"head");
  El(head, u"meta", {{u"http-equiv", u"content-TYPE"}, {u"content", u"text/html; charset=latin1"}, {u"id", u"m"}});
  El(head, u"meta", {{u"name", u"author"}, {u"content", u"me"}});

  TFastString fs;
  fs.Charset = u"utf-8";
  root.FastInnerHTML(fs);
  EXPECT_EQ(U8(fs.AsString()),
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
            "<meta content=\"me\" name=\"author\"/></head>");

  // Without a charset the value ends after "text/html;".
  EXPECT_EQ(Outer(&root),
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html;\"/>"
            "<meta content=\"me\" name=\"author\"/></head>");
}

TEST(HtmlCompactOutput, DetachedNodes) {
  THtmlNode text;
  text.SetContent(u"a<b");
  EXPECT_EQ(Outer(&text), "a&lt;b");

  THtmlNode div(u"div");
  EXPECT_EQ(Outer(&div), "<div></div>");
  THtmlNode hr(u"hr");
  EXPECT_EQ(Outer(&hr), "<hr/>");

  // A detached element with children writes its own tags.
  THtmlNode p(u"p");
  Text(&p, u"x");
  EXPECT_EQ(Outer(&p), "<p>x</p>");
  EXPECT_EQ(Inner(&p), "x");
}

TEST(HtmlCompactOutput, CommentWithAttributeSetKeepsItsText) {
  THtmlNode root;
  THtmlNode* comment = Comment(&root, u"kept");
  comment->SetAttr(u"stray", u"1");
  EXPECT_EQ(Outer(&root), "<!--kept-->");
}

// --- indented markup ---

std::string Formatted(THtmlNode* node, int32_t level, int32_t spaces, bool afterBlock = true) {
  TFastString fs;
  node->FastFormattedHTML(fs, level, spaces, afterBlock);
  return U8(fs.AsString());
}

TEST(HtmlFormattedOutput, ParentlessBodyWritesOnlyItsContent) {
  THtmlNode body(u"body");
  Text(El(&body, u"p"), u"Hi");
  EXPECT_EQ(Formatted(&body, 0, 2), "\r\n  <p>Hi</p>");
}

TEST(HtmlFormattedOutput, Document) {
  THtmlNode root;
  Directive(&root, u"xml version=\"1.0\"");
  THtmlNode* html = El(&root, u"html");
  THtmlNode* head = El(html, u"head");
  Text(El(head, u"title"), u"T");
  Comment(head, u"c");
  Leaf(head, u"script", htScript, u"\n  var a=1;")->SetAttr(u"type", u"t");
  THtmlNode* body = El(html, u"body");
  THtmlNode* div = El(body, u"div", {{u"class", u"a"}});
  Text(div, u"Some ");
  Text(El(div, u"b"), u"bold");
  Text(div, u" text");
  Text(El(body, u"p"), u"A paragraph whose text is long enough to get its own line here.");
  Text(El(El(body, u"ul"), u"li"), u"x");
  El(body, u"br");
  Text(body, u"  tail");
  Text(body, u"\r\n   ");

  EXPECT_EQ(Formatted(&root, 0, 2),
            "\r\n<?xml version=\"1.0\"?>\r\n"
            "\r\n  <html>"
            "\r\n    <head>"
            "\r\n      <title>T</title>"
            "\r\n      <!--c-->"
            "\r\n      <script type=\"t\">"
            "\r\nvar a=1;"
            "\r\n      </script>"
            "\r\n    </head>"
            "\r\n    <body>"
            "\r\n      <div class=\"a\">"
            "\r\n        Some <b>bold</b> text"
            "\r\n      </div>"
            "\r\n      <p>"
            "\r\n        A paragraph whose text is long enough to get its own line here."
            "\r\n      </p>"
            "\r\n      <ul>"
            "\r\n        <li>x</li>"
            "\r\n      </ul>"
            "\r\n      <br/>"
            "\r\n      tail"
            "\r\n    </body>"
            "\r\n  </html>");
}

TEST(HtmlFormattedOutput, ShortTextLimitCountsTheStartTag) {
  // Start tag with new line and indentation plus trimmed text below 64 stays on one line.
  auto write = [](const String& text) {
    THtmlNode root;
    THtmlNode* body = El(&root, u"body");
    Text(El(body, u"p", {{u"id", u"x"}}), text.c_str());
    return Formatted(body, 1, 1);
  };
  // "\r\n" + 2 spaces + '<p id="x"' = 13 characters. A short text is written as it
  // is, only the blanks before the end tag are trimmed.
  const String fits(50, u'a'), tooLong(51, u'a');
  EXPECT_EQ(write(u"  " + fits + u" "), "\r\n <body>\r\n  <p id=\"x\">  " + U8(fits) + "</p>\r\n </body>");
  EXPECT_EQ(write(tooLong), "\r\n <body>\r\n  <p id=\"x\">\r\n   " + U8(tooLong) + "\r\n  </p>\r\n </body>");
}

TEST(HtmlFormattedOutput, InlineElementsContinueTheLine) {
  THtmlNode root;
  THtmlNode* p = El(&root, u"p");
  Text(p, u"a ");
  El(p, u"img", {{u"src", u"i"}});
  El(p, u"span");
  Text(El(p, u"a", {{u"href", u"u"}}), u"link");
  Text(p, u" z");
  bool afterBlock = true;
  TFastString fs;
  p->FastFormattedHTML(fs, 1, 4, afterBlock);
  EXPECT_EQ(U8(fs.AsString()), "\r\n    <p>\r\n        a <img src=\"i\"/><span></span><a href=\"u\">link</a> z\r\n    </p>");
  EXPECT_TRUE(afterBlock);
}

TEST(HtmlFormattedOutput, EmptyElementsAndCData) {
  THtmlNode root;
  THtmlNode* div = El(&root, u"div");
  El(div, u"td");                           // no list, no attributes, after a block start
  El(div, u"p", {{u"class", u"e"}});        // attributes, no children
  El(div, u"hr", {{u"size", u"1"}});
  Leaf(div, u"", htCData, u"d");
  EXPECT_EQ(Formatted(&root, 0, 1),
            "\r\n <div>\r\n  <td></td>\r\n  <p class=\"e\"></p>\r\n  <hr size=\"1\"/><![CDATA[d]]>\r\n </div>");
}

TEST(HtmlFormattedOutput, MetaReplacementAndNestedBody) {
  THtmlNode root;
  El(El(&root, u"head"), u"meta", {{u"http-equiv", u"Content-Type"}, {u"content", u"x"}});
  Text(El(&root, u"xbody"), u"t");
  TFastString fs;
  fs.Charset = u"utf-8";
  bool afterBlock = true;
  root.FastFormattedHTML(fs, 0, 1, afterBlock);
  EXPECT_EQ(U8(fs.AsString()),
            "\r\n <head>\r\n  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
            "\r\n </head>\r\n <body>t</body>");
  EXPECT_FALSE(afterBlock);  // the parentless root is no block
}

// --- plain text ---

std::string InnerText(THtmlNode* node) { return U8(node->GetInnerText()); }

TEST(HtmlInnerText, BlocksInBodyBreakBetweenNotBefore) {
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  Text(El(body, u"div"), u" a ");
  Text(El(body, u"div"), u"b");
  EXPECT_EQ(InnerText(body), "a \r\nb");
  EXPECT_EQ(InnerText(&root), "a \r\nb");
}

TEST(HtmlInnerText, Cases) {
  struct Case {
    const char* Name;
    void (*Build)(THtmlNode* body);
    const char* Expected;
  };
  const Case cases[] = {
      {"cells tab-separated",
       [](THtmlNode* b) {
         THtmlNode* tr = El(El(b, u"table"), u"tr");
         Text(El(tr, u"td"), u"1");
         Text(El(tr, u"th"), u"2");
         Text(tr, u" ");
       },
       "\r\n1\t2"},
      {"row first in body",
       [](THtmlNode* b) {
         THtmlNode* tr = El(b, u"tr");
         Text(El(tr, u"td"), u"1");
         Text(El(tr, u"td"), u"2");
       },
       "1\t2"},
      {"br", [](THtmlNode* b) { Text(b, u"a"); El(b, u"br"); Text(b, u"b"); }, "a\r\nb"},
      {"script, style, comment, cdata silent",
       [](THtmlNode* b) {
         Leaf(b, u"script", htScript, u"s");
         Leaf(b, u"style", htStyle, u"t");
         Comment(b, u"c");
         Directive(b, u"d");
         Leaf(b, u"", htCData, u"x");
         Text(b, u"y");
       },
       "y"},
      {"blank text before a block",
       [](THtmlNode* b) {
         Text(b, u" \r\n");
         Text(El(b, u"p"), u"  x  ");
       },
       " \r\nx  "},
      {"visible text before a block",
       [](THtmlNode* b) {
         Text(b, u"t");
         Text(El(b, u"p"), u" x ");
       },
       "t\r\nx"},
      {"block under a non-block parent",
       [](THtmlNode* b) { Text(El(El(b, u"span"), u"li"), u" x "); },
       "\r\nx"},
      {"h6 is no line break", [](THtmlNode* b) { Text(El(b, u"h6"), u" y "); }, " y "},
      {"empty block adds nothing",
       [](THtmlNode* b) {
         Text(b, u"a");
         El(b, u"div");
         Text(b, u"b");
       },
       "ab"},
      {"links and images",
       [](THtmlNode* b) {
         THtmlNode* a = El(b, u"a", {{u"href", u"u"}});
         a->SetContent(u"own");
         Text(a, u"t");
         El(b, u"img", {{u"alt", u"i"}});
       },
       "t"},
      {"noscript keeps its own text only",
       [](THtmlNode* b) {
         THtmlNode* n = El(b, u"noscript");
         n->SetContent(u"n");
         Text(n, u"hidden");
       },
       "n"},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    THtmlNode* body = El(&root, u"body");
    c.Build(body);
    EXPECT_EQ(InnerText(body), c.Expected) << c.Name;
  }
}

TEST(HtmlInnerText, DetachedNodes) {
  THtmlNode p(u"p");
  Text(&p, u" x ");
  EXPECT_EQ(InnerText(&p), "\r\nx");
  THtmlNode td(u"td");
  Text(&td, u"c");
  EXPECT_EQ(InnerText(&td), "c");
  THtmlNode script(u"script");
  script.TagType = htScript;
  script.SetContent(u"code");
  EXPECT_EQ(InnerText(&script), "");
}

std::string FastText(THtmlNode* node) {
  TFastString fs;
  node->FastInnerText(fs);
  return U8(fs.AsString());
}

TEST(HtmlFastInnerText, LinksAndBlocks) {
  THtmlNode root;
  Text(El(&root, u"a", {{u"href", u"u"}}), u"t");
  EXPECT_EQ(FastText(&root), " u t");

  THtmlNode doc;
  THtmlNode* head = El(&doc, u"head");
  Text(El(head, u"title"), u"T");
  THtmlNode* body = El(&doc, u"body");
  Text(El(body, u"p"), u"a");
  Text(body, u"b");
  El(body, u"br");
  Text(El(body, u"text"), u"z");
  El(body, u"img", {{u"src", u"i"}});
  Leaf(body, u"script", htScript, u"s");
  Comment(body, u"c");
  THtmlNode* tr = El(body, u"tr");
  Text(El(tr, u"td"), u"1");
  Text(El(tr, u"td"), u"2");
  Text(El(body, u"a", {{u"href", u"h"}, {u"title", u"v"}}), u"w");
  Text(El(body, u"h6"), u"6");
  EXPECT_EQ(FastText(&doc), "a\r\nb\r\n z\r\n1\r\n2\r\n\r\n h  v w6");
}

// Stands in for the layout engine's text elements, which supply raw text.
class TRawTextNode : public THtmlNode {
  HT_NODE_CLASS(TRawTextNode)
 public:
  String GetRawInnerText() override { return FContent; }
};
HT_NODE_CLASS_IMPL(TRawTextNode, THtmlNode);

TEST(HtmlRawInnerText, PlainTreeIsEmptyAndSuppliedTextIsCollected) {
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  Text(El(body, u"p"), u"plain");
  EXPECT_EQ(U8(root.GetRawInnerText()), "");

  body->AddChild(&TRawTextNode::ClassInfo)->SetContent(u"r1");
  THtmlNode* noscript = El(body, u"noscript");
  noscript->AddChild(&TRawTextNode::ClassInfo)->SetContent(u"hidden");
  THtmlNode* comment = Comment(body, u"c");
  comment->AddChild(&TRawTextNode::ClassInfo)->SetContent(u"hidden");
  El(body, u"span")->AddChild(&TRawTextNode::ClassInfo)->SetContent(u"r2");
  EXPECT_EQ(U8(root.GetRawInnerText()), "r1r2");
}

}  // namespace
}  // namespace vyk
