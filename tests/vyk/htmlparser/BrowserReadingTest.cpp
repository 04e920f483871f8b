// Markup read as browsers read it where the old rules lost or moved a page's text: the
// bodies of script and style, script text escaped with "<!--<script>", plaintext,
// U+0000, content that leaves a table, and hexadecimal references with 'X'. One table
// per rule; every tree also reads back the same from its written form, in both modes.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htmlparser/TreeDump.h"
#include "vyk/htmlpars/HtmlNode.h"

namespace vyk::testing {
namespace {

struct TBrowserCase {
  const char* Label;
  std::u16string_view Html;
  const char* Tree;
  // The tree in browser mode where it differs; null when it is the same.
  const char* BrowserTree = nullptr;
};

// Reads the case in both modes, then its written form again.
void CheckCase(const TBrowserCase& c) {
  for (const bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "browser mode" : "plain mode");
    const auto first = ParseTree(c.Html, browser);
    EXPECT_EQ(Dump(first.get()), browser && c.BrowserTree ? c.BrowserTree : c.Tree) << U8(c.Html);
    ExpectWrittenTreeReadsBack(first.get(), browser);
  }
}

std::string CaseName(const ::testing::TestParamInfo<TBrowserCase>& Info) { return Info.param.Label; }

// A script's or style's body is its text as written: a leading "<!--" stays (before: cut
// with the last "-->", and every "<!--" and "-->" of a style).
const TBrowserCase kRawBodies[] = {
    {"ScriptOpeningAComment", u"<script><!--a", "script\"<!--a\"\n"},
    {"StyleEndsAtItsEndTag", u"<style><!--</style>--></style>", "style\"<!--\"\n\"-->\"\n"},
    {"ScriptHiddenFromOldBrowsers", u"<script><!--\nf();\n//--></script>", "script\"<!--\nf();\n//-->\"\n"},
    {"StyleHiddenFromOldBrowsers", u"<style><!-- p { color: red } --></style>", "style\"<!-- p { color: red } -->\"\n"},
    {"TemplateInAScript", u"<script type=\"text/x-template\"><!-- <b>x</b> --></script>",
     "script\"<!-- <b>x</b> -->\" type=text/x-template\n"},
    {"StyleWithMarkersInside", u"<style>a{}<!--b{}-->c{}</style>", "style\"a{}<!--b{}-->c{}\"\n"},
    // Only blanks are trimmed from a script, as before.
    {"ScriptStillTrimmed", u"<script>  <!-- x -->  </script>", "script\"<!-- x -->\"\n"},
};

class RawBody : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(RawBody, IsTheTextAsWritten) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, RawBody, ::testing::ValuesIn(kRawBodies), CaseName);

// WHATWG HTML's script data escaped states: after "<!--", a "<script" opens a run in
// which "</script>" does not end the script (before: the first "</script>" ended it and
// the rest was page text).
const TBrowserCase kEscapedScripts[] = {
    {"ScriptInAComment", u"FOO<script type=\"text/plain\">'<!-- <sCrIpt>'</script>BAR",
     "\"FOO\"\nscript\"'<!-- <sCrIpt>'</script>BAR\" type=text/plain\n"},
    {"RunClosedByItsEndTag", u"<script><!--<script>x</script>y</script>z",
     "script\"<!--<script>x</script>y\"\n\"z\"\n"},
    {"EscapedWithoutScript", u"<script><!--x</script>y", "script\"<!--x\"\n\"y\"\n"},
    {"RunClosedByDashes", u"<script><!--<script>--></script>z", "script\"<!--<script>-->\"\n\"z\"\n"},
    {"OtherNameOpensNoRun", u"<script><!-- <scripts></script>z", "script\"<!-- <scripts>\"\n\"z\"\n"},
    {"EndTagInAnyCase", u"<script><!--<script></SCRIPT ></script>x", "script\"<!--<script></SCRIPT >\"\n\"x\"\n"},
    {"TwoDashesOnly", u"<script>a<!-b</script>c", "script\"a<!-b\"\n\"c\"\n"},
    {"DataStateIgnoresScriptStartTags", u"<script><script>a</script>b", "script\"<script>a\"\n\"b\"\n"},
    // A run that "</script>" leaves again is escaped text, which the next end tag ends.
    {"RunLeftAndEnded", u"<script><!--<script>-></script>--></script>QUX", "script\"<!--<script>-></script>-->\"\n\"QUX\"\n"},
    {"SlashEndsTheRunsName", u"<script><!--<scRipt/>a</script>b</script>c", "script\"<!--<scRipt/>a</script>b\"\n\"c\"\n"},
    {"OtherEndTagInTheRun", u"<script><!--<script></scr</script>x</script>y", "script\"<!--<script></scr</script>x\"\n\"y\"\n"},
    {"NoRunWithoutAName", u"<script><!-- <sCrIpt\\'</script>BAR", "script\"<!-- <sCrIpt\\'\"\n\"BAR\"\n"},
    {"DashesInsideTheRun", u"<script><!--<script>--<</script>x</script>y", "script\"<!--<script>--<</script>x\"\n\"y\"\n"},
    {"ArrowAfterThreeDashes", u"<script>'<!--->'</script>b", "script\"'<!--->'\"\n\"b\"\n"},
};

class EscapedScript : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(EscapedScript, EndsWhereBrowsersEndIt) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, EscapedScript, ::testing::ValuesIn(kEscapedScripts), CaseName);

// Without its end tag such a run goes to the end of the text. Written last, the script
// keeps its text as it is and goes without an end tag, which would read as more of its
// text, and so do the elements around it (before: "-->" was added, so the tree read
// back held a script text it never had). With something after it in the tree, "-->"
// closes the run first, or "</script>" would not end the script and what follows would
// become its text.
TEST(BrowserReading, AnOpenRunEndsTheWrittenText) {
  for (const bool browser : {false, true}) {
    SCOPED_TRACE(browser ? "browser mode" : "plain mode");
    for (const auto& [html, tree] :
         {std::pair<std::u16string_view, const char*>{u"<script><!--<script <a", "script\"<!--<script <a\"\n"},
          {u"<script><!--<script>x", "script\"<!--<script>x\"\n"},
          {u"<div><script><!--<script>x</div>", "div\n  script\"<!--<script>x</div>\"\n"},
          {u"<p>a<script><!--<script></script><script>x",
           "p\n  \"a\"\n  script\"<!--<script></script><script>x\"\n"}}) {
      const auto first = ParseTree(html, browser);
      EXPECT_EQ(Dump(first.get()), tree) << U8(html);
      EXPECT_EQ(U8(first->GetInnerHTML()), U8(html));
      ExpectWrittenTreeReadsBack(first.get(), browser);
    }
    const auto made = ParseTree(u"<script></script><p>y</p>", browser);
    made->GetNode(0)->SetContent(u"<!--<script>x");
    EXPECT_EQ(U8(made->GetInnerHTML()), "<script><!--<script>x--></script><p>y</p>");
    const auto second = ParseTree(made->GetInnerHTML(), browser);
    EXPECT_EQ(Dump(second.get()), "script\"<!--<script>x-->\"\np\n  \"y\"\n");
    EXPECT_EQ(U8(second->GetInnerHTML()), "<script><!--<script>x--></script><p>y</p>");
  }
}

// An end tag's attributes are read as a start tag's are, then dropped: a '>' inside a
// quoted value does not end the tag (before: it did, and the rest of the tag was text).
const TBrowserCase kEndTagAttributes[] = {
    {"QuotedGreaterThan", u"FOO<script></script foo=\">\" dd>BAR", "\"FOO\"\nscript\n\"BAR\"\n"},
    {"SingleQuotes", u"<p>a</p x='>'>b", "p\n  \"a\"\n\"b\"\n"},
    {"UnquotedAndValueless", u"<b>a</b c=d e>f", "b\n  \"a\"\n\"f\"\n"},
    {"SelfClosingSlash", u"<i>a</i/>b", "i\n  \"a\"\n\"b\"\n"},
};

class EndTagAttributes : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(EndTagAttributes, AreReadAndDropped) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, EndTagAttributes, ::testing::ValuesIn(kEndTagAttributes), CaseName);

// Everything after "<plaintext>" is its text, end tags included (before: it ended at
// "</plaintext>"); it is written without an end tag, and so are the elements around it.
const TBrowserCase kPlaintexts[] = {
    {"EndTagIsText", u"<plaintext>a</plaintext>b", "plaintext\n  \"a</plaintext>b\"\n"},
    {"InAParagraph", u"<p>x<plaintext><b>y</b></p>", "p\n  \"x\"\n  plaintext\n    \"<b>y</b></p>\"\n"},
    {"ReferencesStayAsWritten", u"<plaintext>&amp;<!--", "plaintext\n  \"&amp;<!--\"\n"},
    // Self-closed it holds nothing, and is written so.
    {"SelfClosed", u"<plaintext/>x", "plaintext\n\"x\"\n"},
    {"InSvgItHoldsMarkup", u"<svg><plaintext><b>a</b></plaintext></svg>b",
     "svg\n  plaintext\n    b\n      \"a\"\n\"b\"\n"},
};

class Plaintext : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(Plaintext, RunsToTheEnd) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, Plaintext, ::testing::ValuesIn(kPlaintexts), CaseName);

TEST(BrowserReading, NothingIsWrittenAfterAPlaintextStartTag) {
  const auto root = ParseTree(u"<div><p>x<plaintext>a</div>");
  EXPECT_EQ(U8(root->GetInnerHTML()), "<div><p>x<plaintext>a</div>");
  EXPECT_EQ(U8(ParseTree(u"<plaintext/>x")->GetInnerHTML()), "<plaintext/>x");
}

// U+0000 in text is dropped; in an element's own text (title, textarea, xmp, script,
// style) and in values it reads as U+FFFD (before: U+FFFD in text, U+0000 kept in
// scripts).
const TBrowserCase kNuls[] = {
    {"InTableText", std::u16string_view(u"<body><table>\0filler\0text\0", 26), "body\n  table\n  \"fillertext\"\n"},
    {"InText", std::u16string_view(u"a\0b", 3), "\"ab\"\n"},
    {"OnlyNulMakesNoText", std::u16string_view(u"<p>\0</p>", 8), "p\n"},
    {"InAScript", std::u16string_view(u"<script>a\0b</script>", 20), "script\"a\xEF\xBF\xBD" "b\"\n"},
    {"AtTheEndOfAScript", std::u16string_view(u"<script> a\0</script>", 21), "script\"a\xEF\xBF\xBD\"\n"},
    {"InAStyle", std::u16string_view(u"<style>\0</style>", 16), "style\"\xEF\xBF\xBD\"\n"},
    {"InATitle", std::u16string_view(u"<title>\0</title>", 16), "title\n  \"\xEF\xBF\xBD\"\n"},
    {"InATextarea", std::u16string_view(u"<textarea>a\0</textarea>", 23), "textarea\n  \"a\xEF\xBF\xBD\"\n"},
    {"InXmp", std::u16string_view(u"<xmp>\0</xmp>", 12), "xmp\n  \"\xEF\xBF\xBD\"\n"},
    {"InAValue", std::u16string_view(u"<p title=\"\0\">x", 14), "p title=\xEF\xBF\xBD\n  \"x\"\n"},
};

class NulCharacter : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(NulCharacter, IsDroppedOrReplaced) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, NulCharacter, ::testing::ValuesIn(kNuls), CaseName);

// Content that may not stand in a table leaves it, after the table, as soon as it is
// complete, text that is not blank too: what leaves keeps the order it was read in
// (before: "<table><a>1<p>2</a>3</p>" gave the text 3 in the table and 1, 2 after it).
const TBrowserCase kLeavingTables[] = {
    {"ClosedThroughItsChild", u"<table><a>1<p>2</a>3</p>", "table\na\n  \"1\"\n  p\n    \"2\"\n\"3\"\n"},
    {"TextAroundAnElement", u"<table>x<span>y</span>z</table>", "table\n\"x\"\nspan\n  \"y\"\n\"z\"\n"},
    {"ClosedByAnotherStartTag", u"<table><a>1<a>2</table>3", "table\na\n  \"1\"\na\n  \"2\"\n\"3\"\n"},
    {"VoidElementsAndText", u"<table><img>x<br>y</table>", "table\nimg\n\"x\"\nbr\n\"y\"\n"},
    // Blanks stay, as cells and rows do; text after the rows leaves after the table.
    {"BlanksStay", u"<table> <tr><td>a</td></tr> </table>", "table\n  \" \"\n  tr\n    td\n      \"a\"\n  \" \"\n"},
    {"TextAfterTheRows", u"<table><tr><td>a</td></tr>b</table>", "table\n  tr\n    td\n      \"a\"\n\"b\"\n"},
    {"OrderAcrossTwoWays", u"<table><span>1</span><b>2<p>3</b>4</table>",
     "table\nspan\n  \"1\"\nb\n  \"2\"\n  p\n    \"3\"\n\"4\"\n"},
};

class LeavingTable : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(LeavingTable, KeepsTheOrderItWasReadIn) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, LeavingTable, ::testing::ValuesIn(kLeavingTables), CaseName);

// "&#X41;" is hexadecimal in either mode (before: only in browser mode; plain reading
// kept it as written).
const TBrowserCase kUpperCaseHex[] = {
    {"CapitalX", u"&#X41;", "\"A\"\n"},
    {"LastCodePoint", u"&#X10FFFF;", "\"\xF4\x8F\xBF\xBF\"\n"},
    {"BothCases", u"&#x41;&#X61;&#XfF;", "\"Aa\xC3\xBF\"\n"},
    {"NoDigitsStays", u"&#Xg;&#X;", "\"&#Xg;&#X;\"\n"},
    {"InAValue", u"<a title=\"&#X2014;\">x</a>", "a title=\xE2\x80\x94\n  \"x\"\n"},
    {"WithoutSemicolon", u"&#X41x", "\"Ax\"\n"},
};

class UpperCaseHex : public ::testing::TestWithParam<TBrowserCase> {};
TEST_P(UpperCaseHex, IsDecoded) { CheckCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(BrowserReading, UpperCaseHex, ::testing::ValuesIn(kUpperCaseHex), CaseName);

}  // namespace
}  // namespace vyk::testing
