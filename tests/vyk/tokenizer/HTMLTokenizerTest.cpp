#include "vyk/htmlpars/HTMLTokenizer.h"

#include <gtest/gtest.h>

#include "tests/vyk/tokenizer/TokenDump.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/StringRec.h"

namespace vyk::tests {
namespace {

struct TokenCase {
  const char* Label;
  std::u16string_view Input;
  const char* Expected;
  TTokenizeOptions Options = {};
};

constexpr TTokenizeOptions kXML{.XML = true};
constexpr TTokenizeOptions kBrowser{.Browser = true};
constexpr TTokenizeOptions kCaseSensitive{.CaseSensitive = true};
constexpr TTokenizeOptions kNoStrings{.AllowString = false};

const TokenCase kCases[] = {
    {"SimpleTagAndText", u"<p>a", "TagStart \"<\"\nIdent \"p\"\nTagEnd \">\"\nString \"a\""},
    {"LeadingBlanksSkipped", u" \n\t<p>", "TagStart \"<\"\nIdent \"p\"\nTagEnd \">\""},
    {"EndTag", u"<b>x</b>",
     "TagStart \"<\"\nIdent \"b\"\nTagEnd \">\"\nString \"x\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"b\"\nTagEnd \">\""},
    {"AttributesWithAndWithoutValues", u"<input disabled value=\"x &amp; y\" title='it\"s'>",
     "TagStart \"<\"\nIdent \"input\"\nSpace \" \"\nIdent \"disabled\"\nSpace \" \"\nIdent \"value\"\nEq \"=\"\n"
     "String \"x & y\"\nSpace \" \"\nIdent \"title\"\nEq \"=\"\nString \"it\\\"s\"\nTagEnd \">\""},
    {"UnquotedValueWithSlashes", u"<a href=a/b/c/>",
     "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"href\"\nEq \"=\"\nIdent \"a/b/c\"\nTagClose \"/\"\nTagEnd \">\""},
    {"SelfClosingTagName", u"<br/>", "TagStart \"<\"\nIdent \"br\"\nTagClose \"/\"\nTagEnd \">\""},
    {"TagNamesLowered", u"<DIV Class=X>", "TagStart \"<\"\nIdent \"div\"\nSpace \" \"\nIdent \"Class\"\nEq \"=\"\nIdent \"X\"\nTagEnd \">\""},
    {"TagNamesKeptWhenCaseSensitive", u"<DIV>", "TagStart \"<\"\nIdent \"DIV\"\nTagEnd \">\"", kCaseSensitive},
    {"QuotesSteppedOverWhenNoStringAllowed", u"<a 'b'>",
     "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"b\"\nTagEnd \"'>\"", kNoStrings},
    {"UnterminatedString", u"<a b=\"xy", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"b\"\nEq \"=\"\nString \"xy\""},
    {"TagStartInsideTag", u"<a <b>", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nTagStart \"<\"\nIdent \"b\"\nTagEnd \">\""},
    {"NonAsciiAfterLess", u"<\u00e9>", "TagStart \"<\"\nIdent \"\\u00E9\"\nTagEnd \">\""},
    // character data
    {"LessThanInText", u"a < b", "String \"a \"\nString \"< b\""},
    {"LessThanDigit", u"<1>x", "String \"<1>x\""},
    {"LessThanAtEnd", u"a<", "String \"a\"\nString \"<\""},
    {"LineSeparatorsBecomeSpaces", u"a\u2028b\u2029c", "String \"a b c\""},
    {"LineSeparatorsKeptInXML", u"a\u2028b", "String \"a\\u2028b\"", kXML},
    // raw text
    {"Script", u"<script>if(a<b)x();</script>",
     "TagStart \"<\"\nIdent \"script\"\nScript \"if(a<b)x();\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"script\"\nTagEnd \">\""},
    {"ScriptWithAttributes", u"<script type=x> y </SCRIPT>",
     "TagStart \"<\"\nIdent \"script\"\nSpace \" \"\nIdent \"type\"\nEq \"=\"\nIdent \"x\"\nScript \"y\"\n"
     "TagStart \"<\"\nTagClose \"/\"\nIdent \"SCRIPT\"\nTagEnd \">\""},
    // The body keeps its "<!--" and "-->" (before: "a(); //").
    {"ScriptHiddenInComment", u"<SCRIPT> <!-- a(); //--> </script>",
     "TagStart \"<\"\nIdent \"script\"\nScript \"<!-- a(); //-->\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"script\"\nTagEnd \">\""},
    // Without its end tag the script runs to the end (it used to be empty, "a<b>" markup).
    {"ScriptWithoutEndTag", u"<script>a<b>", "TagStart \"<\"\nIdent \"script\"\nScript \"a<b>\""},
    {"SelfClosedScriptIsNotRaw", u"<script/>a", "TagStart \"<\"\nIdent \"script\"\nTagClose \"/\"\nTagEnd \">\"\nString \"a\""},
    {"ScriptNotRawInXML", u"<script>a</script>",
     "TagStart \"<\"\nIdent \"script\"\nTagEnd \">\"\nString \"a\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"script\"\nTagEnd \">\"", kXML},
    // As written (before: "  p{}  ").
    {"Style", u"<style> <!-- p{} --> </style>",
     "TagStart \"<\"\nIdent \"style\"\nStyle \" <!-- p{} --> \"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"style\"\nTagEnd \">\""},
    // text that is never markup (before: the text of these elements was read as markup)
    {"TextareaHoldsACommentOpening", u"<textarea><!--</textarea>",
     "TagStart \"<\"\nIdent \"textarea\"\nTagEnd \">\"\nString \"<!--\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
     "\"textarea\"\nTagEnd \">\""},
    {"TitleDecodesReferences", u"<title>a &amp; <b>b</b></title>",
     "TagStart \"<\"\nIdent \"title\"\nTagEnd \">\"\nString \"a & <b>b</b>\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
     "\"title\"\nTagEnd \">\""},
    {"XmpKeepsReferences", u"<xmp>&amp;<p></xmp>",
     "TagStart \"<\"\nIdent \"xmp\"\nTagEnd \">\"\nString \"&amp;<p>\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
     "\"xmp\"\nTagEnd \">\""},
    {"IframeNoembedNoframes", u"<iframe><b></iframe><noembed><i></noembed><noframes><u></noframes>",
     "TagStart \"<\"\nIdent \"iframe\"\nTagEnd \">\"\nString \"<b>\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
     "\"iframe\"\nTagEnd \">\"\nTagStart \"<\"\nIdent \"noembed\"\nTagEnd \">\"\nString \"<i>\"\nTagStart \"<\"\n"
     "TagClose \"/\"\nIdent \"noembed\"\nTagEnd \">\"\nTagStart \"<\"\nIdent \"noframes\"\nTagEnd \">\"\nString "
     "\"<u>\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"noframes\"\nTagEnd \">\""},
    {"PlaintextWithoutEndTagRunsToTheEnd", u"<plaintext><p>x", "TagStart \"<\"\nIdent \"plaintext\"\nTagEnd \">\"\nString \"<p>x\""},
    {"OnlyTheOwnEndTagEnds", u"<textarea>x</textareax></p>y</textarea >",
     "TagStart \"<\"\nIdent \"textarea\"\nTagEnd \">\"\nString \"x</textareax></p>y\"\nTagStart \"<\"\nTagClose "
     "\"/\"\nIdent \"textarea\"\nSpace \" \"\nTagEnd \">\""},
    {"EndTagInAnyCase", u"<TITLE>x</Title/>", "TagStart \"<\"\nIdent \"title\"\nTagEnd \">\"\nString \"x\"\nTagStart "
                                               "\"<\"\nTagClose \"/\"\nIdent \"Title\"\nTagClose \"/\"\nTagEnd \">\""},
    {"EndTagNameCutByTheEnd", u"<xmp>a</xmp", "TagStart \"<\"\nIdent \"xmp\"\nTagEnd \">\"\nString \"a</xmp\""},
    {"EmptyRawTextGivesNoToken", u"<textarea></textarea>",
     "TagStart \"<\"\nIdent \"textarea\"\nTagEnd \">\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"textarea\"\nTagEnd \">\""},
    {"NulInRawText", std::u16string_view(u"<xmp>a\0</xmp>", 13),
     "TagStart \"<\"\nIdent \"xmp\"\nTagEnd \">\"\nString \"a\\uFFFD\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
     "\"xmp\"\nTagEnd \">\""},
    {"SelfClosedTextareaIsNotRaw", u"<textarea/><b>", "TagStart \"<\"\nIdent \"textarea\"\nTagClose \"/\"\nTagEnd "
                                                     "\">\"\nTagStart \"<\"\nIdent \"b\"\nTagEnd \">\""},
    {"NotRawInXML", u"<title><b/></title>",
     "TagStart \"<\"\nIdent \"title\"\nTagEnd \">\"\nTagStart \"<\"\nIdent \"b\"\nTagClose \"/\"\nTagEnd "
     "\">\"\nTagStart \"<\"\nTagClose \"/\"\nIdent \"title\"\nTagEnd \">\"",
     kXML},
    // Script and style without end tag keep their text (before: empty, the text read as markup).
    {"StyleWithoutEndTag", u"<style>p{color:red}<b>", "TagStart \"<\"\nIdent \"style\"\nStyle \"p{color:red}<b>\""},
    {"ScriptEndTagWithBlank", u"<script>a</script\n>", "TagStart \"<\"\nIdent \"script\"\nScript \"a\"\nTagStart "
                                                        "\"<\"\nTagClose \"/\"\nIdent \"script\"\nSpace \"\\u000A\"\nTagEnd \">\""},
    // comments, sections, declarations, instructions
    {"EmptyComment", u"<!---->x", "Comment \"\"\nString \"x\""},
    {"ShortestComments", u"<!--><!--->", "Comment \"\"\nComment \"\""},
    {"CommentWithDashes", u"<!-- a -- b -->", "Comment \" a -- b \""},
    {"UnterminatedComment", u"<!-- open <p>", "Comment \" open <p>\""},
    {"CData", u"<![CDATA[a]]]>b", "CData \"a]\"\nString \"b\""},
    {"UnterminatedCData", u"<![CDATA[<x", "CData \"<x\""},
    {"Doctype", u"<!DOCTYPE html>", "Custom \"DOCTYPE html\""},
    {"EmptyDeclaration", u"<!>", "Custom \"\""},
    {"DeclarationWithSubset", u"<!DOCTYPE x [<!ENTITY a \">\">]>b", "Custom \"DOCTYPE x [<!ENTITY a \\\">\\\">]\"\nString \"b\""},
    {"QuotesDoNotProtectGreater", u"<!X \"a>b\">", "Custom \"X \\\"a\"\nString \"b\\\">\""},
    {"ProcessingInstruction", u"<?xml version=\"1.0\"?><a>", "Directive \"xml version=\\\"1.0\\\"\"\nTagStart \"<\"\nIdent \"a\"\nTagEnd \">\""},
    {"UnterminatedInstruction", u"<?pi", "Directive \"pi\""},
    // character references
    {"ShortForms", u"&lt;&gt;&quot;&amp;&nbsp;", "String \"<>\\\"&\\u00A0\""},
    {"AmpWithoutSemicolonKeepsNextUnit", u"&amp x", "String \"& x\""},
    {"NbspWithoutSemicolon", u"&nbsp x", "String \"\\u00A0 x\""},
    {"NamedReferences", u"&AMP;&TRADE;&trade;&Trade;", "String \"&\\u2122\\u2122&Trade;\""},
    {"UnknownNameStays", u"&foo; & x &", "String \"&foo; & x &\""},
    {"LongestName", u"&CounterClockwiseContourIntegral;", "String \"\\u2233\""},
    {"Numeric", u"&#65;&#x41;&#65abc;|&#65 b", "String \"AAAabc;|A b\""},
    {"NumericBeyondUnicode", u"&#1114112;&#-1;", "String \"\\uFFFD&#-1;\""},
    {"NumericAstral", u"&#x1F600;", "String \"\\uD83D\\uDE00\""},
    {"NumericSurrogateAndNul", u"&#xD800;&#0;", "String \"\\uFFFD\\uFFFD\""},
    // 'X' in either case outside XML (before: only in browser mode).
    {"NumericC1Plain", u"&#128;&#X41;", "String \"\\u20ACA\""},
    {"NumericC1Browser", u"&#128;&#X41;&#x81;&#x9F;", "String \"\\u20ACA\\u0081\\u0178\"", kBrowser},
    {"ReferenceInAttribute", u"<a b='&lt;&#x263a;'>", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"b\"\nEq \"=\"\nString \"<\\u263A\"\nTagEnd \">\""},
    {"AmpersandAtEnd", u"x&", "String \"x&\""},
    {"HashAtEnd", u"x&#", "String \"x&#\""},
    // blanks at the end
    {"BlankRunAtEndAnswersFalse", u"<a  ", "TagStart \"<\"\nIdent \"a\"\nSpace \"  \" (false)"},
    {"OnlyQuotesLeftAnswersFalse", u"<a ''", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nSpace \"''\" (false)", kNoStrings},
};

class TokenStream : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenStream, MatchesExpectedDump) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(DumpTokens(platform::String(c.Input), c.Options), c.Expected) << c.Label;
}

INSTANTIATE_TEST_SUITE_P(HTMLTokenizer, TokenStream, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(HTMLTokenizer, TokensCarryOffsets) {
  THTMLTokenizer t(u"  <ab c>", false);
  const std::pair<int32_t, int32_t> expected[] = {{2, 3}, {3, 5}, {5, 6}, {6, 7}, {7, 8}};
  for (auto [start, end] : expected) {
    ASSERT_TRUE(t.NextToken(true));
    EXPECT_EQ(t.Token.StartPos, start);
    EXPECT_EQ(t.Token.EndPos, end);
  }
  EXPECT_FALSE(t.AtEnd);
  EXPECT_FALSE(t.NextToken(true));
  EXPECT_TRUE(t.AtEnd);
  EXPECT_FALSE(t.NextToken(true));
}

TEST(HTMLTokenizer, TracksTagStateAndLastTag) {
  THTMLTokenizer t(u"<Em x>y</em>", false);
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_TRUE(t.InTag);
  ASSERT_TRUE(t.NextToken(true));
  EXPECT_EQ(t.LastTag, u"em");
  ASSERT_TRUE(t.NextToken(true));  // blank
  ASSERT_TRUE(t.NextToken(true));  // x
  EXPECT_EQ(t.LastTag, u"em");
  ASSERT_TRUE(t.NextToken(true));  // '>'
  EXPECT_FALSE(t.InTag);
  ASSERT_TRUE(t.NextToken(true));  // y
  ASSERT_TRUE(t.NextToken(true));  // '<'
  ASSERT_TRUE(t.NextToken(true));  // '/'
  EXPECT_EQ(t.Token.CType, htTagClose);
  EXPECT_TRUE(t.LastTag.empty());
}

TEST(HTMLTokenizer, TagNamesAreInternedInTheTagList) {
  THtObjectDictionary tags(0, true, THtStringRec::KeyOf);
  tags.AddObject(new THtStringRec(u"p"));
  THTMLTokenizer t(u"<P><p><Span><span>", false);
  t.TagList = &tags;
  while (t.NextToken(true)) {
  }
  EXPECT_EQ(tags.Count(), 2);
  TObject* span = nullptr;
  ASSERT_TRUE(tags.TryGetValue(u"span", span));
  EXPECT_EQ(static_cast<THtStringRec*>(span)->Value, u"span");
  EXPECT_FALSE(tags.TryGetValue(u"Span", span));
}

TEST(HTMLTokenizer, XMLModeRaisesOnBadTagStart) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"a < b", u"Invalid tag name  . Line 0 position 3"},
      {u"x\n\n<1/>", u"Invalid tag name 1. Line 2 position 4"},
      {u"<a>x<", u"Invalid tag name . Line 0 position 5"},
  };
  for (auto [input, message] : cases) {
    THTMLTokenizer t(platform::String(input), true);
    t.XMLMode = true;
    try {
      while (t.NextToken(true)) {
      }
      ADD_FAILURE() << "no exception for " << Escaped(input);
    } catch (const EHtmlParserException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(HTMLTokenizer, RawTextKindsAndEnds) {
  const std::pair<std::u16string_view, THtRawText> kinds[] = {
      {u"TextArea", rtEscapable}, {u"title", rtEscapable}, {u"XMP", rtPlain},   {u"plaintext", rtPlaintext},
      {u"script", rtScript},      {u"style", rtStyle},     {u"noscript", rtNone}, {u"titles", rtNone}};
  for (const auto& [tag, kind] : kinds) EXPECT_EQ(HtRawTextOf(tag), kind) << Escaped(tag);
  const std::u16string_view text = u"ab</xmpa></xmp/>";
  EXPECT_EQ(HtRawTextEnd(text, 0, u"xmp"), 9u);
  EXPECT_EQ(HtRawTextEnd(text, 10, u"xmp"), text.size());
  EXPECT_EQ(HtRawTextEnd(u"</XMP\t", 0, u"xmp"), 0u);
  EXPECT_EQ(HtRawTextEnd(u"</xmp", 0, u"xmp"), 5u);
}

// WHATWG HTML's script data states: where a script's text ends, and whether a body
// read to the end stands in a "<!--<script>" run that "</script>" would not end.
TEST(HTMLTokenizer, ScriptDataEnds) {
  const struct {
    std::u16string_view Text;
    size_t End;
    bool DoubleEscaped;
  } cases[] = {
      {u"a</script>", 1, false},
      {u"a</script", 9, false},
      {u"<!--x</SCRIPT/>", 5, false},
      {u"<!--<script></script>x</script>", 22, false},
      {u"<!--<script>--></script>", 15, false},
      {u"<!--<scripts></script>", 13, false},
      {u"<!--<script>", 12, true},
      {u"<!--<script></scr", 17, true},
      {u"<!--<script>x-", 14, true},
      {u"<!--<scrip", 10, false},
      {u"<!-x", 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtScriptDataEnd(c.Text, 0), c.End) << Escaped(c.Text);
    if (c.End == c.Text.size()) {
      EXPECT_EQ(HtScriptBodyEndsDoubleEscaped(c.Text), c.DoubleEscaped) << Escaped(c.Text);
    }
  }
  EXPECT_EQ(HtScriptDataEnd(u"</script>a</script>", 9), 10u);
}

TEST(HtCharClassTable, ClassesInsideAndOutsideTags) {
  EXPECT_EQ(HtCharClassTable[0][u8'<'], 4);
  EXPECT_EQ(HtCharClassTable[0][u8'>'], 0);
  EXPECT_EQ(HtCharClassTable[0][u8'a'], 0);
  const std::pair<char, int> inside[] = {{'#', 1}, {'@', 1}, {'z', 1}, {'\t', 2}, {' ', 2}, {'\'', 3},
                                         {'<', 4}, {'>', 5}, {'/', 6}, {'=', 7}, {'!', 0}, {'[', 0}};
  for (auto [c, cls] : inside) EXPECT_EQ(HtCharClassTable[1][static_cast<unsigned char>(c)], cls) << c;
}

}  // namespace
}  // namespace vyk::tests
