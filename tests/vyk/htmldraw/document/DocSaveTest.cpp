// Writing a document back: its own tags or not, declarations first, the charset the
// encoding announces, the four file encodings and their marks, the stream writer, the
// copies of sheets and pictures beside a saved page, and the one-call conversions.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Exception.h"
#include "tests/support/TestSupport.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/MetaCanvas.h"
#include "vyk/htcanvas/PagedExporter.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmlpars/HtmlParser.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

// Turns the saved text into UTF-8, so it can be compared with narrow literals and printed when a
// check fails.
std::string Utf8(std::u16string_view S) { return platform::StringToUtf8(S); }

// No canvas class is passed and no layout is run; the save tests work from the parsed nodes alone.
std::unique_ptr<THtDocument> Parsed(const String& Html) {
  auto doc = std::make_unique<THtDocument>();
  doc->Parse(Html);
  return doc;
}

TEST(DocSave, OwnTagsDeclarationsAndCharset) {
  auto doc = Parsed(
      u"<!DOCTYPE html><html lang=en><head><meta http-equiv=Content-Type content='text/html; charset=x'></head>"
      u"<body><p>a</p></body></html>");
  doc->Encoding = heUTF8;
  // The source announces charset x, and the writer replaces it with the name that belongs to the
  // document's Encoding. The unquoted lang attribute comes back in quotes, and the doctype is
  // followed by a CR LF.
  const std::string html = Utf8(doc->GetOuterHTML());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\"><head>")) << html;
  EXPECT_TRUE(html.ends_with("</body></html>")) << html;
  EXPECT_NE(html.find("charset=utf-8\""), std::string::npos) << html;
  doc->Encoding = heANSI;
  // With heANSI the code page supplies the name: 1250 gives windows-1250, and 0, meaning none
  // chosen, gives windows-1252.
  doc->Codepage = 1250;
  EXPECT_NE(Utf8(doc->GetOuterHTML()).find("charset=windows-1250\""), std::string::npos);
  doc->Codepage = 0;
  EXPECT_NE(Utf8(doc->GetOuterHTML()).find("charset=windows-1252\""), std::string::npos);
  // The default encoding announces no charset: the old one is cut out and the content ends after
  // the semicolon.
  doc->Encoding = heDefault;
  EXPECT_NE(Utf8(doc->GetOuterHTML()).find("content=\"text/html;\""), std::string::npos);
  const std::string formatted = Utf8(doc->FormattedHTML(2));
  EXPECT_TRUE(formatted.starts_with("<!DOCTYPE html>\r\n<html lang=\"en\">")) << formatted;
  // Unlike the plain output, which ends in </body></html> without a break, the formatted text puts
  // the closing tag on a line of its own.
  EXPECT_TRUE(formatted.ends_with("\r\n</html>")) << formatted;
}

TEST(DocSave, FileEncodingsAndMarks) {
  ::tests::TempDir dir;
  // Three characters that are written in different ways: U+00E9 fits in one ANSI byte, U+1F600
  // lies beyond 16 bits, and the euro sign has a named reference.
  auto doc = Parsed(u"<html><head></head><body><p>\u00e9 \U0001F600 \u20ac</p></body></html>");
  // Neither UTF-16 nor code page 7 is what the first three writers work with, so a writer that
  // failed to put the old values back would be noticed below.
  doc->Encoding = heUTF16;
  doc->Codepage = 7;
  const auto path = [&](const char* Name) { return platform::Utf8ToString((dir / Name).string()); };
  doc->SaveToFileANSIEncoded(path("refs.html"));
  const std::string refs = ::tests::ReadFileText(dir / "refs.html");
  // The node writers already spell what Windows-1252 lacks; the rest becomes references.
  EXPECT_NE(refs.find("<p>&#233; &#x01F600; &euro;</p>"), std::string::npos) << refs;
  // Here U+00E9 stays a single byte, E9, while the reference writer above spelled it &#233; (E9 is
  // 233). The other two characters look the same in both files.
  doc->SaveToFileANSI(path("ansi.html"), 0);
  const std::string ansi = ::tests::ReadFileText(dir / "ansi.html");
  EXPECT_TRUE(ansi.starts_with("<html>")) << ansi;
  EXPECT_NE(ansi.find("<p>\xE9 &#x01F600; &euro;</p>"), std::string::npos) << ansi;
  doc->SaveToFileUTF8(path("utf8.html"));
  EXPECT_TRUE(::tests::ReadFileText(dir / "utf8.html").starts_with("\xEF\xBB\xBF<html>"));
  doc->SavetoFileUnicode(path("utf16.html"));
  const std::string utf16 = ::tests::ReadFileText(dir / "utf16.html");
  // The mark FF FE is followed by two bytes for each character, low byte first. The literal
  // contains zero bytes, so its length of 6 is given; otherwise the string would stop after the
  // first "<".
  EXPECT_TRUE(utf16.starts_with(std::string("\xFF\xFE<\0h\0", 6)));
  // The encoding and code page come back.
  EXPECT_EQ(doc->Encoding, heUTF16);
  EXPECT_EQ(doc->Codepage, 7);
  // The dispatcher.
  doc->SavetoFile(path("default.html"), heDefault);
  EXPECT_TRUE(::tests::ReadFileText(dir / "default.html").starts_with("\xEF\xBB\xBF"));
  doc->SavetoFile(path("ansi2.html"), heANSI);
  // The result equals the file written with code page 0, although the document's own Codepage is
  // 7.
  EXPECT_EQ(::tests::ReadFileText(dir / "ansi2.html"), ansi);
  // A target that cannot be created raises, and the encoding still comes back.
  EXPECT_THROW(doc->SaveToFileUTF8(path("no/such/folder/x.html")), std::exception);
  // The old encoding is restored even when the writer leaves through an exception.
  EXPECT_EQ(doc->Encoding, heUTF16);
}

TEST(DocSave, FragmentsAreWrapped) {
  ::tests::TempDir dir;
  auto doc = Parsed(u"<p>x</p>");
  // Source without an html element leaves the document with another tag; the wrapping checked
  // below applies to just this case.
  ASSERT_NE(doc->Tag(), u"html");
  const String file = platform::Utf8ToString((dir / "f.html").string());
  doc->SaveToFileANSIEncoded(file);
  const std::string text = ::tests::ReadFileText(dir / "f.html");
  EXPECT_TRUE(text.starts_with("<html>") && text.ends_with("</html>")) << text;
  // The stream writer leaves the ANSI-encoded text unwrapped.
  platform::TMemoryStream stream;
  // The file writer and the stream writer differ here: the same fragment gets html tags in the
  // file but not in the stream.
  doc->SaveToStreamANSIEncoded(stream);
  const std::string raw(stream.Bytes().begin(), stream.Bytes().end());
  EXPECT_FALSE(raw.starts_with("<html>")) << raw;
}

TEST(DocSave, StreamMarks) {
  auto doc = Parsed(u"<html><head></head><body>\u00e9</body></html>");
  // Head is the expected beginning of the output. The ANSI case has no mark and therefore runs on
  // to the byte E9, while the others need little more than their mark.
  struct TCase {
    THtmlEncoding Encoding;
    std::string Head;
  } cases[] = {
      {heANSI, "<html><head></head><body>\xE9"},
      {heDefault, "\xEF\xBB\xBF<html>"},
      {heUTF8, "\xEF\xBB\xBF<html>"},
      {heUTF16, std::string("\xFF\xFE<\0", 4)},
  };
  for (const TCase& c : cases) {
    platform::TMemoryStream stream;
    doc->SavetoStream(stream, c.Encoding);
    const std::string bytes(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_TRUE(bytes.starts_with(c.Head)) << int(c.Encoding) << ": " << bytes;
  }
}

TEST(DocSave, LocalCopiesOfSheetsAndPictures) {
  ::tests::TempDir dir;
  ::tests::WriteFileText(dir / "site.css", "p { color: red }");
  auto doc = std::make_unique<THtDocument>();
  doc->CurrentFile = platform::Utf8ToString((dir / "page.html").string());
  // The host serves site-relative addresses with their query.
  doc->OnGetUrl = [](THtDocument*, const String& Url, TElement*) {
    return Url == u"/site.css?v=2" || Url == u"site.css" ? String(u"p { color: red }") : String();
  };
  // The three links cover three outcomes: the first is copied and redirected, the alternate sheet
  // keeps its address although the handler would serve it, and the third has no content to copy.
  doc->Parse(
      u"<html><head><link rel=stylesheet href='/site.css?v=2'><link rel='alternate stylesheet' href='site.css'>"
      u"<link rel=stylesheet href='../outside.css'></head>"
      u"<body><img src='pics/a.png'><img src='data:image/png;base64,AAAA'><img src='none.png'></body></html>");
  const String out = platform::Utf8ToString((dir / "out.html").string());
  // Without an image handler the pictures stay where they are.
  doc->SavetoLocalFile(out, heUTF8);
  std::string saved = ::tests::ReadFileText(dir / "out.html");
  // The copy goes into a folder named after the saved file, and the query is left out of its name:
  // /site.css?v=2 becomes site.css. The link is written with a backslash.
  EXPECT_NE(saved.find("href=\"out.html.files\\site.css\""), std::string::npos) << saved;
  // The copied sheet is written as UTF-8 with its mark, so it is three bytes longer than the text
  // the handler returned.
  EXPECT_EQ(::tests::ReadFileText(dir / "out.html.files" / "site.css"), "\xEF\xBB\xBFp { color: red }");
  EXPECT_NE(saved.find("href=\"site.css\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("href=\"../outside.css\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("src=\"pics/a.png\""), std::string::npos) << saved;

  // With a handler in place the second save can fetch pictures. An empty answer, as for none.png,
  // leaves the address alone.
  doc->OnGetImage = [](THtDocument*, const String& Url, TElement*) {
    return Url == u"pics/a.png" ? THtBytes{1, 2, 3} : THtBytes();
  };
  doc->SavetoLocalFile(out, heUTF8);
  saved = ::tests::ReadFileText(dir / "out.html");
  // The folder part is folded into the file name, pics/a.png becoming pics_a.png, so the copies
  // need no subfolders. The bytes are written unchanged.
  EXPECT_NE(saved.find("src=\"out.html.files\\pics_a.png\""), std::string::npos) << saved;
  EXPECT_EQ(::tests::ReadFileText(dir / "out.html.files" / "pics_a.png"), "\x01\x02\x03");
  EXPECT_NE(saved.find("src=\"none.png\""), std::string::npos) << saved;
}

TEST(DocSave, ConversionsNeedACanvasClass) {
  // The default class is shared by the whole program, so it is kept here and put back at the end
  // for the tests that follow.
  const THtCanvasClass saved = HtDefaultCanvasClass;
  HtDefaultCanvasClass = nullptr;
  try {
    // A null class falls back to the default one, which is null as well here, so the call has to
    // raise.
    THtDocument::HTMLtoPDF(u"<p>x</p>", u"", nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"VCL default canvas class is null: add htcanvasgdip to uses list");
  }
  EXPECT_THROW(THtDocument::HTMLtoPDFFile(u"<p>x</p>", u"x.pdf", nullptr), platform::Exception);
  HtDefaultCanvasClass = saved;
}

TEST(DocSave, PdfConversionsChooseTheirCanvasClass) {
  TDocumentLayoutSeams& seams = DocumentLayoutSeams();
  const auto kept = seams.GeneratePages;
  std::vector<THtCanvasClass> classes;
  // The replacement notes the class and pages nothing, so the test sees the choice of canvas
  // without running a real layout.
  seams.GeneratePages = [&](THtDocument* Doc) { classes.push_back(Doc->CanvasClass); };
  const THtCanvasClass meta = &THtMetaCanvas::ClassInfo;
  // The document pages onto a canvas of its own; without a PDF exporter (the office
  // start-up registers the library's own: it is taken away here) the save that follows
  // says so.
  const THtPagedExporterClass exporter = THtPagedExporter::FindExporter(u"PDF");
  THtPagedExporter::RegisterExporter(u"PDF", nullptr);
  const ::tests::TempDir dir;
  const String file = platform::Utf8ToString((dir / "unused.pdf").string());
  // The exception comes from the save, after the paging step, so the class has been noted by the
  // time it is thrown.
  EXPECT_THROW(THtDocument::HTMLtoPDF(u"<p>x</p>", u"p { color: red }", meta), platform::Exception);
  EXPECT_THROW(THtDocument::HTMLtoPDFFile(u"<p>x</p>", file, meta), platform::Exception);
  // Exporter and paging function are shared state and are put back before the assertion below,
  // which would leave the test early if it failed.
  THtPagedExporter::RegisterExporter(u"PDF", exporter);
  seams.GeneratePages = kept;
  ASSERT_EQ(classes.size(), 2u);
  // The two conversions choose differently: HTMLtoPDF pages on the print class belonging to the
  // given class, HTMLtoPDFFile on the given class itself.
  EXPECT_EQ(classes[0], meta->PrintCanvasClass());
  EXPECT_EQ(classes[1], meta);
}

TEST(DocSave, TextConversion) {
  // Inline tags vanish without adding space or breaks, and a leading paragraph starts without a
  // line break, unlike the list items below.
  EXPECT_EQ(THtDocument::HTMLtoText(u"<p>one <b>two</b></p>"), u"one two");
  // Each list item's marker once: the item's text shares the item's style, but is no
  // list item itself.
  EXPECT_EQ(THtDocument::HTMLtoText(u"<ol start=5><li>five</li><li>six</li></ol><ul><li>dot</li></ul>"),
            u"\r\n5. five\r\n6. six\r\n* dot");
}

}  // namespace
}  // namespace vyk::tests
