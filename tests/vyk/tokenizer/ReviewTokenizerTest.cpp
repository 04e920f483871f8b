// More token streams: references at the edges of the text and of a value, raw text
// with comments, and reading with quotes stepped over.
#include <gtest/gtest.h>

#include "tests/vyk/tokenizer/TokenDump.h"

namespace vyk::tests {
namespace {

struct TCase {
  std::u16string_view Input;
  const char* Expected;
  TTokenizeOptions Options = {};
};

TEST(HTMLTokenizerReview, EdgeStreams) {
  const TCase cases[] = {
      {u"&nbs", "String \"&nbs\""},
      {u"&quo", "String \"&quo\""},
      {u"&lt", "String \"<\""},
      {u"&#x;y", "String \"&#x;y\""},
      {u"&#;65", "String \"&#;65\""},
      {u"&# 65;", "String \"&# 65;\""},
      {u"&#65x;&#X41;", "String \"Ax;A\"", {.Browser = true}},
      {u"<a b=\"&amp\">c", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"b\"\nEq \"=\"\nString \"&\"\nTagEnd \">\"\nString \"c\""},
      // Raw bodies keep their "<!--" and "-->" (before: "abcd" and "x").
      {u"<style>a<!--b-->c<!--d</style>",
       "TagStart \"<\"\nIdent \"style\"\nStyle \"a<!--b-->c<!--d\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
       "\"style\"\nTagEnd \">\""},
      {u"<script><!--x</script>",
       "TagStart \"<\"\nIdent \"script\"\nScript \"<!--x\"\nTagStart \"<\"\nTagClose \"/\"\nIdent "
       "\"script\"\nTagEnd \">\""},
      {u"<script>a</script >b", "TagStart \"<\"\nIdent \"script\"\nScript \"a\"\nTagStart \"<\"\nTagClose "
                                "\"/\"\nIdent \"script\"\nSpace \" \"\nTagEnd \">\"\nString \"b\""},
      {u"<a \"'b>", "TagStart \"<\"\nIdent \"a\"\nSpace \" \"\nIdent \"b\"\nTagEnd \">\"", {.AllowString = false}},
      {u"<a/b x=y/z/>", "TagStart \"<\"\nIdent \"a/b\"\nSpace \" \"\nIdent \"x\"\nEq \"=\"\nIdent \"y/z\"\nTagClose "
                        "\"/\"\nTagEnd \">\""},
      {u"<a[b]>", "TagStart \"<\"\nIdent \"a[b]\"\nTagEnd \">\""},
      {u"<![if !IE]>x", "Custom \"[if !IE]\"\nString \"x\""},
      {u"<?" u"?><?>", "Directive \"\"\nDirective \"\""},
      {u"<!-", "Comment \"\""},
      {u"<![CDA", "CData \"\""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DumpTokens(platform::String(c.Input), c.Options), c.Expected) << Escaped(c.Input);
}

}  // namespace
}  // namespace vyk::tests
