// Character references as the tokenizer reads them: names that may go without ';' (and
// the rule for them in attribute values), references to two code points, the numeric
// rules and U+0000.
#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/tokenizer/TokenDump.h"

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
    // Text drops U+0000 (before: U+FFFD); values and XML text replace it.
    {std::u16string_view(u"a\0b", 3), TWhere::Text, "ab"},
    {std::u16string_view(u"a\0b", 3), TWhere::XmlText, "a\\uFFFDb"},
    {std::u16string_view(u"a\0b", 3), TWhere::Attribute, "a\\uFFFDb"},
};

class CharacterReferences : public ::testing::TestWithParam<TReferenceCase> {};

TEST_P(CharacterReferences, Decode) {
  const TReferenceCase& c = GetParam();
  EXPECT_EQ(Decoded(c.Input, c.Where), c.Expected) << Escaped(c.Input);
}

INSTANTIATE_TEST_SUITE_P(HTMLTokenizer, CharacterReferences, ::testing::ValuesIn(kReferences));

}  // namespace
}  // namespace vyk::tests
