// EPUB books: the path rules, the package document's search, the loose lookup of names
// the book gets wrong, the pictures, the refusals (DRM, damage, no content), the text
// mode, and the book's outside references, which stay as written and read nothing.
#include "vyk/htoffice/ebook/EPUBDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rtl/BinaryStream.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipWriter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/ebook/EpubPaths.h"
#include "vyk/htutils/Digests.h"

namespace tests::office {
namespace {

namespace fs = std::filesystem;
using platform::String;
using vyk::TEPUBDocument;

fs::path Fixture(const char* Name) { return ::tests::DataDir() / "office" / "ebook" / Name; }

std::unique_ptr<TEPUBDocument> Load(const char* Name, bool Text = false) {
  auto d = std::make_unique<TEPUBDocument>();
  if (Text) d->SetTextMode(true);
  d->LoadFromFile(platform::Utf8ToString(Fixture(Name).string()));
  return d;
}

std::string Message(const char* Name) {
  try {
    Load(Name);
  } catch (const platform::Exception& e) {
    return platform::StringToUtf8(e.Message());
  }
  return "no error";
}

TEST(EpubPaths, TheRules) {
  for (const char16_t* s : {u"", u"data:x", u"CID:a", u"file:///etc/hostname", u"//host/x", u"HTTP://a", u"https://b"})
    EXPECT_TRUE(vyk::IsExternalReference(s)) << platform::StringToUtf8(s);
  for (const char16_t* s : {u"a.png", u"http:/a", u"ftp://x", u"../x.png", u"httpx://a"})
    EXPECT_FALSE(vyk::IsExternalReference(s)) << platform::StringToUtf8(s);
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } kNormal[] = {
      {u"a.png", u"a.png"},          {u"/a.png", u"a.png"},           {u"a\\b\\c.png", u"a/b/c.png"},
      {u"a/./b//c", u"a/b/c"},       {u"Text/../Images/a.png", u"Images/a.png"},
      {u"../../../etc/passwd", u"etc/passwd"}, {u"a/b/", u"a/b/"},    {u"../", u""},
      {u"x/../../y", u"y"},
  };
  for (const auto& c : kNormal) EXPECT_EQ(vyk::NormalizeZipPath(c.In), c.Out) << platform::StringToUtf8(c.In);
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } kDecode[] = {
      {u"ch%201.xhtml", u"ch 1.xhtml"}, {u"caf%C3%A9", u"caf\u00E9"}, {u"caf%c3%a9", u"caf\u00E9"},
      {u"bad%E9x", u"bad%E9x"},         {u"100%", u"100%"},            {u"%2", u"%2"},
      {u"plain", u"plain"},
  };
  for (const auto& c : kDecode) EXPECT_EQ(vyk::PercentDecode(c.In), c.Out) << platform::StringToUtf8(c.In);
  EXPECT_EQ(vyk::CommonTrailingSegments(u"a/b/x.html", u"c/b/x.html"), 2);
  EXPECT_EQ(vyk::CommonTrailingSegments(u"a/x.html", u"A/x.html"), 1);
  EXPECT_EQ(vyk::CommonTrailingSegments(u"x.html", u"y.html"), 0);
  EXPECT_EQ(vyk::RelativeDirectory(u"OEBPS/", u"OEBPS/Text/ch.xhtml"), u"Text/");
  EXPECT_EQ(vyk::RelativeDirectory(u"oebps/", u"OEBPS/Text/ch.xhtml"), u"Text/");
  EXPECT_EQ(vyk::RelativeDirectory(u"OEBPS/", u"Text/ch.xhtml"), u"../Text/");
  EXPECT_EQ(vyk::RelativeDirectory(u"a/b/", u"a/c/d/x.html"), u"../c/d/");
  String styles;
  vyk::AppendStyleText(styles, u"p {} </style><script>");
  EXPECT_EQ(styles, u"p {} <\\/style><script>");
}

TEST(EPUBDocument, AnEpub2BookWithItsStylesAndPictures) {
  const auto d = Load("epub2.epub");
  const String html = d->GetHTML();
  const String prelude =
      u"<style> .docbody {margin: 10px 20px} img, svg {max-width: 100%}"
      u"@media print {pre {white-space: pre-wrap; overflow-wrap: break-word}}@font-face";
  EXPECT_EQ(html.substr(0, prelude.size()), prelude);
  EXPECT_NE(html.find(u"h1 {color: #036}\n</style><div class=\"part docbody\"><h1>Chapter one</h1>"), String::npos);
  // Both chapters, in order, each followed by an empty paragraph; the chapter named
  // "ch%201.xhtml" is found as "ch 1.xhtml".
  const size_t one = html.find(u"Chapter one"), two = html.find(u"Chapter two");
  ASSERT_NE(two, String::npos);
  EXPECT_LT(one, two);
  EXPECT_TRUE(html.ends_with(u"</p><p>&nbsp;</p></div>"));
  // The picture "../Images/red.png" of Text/ch1.xhtml is Images/red.png, embedded.
  const vyk::THtBytes red = d->GetImage(u"Images/red.png");
  ASSERT_FALSE(red.empty());
  EXPECT_NE(html.find(u"src=\"data:image/bitmap;base64," + vyk::HtBase64Encode(red) + u"\""), String::npos);
  EXPECT_EQ(d->PackageDirectory(), u"OEBPS/");
  EXPECT_TRUE(d->GetImage(u"http://127.0.0.1:9/x.png").empty());
  EXPECT_TRUE(d->GetImage(u"../../../etc/passwd").empty());
}

TEST(EPUBDocument, EmbedsTheFontsItsStyleSheetsName) {
  const String html = Load("epub2.epub")->GetHTML();
  // "src: url(../Fonts/fixture.ttf)" becomes the font, renamed into WOFF, as data.
  const String start = u"src: url(data:font/woff;base64,";
  const size_t at = html.find(start + u"d09GR");
  ASSERT_NE(at, String::npos) << platform::StringToUtf8(html.substr(0, 300));
  const size_t end = html.find(u") format('woff')}", at);
  ASSERT_NE(end, String::npos);
  const String data = html.substr(at + start.size(), end - at - start.size());
  const vyk::THtBytes woff = vyk::HtBase64Decode(data);
  ASSERT_GE(woff.size(), 4u);
  EXPECT_EQ(std::string(woff.begin(), woff.begin() + 4), "wOFF");
  EXPECT_NE(html.find(u"\nbody {font-family: \"Fixture Sans\", serif}"), String::npos);
  // Without font loading the sheet is as the book wrote it.
  TEPUBDocument plain;
  plain.LoadFonts = false;
  plain.LoadFromFile(platform::Utf8ToString(Fixture("epub2.epub").string()));
  EXPECT_NE(plain.GetHTML().find(u"src: url(../Fonts/fixture.ttf)}"), String::npos);
}

TEST(EPUBDocument, PicturesAsAddressesWhenNotEmbedded) {
  TEPUBDocument d;
  d.EmbedImages = false;
  d.ImageUrlPrefix = u"pics/";
  d.LoadFromFile(platform::Utf8ToString(Fixture("epub2.epub").string()));
  const String html = d.GetHTML();
  EXPECT_NE(html.find(u"src=\"pics/Images/red.png\""), String::npos) << platform::StringToUtf8(html);
  EXPECT_NE(html.find(u"loading=\"lazy\""), String::npos);
}

TEST(EPUBDocument, TheLooseLookup) {
  const auto d = Load("epub2.epub");
  EXPECT_GE(d->FindEntry(u"OEBPS/Text/ch%201.xhtml"), 0);
  EXPECT_EQ(d->FindEntry(u"OEBPS/Text/ch%201.xhtml"), d->FindEntry(u"OEBPS/Text/ch 1.xhtml"));
  // Another case, and the wrong folder: found by file name.
  EXPECT_EQ(d->FindEntry(u"oebps/text/CH1.XHTML"), d->FindEntry(u"OEBPS/Text/ch1.xhtml"));
  EXPECT_EQ(d->FindEntry(u"OEBPS/Pics/blue.png"), d->FindEntry(u"OEBPS/Images/Blue.PNG"));
  EXPECT_EQ(d->FindEntry(u"nothing/here.png"), -1);
  // A tie at one common segment resolves to neither entry.
  const auto tie = std::make_unique<TEPUBDocument>();
  EXPECT_THROW(tie->LoadFromFile(platform::Utf8ToString(Fixture("tie.epub").string())), vyk::EHtOfficeFileNoContent);
  EXPECT_EQ(tie->LooseLookup(u"OEBPS/c/x.xhtml"), -1);
  EXPECT_GE(tie->LooseLookup(u"OEBPS/a/x.xhtml"), 0);
}

TEST(EPUBDocument, ThePackageDocumentsSearch) {
  // No container.xml: OEBPS/content.opf, in any case.
  EXPECT_NE(Load("no-container.epub")->GetHTML().find(u"Chapter one"), String::npos);
  EXPECT_EQ(Load("no-container.epub")->PackageDirectory(), u"oebps/");
  EXPECT_EQ(Load("epub3.epub")->PackageDirectory(), u"OEBPS/");
}

// The books epubcheck passes (scripts/generate/ebook_fixtures.py --epubcheck): their
// navigation documents are in the manifest only, so they add nothing to the text.
TEST(EPUBDocument, WellFormedBooksReadTheirSpineOnly) {
  for (const char* book : {"clean-epub2.epub", "epub3.epub"}) {
    SCOPED_TRACE(book);
    const String html = Load(book)->GetHTML();
    EXPECT_NE(html.find(u"<h1>Chapter one</h1>"), String::npos);
    EXPECT_EQ(html.find(u"Chapter two"), String::npos);
    EXPECT_EQ(html.find(u"Contents"), String::npos);
    EXPECT_EQ(html.find(u">One<"), String::npos);
    EXPECT_NE(html.find(u"src=\"data:image/bitmap;base64,"), String::npos);
  }
}

TEST(EPUBDocument, TheRefusals) {
  const struct {
    const char* Book;
    const char* Message;
  } kCases[] = {
      {"encrypted-chapter.epub", "The book is protected by DRM (Adobe ADEPT) and cannot be converted."},
      {"encrypted-chapter-plain.epub", "The book is protected by DRM and cannot be converted."},
      {"no-opf.epub", "The book is damaged: its package file (OPF) is not found in the archive."},
      {"missing-documents.epub", "The book has no readable content: none of its 3 documents could be read from the file."},
      {"empty-spine.epub", "The book has no readable content: its reading order (spine) lists no document."},
      {"tie.epub", "The book has no readable content: its only document could not be read from the file."},
  };
  for (const auto& c : kCases) EXPECT_EQ(Message(c.Book), c.Message) << c.Book;
  EXPECT_THROW(Load("encrypted-chapter.epub"), vyk::EHtOfficeFileProtected);
  EXPECT_THROW(Load("no-opf.epub"), vyk::EHtOfficeFileNoContent);
  // Encrypted fonts alone do not refuse the book.
  EXPECT_NE(Load("encrypted-font.epub")->GetHTML().find(u"Chapter two"), String::npos);
  // A chapter that inflates past the ratio limit refuses the book with the package's error.
  EXPECT_THROW(Load("inflate-bomb.epub"), vyk::EHtOfficeFileCorrupted);
  EXPECT_NE(Message("inflate-bomb.epub").find("The package is damaged"), std::string::npos);
}

TEST(EPUBDocument, ThePackageDirectorySwitch) {
  // The package document a/b/content.opf: its directory, else with the switch its first.
  EXPECT_EQ(Load("nested-opf.epub")->PackageDirectory(), u"a/b/");
  ::setenv("ZV_NO_EPUBOPFDEPTH", "1", 1);
  const auto shallow = std::make_unique<TEPUBDocument>();
  shallow->LoadFromFile(platform::Utf8ToString(Fixture("nested-opf.epub").string()));
  EXPECT_EQ(shallow->PackageDirectory(), u"a/");
  // The chapter is then found by its file name.
  EXPECT_NE(shallow->GetHTML().find(u"Chapter one"), String::npos);
  ::setenv("ZV_NO_EPUBOPFDEPTH", "0", 1);
  EXPECT_EQ(Load("nested-opf.epub")->PackageDirectory(), u"a/b/");
  ::unsetenv("ZV_NO_EPUBOPFDEPTH");
}

// A chapter is a page a browser would run: its scripts, event handlers, a frame's own
// document and its script, data and file links do not reach the book's HTML; the web,
// mail, anchor and chapter links and an embedded picture stay, and every text shows.
TEST(EPUBDocument, AChaptersScriptDoesNotReachTheHtml) {
  const std::string html = platform::StringToUtf8(Load("scripted.epub")->GetHTML());
  for (const char* gone : {"alert", "<script", "onclick", "onerror", "srcdoc", "javascript", "JaVa", "vbscript",
                           "data:text", "file:"})
    EXPECT_EQ(html.find(gone), std::string::npos) << gone << " in " << html;
  for (const char* kept : {"href=\"http://example.com/\"", "href=\"mailto:a@example.com\"", "href=\"#top\"",
                           "href=\"ch2.xhtml#x\"", "src=\"data:image/png;base64,iVBORw0KGgo=\"", ">scripted<", ">js<",
                           ">tab<", ">vb<", ">data<", ">file<"})
    EXPECT_NE(html.find(kept), std::string::npos) << kept << " not in " << html;
}

TEST(EPUBDocument, OutsideReferencesStayAsWritten) {
  const String html = Load("untrusted.epub")->GetHTML();
  EXPECT_NE(html.find(u"src=\"http://127.0.0.1:9/x.png\""), String::npos) << platform::StringToUtf8(html);
  // A local file's address is left out as the readers' link filter leaves out file: links.
  EXPECT_EQ(html.find(u"file:///etc/hostname"), String::npos);
  EXPECT_NE(html.find(u"src=\"//127.0.0.1:9/y.png\""), String::npos);
  // Inside the package, with nothing there: an empty picture.
  EXPECT_NE(html.find(u"src=\"data:image/bitmap;base64,\""), String::npos);
  EXPECT_EQ(html.find(u"passwd"), String::npos);
}

// A style sheet the book links only as an alternate (a night theme) is left out: taken
// with the others it printed the book light on black. One linked plainly too stays.
TEST(EPUBDocument, AlternateStyleSheetsAreLeftOut) {
  const std::string chapter =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/day.css\"/>"
      "<link rel=\"alternate stylesheet\" href=\"../css/night.css\" title=\"night\"/>"
      "<link rel=\"Alternate Stylesheet\" href=\"../css/both.css\"/><link rel=\"stylesheet\" href=\"../css/both.css\"/>"
      "</head><body><p>Words</p></body></html>";
  const std::string opf =
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><manifest>"
      "<item id=\"c\" href=\"text/ch.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"d\" href=\"css/day.css\" media-type=\"text/css\"/>"
      "<item id=\"n\" href=\"css/night.css\" media-type=\"text/css\"/>"
      "<item id=\"b\" href=\"css/both.css\" media-type=\"text/css\"/>"
      "</manifest><spine><itemref idref=\"c\"/></spine></package>";
  const std::string book = ZipArchiveBytes(
      {{"mimetype", "application/epub+zip"},
       {"META-INF/container.xml",
        "<container><rootfiles><rootfile full-path=\"EPUB/book.opf\"/></rootfiles></container>"},
       {"EPUB/book.opf", opf},
       {"EPUB/text/ch.xhtml", chapter},
       {"EPUB/css/day.css", "p {color: navy}"},
       {"EPUB/css/night.css", "body {background-color: rgb(20,20,20)}"},
       {"EPUB/css/both.css", "h1 {color: teal}"}});
  TEPUBDocument d;
  d.LoadFromBytes(vyk::THtBytes(book.begin(), book.end()));
  const String html = d.GetHTML();
  EXPECT_NE(html.find(u"p {color: navy}"), String::npos);
  EXPECT_NE(html.find(u"h1 {color: teal}"), String::npos);
  EXPECT_EQ(html.find(u"rgb(20,20,20)"), String::npos);
  EXPECT_NE(html.find(u"Words"), String::npos);
}

TEST(EPUBDocument, TextMode) {
  const auto d = Load("epub2.epub", true);
  const String text = d->AsText(nullptr);
  const size_t one = text.find(u"Chapter one"), two = text.find(u"Chapter two");
  ASSERT_NE(one, String::npos);
  ASSERT_NE(two, String::npos);
  EXPECT_LT(one, two);
  EXPECT_EQ(text.find(u"<"), String::npos);
  // OnText is asked after each document; false ends with no text.
  TEPUBDocument asked;
  asked.LoadFromFile(platform::Utf8ToString(Fixture("epub2.epub").string()));
  asked.Html.Clear();
  int calls = 0;
  EXPECT_EQ(asked.AsText([&](vyk::TObject*, vyk::TFastString&) { return ++calls < 1; }), u"");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(TEPUBDocument::ClassInfo.HasTextMode());
  EXPECT_FALSE(TEPUBDocument::ClassInfo.HasFixedLayout());
  vyk::TEPUBConverterInt converter;
  EXPECT_EQ(converter.DocumentClass(), &TEPUBDocument::ClassInfo);
}

}  // namespace
}  // namespace tests::office
