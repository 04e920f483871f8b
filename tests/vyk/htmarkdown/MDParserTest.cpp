// The Markdown dialect: how lines are classified, the fragment each kind of line
// renders, the inline markup of Escape, the syntax-highlight event and the extensions.
#include "vyk/htmarkdown/MDParser.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"
#include "vyk/htmarkdown/MarkdownModule.h"

namespace tests::markdown {
namespace {

using platform::String;
using vyk::TMDParser;

std::string Md(const std::string& Text) {
  return platform::StringToUtf8(TMDParser::Convert(platform::Utf8ToString(Text)));
}

// Rendered with CR LF written as "|" so that the cases read on one line.
std::string Flat(const std::string& Text) {
  std::string out = Md(Text);
  std::string flat;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
      flat += '|';
      ++i;
    } else {
      flat += out[i];
    }
  }
  return flat;
}

TEST(MDParser, TheEdgeCasesOfTheDialect) {
  // Text over "===" is a level-1 heading; a lone "---" after a blank line a rule.
  EXPECT_EQ(Md("Title\n==="), "<h1>Title</h1>\r\n");
  EXPECT_EQ(Flat("text\n\n---"), "|<p>text||<hr/>|</p>|");
  // The blank after the marks and before the closing marks stays.
  EXPECT_EQ(Md("# Title #"), "<h1> Title </h1>\r\n");
  // One leading blank: indentation level 1, no list item at list depth 0.
  {
    TMDParser p(u" - item");
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Lines[0].Ident, 1);
    EXPECT_EQ(p.Lines[0].LType, vyk::mlList);
    p.Render();
    EXPECT_EQ(p.OutStream->AsString(), u"\r\n<p> - item\r\n</p>\r\n");
  }
  EXPECT_EQ(Md("| a | b |\n|:---|---:|\n| 1 | 2 |"),
            "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td align=\"right\">2</td></tr></table>");
  // A reference without its definition renders nothing; a definition anywhere links it.
  EXPECT_EQ(Flat("see [x] here"), "|<p>see  here|</p>|");
  EXPECT_EQ(Flat("see [x] here\n\n[x]: docs/page.html"), "|<p>see <a href=\"docs/page.html\">x</a> here||</p>|");
  EXPECT_EQ(Flat("[x]: docs/page.html\n\n[x]"), "|<p><a href=\"docs/page.html\">x</a>|</p>|");
  // An escaped marker is text; the one after it opens an emphasis a later line closes.
  EXPECT_EQ(Flat("a\\*b*\n\nc* d"), "|<p>a*b<em>|</p>||<p>c</em> d|</p>|");
  EXPECT_EQ(Flat("&copy; AT&T"), "|<p>&copy; AT&amp;T|</p>|");
  // A fenced block whose handler answers false is written encoded.
  {
    TMDParser p(u"```ini\n[a]\nk=<v>\n```");
    String seenLang, seenCode;
    p.OnSyntaxHighlight = [&](String& Code, const String& Lang) {
      seenCode = Code;
      seenLang = Lang;
      return false;
    };
    p.Render();
    EXPECT_EQ(seenLang, u"ini");
    EXPECT_EQ(seenCode, u"[a]\r\nk=<v>\r\n");
    EXPECT_EQ(p.OutStream->AsString(), u"<pre><code>[a]\r\nk=&lt;v&gt;\r\n</code></pre>");
  }
  EXPECT_EQ(Md("- [x] done"), "<div><label><input type=\"checkbox\" disabled checked> done</label></div>");
  EXPECT_EQ(Md("- [ ] open"), "<div><label><input type=\"checkbox\" disabled> open</label></div>");
  // A quoted table row as the last line: the table, then the quote, closes.
  const std::string quoted = Md("> | a |");
  EXPECT_EQ(quoted, "<blockquote>\r\n<table><tr><td>a</td></tr></table></blockquote>\r\n");
}

// What each line becomes: its type, its text as classification left it, and its levels.
TEST(MDParser, ClassifiesEachLineOnce) {
  const struct {
    const char16_t* Line;
    vyk::TMDLineType Type;
    const char16_t* Text;
    int Ident, Quote, Param;
    bool Break;
  } kCases[] = {
      {u"plain words", vyk::mlNone, u"plain words", 0, 0, 0, false},
      {u"ends hard  ", vyk::mlNone, u"ends hard  ", 0, 0, 0, true},
      {u"ends hard\\", vyk::mlNone, u"ends hard", 0, 0, 0, true},
      {u"   ", vyk::mlBlankLine, u"   ", 0, 0, 0, false},
      {u"### Three ##", vyk::mlHeader, u" Three ", 0, 0, 3, false},
      {u"###### Six", vyk::mlHeader, u" Six", 0, 0, 6, false},
      {u"####### Seven", vyk::mlNone, u"####### Seven", 0, 0, 0, false},
      {u"  # not at the margin", vyk::mlNone, u"  # not at the margin", 1, 0, 0, false},
      {u"* * *", vyk::mlHRuler, u"* * *", 0, 0, 0, false},
      {u"___", vyk::mlHRuler, u"___", 0, 0, 0, false},
      {u"---", vyk::mlHRuler, u"---", 0, 0, 0, false},
      {u"- item", vyk::mlList, u"- item", 0, 0, 0, false},
      {u"+ item", vyk::mlList, u"+ item", 0, 0, 0, false},
      {u"\t* item", vyk::mlList, u"\t* item", 1, 0, 0, false},
      {u"     - item", vyk::mlList, u"     - item", 2, 0, 0, false},
      {u"\t  \t- item", vyk::mlList, u"\t  \t- item", 3, 0, 0, false},
      {u"12. twelve", vyk::mlOrderedList, u"12. twelve", 0, 0, 0, false},
      {u"  3. three", vyk::mlOrderedList, u"  3. three", 1, 0, 0, false},
      {u"1.5 million", vyk::mlOrderedList, u"1.5 million", 0, 0, 0, false},
      {u".5 not", vyk::mlNone, u".5 not", 0, 0, 0, false},
      {u"- [x] done", vyk::mlTask, u"- [x] done", 0, 0, 0, false},
      {u"```c++", vyk::mlCodeblock, u"```c++", 0, 0, 0, false},
      {u"~~~  python ", vyk::mlCodeblock, u"~~~  python ", 0, 0, 0, false},
      {u"| a | b |", vyk::mlTableRow, u"| a | b |", 0, 0, 0, false},
      {u"|---|:-:|", vyk::mlTableHeader, u"|---|:-:|", 0, 0, 0, false},
      {u"> quoted", vyk::mlNone, u"quoted", 0, 1, 0, false},
      {u">>   deep", vyk::mlNone, u"deep", 0, 2, 0, false},
      {u"> > two", vyk::mlNone, u"two", 0, 2, 0, false},
      {u">    # four blanks", vyk::mlNone, u" # four blanks", 1, 1, 0, false},
      {u"> # heading", vyk::mlHeader, u" heading", 0, 1, 1, false},
      {u"<div class=\"x\">", vyk::mlHTML, u"<div class=\"x\">", 0, 0, 0, false},
      {u"<http://example.com>", vyk::mlNone, u"<http://example.com>", 0, 0, 0, false},
      {u"<me@example>", vyk::mlNone, u"<me@example>", 0, 0, 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(platform::StringToUtf8(c.Line));
    TMDParser p(c.Line);
    ASSERT_EQ(p.Count(), 1);
    const vyk::TMDLine& line = p.Lines[0];
    EXPECT_EQ(line.LType, c.Type);
    EXPECT_EQ(line.s, c.Text);
    EXPECT_EQ(line.Ident, c.Ident);
    EXPECT_EQ(line.QuoteLevel, c.Quote);
    EXPECT_EQ(line.Param, c.Param);
    EXPECT_EQ(line.AddLineBreak, c.Break);
  }
  TMDParser fence(u"~~~  python \n");
  EXPECT_EQ(fence.Lines[0].Lang, u"python");
}

TEST(MDParser, LinesAndTheirNeighbours) {
  // "===" as the first line is a heading of its own text; "-" under text is a level-2
  // heading, under a blank line a rule.
  EXPECT_EQ(Md("==="), "<h1>===</h1>\r\n");
  EXPECT_EQ(Md("Sub\n---"), "<h2>Sub</h2>\r\n");
  {
    TMDParser p(u"a\nb\n\n> q\nlazy\n\nafter");
    ASSERT_EQ(p.Count(), 7);
    EXPECT_EQ(p.Lines[4].QuoteLevel, 1);  // a quote runs on until a blank line outside it
    EXPECT_EQ(p.Lines[6].QuoteLevel, 0);
  }
  {
    // Reference definitions leave no line; labels are kept in lower case, the first wins.
    TMDParser p(u"[Home]: /index.html \"Start\"\n[home]: /other.html\ntext");
    ASSERT_EQ(p.Count(), 1);
    ASSERT_EQ(p.Links().size(), 1u);
    EXPECT_EQ(p.Links().at(u"home"), u"/index.html \"Start\"");
  }
  {
    // The rows above an alignment line are the header, those after it are not.
    TMDParser p(u"| h |\n| h2 |\n|---|\n| b |\n\n| c |");
    ASSERT_EQ(p.Count(), 6);
    EXPECT_TRUE(p.Lines[0].IsTableHeader);
    EXPECT_TRUE(p.Lines[1].IsTableHeader);
    EXPECT_FALSE(p.Lines[3].IsTableHeader);
    EXPECT_FALSE(p.Lines[5].IsTableHeader);
  }
  // A raw HTML block opens only after a blank line and runs until the next one.
  EXPECT_EQ(Flat("<div>\n*raw* text\n</div>\n\n*x*"), "<div>|*raw* text|</div>||<p><em>x</em>|</p>|");
  EXPECT_EQ(Flat("text\n<b>x</b>"), "|<p>text <b>x</b>|</p>|");
  // Lines inside a fence are code: they keep their markers, and a quote marker inside
  // quotes nothing (this pinned " comment|q|" and a quoted "after", which lost the code's
  // text and quoted the page after it).
  EXPECT_EQ(Flat("```\n# comment\n> q\n```\nafter"),
            "<pre><code># comment|&gt; q|</code></pre>|<p>after|</p>|");
  // An unclosed fence runs to the end.
  EXPECT_EQ(Md("~~~\ncode"), "<pre><code>code\r\n</code></pre>");
}

// CommonMark 4.5: only a fence of the opening fence's character, at least as long and
// with nothing after it, closes a fenced block. A ~~~ line closed a ``` block, and the
// raw "<!--" after it hid the rest of the page.
TEST(MDParser, OnlyAFenceLikeTheOpeningOneClosesTheBlock) {
  const struct {
    const char* Text;
    const char* Html;
  } kCases[] = {
      {"```\n~~~\n<!-- x\n```\nafter", "<pre><code>~~~|&lt;!-- x|</code></pre>|<p>after|</p>|"},
      {"~~~\n```\n~~~", "<pre><code>```|</code></pre>"},
      {"````\n```\n````\nafter", "<pre><code>```|</code></pre>|<p>after|</p>|"},
      {"```\n```js\n```", "<pre><code>```js|</code></pre>"},  // a fence with an info string does not close
      {"```\n  `````  \nafter", "<pre><code></code></pre>|<p>after|</p>|"},
      // Inside a quote the lines lose its markers, as the fence did.
      {"> ```\n> # x\n> ```", "<blockquote>|<pre><code># x|</code></pre></blockquote>|"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Flat(c.Text), c.Html) << c.Text;
  // The info string follows the whole fence.
  TMDParser longer(u"  ````python\nx\n````");
  EXPECT_EQ(longer.Lines[0].Lang, u"python");
}

TEST(MDParser, RendersBlocks) {
  const struct {
    const char* Markdown;
    const char* Html;  // CR LF written as "|"
  } kCases[] = {
      // Paragraph lines join; a hard break keeps them apart.
      {"one\ntwo\nthree", "|<p>one two three|</p>|"},
      {"one  \ntwo", "|<p>one  |<br/>two|</p>|"},
      // A blank line before text opens the next paragraph, closing the open one.
      {"one\n\ntwo", "|<p>one|</p>||<p>two|</p>|"},
      {"## Two\ntext", "<h2> Two</h2>||<p>text|</p>|"},
      // Lists: items, nesting by indentation, a list of the other kind one level deeper.
      {"- a\n- b", "<ul>|<li> a</li>|<li> b</li>|</ul>|"},
      {"1. a\n2. b", "<ol start=\"1\">|<li> a</li>|<li> b</li>|</ol>|"},
      {"- a\n  - b\n- c", "<ul>|<li> a<ul>|<li> b</ul>|</li>|<li> c</li>|</ul>|"},
      {"- a\n1. b", "<ul>|<li> a<ol start=\"1\">|<li> b</li>|</ol>|</li>|</ul>|"},
      {"- a\nlazy", "<ul>|<li> a lazy</li>|</ul>|"},
      {"- a\n\ntext", "<ul>|<li> a|</li>|</ul>||<p>text|</p>|"},
      // Indented code under no list.
      {"text\n\n    code <1>\n    more\n\nafter",
       "|<p>text|</p>||<p><pre><code>|code &lt;1&gt;|more|</code></pre>|</p>||<p>after|</p>|"},
      // Quotes open and close by level.
      {"> a\n>> b\n\nc",
       "<blockquote>||<p>a|</p>|<blockquote>||<p>b|</p>||<p></blockquote>|</blockquote>|</p>||<p>c|</p>|"},
      {"> a\n> b", "<blockquote>||<p>a b|</p>|</blockquote>|"},
      // Tables: header cells, alignment after the alignment line, no cell for "||".
      {"| h | i |\n|:---:|---:|\n| 1 || 2 |\n\nx",
       "<table><tr><th>h</th><th>i</th></tr><tr><td align=\"center\">1</td><td align=\"right\">2</td></tr>"
       "</table>|<p>x|</p>|"},
      {"***", "<hr/>|"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Flat(c.Markdown), c.Html) << c.Markdown;
}

struct TEscapeCase {
  const char16_t* Text;
  const char16_t* Html;
};

// Each text through Escape of a fresh parser over Definitions.
void ExpectEscapes(const String& Definitions, std::initializer_list<TEscapeCase> Cases) {
  for (const TEscapeCase& c : Cases) {
    TMDParser p(Definitions);
    EXPECT_EQ(platform::StringToUtf8(p.Escape(c.Text)), platform::StringToUtf8(c.Html))
        << platform::StringToUtf8(c.Text);
  }
}

TEST(MDParser, EscapesInlineMarkup) {
  ExpectEscapes(u"", {
      {u"*em* and **strong** and __too__", u"<em>em</em> and <strong>strong</strong> and <strong>too</strong>"},
      {u"***both***", u"<strong><em>both</strong></em>"},
      {u"a * b", u"a * b"},
      {u"snake_case_name", u"snake_case_name"},
      {u"_lead", u"<em>lead"},  // left open: a later marker closes it
      {u"~~gone~~ H~2~O x^2^", u"<s>gone</s> H<sub>2</sub>O x<sup>2</sup>"},
      {u"^a", u"<sup>a</sup>"},  // left open, closed at the end of the call
      {u"~a^b", u"<sub>a<sup>b</sup></sub>"},
      {u"`a <b>` and ``c`d``", u"<code>a &lt;b&gt;</code> and <code>c</code>d``"},
      {u"``x``y", u"<code>x</code>y"},
      {u"<br/> <b>bold</b>", u"<br/> <b>bold</b>"},
      {u"<https://example.com/a?b&c>", u"<a href=\"https://example.com/a?b&amp;c\">https://example.com/a?b&amp;c</a>"},
      {u"a < b > c", u"a &lt; b &gt; c"},
      {u"x<y", u"x&lt;y"},
      {u"a->b", u"a->b"},
      {u"\\*not\\* \\<b>", u"*not* &lt;b>"},
      {u"&amp; &#169; & AT&T &toolongentity;", u"&amp; &#169; &amp; AT&amp;T &amp;toolongentity;"},
      // CommonMark's destination: the blanks around it are not part of it.
      {u"[link](http://x.org/ \"The title\")", u"<a href=\"http://x.org/\" title=\"The title\">link</a>"},
      {u"[a <b>](u)", u"<a href=\"u\">a &lt;b&gt;</a>"},
      {u"![pic](p.png \"alt text\")", u"<img src=\"p.png\" alt=\"alt text\" title=\"pic\"/>"},
      {u"![](p.png)", u"<img src=\"p.png\"/>"},
      {u"[^1] note", u"<a href=\"#\" title=\"1\">[1]</a> note"},
      {u"[a\\]b](u)", u"<a href=\"u\">a\\]b</a>"},
      {u"[open", u"[open"},
      {u"[open](no close", u"[open](no close"},
      {u"`open", u"`open"},
      {u"[undefined] label", u" label"},
  });
}

// Attribute values are escaped as CommonMark reads titles and destinations (backslash
// escapes and character references read, the value then written escaped), and the links
// go through the readers' one link filter: a title or a destination could not open an
// attribute of its own, nor a script address stay a link.
TEST(MDParser, AttributesAreEscapedAndScriptLinksLeftOut) {
  ExpectEscapes(u"[s]: javascript:alert(1) \"t\\\"x\"\n[q]: <a\"b.png> 'a\"b'\n", {
      // The file of readers/md-attr-injection.md.
      {u"![b](http://a/p.png \"x\\\" onerror=alert&#40;document.domain&#41; y=\\\"\")",
       u"<img src=\"http://a/p.png\" alt=\"x&quot; onerror=alert(document.domain) y=&quot;\" title=\"b\"/>"},
      {u"[t](u \"a<b>&amp;\")", u"<a href=\"u\" title=\"a&lt;b&gt;&amp;\">t</a>"},
      {u"[t](u 'single \"q\"')", u"<a href=\"u\" title=\"single &quot;q&quot;\">t</a>"},
      {u"[t](<a b.html>)", u"<a href=\"a b.html\">t</a>"},
      {u"[t](x\"onmouseover=\"y)", u"<a href=\"x\" title=\"onmouseover=\">t</a>"},
      {u"![a\"b](p.png)", u"<img src=\"p.png\" title=\"a&quot;b\"/>"},
      // The dialect's destination ends at the first ")".
      {u"[js](javascript:alert(1))", u"<a>js</a>)"},
      {u"[js](JAVA\tSCRIPT:alert(1))", u"<a>js</a>)"},
      {u"[js](java&#115;cript:alert(1))", u"<a>js</a>)"},
      {u"[vb](vbscript:x)", u"<a>vb</a>"},
      {u"[d](data:text/html,x)", u"<a>d</a>"},
      {u"![f](file:///etc/passwd)", u"<img title=\"f\"/>"},
      {u"![p](data:image/png;base64,AAAA)", u"<img src=\"data:image/png;base64,AAAA\" title=\"p\"/>"},
      {u"[web](https://e.org/) [mail](mailto:a@e.org) [here](#top)",
       u"<a href=\"https://e.org/\">web</a> <a href=\"mailto:a@e.org\">mail</a> <a href=\"#top\">here</a>"},
      {u"[s]", u"<a title=\"t&quot;x\">s</a>"},
      {u"![q]", u"<img src=\"a&quot;b.png\" title=\"a&quot;b\" alt=\"q\"/>"},
      {u"[<b>x</b>][s]", u"<a title=\"t&quot;x\">&lt;b&gt;x&lt;/b&gt;</a>"},
      {u"<javascript:alert(1)>", u"<a>javascript:alert(1)</a>"},
      {u"<http://e.org/\">", u"<a href=\"http://e.org/&quot;\">http://e.org/\"</a>"},
  });
}

// Raw HTML is passed through as CommonMark reads it, rebuilt from its parts: a script
// element goes with its content, event handlers and script addresses go, anything that
// is no tag is text. Inline and in a raw HTML block alike.
TEST(MDParser, RawHtmlKeepsNoScript) {
  ExpectEscapes(u"", {
      {u"a <b class=\"x\">bold</b> c", u"a <b class=\"x\">bold</b> c"},
      {u"<img src=x onerror=alert(1)>", u"<img src=\"x\">"},
      {u"<IMG SRC=\"javascript:alert(1)\" Alt='a&quot;b'/>", u"<IMG Alt=\"a&quot;b\"/>"},
      {u"<a href=\"java&#x9;script:alert(1)\">x</a>", u"<a>x</a>"},
      {u"<a href=\"javascript&#58;alert(1)\">x</a>", u"<a>x</a>"},
      {u"<script>alert(1)</script>", u"alert(1)"},
      // No tag: its "<" is text, and what follows is read on (the dialect copies text
      // that is no markup as it is).
      {u"<iframe srcdoc=\"<b>\">", u"&lt;iframe srcdoc=\"<b>\">"},
      // A comment shows nothing, and one ended early lets nothing run.
      {u"<!-- x --!><script>alert(1)</script> -->", u"alert(1) -->"},
      {u"<not valid=\">", u"&lt;not valid=\">"},
      {u"<br/> <hr />", u"<br/> <hr/>"},
      // The character a superscript or subscript mark takes with it is text: a "<" there
      // was written as it is, and opened a tag with a handler (found by fuzzing).
      {u"~^~<div %![b onerror=y>", u"<sub>^</sub>&lt;div %![b onerror=y>"},
      {u"^<img src=x onerror=y>^", u"<sup>&lt;img src=x onerror=y></sup>"},
      {u"~&lt;", u"<sub>&amp;lt;</sub>"},
      // A reference is a name or a number: "&> <a;" was copied as one, its "<" with it
      // (found by fuzzing).
      {u"<a; x='&> <a; href=javascript:z>a</a>", u"&lt;a; x='&amp;> &lt;a; href=javascript:z>a</a>"},
      {u"&amp; &#x9; &#38; &copy;", u"&amp; &#x9; &#38; &copy;"},
  });
  EXPECT_EQ(Flat("x\n\n<div onclick=\"alert(1)\">\n<script>\nalert(2)\n</script><p style='a'>kept</p>\n<a "
                 "href=javascript:alert(3)>a</a> <b\n</div>"),
            "|<p>x||<div>|||<p style=\"a\">kept</p>|<a>a</a> &lt;b|</div>|</p>|");
  // The label of a task is raw HTML too.
  EXPECT_EQ(Flat("- [x] <i onclick=x>done</i>"),
            "<div><label><input type=\"checkbox\" disabled checked> <i>done</i></label></div>");
}

TEST(MDParser, ResolvesReferences) {
  const String defs =
      u"[site]: http://example.com/ \"Example site\"\n[logo]: <img/logo.png> 'The logo'\n[bare]: /bare\n";
  ExpectEscapes(defs, {
      {u"[site]", u"<a href=\"http://example.com/\" title=\"Example site\">site</a>"},
      {u"[Example][SITE]", u"<a href=\"http://example.com/\" title=\"Example site\">Example</a>"},
      {u"[site][]", u"<a href=\"http://example.com/\" title=\"Example site\">site</a>"},
      {u"![logo]", u"<img src=\"img/logo.png\" title=\"The logo\" alt=\"logo\"/>"},
      {u"![Our logo][logo]", u"<img src=\"img/logo.png\" title=\"The logo\" alt=\"Our logo\"/>"},
      {u"[bare] after", u"<a href=\"/bare\">bare</a> after"},
      // A picture by reference inside a link.
      {u"[![logo]](http://home/)", u"<a href=\"http://home/\"><img src=\"img/logo.png\" title=\"The logo\" alt=\"logo\"/></a>"},
      {u"[missing][nowhere]", u""},
  });
}

TEST(MDParser, AHandlerThatAnswersTrueWritesItsCode) {
  TMDParser p(u"```sh\necho <x>\n```\n```\nplain\n```");
  int calls = 0;
  p.OnSyntaxHighlight = [&](String& Code, const String& Lang) {
    ++calls;
    Code = u"<span class=\"" + Lang + u"\">" + Code + u"</span>";
    return true;
  };
  p.Render();
  // Not asked for the fence without an info string.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p.OutStream->AsString(),
            u"<pre><code><span class=\"sh\">echo <x>\r\n</span></code></pre><pre><code>plain\r\n</code></pre>");
}

// An extension that skips every line whose text is "skip" and counts what it saw.
class TSkipper : public vyk::TMDExtension {
  HT_MD_EXTENSION_CLASS(TSkipper)
 public:
  static inline int Seen = 0;
  bool ProcessLine(vyk::TMDParser* Sender, int32_t& Line) override {
    ++Seen;
    while (Line < Sender->Count() && Sender->Lines[static_cast<size_t>(Line)].s == u"skip") ++Line;
    return true;
  }
};
HT_MD_EXTENSION_CLASS_IMPL(TSkipper, vyk::TMDExtension);

TEST(MDParser, RegisteredExtensionsSeeEveryLine) {
  EXPECT_EQ(Flat("a\n\nskip\nb"), "|<p>a|</p>||<p>skip b|</p>|");
  TMDParser::RegisterExtenstion(&TSkipper::ClassInfo);
  TSkipper::Seen = 0;
  EXPECT_EQ(Flat("a\n\nskip\n\nb"), "|<p>a|</p>||<p></p>||<p>b|</p>|");
  EXPECT_EQ(TSkipper::Seen, 4);
  // The shut-down lets the classes go: parsers made afterwards have no extensions.
  vyk::FinalizeMarkdown();
  TSkipper::Seen = 0;
  EXPECT_EQ(Flat("a\n\nskip\n\nb"), "|<p>a|</p>||<p>skip|</p>||<p>b|</p>|");
  EXPECT_EQ(TSkipper::Seen, 0);
  EXPECT_EQ(vyk::TMDExtension().ProcessLine(nullptr, TSkipper::Seen), false);
}

struct TTooLong {
  int32_t Limit;
};
[[noreturn]] void RaiseTooLong(int32_t Limit) { throw TTooLong{Limit}; }

// With a ceiling, the fragment never passes it, also where references multiply the text.
TEST(MDParser, TheFragmentStaysUnderItsCeiling) {
  String many = u"[x]: " + String(5000, u'd') + u"\n";
  for (int i = 0; i < 1000; ++i) many += u"[x], [t][x] and [i](u) ";
  TMDParser p(many);
  p.SetLengthLimit(100000, RaiseTooLong);
  try {
    p.Render();
    ADD_FAILURE() << "no ceiling";
  } catch (const TTooLong& e) {
    EXPECT_EQ(e.Limit, 100000);
    EXPECT_LE(p.OutStream->TotalLength(), 100000);
  }
  // Under the ceiling nothing changes.
  TMDParser q(u"*a* [x]\n\n[x]: y");
  q.SetLengthLimit(1000, RaiseTooLong);
  q.Render();
  EXPECT_EQ(q.OutStream->AsString(), TMDParser::Convert(u"*a* [x]\n\n[x]: y"));
}

// Openers that never close, a line at a time or a whole text of them, are read once: a
// parser that searched again from each would not finish in the test's time.
TEST(MDParser, LongRunsOfOpenersAreReadOnce) {
  constexpr size_t kLength = 1 << 20;
  for (const char16_t c : {u'*', u'[', u'`', u'<', u'_', u'~', u'^', u'|', u'>', u'#', u'&', u' ', u'!'}) {
    SCOPED_TRACE(static_cast<int>(c));
    const String line(kLength, c);
    EXPECT_GT(TMDParser::Convert(line).size(), 0u);
    // Inline, every opener is in the output, as markup or as text.
    TMDParser p(u"");
    const String html = p.Escape(u"x" + line);
    EXPECT_GE(html.size(), kLength);
  }
  // Brackets that close, each followed by an opener of a destination that never comes.
  String pairs;
  for (size_t i = 0; i < kLength / 4; ++i) pairs += u"[a](";
  EXPECT_GE(TMDParser::Convert(pairs).size(), pairs.size());
  // One long paragraph of many lines joins in one pass.
  String paragraph;
  for (size_t i = 0; i < kLength / 8; ++i) paragraph += u"word w\n";
  EXPECT_EQ(TMDParser::Convert(paragraph).size(), paragraph.size() + 12);
}

// A document of every kind of line, ten times as long, gives ten times the fragment.
TEST(MDParser, ATenMegabyteDocumentInOnePass) {
  const String piece =
      u"# Heading *one*\n\nText with **bold**, `code`, [a link](http://x/) and [ref].\nmore text\n\n"
      u"- item\n  - nested ~~gone~~\n1. first\n\n> quoted\n> | a | b |\n\n| h | i |\n|:---|---:|\n| 1 | 2 |\n\n"
      u"```ini\nk=v\n```\n    indented\n- [x] task\n\n";
  String one, ten;
  for (size_t i = 0; one.size() < 1024 * 1024; ++i) one += piece;
  for (int i = 0; i < 10; ++i) ten += one;
  const String defs = u"\n[ref]: /target\n";
  const size_t small = TMDParser::Convert(one + defs).size(), large = TMDParser::Convert(ten + defs).size();
  EXPECT_GT(small, one.size());
  EXPECT_NEAR(double(large) / double(small), 10.0, 0.01);
}

}  // namespace
}  // namespace tests::markdown
