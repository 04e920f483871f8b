// A reader's inline pictures held once each by name: which data URIs become names, the
// bytes a name answers, and a reader's HTML converted to the same PDF pages as the same
// markup read as a file (whose data URIs the layout decodes itself).
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/xWeb.h"
#include "tarnel/ReaderPictures.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/HTMLContainer.h"
#include "vyk/htutils/Digests.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

// Exercises the swap of inline base64 pictures for numbered names, first on literal markup and
// then through a whole PDF conversion. The unit tests hand HTML to Intern, compare the rewritten
// text, and ask Count and Find what was kept. The conversion test registers a reader that returns
// fixed markup, converts that and an HTML file with the same markup, and compares the two PDFs by
// image listing and by rendered pixels. The registry the reader goes into outlives the test, so
// the fixture puts it back afterwards.
String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// Goes through the library's own encoder, which takes bytes and gives a platform string. The
// result is turned back to UTF-8 so that it can be joined to the std::string markup below.
std::string Base64Of(const std::string& Bytes) {
  return platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(Bytes.begin(), Bytes.end())));
}

// "QUJD" is the base64 of "ABC", "WFla" of "XYZ".
TEST(ReaderPictures, PictureReferencesBecomeNamesAndEverythingElseStays) {
  // Each entry pairs the input with the expected output, and equal sides mean the markup must come
  // back untouched. In the second entry a PNG and a JPEG reference with the same data both become
  // picture 0, so the media type does not make a picture distinct.
  struct TCase {
    std::u16string_view Html, Interned;
  } cases[] = {
      {u"<img src=\"data:image/png;base64,QUJD\">", u"<img src=\"tessivo-picture:0\">"},
      {u"<img src='data:image/png;base64,QUJD'><img src=data:image/jpeg;base64,QUJD >",
       u"<img src='tessivo-picture:0'><img src=tessivo-picture:0 >"},
      {u"<div style=\"background-image:url(&quot;data:image/png;base64,QUJD&quot;)\"></div>",
       u"<div style=\"background-image:url(&quot;tessivo-picture:0&quot;)\"></div>"},
      {u"<style>a{background:url(data:image/png;base64,QUJD)} b{background:url('data:image/gif;base64,WFla')}</style>",
       u"<style>a{background:url(tessivo-picture:0)} b{background:url('tessivo-picture:1')}</style>"},
      {u"<svg><image xlink:href=\"data:image/png;base64,WFla\"/></svg>",
       u"<svg><image xlink:href=\"tessivo-picture:0\"/></svg>"},
      // Text, comments, other attributes, other media types, non-base64 data and data
      // that decode to nothing stay as written.
      {u"<p>src=\"data:image/png;base64,QUJD\"</p>", u"<p>src=\"data:image/png;base64,QUJD\"</p>"},
      {u"<!-- <img src=\"data:image/png;base64,QUJD\"> -->", u"<!-- <img src=\"data:image/png;base64,QUJD\"> -->"},
      {u"<img alt=\"data:image/png;base64,QUJD\">", u"<img alt=\"data:image/png;base64,QUJD\">"},
      {u"<style>@font-face{src:url(data:font/ttf;base64,QUJD)}</style>",
       u"<style>@font-face{src:url(data:font/ttf;base64,QUJD)}</style>"},
      {u"<img src=\"data:image/svg+xml;utf8,<svg/>\">", u"<img src=\"data:image/svg+xml;utf8,<svg/>\">"},
      {u"<img src=\"data:image/png;base64,QU%4AD\">", u"<img src=\"data:image/png;base64,QU%4AD\">"},
      {u"<img src=\"data:image/png;base64,\">", u"<img src=\"data:image/png;base64,\">"},
      {u"<img src=\"data:image/png;base64,====\">", u"<img src=\"data:image/png;base64,====\">"},
      {u"a < b <img src=\"data:image/png;base64,QUJD\"", u"a < b <img src=\"tessivo-picture:0\""},
  };
  for (const TCase& c : cases) {
    // A fresh object for each case, because numbering runs on within one object. With a shared one
    // the SVG case would not get picture 0: its "WFla" would already have been numbered 1 by the
    // style sheet case.
    TReaderPictures pictures;
    EXPECT_EQ(pictures.Intern(String(c.Html)), c.Interned) << platform::StringToUtf8(String(c.Html));
  }
}

TEST(ReaderPictures, DataThatBeginAsEarlierDataDoArePicturesOfTheirOwn) {
  TReaderPictures pictures;
  // "QUJD" decodes to the three bytes ABC and "QUJDRA==" to the four bytes ABCD, so the first text
  // is a prefix of the second. The pair is given twice to show that each is found again under its
  // own number once both are held.
  EXPECT_EQ(pictures.Intern(u"<img src=\"data:image/png;base64,QUJD\"><img src=\"data:image/png;base64,QUJDRA==\">"
                            u"<img src=\"data:image/png;base64,QUJD\"><img src=\"data:image/png;base64,QUJDRA==\">"),
            u"<img src=\"tessivo-picture:0\"><img src=\"tessivo-picture:1\"><img src=\"tessivo-picture:0\">"
            u"<img src=\"tessivo-picture:1\">");
  // Four references but two pictures. This has to stop the test on failure, since the next line
  // dereferences what Find returns.
  ASSERT_EQ(pictures.Count(), 2u);
  EXPECT_EQ(*pictures.Find(u"tessivo-picture:1"), (vyk::THtBytes{'A', 'B', 'C', 'D'}));
}

TEST(ReaderPictures, TheSameDataAreHeldOnceAndNamesAnswerTheirBytes) {
  TReaderPictures pictures;
  // The first and third references carry the same data in different places, an img source and a
  // url() in a style attribute, and must share the name 0.
  const String html = pictures.Intern(
      u"<img src=\"data:image/png;base64,QUJD\"><img src=\"data:image/png;base64,WFla\">"
      u"<p style=\"background:url(data:image/png;base64,QUJD)\">x</p>");
  EXPECT_EQ(html, u"<img src=\"tessivo-picture:0\"><img src=\"tessivo-picture:1\">"
                  u"<p style=\"background:url(tessivo-picture:0)\">x</p>");
  ASSERT_EQ(pictures.Count(), 2u);
  const vyk::THtBytes abc{'A', 'B', 'C'}, xyz{'X', 'Y', 'Z'};
  // Find returns a null pointer for a name it does not hold, so this is checked before the result
  // is dereferenced.
  ASSERT_NE(pictures.Find(u"tessivo-picture:0"), nullptr);
  EXPECT_EQ(*pictures.Find(u"tessivo-picture:0"), abc);
  EXPECT_EQ(*pictures.Find(u"tessivo-picture:1"), xyz);
  // Near misses that must find nothing: the number one past the last picture, no number, a number
  // with a letter after it, a number too large for 32 bits, another prefix, and a data URI whose
  // bytes are in fact held under a name.
  for (const char16_t* other : {u"tessivo-picture:2", u"tessivo-picture:", u"tessivo-picture:0x",
                                u"tessivo-picture:99999999999", u"picture:0", u"data:image/png;base64,QUJD"})
    EXPECT_EQ(pictures.Find(other), nullptr) << platform::StringToUtf8(other);
}

// A reader whose output does not depend on its input: both HTML methods ignore their arguments and
// return the string given at construction. The test can thus put chosen markup on the reader's
// path whatever the source file holds.
class TFixedReader : public vyk::IHtDocumentConverter {
 public:
  explicit TFixedReader(String AHtml) : Html(std::move(AHtml)) {}
  String FiletoHTML(const String&, const vyk::THtPasswordEvent&) override { return Html; }
  String StreamtoHTML(platform::TStream&, const vyk::THtPasswordEvent&) override { return Html; }
  String StreamtoText(platform::TStream&, const vyk::THtPasswordEvent&, const vyk::THtTextCallback&) override {
    return {};
  }
  const vyk::THtClassInfo* DocumentClass() override { return &vyk::THTMLContainer::ClassInfo; }
  String Html;
};

class TReaderPicturesRoad : public ::testing::Test {
 protected:
  // Registering a converter changes state outside the fixture. Without this the "xpic" reader
  // would still be registered when later tests in the same process run.
  void TearDown() override { vyk::RestoreStartupRegistry(); }
  TempDir Dir;
};

// A picture repeated on every page, as an img, a background and an SVG image, draws the
// same pages through the names as the layout draws from the data URIs of a file.
TEST_F(TReaderPicturesRoad, RepeatedPicturesDrawTheSamePagesAsTheirDataUris) {
  const std::string png = Base64Of(::tests::ReadFileText(::tests::DataDir() / "images" / "rgba.png"));
  const std::string jpg = Base64Of(::tests::ReadFileText(::tests::DataDir() / "images" / "rgb.jpg"));
  // The JPEG is written once, in a class rule that the div on each page uses, while the PNG is
  // written out twice per page.
  std::string markup = "<style>.b{background:url(data:image/jpeg;base64," + jpg +
                       ") no-repeat;background-size:60px 40px;width:60px;height:40px}</style>";
  // The first div has no page break, as page 0 tests false; the other two start a new page each,
  // which gives the three pages checked below.
  for (int page = 0; page < 3; ++page)
    markup += std::string(page ? "<div style=\"page-break-before:always\">" : "<div>") + "<p>Slide " + std::to_string(page + 1) +
              "</p><img style=\"width:80px;height:80px\" src=\"data:image/png;base64," + png +
              "\"><div class=\"b\"></div><svg width=\"50\" height=\"50\"><image width=\"50\" height=\"50\" "
              "xlink:href=\"data:image/png;base64," + png + "\"/></svg></div>";
  vyk::THtDocumentConverter::RegisterConverter(u"XPIC", u"*.xpic", u"Test reader",
                                               std::make_shared<TFixedReader>(platform::Utf8ToString(markup)));
  ::tests::WriteFileText(Dir / "deck.xpic", "anything");
  ::tests::WriteFileText(Dir / "deck.html", markup);
  // Both files lead to the same markup, but this one gets it from the registered reader and the
  // next from the HTML file itself. The registration above must therefore come first.
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Dir / "deck.xpic"), U16(Dir / "named.pdf")));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Dir / "deck.html"), U16(Dir / "inline.pdf")));
  EXPECT_EQ(QpdfProblems(Dir / "named.pdf"), "");
  EXPECT_EQ(PdfInfoField(Dir / "named.pdf", "Pages"), "3");
  // The listing has a row for each image with its page, size and encoding, so equal text means
  // that both files hold their images in the same way.
  const std::string named = RunTool("pdfimages -list '" + (Dir / "named.pdf").string() + "'");
  EXPECT_EQ(named, RunTool("pdfimages -list '" + (Dir / "inline.pdf").string() + "'"));
  // Keeps the equality above from passing on two PDFs that have lost their pictures, whose
  // listings would also agree.
  EXPECT_GE(ImageCount(Dir / "named.pdf"), 3u) << named;
  EXPECT_EQ(PdfInfoField(Dir / "inline.pdf", "Pages"), "3");
  // pdftoppm adds the page number to the given root, so "named" yields named-1.png to named-3.png,
  // the endings the loop below uses.
  RunTool("pdftoppm -png -r 60 '" + (Dir / "named.pdf").string() + "' '" + (Dir / "named").string() + "'");
  RunTool("pdftoppm -png -r 60 '" + (Dir / "inline.pdf").string() + "' '" + (Dir / "inline").string() + "'");
  for (const char* page : {"-1.png", "-2.png", "-3.png"}) {
    const std::vector<uint8_t> a = PngRgb(Dir / ("named" + std::string(page)));
    // Two pages that could not be read might both come back empty and compare equal, so the first
    // must have pixels.
    ASSERT_FALSE(a.empty()) << page;
    EXPECT_EQ(a, PngRgb(Dir / ("inline" + std::string(page)))) << page;
  }
}

}  // namespace
}  // namespace tarnel::tests
