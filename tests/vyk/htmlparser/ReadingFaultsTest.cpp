// Text that reading must not lose, and trees whose written form must read back as the
// same tree: one case per fault found on hostile and real-world documents.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk::testing {
namespace {

struct TReadCase {
  const char* Label;
  std::u16string_view Html;
  const char* Tree;
};

// What the parser keeps of the text.
const TReadCase kKeptText[] = {
    // A script's body is its text as written, "<!--" and "-->" included (before: cut).
    {"ScriptThatOnlyBeginsLikeAComment", u"<script type=\"data\"><!-- foo-<</script>",
     "script\"<!-- foo-<\" type=data\n"},
    {"ScriptHiddenInAComment", u"<script>\n<!--\n a();\n//-->\n</script>", "script\"<!--\n a();\n//-->\"\n"},
    {"NumericReferenceEndsAtItsDigits", u"a&#38<b>x</b>;c", "\"a&\"\nb\n  \"x\"\n\";c\"\n"},
    {"NumericReferenceKeepsTrailingLetters", u"&#65abc;|&#x41;x", "\"Aabc;|Ax\"\n"},
    {"HashWithoutDigitsStays", u"&#|&#x|&#xZOO|&#;", "\"&#|&#x|&#xZOO|&#;\"\n"},
    // 'X' in either case (before: the reference stayed as written outside browser mode).
    {"UpperCaseXIsHexadecimalToo", u"&#X41;", "\"A\"\n"},
    {"BeyondUnicodeIsReplacement", u"&#1114112;x", "\"\xEF\xBF\xBDx\"\n"},
    {"OverflowingDigitsAreConsumed", u"&#99999999999999999999;x", "\"\xEF\xBF\xBDx\"\n"},
    {"SurrogateIsReplacement", u"&#xD800;&#xDFFF;", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"\n"},
    {"PartialNameIsNoReference", u"&nbsx &quo &am;", "\"&nbsx &quo &am;\"\n"},
    {"WholeNamesWithoutSemicolon", u"&nbspx &quot; &ampy", "\"\xC2\xA0x \" &y\"\n"},
    {"AmpWithoutSemicolonKeepsTheQuote", u"<a title=\"&amp\">x</a>", "a title=&\n  \"x\"\n"},
    {"CommentClosedByDashDashBang", u"FOO<!-- BAR --!>BAZ", "\"FOO\"\n!\" BAR \"\n\"BAZ\"\n"},
    {"CommentOpenedByOneDash", u"a<!-b-->c", "\"a\"\n!\"b\"\n\"c\"\n"},
    // Names of old HTML without ';', by the attribute rule in values.
    {"NamedReferencesWithoutSemicolon", u"&copy 2024 &AElig FOO&gtBAR", "\"\xC2\xA9 2024 \xC3\x86 FOO>BAR\"\n"},
    {"ReferenceRuleInValues", u"<a href=\"?a=1&copy=2&copy;\" title=\"&copy x\">", "a href=?a=1&copy=2\xC2\xA9 title=\xC2\xA9 x\n"},
    // The text of these elements is never markup (before: "<!--" opened a comment to the end).
    {"TextareaKeepsACommentOpening", u"<textarea><!--</textarea>x", "textarea\n  \"<!--\"\n\"x\"\n"},
    {"TitleTextIsNoMarkup", u"<title>a<b>c</b> &amp;</title>", "title\n  \"a<b>c</b> &\"\n"},
    {"XmpTextKeepsItsReferences", u"<xmp><p>&amp;</xmp>", "xmp\n  \"<p>&amp;\"\n"},
    {"PlaintextRunsToTheEnd", u"<plaintext><p>x</p>", "plaintext\n  \"<p>x</p>\"\n"},
    {"TitleInSvgHoldsMarkup", u"<svg><title><b>x</b></title></svg>", "svg\n  title\n    b\n      \"x\"\n"},
    {"ValueNamingATitle", u"<a b=c<title>x</title>", "a b=c<title\n  \"x\"\n"},
    // Script and style without end tag keep their text (before: empty, the text read as markup).
    {"ScriptWithoutEndTag", u"<script>if (a < b) f();", "script\"if (a < b) f();\"\n"},
    {"StyleWithoutEndTag", u"<p>a<style>p{color:red}", "p\n  \"a\"\n  style\"p{color:red}\"\n"},
};

class KeptText : public ::testing::TestWithParam<TReadCase> {};

TEST_P(KeptText, GivesTheTree) {
  const TReadCase& c = GetParam();
  EXPECT_EQ(Dump(ParseTree(c.Html).get()), c.Tree) << U8(c.Html);
}

INSTANTIATE_TEST_SUITE_P(HtmlReading, KeptText, ::testing::ValuesIn(kKeptText),
                         [](const auto& info) { return std::string(info.param.Label); });

struct TRoundTripCase {
  const char* Label;
  std::u16string_view Html;
  // The tree first read, "" when only the round trip is checked.
  const char* Tree = "";
};

// Trees the builder makes from damaged markup, each of which must survive a write.
const TRoundTripCase kRoundTrips[] = {
    {"NulAttributeName", std::u16string_view(u"<a\0>x", 5), "a\n  \"x\"\n"},
    {"AttributeNameAfterFormFeed", u"<a b=''\x0c" u"c=''>x", "a b= c=\n  \"x\"\n"},
    {"AttributeNameOfControlsAndSlashes", u"<p\x01/->x", "p -(valueless)\n  \"x\"\n"},
    {"AttributeNameEndingInSlash", u"<x a/ b/=1>y", "x a(valueless) b=1\n  \"y\"\n"},
    {"TagNameEndingInSlash", u"<a/ >x", "a\n  \"x\"\n"},
    {"CaptionInARow", u"<table><tr><caption>x", "table\n  tr\n    caption\n      \"x\"\n"},
    {"FootInARow", u"<!doctype html><table><tr></tbody><tfoot>", "table\n  tr\n    tfoot\n"},
    {"LinkInATableInALink", u"<a>1<table><a>2", "a\n  \"1\"\n  table\na\n  \"2\"\n"},
    {"BlockInATableInAParagraph", u"<p>1<table><div>x</div></table>", "p\n  \"1\"\n  table\ndiv\n  \"x\"\n"},
    {"ParagraphInsideContentMovedOutOfATable", u"<p><table><e><p>", ""},
    {"DefinitionInsideContentMovedOutOfATable", u"<dd><table><c><dd>", ""},
    {"FormInATable", u"<table><form><tr><td>x</form>y", "table\n  form\n  tr\n    td\n      \"x\"\n      \"y\"\n"},
    {"FormAroundRows", u"<table><form><tr><td>x</td></tr></form></table>", "table\n  form\n  tr\n    td\n      \"x\"\n"},
    {"TableClosedByAStartTag", u"<ul><table><img><li>", "ul\n  table\n  img\n  li\n"},
    {"FormattingDoesNotLeaveItsCell", u"<table><td><i></td><th>", "table\n  tr\n    td\n      i\n    th\n"},
    {"LeadingLineFeed", u"&#10;<p>x", "\"\n\"\np\n  \"x\"\n"},
    {"LeadingControlsAndBlanks", u"&#1;&#32; x", "\"\x01  x\"\n"},
    {"LeadingByteOrderMark", u"&#xFEFF;x", "\"\xEF\xBB\xBFx\"\n"},
    {"ScriptBodyLikeAComment", u"<script><!--<!--x--></script>", "script\"<!--<!--x-->\"\n"},
    {"CommentOpenedByOneDashBeforeGreater", u"<!-e>", "!\"e>\"\n"},
    {"CommentOpenedByOneDashClosedAtOnce", u"<!-!>x", "!\n\"x\"\n"},
    {"ValueNamingARawElement", u"<a<a b=c<style>x", "a\na b=c<style\n  \"x\"\n"},
    {"ScriptTagCutByALessThan", u"<script<a> </script>", "script\n"},
    {"TagNameOfNonAsciiAndSlash", u"<\u20AC/<r>", "\u20AC\n  r\n"},
    {"XmpTextWrittenAsItIs", u"<xmp>&amp;<b></xmp>", "xmp\n  \"&amp;<b>\"\n"},
    {"TextareaTextHoldingItsEndTag", u"<textarea>&lt;/textarea&gt;&amp;</textarea>", "textarea\n  \"</textarea>&\"\n"},
    {"PlaintextWithoutEndTag", u"<plaintext><p>x", "plaintext\n  \"<p>x\"\n"},
    {"XmpEndTagCutByTheEnd", u"<xmp>a</xmp", "xmp\n  \"a</xmp\"\n"},
    {"IframeTextHoldingAnotherEndTag", u"<iframe>a</b></iframe>", "iframe\n  \"a</b>\"\n"},
    {"TitleInSvg", u"<svg><title><b>x</b>&lt;</title></svg>"},
    // Values replace U+0000, text drops it (before: U+FFFD in the text too).
    {"NulInValuesAndText", std::u16string_view(u"<p a=\0 b='\0'>\0x", 15), "p a=\xEF\xBF\xBD b=\xEF\xBF\xBD\n  \"x\"\n"},
    {"ReferenceToTwoCodePoints", u"&NotEqualTilde;&acE;", "\"\xE2\x89\x82\xCC\xB8\xE2\x88\xBE\xCC\xB3\"\n"},
    {"BlockInARowOfANestedSection", u"<table><td><tfoot><tr><div>", "table\n  tr\n    td\n      tfoot\n        tr\n          div\n"},
};

class WrittenTree : public ::testing::TestWithParam<TRoundTripCase> {};

// Read, write, read and write again: the same tree and the same text, in both modes.
TEST_P(WrittenTree, ReadsBackAsTheSameTree) {
  const TRoundTripCase& c = GetParam();
  for (const bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "browser mode" : "plain mode");
    const auto first = ParseTree(c.Html, browser);
    if (*c.Tree && !browser) {
      EXPECT_EQ(Dump(first.get()), c.Tree);
    }
    ExpectWrittenTreeReadsBack(first.get(), browser);
  }
}

INSTANTIATE_TEST_SUITE_P(HtmlReading, WrittenTree, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.Label); });

// A textarea or title cut by a '<' holds an element ("<textarea<t>"); its markup was
// written as it was and read back as text, so the second writing differed from the
// first (found by fuzzing). It is written as the text it becomes.
TEST(HtmlWriting, AnElementInATextareaIsWrittenAsTheTextItBecomes) {
  for (const bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "browser mode" : "plain mode");
    const auto first = ParseTree(u"x<textarea<t>a&amp;<i>b</i></textarea>y", browser);
    const String written = first->GetInnerHTML();
    EXPECT_EQ(U8(written), "x<textarea>&lt;t&gt;a&amp;amp;&lt;i&gt;b&lt;/i&gt;&lt;/t&gt;</textarea>y");
    const auto second = ParseTree(written, browser);
    EXPECT_EQ(U8(second->GetInnerHTML()), U8(written));
  }
  // Text of its own is written as before.
  const auto plain = ParseTree(u"<textarea>&lt;b&gt;</textarea>");
  EXPECT_EQ(U8(plain->GetInnerHTML()), "<textarea>&lt;b&gt;</textarea>");
}

TEST(HtmlWriting, OnlyADocumentKeepsItsLeadingBlanksAsReferences) {
  const auto root = ParseTree(u"<div>&#10;<p>x</p></div>&#10;");
  EXPECT_EQ(U8(root->GetNode(0)->GetInnerHTML()), "\n<p>x</p>");
  const auto text = ParseTree(u"&#10;x");
  EXPECT_EQ(U8(text->GetInnerHTML()), "&#10;x");
}

}  // namespace
}  // namespace vyk::testing
