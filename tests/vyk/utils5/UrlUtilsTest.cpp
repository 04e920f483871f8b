/*
 * Pins the URL helpers with tables of inputs and expected texts: joining a base with a relative
 * reference, telling absolute URLs, telling HTML pages from other text, and percent-encoding and
 * decoding. Results are compared as UTF-8, which GoogleTest prints as readable text when a case
 * fails. The last test chains the encoder and the form decoder, so a change to the escapes of one
 * has to be matched in the other.
 */
#include "vyk/htutils/UrlUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"

namespace vyk {
namespace {

std::string U8(std::u16string_view s) { return platform::StringToUtf8(s); }

TEST(UrlUtilsTest, CombinesUrls) {
  struct Case {
    std::u16string base, rel, expected;
  };
  const Case cases[] = {
      {u"http://example.com/a/b.htm", u"c.png", u"http://example.com/a/c.png"},
      {u"http://example.com/a/b.htm", u"../c.png", u"http://example.com/a/../c.png"},
      {u"http://example.com/a/b.htm", u"/c.png", u"http://example.com/c.png"},
      {u"http://example.com", u"/c.png", u"http://example.com/c.png"},
      {u"https://example.com:8080/a/b", u"/c", u"https://example.com:8080/c"},
      {u"HTTP://example.com/a/b", u"/c", u"HTTP://example.com/c"},
      {u"c:\\d\\b.htm", u"c.png", u"c:\\d\\c.png"},
      {u"c:\\d\\b.htm", u"/c.png", u"c:\\d\\b.htm/c.png"},  // no '/' in the base: appended
      {u"file:///home/u/a.htm", u"/c.png", u"file:/c.png"},   // other schemes cut at the first '/'
      {u"http://example.com/a/b.htm", u"//cdn.example.org/x", u"http://cdn.example.org/x"},
      {u"", u"//cdn.example.org/x", u"http://cdn.example.org/x"},
      {u"c:\\d\\b.htm", u"//cdn.example.org/x", u"http://cdn.example.org/x"},
      {u"http://example.com/a/b.htm", u"mailto:x@example.com", u"mailto:x@example.com"},
      {u"http://example.com/a/b.htm", u"https://other.example/", u"https://other.example/"},
      {u"b.htm", u"c.png", u"c.png"},
      {u"a/b.htm", u"/c.png", u"/c.png"},  // a base that is not absolute
      {u"http://example.com/a/b.htm", u"", u"http://example.com/a/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(HtCombineURL(c.base, c.rel)), U8(c.expected)) << U8(c.base) << " + " << U8(c.rel);
}

TEST(UrlUtilsTest, AbsoluteUrls) {
  // One letter before the colon is enough, so a drive such as "C:\file" counts as absolute.
  for (std::u16string_view s : {u"c:", u"mailto:x", u"http://x", u"x+y-z.w:abc", u"C:\\file"})
    EXPECT_TRUE(HtIsAbsoluteURL(s)) << U8(s);
  for (std::u16string_view s : {u"", u"a", u"ab", u"1abc:x", u"a b:x", u":x", u"/x:y", u"\u00E9a:x", u"abc"})
    EXPECT_FALSE(HtIsAbsoluteURL(s)) << U8(s);
}

TEST(UrlUtilsTest, RecognisesHtmlPages) {
  // Leading blanks and a byte order mark are skipped and case is ignored. The name needs no
  // delimiter after it, so "<htmlx" still passes as a page.
  for (std::u16string_view s : {u"<!DOCTYPE html>", u"  \r\n<html>", u"\uFEFF<HEAD>", u"<body class=x>",
                                u"<?xml version=\"1.0\"?>", u"<htmlx"})
    EXPECT_FALSE(HtIsNotHtmlText(s)) << U8(s);
  for (std::u16string_view s : {u"", u"body { color: red }", u"<style>", u"/* <html> */", u"<!-- x -->", u"   "})
    EXPECT_TRUE(HtIsNotHtmlText(s)) << U8(s);
}

TEST(UrlUtilsTest, Encodes) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  // Escapes are lower-case hex of the UTF-8 bytes, and a blank becomes '+'.
  const Case cases[] = {
      {u"a b/\u00E9", u"a+b%2f%c3%a9"},
      {u"AZaz09!()*-.\\_~", u"AZaz09!()*-.\\_~"},
      {u"%&=?#\t\u007F", u"%25%26%3d%3f%23%09%7f"},
      {u"\u20AC", u"%e2%82%ac"},
      {u"\U0001F600", u"%ed%a0%bd%ed%b8%80"},  // each surrogate on its own
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(HtUrlEncode(c.in)), U8(c.out));
}

TEST(UrlUtilsTest, Decodes) {
  // The two decoders differ on '+', which is a blank only in the form variant. In both, "%25"
  // gives one '%' and the doubled "%%" gives the other.
  EXPECT_EQ(U8(HtUrlDecodeForm(u"a+b%2Fc%25%%")), "a b/c%%");
  EXPECT_EQ(U8(HtUrlDecode(u"a+b%2Fc%25%%")), "a+b/c%%");
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {u"%c3%a9%C3%A9", u"\u00E9\u00E9"},
      {u"%e2%82%ac", u"\u20AC"},
      {u"\u00E9%20x", u"\u00E9 x"},  // text beyond ASCII passes through its UTF-8 form
      {u"abc%", u"abc"},            // a lone '%' ends the text
      {u"abc%4", u"abc"},           // so does '%' with one digit
      {u"%zz!", u"%zz!"},           // not escapes: copied through
      {u"%4z!", u"%4z!"},
      {u"%ff", u"\uFFFD"},          // not UTF-8
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(HtUrlDecode(c.in)), U8(c.out)) << U8(c.in);
}

TEST(UrlUtilsTest, EncodeThenDecodeGivesTheTextBack) {
  // The literal '+' has to leave the encoder as an escape, since the form decoder would turn a
  // bare one into a blank.
  const std::u16string text = u"Grüße aus Köln: 10% + \u20AC5 & \u05E9\u05DC\u05D5\u05DD /?#";
  EXPECT_EQ(U8(HtUrlDecodeForm(HtUrlEncode(text))), U8(text));
}

}  // namespace
}  // namespace vyk
