// Text strings, the rich text of free-text annotations, link targets, identifiers and
// pictures by name.
#include <gtest/gtest.h>

#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/CMap.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htoffice/pdf/PDFStreamObject.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

// Feeds byte arrays, PDF objects and short HTML or link texts to the reader's text helpers and
// compares the exact result, so a change of attribute order or rounding fails as well. Most
// helpers are called straight; the rest need a document, either an empty TPDFDocument or a small
// file put together by TPdfFileBuilder and opened. Two pieces of process-wide state are touched:
// the early-stop limit, which its test sets back to 0, and the glyph tables, which must be loaded
// before they are compared.
std::string Utf8(const String& Text) { return platform::StringToUtf8(Text); }

TEST(PDFTextStrings, UTF16AfterAByteOrderMarkAndNulCharacters) {
  const THtBytes bytes{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00};
  TPDFDocument doc;
  EXPECT_EQ(TPDFDocument::TextOfBytes(bytes), String(u"A "));
  // The octal escapes spell the six bytes of the array above, yet the results differ: a literal
  // string keeps U+0000 as a character, while the raw bytes and the hexadecimal string give a
  // blank for it. The expected text needs its explicit length of 2 to hold the NUL.
  TParsed literal("(\xFE\xFF\\000A\\000\\000)", &doc);
  EXPECT_EQ(doc.TextOfString(literal.Object.get(), 1, 0), String(u"A\0", 2));
  TParsed hex("<FEFF00410000>", &doc);
  EXPECT_EQ(doc.TextOfString(hex.Object.get(), 1, 0), String(u"A "));
  // PDFDocEncoding: 0x80 is a bullet, 0xE9 an e with acute accent.
  EXPECT_EQ(TPDFDocument::TextOfBytes(THtBytes{'a', 0x80, 0xE9}), String(u"a\u2022\u00e9"));
  TParsed name("/Name", &doc);
  EXPECT_EQ(doc.TextOfString(name.Object.get(), 1, 0), String(u"Name"));
  EXPECT_EQ(doc.TextOfString(nullptr, 1, 0), String());
  // An odd byte at the end is no character.
  EXPECT_EQ(UTF16BEToString(THtBytes{0x00, 0x42, 0x00}), String(u"B"));
}

TEST(PDFTextStrings, ContentTextStringsAndBlankTexts) {
  struct TCase {
    THtBytes Bytes;
    std::u16string_view Text;
  };
  // The leading bytes choose the decoding: FE FF for UTF-16BE, EF BB BF for UTF-8, otherwise
  // PDFDocEncoding, where a zero byte becomes a blank. The noncharacters FDD0, FFFE and FFFF each
  // turn into U+FFFD, while FDF0, just past the range FDD0 to FDEF, stays.
  const TCase cases[] = {
      {{0xFE, 0xFF, 0x00, 0x66, 0x00, 0x69}, u"fi"},
      {{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, u"\u00E9"},
      // PDFDocEncoding: 0x93 is the fi ligature, 0xA0 the euro sign.
      {{0x41, 0x93, 0xA0}, u"A\uFB01\u20AC"},
      {{0x41, 0x00, 0x42}, u"A B"},
      {{0xFE, 0xFF, 0xFD, 0xD0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xF0}, u"\uFFFD\uFFFD\uFFFD\uFDF0"},
      {{}, u""},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodePdfTextString(c.Bytes), String(c.Text));
  // Empty text does not count as blank, so a caller that wants to skip both has to test for both.
  EXPECT_FALSE(IsBlankText(u""));
  EXPECT_TRUE(IsBlankText(u" \t\r\u00A0\u00AD\u200B\u2060\u3000\uFEFF\uFE0F\u180E"));
  EXPECT_FALSE(IsBlankText(u" a "));
  EXPECT_FALSE(IsBlankText(u"\u2070"));
}

TEST(PDFTextStrings, RichTextKeepsSafeStyleAndTags) {
  struct TCase {
    const char* Body;
    const char* Expected;
  };
  // What is refused goes in different sizes: one declaration out of a style, script with its
  // content, but div and the javascript link only as tags, their text staying. An unclosed quote
  // costs the whole style attribute.
  const TCase cases[] = {
      {"<span style=\"color:#ff0000;background:url(x)\">red</span>", "<span style=\"color:#ff0000\">red</span>"},
      {"<p>a<script>alert(1)</script>b</p>", "<p>ab</p>"},
      {"<div>kept <b>bold</b></div>", "kept <b>bold</b>"},
      {"<p dir=\"RTL\" onclick=\"x()\">x</p><br>", "<p dir=\"rtl\">x</p><br/>"},
      {"<span style=\"font-size:12pt;color:expression(1);font-family:'Times New Roman'\">t</span>",
       "<span style=\"font-size:12pt;font-family:'Times New Roman'\">t</span>"},
      {"<a href=\"javascript:x\">link</a> &lt;&amp;<!-- note -->", "link &lt;&amp;"},
      {"<x:svg><text>gone</text></x:svg>ok", "ok"},
      {"<span style=\"font-family:'a\">bad</span>", "<span>bad</span>"},
  };
  for (const TCase& c : cases) {
    // Positions are rounded with halves going to the even number: 10.5 gives 10px here, and 1.5
    // gives 2px below.
    const String html = FreeTextRichHTML(platform::Utf8ToString(std::string("<body>") + c.Body + "</body>"), 10.5, 20);
    EXPECT_EQ(Utf8(html), std::string("<div class=\" ann xfreetext\" style=\"position:absolute;left:10px;top:20px;\">") +
                              c.Expected + "</div>")
        << c.Body;
  }
  // The body's own attributes move to the div: text-align is appended after the computed position,
  // and position:fixed is dropped so that it cannot override that position.
  EXPECT_EQ(Utf8(FreeTextRichHTML(u"<body xmlns=\"http://www.w3.org/1999/xhtml\" dir=\"ltr\" "
                                  u"style=\"text-align:left;position:fixed\">x</body>",
                                  0, 1.5)),
            "<div class=\" ann xfreetext\" dir=\"ltr\" style=\"position:absolute;left:0px;top:2px;text-align:left\" "
            "xmlns=\"http://www.w3.org/1999/xhtml\">x</div>");
  EXPECT_EQ(FreeTextRichHTML(u"no body here", 0, 0), String());
}

TEST(PDFTextStrings, RichTextDeeperThanItsLimitIsDropped) {
  std::string deep = "<body>";
  // The spans are never closed, so each one nests in the one before and span n holds its number
  // one level deeper, at n + 1.
  for (int i = 0; i < 70; ++i) deep += "<span>" + std::to_string(i + 1);
  deep += "</body>";
  const std::string html = Utf8(FreeTextRichHTML(platform::Utf8ToString(deep), 0, 0));
  // The text of the 63rd span is 64 levels below the body, that of the 64th one more.
  EXPECT_NE(html.find(">63<span></span>"), std::string::npos) << html;
  // Both positions are 0, so "64" could come only from the dropped text.
  EXPECT_EQ(html.find("64"), std::string::npos) << html;
}

TEST(PDFTextStrings, LinkTargetsAreFilteredByScheme) {
  struct TCase {
    const char16_t* Target;
    const char16_t* Expected;
  };
  // Case, leading blanks and a tab inside the scheme do not hide it. A colon after a slash, as in
  // "./a:b", starts no scheme. Accepted targets keep their case and come back escaped for an
  // attribute.
  const TCase cases[] = {
      {u"javascript:alert(1)", u""},
      {u"  JavaScript:alert(1)", u""},
      {u"java\tscript:alert(1)", u""},
      {u"data:text/html,x", u""},
      {u"file:///etc/passwd", u""},
      {u"HTTPS://example.org/?a=1&b=2", u"HTTPS://example.org/?a=1&amp;b=2"},
      {u"mailto:someone@example.org", u"mailto:someone@example.org"},
      {u"Tel:+123", u"Tel:+123"},
      {u"ftp://example.org", u"ftp://example.org"},
      {u"/relative/page", u"/relative/page"},
      {u"page.html#top", u"page.html#top"},
      {u"no colon", u"no colon"},
      {u"./a:b", u"./a:b"},
      {u"a\"b", u"a&quot;b"},
  };
  for (const TCase& c : cases) EXPECT_EQ(SafeHref(c.Target), String(c.Expected)) << Utf8(c.Target);
}

TEST(PDFTextStrings, IdentifiersAndAttributes) {
  EXPECT_EQ(SafeIdentifier(u"a-b_1"), String(u"a-b_1"));
  // One unsuitable character empties the whole identifier; it is not cut out to leave "ab".
  EXPECT_EQ(SafeIdentifier(u"a b"), String());
  EXPECT_EQ(SafeIdentifier(u"\u00e9"), String());
  EXPECT_EQ(EscapeAttribute(u"<a \"b\" & c>"), String(u"&lt;a &quot;b&quot; &amp; c&gt;"));
}

TEST(PDFTextStrings, PicturesByName) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [3 0 R] >>");
  b.Obj(3, "<< /Type /Page >>");
  b.Stream(12, "/Type /XObject /Subtype /Image /Width 1 /Height 1", "abc");
  const auto doc = OpenPdf(b.Finish());
  // Three samples of one pixel without a colour space: an RGB picture, prepared once.
  const THtBytes picture = doc->GetImage(u"12.ff0000");
  ASSERT_GT(picture.size(), 2u);
  // FF D8 opens a JPEG file, so the raw samples were encoded.
  EXPECT_EQ(picture[0], 0xFF);
  EXPECT_EQ(picture[1], 0xD8);
  EXPECT_EQ(doc->GetImage(u"12"), picture);
  EXPECT_TRUE(doc->GetImage(u"3.red").empty());
  EXPECT_TRUE(doc->GetImage(u"x.red").empty());
  doc->Pages(0)->TrailingHTML[0] = u"<p>\u00e9</p>";
  EXPECT_EQ(Text(doc->GetImage(u"page0.png")), "<p>\xC3\xA9</p>");
  // A bad number after "page" raises, whereas the bad object number in "x.red" just gives no
  // bytes.
  EXPECT_THROW(doc->GetImage(u"pagex.png"), platform::EConvertError);
}

TEST(PDFTextStrings, TheThreadsLimit) {
  EXPECT_EQ(TPDFDocument::EarlyStopLimit(), 0);
  PdfEarlyStopLimit = -5;
  EXPECT_EQ(TPDFDocument::EarlyStopLimit(), 0);
  PdfEarlyStopLimit = 1000;
  EXPECT_EQ(TPDFDocument::EarlyStopLimit(), 1000);
  // The limit is a global, and the first check above relies on finding it unset.
  PdfEarlyStopLimit = 0;
}


// PDFDocEncoding reads the program's table itself: the glyph tables' copy of it comes
// with the whole glyph list. Both give every byte the same character.
TEST(PDFTextStringsTable, PdfDocEncodingIsTheGlyphTablesOwn) {
  EnsureGlyphTables();
  ASSERT_TRUE(PdfDocTextMap);
  THtBytes all;
  // Starting at 1 also keeps FE FF at the end of the array, where it is not taken for a byte order
  // mark.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(TPDFDocument::TextOfBytes(all), PdfDocTextMap->DecodeANSIBytes(all));
  // Fixed values catch an error that both tables would share.
  EXPECT_EQ(TPDFDocument::TextOfBytes(THtBytes{0x18, 0x80, 0x8D, 0xA0}), u"\u02D8\u2022\u201C\u20AC");
}

}  // namespace
}  // namespace tests::pdf
