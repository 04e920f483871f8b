/*
 * Checks JSON from single tokens up to whole trees and back to text. The tokenizer tests flatten a
 * token stream into lines and compare them with expected text. The reading tests build a node tree
 * from JSON and compare its dump, or the message of the exception raised, and the writing tests
 * turn trees back into text. The parser works through a tokenizer, so a change in how tokens are
 * cut can also move the results in the tree and error tables.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/vyk/xml/XMLDump.h"
#include "vyk/htdictionary.h"
#include "vyk/htmlpars/JSON.h"
#include "vyk/htutils/StringParser.h"
#include "vyk/htxml/XMLNode.h"

namespace vyk {
namespace {

using testing::DumpXML;
using testing::ToUtf8;

// --- tokenizer ---

const char* TypeName(THtJSONTokenType t) {
  // The token type is used as the index without a range check, so the names must stand in the
  // order of the enum's values; a type inserted in the middle shifts the names after it.
  static const char* const names[] = {"Unknown",   "Ident",      "String",   "Value", "Space", "Comma", "ObjectStart",
                                      "ObjectEnd", "ArrayStart", "ArrayEnd", "Colon", "Int",   "Float", "Comment"};
  return names[t];
}

// One line per token: type, text, offsets, and the number for Int and Float.
std::string Tokens(const char16_t* text) {
  THtJSONTokenizer tokenizer(text);
  std::string out;
  while (tokenizer.NextToken()) {
    const THtJSONToken& t = tokenizer.Token;
    out += std::string(TypeName(t.CType)) + " ";
    if (t.CType == jtString || t.CType == jtIdent || t.CType == jtValue || t.CType == jtUnknown || t.CType == jtInt ||
        t.CType == jtFloat)
      out += "'" + ToUtf8(t.Text) + "' ";
    out += std::to_string(t.StartPos) + "-" + std::to_string(t.EndPos);
    if (t.CType == jtInt) out += " =" + std::to_string(t.IntValue);
    if (t.CType == jtFloat) out += " =" + std::to_string(t.ExtValue);
    out += "\n";
  }
  // NextToken answers false in two situations, and the last line keeps them apart: "eof" when the
  // tokenizer has set Eof, "end" when it stopped without setting it.
  return out + (tokenizer.Eof ? "eof\n" : "end\n");
}

TEST(JsonTokenizer, CutsTheText) {
  // Offsets are half-open and include the quotes: 's"q' fills units 9 to 13 and reads 9-14,
  // although its text is three units long. The two leading blanks give no Space token, while a
  // blank between tokens does.
  EXPECT_EQ(Tokens(u"  {a_b-1:'s\"q', \"t\": [12,-3.5,true]}"),
            "ObjectStart 2-3\n"
            "Ident 'a_b-1' 3-8\n"
            "Colon 8-9\n"
            "String 's\"q' 9-14\n"
            "Comma 14-15\n"
            "Space 15-16\n"
            "String 't' 16-19\n"
            "Colon 19-20\n"
            "Space 20-21\n"
            "ArrayStart 21-22\n"
            "Int '12' 22-24 =12\n"
            "Comma 24-25\n"
            "Float '-3.5' 25-29 =-3.500000\n"
            "Comma 29-30\n"
            "Value 'true' 30-34\n"
            "ArrayEnd 34-35\n"
            "ObjectEnd 35-36\n"
            "eof\n");
  // Capitals and signs start unknown tokens; identifiers take letters above U+00FF.
  EXPECT_EQ(Tokens(u"X1 $\u4e2d\u00e9 nullx"),
            "Unknown 'X1' 0-2\nSpace 2-3\nUnknown '$\u4e2d' 3-5\nUnknown '\u00e9' 5-6\n"
            "Space 6-7\nIdent 'nullx' 7-12\neof\n");
  // A run of blanks that reaches the end answers false without Eof.
  EXPECT_EQ(Tokens(u"1 \x01 "), "Int '1' 0-1 =1\nend\n");
}

TEST(JsonTokenizer, RequiredTokensAndComments) {
  THtJSONTokenizer tokenizer(u"// note\r\n1");
  tokenizer.ReadComment();
  EXPECT_EQ(tokenizer.Token.CType, jtComment);
  EXPECT_EQ(ToUtf8(tokenizer.Token.Text), " note");
  // Seven units of comment plus CR and LF make 9, so the end offset takes in the line break that
  // the text leaves out.
  EXPECT_EQ(tokenizer.Token.EndPos, 9);
  tokenizer.NextRequiredToken();
  EXPECT_EQ(tokenizer.Token.CType, jtInt);
  try {
    tokenizer.NextRequiredToken();
    FAIL() << "no exception";
  } catch (const EHtJSONParserException& e) {
    EXPECT_STREQ(e.what(), "Token expected");
  }
  EXPECT_TRUE(tokenizer.Eof);
}

TEST(JsonTokenizer, StringEscapes) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"\"\\u00e9\\u00C9\"", u"\u00e9\u00c9"},
      {u"\"\\ud83d\\ude00\"", u"\U0001F600"},
      {u"\"\\x41\\x6a\"", u"Aj"},
      {u"\"a\\\"b\\/c\\\\d\\be\\ff\\ng\\rh\\ti\"", u"a\"b/c\\d\be\ff\ng\rh\ti"},
      {u"'it\"s'", u"it\"s"},
      {u"\"\u4e2d\"", u"\u4e2d"},
  };
  for (const auto& [text, decoded] : cases) {
    THtJSONTokenizer tokenizer(text);
    ASSERT_TRUE(tokenizer.NextToken());
    EXPECT_EQ(tokenizer.Token.CType, jtString);
    EXPECT_EQ(tokenizer.Token.Text, String(decoded)) << ToUtf8(text);
  }
}

// --- reading ---

struct ReadCase {
  const char16_t* Json;
  const char* Dump;
};

class JsonRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonRead, BuildsTheTree) {
  EXPECT_EQ(DumpXML(THtXMLNode::CreatefromJSON(GetParam().Json).get()), GetParam().Dump);
}

// Scalar members become attributes with the number's spelling kept (-1.5e2), objects and arrays
// become child nodes, and scalar array items become value nodes. A repeated name keeps the last
// value, and a slash in a name makes nested nodes. Several top-level objects are wrapped in an
// array node without the [] mark; once a comma has followed the first object, a blank is enough
// before the third, and a single object may end in a comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRead,
    ::testing::Values(ReadCase{u"{\"a\":1,\"b\":\"x\",\"c\":true,\"d\":null}", "object a=1 b=x c=true d=null\n"},
                      ReadCase{u"{a:1}", "object a=1\n"}, ReadCase{u"{\"a\":x}", "object a=x\n"},
                      ReadCase{u"{'a':'b'}", "object a=b\n"},
                      ReadCase{u"[1,\"x\",{},[]]", "array []\n  value =\"1\"\n  value =\"x\"\n  object\n  array []\n"},
                      ReadCase{u"{\"a\":1},{\"b\":2} {\"c\":3}", "array\n  object a=1\n  object b=2\n  object c=3\n"},
                      ReadCase{u"{\"a\":1},", "array\n  object a=1\n"}, ReadCase{u"\"x\"", "#node \"x\"\n"},
                      ReadCase{u"{\"a/b\":{}}", "object\n  a\n    b\n"},
                      ReadCase{u" {\"n\" : -1.5e2 , \"z\":0,\"a\":[ ] } ", "object n=-1.5e2 z=0\n  a []\n"},
                      ReadCase{u"{\"o\":{\"p\":[1,[true],{\"q\":\"r\"}]}}",
                               "object\n  o\n    p []\n      value =\"1\"\n      array []\n        value =\"true\"\n"
                               "      object q=r\n"},
                      ReadCase{u"{\"a\":\"x\",\"a\":\"y\"}", "object a=y\n"}));

struct ErrorCase {
  const char16_t* Json;
  const char* Message;
};

class JsonError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonError, Raises) {
  try {
    THtXMLNode::CreatefromJSON(GetParam().Json);
    FAIL() << "no exception for " << ToUtf8(GetParam().Json);
  } catch (const EHtJSONParserException& e) {
    EXPECT_STREQ(e.what(), GetParam().Message) << ToUtf8(GetParam().Json);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonError,
    ::testing::Values(
        ErrorCase{u"", "JSON is empty"}, ErrorCase{u"   ", "JSON is empty"}, ErrorCase{u"{\"a\":X}", "Value expected"},
        ErrorCase{u"{\"a\":}", "Value expected"}, ErrorCase{u"{\"a\":", "Value expected"},
        ErrorCase{u"[1,]", "Incorrect JSON, token expected."}, ErrorCase{u"[1 2]", "Incorrect JSON, token expected."},
        ErrorCase{u"[1,", "Incorrect JSON, token expected."}, ErrorCase{u"[[1]", "Incorrect JSON, token expected."},
        ErrorCase{u"[", "Incorrect JSON, token expected."}, ErrorCase{u"[a]", "Incorrect JSON, token expected."},
        ErrorCase{u"{\"a\":1", "Incorrect JSON, token expected."},
        ErrorCase{u"{1:2}", "Incorrect JSON, token expected."}, ErrorCase{u"abc", "Incorrect JSON, token expected."},
        ErrorCase{u"{\"a\":1},5", "Incorrect JSON, token expected."},
        ErrorCase{u"{\"a\":1},{\"b\":2},", "Incorrect JSON, token expected."},
        ErrorCase{u"{\"a\":1,}", "Name/Value expected after comma"},
        ErrorCase{u"{\"a\":1,", "Name/Value expected after comma"},
        ErrorCase{u"{\"a\":1} {\"b\":2}", "JSON is not terminated properly"},
        ErrorCase{u"{\"a\":1}:", "JSON is not terminated properly"},
        ErrorCase{u"\"x\" \"y\"", "JSON is not terminated properly"},
        ErrorCase{u"{\"a\":1}//c", "JSON is not terminated properly"}, ErrorCase{u"{\"a\"}", "Name expected"},
        ErrorCase{u"{\"a\" 1}", "Name expected"}, ErrorCase{u"\"a\tb\"", "Unescaped control symbol #9 in a"},
        ErrorCase{u"\"a\\nb\x01\"", "Unescaped control symbol #1 in b"}, ErrorCase{u"\"abc", "Unterminated string"},
        ErrorCase{u"\"ab\\x4", "Unterminated string"}, ErrorCase{u"\"ab\\", "Unterminated string"},
        ErrorCase{u"\"\\u00e\"", "Incorrect unicode escape at line 0"},
        ErrorCase{u"\n\n\"\\'\"", "Incorrect unicode escape at line 2"},
        ErrorCase{u"\"\\q\"", "Incorrect unicode escape at line 0"}));

TEST(JsonReadDetails, StrictNumbers) {
  // Both texts fail when the number is converted, so the exception asked for is the platform's
  // conversion error and not EHtJSONParserException.
  EXPECT_THROW(THtXMLNode::CreatefromJSON(u"[.5]"), platform::EConvertError);
  EXPECT_THROW(THtXMLNode::CreatefromJSON(u"{\"a\":01}"), platform::EConvertError);
}

String Arrays(int Depth) { return String(static_cast<size_t>(Depth), u'[') + String(static_cast<size_t>(Depth), u']'); }

TEST(JsonReadDetails, NestingIsLimited) {
  // The two depths sit on either side of the limit: 1025 nested arrays are read and one more is
  // refused.
  EXPECT_NO_THROW(THtXMLNode::CreatefromJSON(Arrays(1025)));
  try {
    THtXMLNode::CreatefromJSON(Arrays(1026));
    FAIL() << "no exception";
  } catch (const EHtJSONParserException& e) {
    EXPECT_STREQ(e.what(), "JSON contains too many nested nodes");
  }
}

TEST(JsonReadDetails, ParserInternsNames) {
  THtJSONParser parser(u"{\"k\":1,k:2}");
  THtJSONTokenizer& tokenizer = *parser.Tokenizer;
  // NextNameValue expects the tokenizer to stand on the name. The first pair of calls passes the
  // brace and lands on "k"; the second passes the comma and lands on the bare k. Both spellings
  // share one entry, so the count stays 1.
  ASSERT_TRUE(tokenizer.NextNSToken() && tokenizer.NextNSToken());
  EXPECT_EQ(parser.NextNameValue(), jtInt);
  EXPECT_EQ(parser.Name, u"k");
  ASSERT_TRUE(tokenizer.NextNSToken() && tokenizer.NextNSToken());
  EXPECT_EQ(parser.NextNameValue(), jtInt);
  EXPECT_EQ(parser.Names->Count(), 1);
  THtJSONParser empty(u"");
  // Empty text leaves the parser without a tokenizer, so the pointer has to be tested before use.
  EXPECT_EQ(empty.Tokenizer, nullptr);
  auto node = THtXMLNode::CreatefromJSON(u"[{\"name\":1},{\"name\":2},{\"other\":3}]");
  EXPECT_EQ(DumpXML(node.get()), "array []\n  object name=1\n  object name=2\n  object other=3\n");
}

// --- writing ---

TEST(JsonWrite, ObjectsArraysAndItemValues) {
  // Array items keep their values, written as strings as attribute values are.
  EXPECT_EQ(ToUtf8(THtXMLNode::CreatefromJSON(u"[1,2]")->JSON()), "[\r\n\"1\",\r\n\"2\"]\r\n");
  // An array is followed by a line break and an object is not, which explains the endings in the
  // nested case below.
  EXPECT_EQ(ToUtf8(THtXMLNode::CreatefromJSON(u"[]")->JSON()), "[\r\n]\r\n");
  EXPECT_EQ(ToUtf8(THtXMLNode::CreatefromJSON(u"{}")->JSON()), "{\r\n}");
  THtXMLNode node;
  node.SetTag(u"object");
  node.SetAttr(u"a", u"a\nb");
  EXPECT_EQ(ToUtf8(node.JSON()), "{\r\n\"a\":\"a\\nb\"}");
  const String json = u"{\"x\":\"1\",\"o\":{\"p\":\"q\"},\"l\":[{\"m\":\"n\"},\"s\",[]]}";
  const auto tree = THtXMLNode::CreatefromJSON(json);
  EXPECT_EQ(ToUtf8(tree->JSON()),
            "{\r\n\"x\":\"1\",\"o\":{\r\n\"p\":\"q\"},\"l\":[\r\n{\r\n\"m\":\"n\"},\r\n\"s\",\r\n[\r\n]\r\n]\r\n}");
  // What was written reads back to the same tree.
  EXPECT_EQ(DumpXML(THtXMLNode::CreatefromJSON(tree->JSON()).get()), DumpXML(tree.get()));
}

TEST(JsonWrite, SkipsTextAndSpecialNodes) {
  // Attributes and child elements end up as members of one object, attributes first. The value of
  // k is a quote from the entity and a literal backslash, and each gets its own backslash when
  // written.
  const auto node = THtXMLNode::Create(u"<r a=\"1\">text<!--c--><b k=\"&quot;\\\"/><![CDATA[x]]></r>");
  EXPECT_EQ(ToUtf8(node->JSON()), "{\r\n\"a\":\"1\",\"b\":{\r\n\"k\":\"\\\"\\\\\"}}");
  EXPECT_EQ(ToUtf8(node->GetNode(0)->JSON()), "");
  THtXMLNode tagless;
  EXPECT_EQ(tagless.JSON(), u"");
}

TEST(JsonEscape, EscapesOnlyTheListedCharacters) {
  EXPECT_EQ(HtJSONEscape(u"plain"), u"plain");
  EXPECT_EQ(HtJSONEscape(u"\b\t\n\r\"\\/\x01\f"), u"\\b\\t\\n\\r\\\"\\\\/\x01\f");
}

}  // namespace
}  // namespace vyk
