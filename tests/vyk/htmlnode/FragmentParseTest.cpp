// SetInnerHTML reads its text as a fragment inside the element, in the element's own
// mode, without a wrapper: before, "<div>" + text + "</div>" was parsed, so a raw-text
// element took the wrapper's end tag as its text ("<title>" ... " content</div>") and
// the element's content rules were those of a div.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/CodePage.h"
#include "tests/vyk/htmlnode/HtmlTree.h"

namespace vyk {
namespace {

using namespace htmlnode_testing;

struct TFragmentCase {
  const char* Label;
  const char16_t* Context;
  std::u16string_view Html;
  const char* Tree;
};

const TFragmentCase kFragments[] = {
    // The element's own text, to the end of the fragment whatever end tags it holds.
    {"TitleText", u"title", u"direct <title> content", "\"direct <title> content\"\n"},
    {"TitleDecodesReferences", u"title", u"a &amp; </title> b", "\"a & </title> b\"\n"},
    {"TextareaText", u"textarea", u"<b>x</b>&lt;", "\"<b>x</b><\"\n"},
    {"XmpText", u"xmp", u"&amp;</xmp>", "\"&amp;</xmp>\"\n"},
    {"PlaintextText", u"plaintext", u"a</plaintext>b", "\"a</plaintext>b\"\n"},
    {"LeadingBlanksStay", u"textarea", u"  x", "\"  x\"\n"},
    // Markup, read inside the element: nothing in the text closes it.
    {"OwnEndTagClosesNothing", u"div", u"a</div>b<div>c</div>", "\"a\"\n\"b\"\ndiv\n  \"c\"\n"},
    {"BlockInAParagraph", u"p", u"<div>x</div>y", "div\n  \"x\"\n\"y\"\n"},
    {"ListItems", u"ul", u"<li>a<li>b", "li\n  \"a\"\nli\n  \"b\"\n"},
    {"CellsOfATable", u"table", u"<td>x<td>y", "tr\n  td\n    \"x\"\n  td\n    \"y\"\n"},
    {"RowsOfATable", u"table", u"<tr><td>c</td></tr>", "tr\n  td\n    \"c\"\n"},
    {"ContentStaysInATable", u"table", u"<a>x</a>y", "a\n  \"x\"\n\"y\"\n"},
    // A void element in a body section stands before the table, unless that would take
    // it out of the element (found by the fuzz target's fragment pass).
    {"VoidInASectionStays", u"table", u"<tbody><br>x", "tbody\n  br\n  \"x\"\n"},
    {"CellsOfARow", u"tr", u"<td>a<td>b", "td\n  \"a\"\ntd\n  \"b\"\n"},
    {"CellEndTagClosesNothing", u"td", u"</td><a>x", "a\n  \"x\"\n"},
    {"LeadingBlankOfMarkup", u"div", u" <b>x", "\" \"\nb\n  \"x\"\n"},
};

class Fragment : public ::testing::TestWithParam<TFragmentCase> {};

TEST_P(Fragment, IsReadInsideItsElement) {
  const TFragmentCase& c = GetParam();
  THtmlNode root;
  THtmlNode* body = El(&root, u"body");
  THtmlNode* context = El(body, c.Context);
  Text(context, u"old");
  El(body, u"span");
  context->SetInnerHTML(String(c.Html));
  EXPECT_EQ(Dump(context), c.Tree) << U8(c.Html);
  // The element keeps its place, kind and neighbours.
  EXPECT_EQ(Chain(body), U8(c.Context) + ">span");
  EXPECT_EQ(context->TagType, htIdent);
}

INSTANTIATE_TEST_SUITE_P(HtmlNodeParse, Fragment, ::testing::ValuesIn(kFragments),
                         [](const auto& info) { return std::string(info.param.Label); });

// A script's or style's text becomes its body, as "<script>" + text + "</script>" would
// read it whatever end tags it holds (before: the text was read as markup into
// children, and the old body stayed).
TEST(HtmlNodeParse, AFragmentOfAScriptOrStyleIsItsBody) {
  const struct {
    const char16_t* Context;
    std::u16string_view Html;
    const char* Body;
  } cases[] = {
      {u"script", u"  a</script><b>  ", "a</script><b>"},
      {u"script", std::u16string_view(u"a\0", 2), "a\xEF\xBF\xBD"},
      {u"style", u" p{}</style>x ", " p{}</style>x "},
  };
  for (const auto& c : cases) {
    THtmlNode root;
    THtmlNode* context = Leaf(&root, c.Context, htScript, u"old();");
    Text(context, u"old");
    context->SetInnerHTML(String(c.Html));
    EXPECT_EQ(U8(context->Content()), c.Body) << U8(c.Html);
    EXPECT_EQ(context->Count(), 0);
    EXPECT_EQ(U8(root.GetInnerHTML()), "<" + U8(c.Context) + ">" + c.Body + "</" + U8(c.Context) + ">");
  }
}

// A meta in the fragment re-decodes what the fragment built, never the element it is
// read into, which the text did not give.
TEST(HtmlNodeParse, AMetaInAFragmentRedecodesOnlyTheFragment) {
  THtmlNode root;
  THtmlNode* div = El(&root, u"div", {{u"title", u"\u00E9"}});
  const String word = platform::AnsiToString(platform::EncodeCodePage(1251, u"\u0422\u0435\u0441\u0442"));
  div->SetInnerHTML(u"<p>" + word + u"</p><meta charset=windows-1251><p>" + word + u"</p>");
  EXPECT_EQ(div->GetAttribute(u"title"), u"\u00E9");
  EXPECT_EQ(Dump(div), "p\n  \"\u0422\u0435\u0441\u0442\"\nmeta charset=windows-1251\np\n  \"\u0422\u0435\u0441\u0442\"\n");
}

TEST(HtmlNodeParse, AFragmentInSvgTitleHoldsMarkup) {
  THtmlNode root;
  THtmlNode* svg = El(&root, u"svg");
  THtmlNode* title = El(svg, u"title");
  title->SetInnerHTML(u"<b>x</b>");
  EXPECT_EQ(Dump(title), "b\n  \"x\"\n");
}

TEST(HtmlNodeParse, AFragmentInATableStaysInIt) {
  THtmlNode root;
  THtmlNode* div = El(&root, u"div");
  THtmlNode* table = El(div, u"table");
  table->SetInnerHTML(u"<div>a</div>b<tr><td>c");
  EXPECT_EQ(Dump(&root), "div\n  table\n    div\n      \"a\"\n    \"b\"\n    tr\n      td\n        \"c\"\n");
}

}  // namespace
}  // namespace vyk
