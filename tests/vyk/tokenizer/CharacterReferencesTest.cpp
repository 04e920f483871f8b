// Character references and raw text as the tokenizer reads them: names that may go
// without ';' (and the rule for them in attribute values), references to two code
// points, the numeric rules, U+0000, and the elements whose text is never markup.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/tokenizer/TokenDump.h"
#include "vyk/htmlpars/HTMLTokenizer.h"

namespace vyk::tests {
namespace {

enum class TWhere { Text, Attribute, XmlText };

struct TReferenceCase {
  std::u16string_view Input;
  TWhere Where;
  const char* Expected;
};

// The text the tokenizer gives for Input as character data, or as a quoted value.
std::string Decoded(std::u16string_view Input, TWhere Where) {
  const bool attribute = Where == TWhere::Attribute;
  platform::String text = attribute ? u"<a b=\"" + platform::String(Input) + u"\">" : platform::String(Input);
  THTMLTokenizer t(text, false);
  t.XMLMode = Where == TWhere::XmlText;
  std::u16string out;
  while (t.NextToken(true) || !t.AtEnd)
    if (t.Token.CType == htString && (!attribute || t.InTag)) out += t.Token.Name;
  return Escaped(out);
}

const TReferenceCase kReferences[] = {
    // Names of old HTML without ';' (before: the text stayed as written).
    {u"&copy 2024", TWhere::Text, "\\u00A9 2024"},
    {u"&AElig", TWhere::Text, "\\u00C6"},
    {u"FOO&gtBAR", TWhere::Text, "FOO>BAR"},
    {u"&ampersand", TWhere::Text, "&ersand"},
    {u"&copyx;", TWhere::Text, "\\u00A9x;"},
    {u"&notit; &notin;", TWhere::Text, "\\u00ACit; \\u2209"},
    {u"&lt&gt&quot&nbsp", TWhere::Text, "<>\\\"\\u00A0"},
    // Other names need their ';', and case counts.
    {u"&hellip &Copy &copy;", TWhere::Text, "&hellip &Copy \\u00A9"},
    {u"&am; &#", TWhere::Text, "&am; &#"},
    // In a value, a name without ';' before a letter, digit or '=' stays as written.
    {u"?a=1&copy=2&gtx=3", TWhere::Attribute, "?a=1&copy=2&gtx=3"},
    {u"FOO&gtBAR", TWhere::Attribute, "FOO&gtBAR"},
    {u"&notit;", TWhere::Attribute, "&notit;"},
    {u"&copy 2024|&copy;x|&amp", TWhere::Attribute, "\\u00A9 2024|\\u00A9x|&"},
    // Two code points (before: the second was lost).
    {u"&NotEqualTilde;", TWhere::Text, "\\u2242\\u0338"},
    {u"&fjlig;&nvlt;", TWhere::Attribute, "fj<\\u20D2"},
    // Names longer than 25 code units (before: never found).
    {u"&CounterClockwiseContourIntegral;", TWhere::Text, "\\u2233"},
    {u"&CounterClockwiseContourIntegralX;", TWhere::Text, "&CounterClockwiseContourIntegralX;"},
    // Numeric: 0x80..0x9F are Windows-1252 in HTML (before: only in browser mode).
    {u"&#146;&#128;&#x9F;&#150;", TWhere::Text, "\\u2019\\u20AC\\u0178\\u2013"},
    {u"&#x81;&#x8D;&#x8F;&#x90;&#x9D;", TWhere::Text, "\\u0081\\u008D\\u008F\\u0090\\u009D"},
    {u"&#146;", TWhere::Attribute, "\\u2019"},
    {u"&#146;", TWhere::XmlText, "\\u0092"},
    // U+0000 never stands in text (before: "&#0;" gave U+0000).
    {u"&#0;&#x0000;", TWhere::Text, "\\uFFFD\\uFFFD"},
    {u"&#0;", TWhere::XmlText, "\\uFFFD"},
    {std::u16string_view(u"a\0b", 3), TWhere::Text, "a\\uFFFDb"},
    {std::u16string_view(u"a\0b", 3), TWhere::Attribute, "a\\uFFFDb"},
};

class CharacterReferences : public ::testing::TestWithParam<TReferenceCase> {};

TEST_P(CharacterReferences, Decode) {
  const TReferenceCase& c = GetParam();
  EXPECT_EQ(Decoded(c.Input, c.Where), c.Expected) << Escaped(c.Input);
}

INSTANTIATE_TEST_SUITE_P(HTMLTokenizer, CharacterReferences, ::testing::ValuesIn(kReferences));

struct TRawCase {
  const char* Label;
  std::u16string_view Input;
  const char* Expected;
  TTokenizeOptions Options = {};
};

const TRawCase kRawText[] = {
    // Before: "<!--" opened a comment that ran to the end.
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
     {.XML = true}},
    // Script and style without end tag keep their text (before: empty, the text read as markup).
    {"StyleWithoutEndTag", u"<style>p{color:red}<b>", "TagStart \"<\"\nIdent \"style\"\nStyle \"p{color:red}<b>\""},
    {"ScriptEndTagWithBlank", u"<script>a</script\n>", "TagStart \"<\"\nIdent \"script\"\nScript \"a\"\nTagStart "
                                                        "\"<\"\nTagClose \"/\"\nIdent \"script\"\nSpace \"\\u000A\"\nTagEnd \">\""},
};

class RawText : public ::testing::TestWithParam<TRawCase> {};

TEST_P(RawText, MatchesExpectedDump) {
  const TRawCase& c = GetParam();
  EXPECT_EQ(DumpTokens(platform::String(c.Input), c.Options), c.Expected) << c.Label;
}

INSTANTIATE_TEST_SUITE_P(HTMLTokenizer, RawText, ::testing::ValuesIn(kRawText),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(HTMLTokenizer, RawTextKindsAndEnds) {
  EXPECT_EQ(HtRawTextOf(u"TextArea"), rtEscapable);
  EXPECT_EQ(HtRawTextOf(u"title"), rtEscapable);
  EXPECT_EQ(HtRawTextOf(u"XMP"), rtPlain);
  EXPECT_EQ(HtRawTextOf(u"script"), rtScript);
  EXPECT_EQ(HtRawTextOf(u"style"), rtStyle);
  EXPECT_EQ(HtRawTextOf(u"noscript"), rtNone);
  EXPECT_EQ(HtRawTextOf(u"titles"), rtNone);
  const std::u16string_view text = u"ab</xmpa></xmp/>";
  EXPECT_EQ(HtRawTextEnd(text, 0, u"xmp"), 9u);
  EXPECT_EQ(HtRawTextEnd(text, 10, u"xmp"), text.size());
  EXPECT_EQ(HtRawTextEnd(u"</XMP\t", 0, u"xmp"), 0u);
  EXPECT_EQ(HtRawTextEnd(u"</xmp", 0, u"xmp"), 5u);
}

}  // namespace
}  // namespace vyk::tests
