// FictionBook books: the decoding named by the declaration, the element table, the
// cover and the bodies in order, the pictures from binary elements, the text mode, the
// style text, and the book's active content kept out of the HTML.
#include "vyk/htoffice/ebook/FB2Document.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/BinaryStream.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

using platform::String;
using vyk::TFB2Document;

std::unique_ptr<TFB2Document> Load(const std::string& Bytes, bool Text = false) {
  platform::TMemoryStream in(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
  auto d = std::make_unique<TFB2Document>();
  if (Text) d->SetTextMode(true);
  d->LoadFromStream(&in);
  return d;
}

String Html(const std::string& Bytes) { return Load(Bytes)->GetHTML(); }

std::string Book(const std::string& Body, const std::string& Rest = "") {
  return "<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\"><body>" + Body + "</body>" + Rest + "</FictionBook>";
}

TEST(FB2Document, DecodesInTheDeclaredEncoding) {
  // "Привет" in windows-1251, then in UTF-8 without a declaration.
  EXPECT_EQ(Html("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>" + Book("<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>")),
            u"<div class=\"docbody part\"><p>\u041F\u0440\u0438\u0432\u0435\u0442</p></div>");
  EXPECT_EQ(Html(Book("<p>\xD0\x9F\xD1\x80\xD0\xB8</p>")), u"<div class=\"docbody part\"><p>\u041F\u0440\u0438</p></div>");
  // A declaration naming an encoding nobody knows reads as UTF-8.
  EXPECT_EQ(Html("<?xml version=\"1.0\" encoding=\"x-none\"?>" + Book("<p>\xC3\xA9</p>")),
            u"<div class=\"docbody part\"><p>\u00E9</p></div>");
}

TEST(FB2Document, MapsTheElements) {
  const struct {
    std::string Body;
    String Html;
  } kCases[] = {
      {"<empty-line/>", u"<br/>"},
      {"<p>a<emphasis>b</emphasis></p>", u"<p>a<em>b</em></p>"},
      {"<cite><p>c</p><text-author>T</text-author></cite>",
       u"<blockquote type=\"cite\"><p>c</p><p style=\"font-style:italic\">T</p></blockquote>"},
      {"<epigraph><p>e</p></epigraph>", u"<blockquote><p>e</p></blockquote>"},
      {"<title><p>T</p></title>", u"<div class=\"title\"><p>T</p></div>"},
      // A poem is a block and each verse line ends with a break: the lines ran together
      // ("VerseMore verse") as unknown inline elements (this pinned "<poem><p><v>x</v>").
      {"<poem><stanza><v>Verse</v><v>More verse</v></stanza></poem>",
       u"<div class=\"poem\"><p><span class=\"v\">Verse</span><br/><span class=\"v\">More verse</span><br/></p></div>"},
      {"<subtitle>S</subtitle><p>x<strikethrough>y</strikethrough></p>",
       u"<p class=\"subtitle\">S</p><p>x<s>y</s></p>"},
      // The blank between two inline elements stays between them (it went before both).
      {"<p><emphasis>one</emphasis> <strong>two</strong> three</p>", u"<p><em>one</em> <strong>two</strong> three</p>"},
      {"<p>a<sub>2</sub> <code>x</code></p>", u"<p>a<sub>2</sub> <code>x</code></p>"},
      // Cells keep their alignment and spans, values HTML knows only.
      {"<table><tr><th align=\"right\">H</th><td align=\"center\" valign=\"bottom\" colspan=\"2\">C</td>"
       "<td align=\"x\\\"\" rowspan=\"-3\" style=\"color:red\">D</td></tr></table>",
       u"<table><tr><th align=\"right\">H</th><td align=\"center\" valign=\"bottom\" colspan=\"2\">C</td>"
       u"<td>D</td></tr></table>"},
      {"<p>a &lt;b&gt; &amp; c</p>", u"<p>a &lt;b&gt; &amp; c</p>"},
      // An element of no meaning keeps its name, never its attributes.
      {"<section id=\"s\" onclick=\"x()\"><p>s</p></section>", u"<section><p>s</p></section>"},
      // Active elements go with their content, whatever their case. The format's own
      // inline style element keeps its text (it was dropped as HTML's style element).
      {"<p>a<script>alert(1)</script><SCRIPT>x</SCRIPT><iframe>i</iframe><object/><embed/><style>s</style>b</p>",
       u"<p>a<span>s</span>b</p>"},
      {"<p>a<STYLE>x</STYLE>b</p>", u"<p>ab</p>"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Html(Book(c.Body)), u"<div class=\"docbody part\">" + c.Html + u"</div>") << c.Body;
}

TEST(FB2Document, DeepNestingIsWrittenAsText) {
  std::string open, close;
  for (int i = 0; i < 300; ++i) {
    open += "<section>";
    close += "</section>";
  }
  const String html = Html(Book(open + "<p>deep <emphasis>text</emphasis></p>" + close));
  String expected = u"<div class=\"docbody part\">";
  for (int i = 1; i < TFB2Document::kMaxElementDepth; ++i) expected += u"<section>";
  expected += u"deep text";
  for (int i = 1; i < TFB2Document::kMaxElementDepth; ++i) expected += u"</section>";
  EXPECT_EQ(html, expected + u"</div>");
}

TEST(FB2Document, CoverFirstThenEveryBody) {
  const std::string book =
      "<FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\"><description><title-info><coverpage>"
      "<image l:href=\"#cover.png\"/></coverpage></title-info></description><body><p>text</p></body>"
      "<body name=\"notes\"><section id=\"n1\"><p>note</p></section></body>"
      "<binary id=\"cover.png\" content-type=\"image/png\">iVBORw0K</binary></FictionBook>";
  const auto d = Load(book);
  EXPECT_EQ(d->GetHTML(),
            u"<div class=\"coverpage\"><img src=\"data:image/jpeg;base64,iVBORw0K\"/></div>"
            u"<div class=\"docbody part\"><p>text</p></div><div class=\"docbody part\"><section><p>note</p></section></div>");
  EXPECT_EQ(d->GetImage(u"cover.png"), vyk::HtBase64Decode(u"iVBORw0K"));
  EXPECT_TRUE(d->GetImage(u"missing").empty());
  EXPECT_EQ(d->AsText(nullptr), u"\r\ntext\r\nnote");
}

TEST(FB2Document, PictureReferences) {
  const std::string binary = "<binary id=\"a.jpg\">AAEC</binary>";
  // xlink:href first, l:href without it; an unknown picture writes no attribute.
  EXPECT_EQ(Html(Book("<image xlink:href=\"#a.jpg\" l:href=\"#b\"/>", binary)),
            u"<div class=\"docbody part\"><img src=\"data:image/jpeg;base64,AAEC\"/></div>");
  EXPECT_EQ(Html(Book("<image l:href=\"#none\"/>", binary)), u"<div class=\"docbody part\"><img/></div>");
  // An outside address is no picture of the book: nothing is written, nothing read.
  EXPECT_EQ(Html(Book("<image l:href=\"http://127.0.0.1:9/x.png\"/>", binary)), u"<div class=\"docbody part\"><img/></div>");
  platform::TMemoryStream in;
  const std::string bytes = Book("<image l:href=\"#a.jpg\"/>", binary);
  in.Write(bytes.data(), bytes.size());
  in.Seek(0, platform::SeekOrigin::Beginning);
  TFB2Document linked;
  linked.EmbedImages = false;
  linked.ImageUrlPrefix = u"pics/";
  linked.LoadFromStream(&in);
  EXPECT_EQ(linked.GetHTML(), u"<div class=\"docbody part\"><img src=\"pics/a.jpg\"/></div>");
  TFB2Document none;
  none.Images = false;
  in.Seek(0, platform::SeekOrigin::Beginning);
  none.LoadFromStream(&in);
  EXPECT_EQ(none.GetHTML(), u"<div class=\"docbody part\"><img/></div>");
}

TEST(FB2Document, TheStyleText) {
  const auto d = Load(Book("<stylesheet type=\"text/css\">p {color:red}&lt;/style&gt;</stylesheet><p>x</p>",
                           "<stylesheet>em {x:y}</stylesheet>"));
  // Only the bodies' style sheets are met while writing; an end tag in one cannot close
  // the style element it goes into.
  EXPECT_EQ(d->GetStyles(), String(TFB2Document::kStyleSheet) + u"p {color:red}<\\/style>");
  EXPECT_EQ(d->GetHTML(), u"<div class=\"docbody part\"><p>x</p></div>");
  EXPECT_EQ(String(TFB2Document::kStyleSheet),
            u".docbody {font-family:Garamond;font-size:12pt;max-width:210mm;padding:16px}.docbody img {display:block; "
            u"margin:10px}div.title {font-size:18pt;}.coverpage img {display:block; margin:10px auto; "
            u"max-width:210mm; height:auto}");
  EXPECT_EQ(Load(Book("<p>x</p>"))->GetStyles(), TFB2Document::kStyleSheet);
}

TEST(FB2Document, TextModeStopsAtTheFirstPicture) {
  const std::string book =
      "<FictionBook><stylesheet>p {}</stylesheet><body><section><p>one <emphasis>two</emphasis></p><p>three</p>"
      "</section></body><binary id=\"x\">AAAA</binary><body><p>after</p></body></FictionBook>";
  EXPECT_EQ(Load(book, true)->AsText(nullptr), u"    one two\r\n three\r\n\r\n ");
  EXPECT_TRUE(TFB2Document::ClassInfo.HasTextMode());
  EXPECT_FALSE(TFB2Document::ClassInfo.HasFixedLayout());
  vyk::TFB2ConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &TFB2Document::ClassInfo);
}

}  // namespace
}  // namespace tests::office
