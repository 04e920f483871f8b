// The road from every registered reader to PDF and HTML: how the driver chooses a
// source's format, a TIFF picture converted to a PDF with one image per page, reader
// output that reads nothing outside itself, a reader's failure, and the installed HTML
// manuals written as HTML and, without their extension, converted through the format
// qualifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "conversion/xWeb.h"
#include "platform/rtl/BinaryStream.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htcanvas/ConverterRegistrySupport.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"
#include "vyk/htmlpars/Charsets.h"
#include "vyk/htoffice/BaseConverter.h"
#include "vyk/htoffice/HTMLContainer.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htutils/Digests.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;
using vyk::THtDocumentConverter;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// A PNG of 2 x 2 red pixels.
std::string RedPng() { return ::tests::ReadFileText(::tests::DataDir() / "images" / "rgb.png"); }

// A reader registered under a file type of the tests: its HTML is given, or it fails.
class TFixedConverter : public vyk::IHtDocumentConverter {
 public:
  explicit TFixedConverter(String AHtml, bool AFail = false) : Html(std::move(AHtml)), Fail(AFail) {}
  String FiletoHTML(const String&, const vyk::THtPasswordEvent&) override {
    if (Fail) throw vyk::EHtOfficeFileCorrupted(std::string_view("The test reader found damage"));
    return Html;
  }
  String StreamtoHTML(platform::TStream&, const vyk::THtPasswordEvent&) override { return Html; }
  String StreamtoText(platform::TStream&, const vyk::THtPasswordEvent&, const vyk::THtTextCallback&) override {
    return {};
  }
  const vyk::THtClassInfo* DocumentClass() override { return &vyk::THTMLContainer::ClassInfo; }
  String Html;
  bool Fail;
};

class TReaderRoad : public ::testing::Test {
 protected:
  void TearDown() override { vyk::RestoreStartupRegistry(); }
  TempDir Dir;
};

TEST_F(TReaderRoad, TheFormatIsTheRegisteredExtensionElseTheQualifiers) {
  const auto file = [&](const std::string& Name, std::string_view Bytes) {
    ::tests::WriteFileText(Dir / Name, Bytes);
    return U16(Dir / Name);
  };
  const struct {
    std::string Name;
    std::string Bytes;
    const char* Format;
    bool AsHtml;
  } kCases[] = {
      {"scan.tif", "II*\0", "tif", false},
      {"scan.TIFF", "II*\0", "TIFF", false},
      {"page.htm", "<p>x</p>", "htm", true},
      {"page.Html", "%PDF-1.4 not really", "Html", true},
      // No converter under the extension: the first bytes decide.
      {"paper.bin", "%PDF-1.4\n", "PDF", false},  // the PDF reader's
      {"noextension", "<!DOCTYPE html><p>x</p>", "HTML", true},
      {"notes.txt", "plain words", "txt", false},
      {"marked", "\xEF\xBB\xBFplain words", "TXT", false},  // named text by its mark, for the text reader
      {"pict.data", "", "", true},
  };
  for (const auto& c : kCases) {
    const String name = file(c.Name, c.Bytes);
    const String format = SourceFormat(name);
    EXPECT_EQ(platform::StringToUtf8(format), c.Format) << c.Name;
    EXPECT_EQ(LoadsAsHtml(format), c.AsHtml) << c.Name;
  }
  EXPECT_EQ(SourceFormat(U16(Dir / "missing.xyz")), u"");
}

TEST_F(TReaderRoad, ATwoPageTiffBecomesAPdfWithTwoImages) {
  const fs::path src = ::tests::DataDir() / "office" / "two-pages.tif", out = Dir / "two.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(src), U16(out)));
  EXPECT_EQ(QpdfProblems(out), "");
  EXPECT_EQ(ImageCount(out), 2u);
  std::istringstream list(RunTool("pdfimages -list '" + out.string() + "'"));
  std::string rows((std::istreambuf_iterator<char>(list)), {});
  EXPECT_NE(rows.find("40    30"), std::string::npos) << rows;
  EXPECT_NE(rows.find("20    10"), std::string::npos) << rows;
  // And as HTML: the reader's styles, then one picture per page.
  ASSERT_TRUE(ConvertDocumentToHTML(U16(src), U16(Dir / "two.html")));
  const std::string html = ::tests::ReadFileText(Dir / "two.html");
  EXPECT_TRUE(html.starts_with("\xEF\xBB\xBF<style>body {text-align: center;}")) << html.substr(0, 80);
  size_t pictures = 0;
  for (size_t at = 0; (at = html.find("data:image/png;base64,", at)) != std::string::npos; ++at) ++pictures;
  EXPECT_EQ(pictures, 2u);
}

// The document made of a reader's HTML reads no file, near or far, and no address: only
// its embedded pictures reach the PDF. The same markup as an HTML file keeps the rule of
// its folder.
TEST_F(TReaderRoad, ReaderOutputReadsNothingOutsideItself) {
  fs::create_directories(Dir / "docs");
  ::tests::WriteFileText(Dir / "red.png", RedPng());
  ::tests::WriteFileText(Dir / "docs" / "near.png", RedPng());
  const std::string png = RedPng();
  const std::string png64 = platform::StringToUtf8(vyk::HtBase64Encode(vyk::THtBytes(png.begin(), png.end())));
  const std::string markup = "<p>Reader words</p><img src=\"file://" + (Dir / "red.png").string() +
                             "\"><img src=\"../red.png\"><img src=\"near.png\"><img src=\"http://127.0.0.1:9/x.png\">"
                             "<link rel=\"stylesheet\" href=\"file:///etc/hostname\">"
                             "<img src=\"data:image/png;base64," + png64 + "\">";
  THtDocumentConverter::RegisterConverter(u"XRD", u"*.xrd", u"Test reader",
                                          std::make_shared<TFixedConverter>(platform::Utf8ToString(markup)));
  ::tests::WriteFileText(Dir / "docs" / "a.xrd", "anything");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Dir / "docs" / "a.xrd"), U16(Dir / "reader.pdf")));
  EXPECT_EQ(ImageCount(Dir / "reader.pdf"), 1u);
  EXPECT_NE(RunTool("pdftotext '" + (Dir / "reader.pdf").string() + "' -").find("Reader words"), std::string::npos);
  ::tests::WriteFileText(Dir / "docs" / "a.html", markup);
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Dir / "docs" / "a.html"), U16(Dir / "page.pdf")));
  EXPECT_EQ(ImageCount(Dir / "page.pdf"), 2u);  // near.png and the embedded one
}

TEST_F(TReaderRoad, AReadersFailureFailsTheConversion) {
  THtDocumentConverter::RegisterConverter(u"XBAD", u"*.xbad", u"Failing reader",
                                          std::make_shared<TFixedConverter>(u"", true));
  ::tests::WriteFileText(Dir / "a.xbad", "anything");
  EXPECT_THROW(ConvertHTMLToPDF(U16(Dir / "a.xbad"), U16(Dir / "a.pdf"), false, false, nullptr),
               vyk::EHtOfficeFileCorrupted);
  EXPECT_FALSE(conversion::HtmlToPdfProc(U16(Dir / "a.xbad"), U16(Dir / "a.pdf")));
  EXPECT_FALSE(fs::exists(Dir / "a.pdf"));
  EXPECT_FALSE(ConvertDocumentToHTML(U16(Dir / "a.xbad"), U16(Dir / "a.html")));
  EXPECT_FALSE(fs::exists(Dir / "a.html"));
  EXPECT_EQ(HtmlToPdfFailure(), u"The test reader found damage");
  // A format no converter reads: no cause is kept, not even the last conversion's.
  ::tests::WriteFileText(Dir / "notes.xyz", "words");
  EXPECT_FALSE(ConvertDocumentToHTML(U16(Dir / "notes.xyz"), U16(Dir / "notes.html")));
  EXPECT_FALSE(fs::exists(Dir / "notes.html"));
  EXPECT_EQ(HtmlToPdfFailure(), u"");
}

// Encrypted and damaged files of the office readers are refused on both roads with
// the reader's own error.
TEST_F(TReaderRoad, BothRoadsKeepTheOfficeReadersError) {
  struct TCase {
    fs::path Source;
    const char* Name;
    const char* Cause;
  };
  const fs::path data = ::tests::DataDir();
  const TCase cases[] = {
      {data / "fuzz" / "doc" / "encrypted", "encrypted.doc", "File is encrypted"},
      {data / "fuzz" / "doc" / "no-word-stream", "no-word-stream.doc", "DirEntry WordDocument not found"},
      {data / "office" / "xls" / "workbook-password.xls", "workbook-password.xls", "File is password protected"},
      {data / "office" / "sxc" / "encrypted.sxc", "encrypted.sxc", "File is password protected"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path source = Dir / c.Name, html = Dir / "out.html", pdf = Dir / "out.pdf";
    fs::copy_file(c.Source, source, fs::copy_options::overwrite_existing);
    EXPECT_FALSE(ConvertDocumentToHTML(U16(source), U16(html)));
    EXPECT_FALSE(fs::exists(html));
    const std::string toHtml = platform::StringToUtf8(HtmlToPdfFailure());
    EXPECT_NE(toHtml.find(c.Cause), std::string::npos) << toHtml;
    EXPECT_FALSE(HtmlToPdfEntry(U16(source), U16(pdf)));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(platform::StringToUtf8(HtmlToPdfFailure()), toHtml);
  }
}

// An HTML file's bytes are decoded once, the same way, whichever road it takes: the PDF
// road read unmarked UTF-8 in the ANSI code page ("cafÃ©") where the HTML road read it as
// UTF-8.
TEST_F(TReaderRoad, BothRoadsDecodeAnHtmlFileAlike) {
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Text;  // as UTF-8
  } kCases[] = {
      {"unmarked-utf8.html", "<p>caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87</p>", "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"},
      {"marked-utf8.html", "\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "caf\xC3\xA9"},
      {"meta-1251.html", "<meta charset=\"windows-1251\"><p>\xEF\xF0\xE8\xE2\xE5\xF2</p>",
       "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      // Not UTF-8 and nothing declared: the ANSI code page.
      {"ansi.html", "<p>caf\xE9 na\xEFve</p>", "caf\xC3\xA9 na\xC3\xAFve"},
      {"utf16.html", std::string("\xFF\xFE<\0p\0>\0\xE9\0<\0/\0p\0>\0", 18), "\xC3\xA9"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    ::tests::WriteFileText(Dir / c.Name, c.Bytes);
    const fs::path pdf = Dir / "out.pdf", html = Dir / "out.html";
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(Dir / c.Name), U16(pdf)));
    std::string printed = RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\f')) printed.pop_back();
    EXPECT_EQ(printed, c.Text);
    ASSERT_TRUE(ConvertDocumentToHTML(U16(Dir / c.Name), U16(html)));
    EXPECT_NE(::tests::ReadFileText(html).find(std::string(">") + c.Text + "<"), std::string::npos);
  }
}

// A file no reader takes is a page only when it is text: a picture or an archive without
// a reader printed its bytes as mojibake (exit 0) to PDF and was refused to HTML.
TEST_F(TReaderRoad, BytesNoReaderTakesAreRefusedUnlessTheyAreText) {
  const std::string png = RedPng();
  const struct {
    const char* Name;
    std::string Bytes;
    bool Converts;
  } kCases[] = {
      {"picture.png", png, false},
      {"picture", png, false},
      {"zeros.dat", std::string(64, '\0'), false},
      {"notes", "plain words, no extension", true},
      {"utf16", std::string("\xFF\xFEw\0o\0r\0d\0", 10), true},
      {"bare-utf16", std::string("w\0o\0r\0d\0", 8), true},
      // A page named so is read as one whatever its bytes.
      {"odd.html", std::string("<p>a\0b</p>", 11), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    ::tests::WriteFileText(Dir / c.Name, c.Bytes);
    fs::remove(Dir / "out.pdf");
    EXPECT_EQ(HtmlToPdfEntry(U16(Dir / c.Name), U16(Dir / "out.pdf")), c.Converts);
    EXPECT_EQ(fs::exists(Dir / "out.pdf"), c.Converts);
    if (!c.Converts) {
      EXPECT_NE(platform::StringToUtf8(HtmlToPdfFailure()).find("no page of text"), std::string::npos);
      EXPECT_FALSE(ConvertDocumentToHTML(U16(Dir / c.Name), U16(Dir / "out.html")));
    }
  }
}

TEST_F(TReaderRoad, RightToLeftTextOfTheReadersHtml) {
  EXPECT_TRUE(TextHasRtlText(u"<p>\u05E9\u05DC</p>"));
  EXPECT_FALSE(TextHasRtlText(u"a\u0628c"));
  EXPECT_FALSE(TextHasRtlText(u"\u0628 \u0628"));
  EXPECT_TRUE(TextHasRtlText(u"\uFEF1\uFEF2"));
  EXPECT_FALSE(TextHasRtlText(u""));
}

// Every installed manual becomes the input text after the HTML reader's style element.
TEST(ReaderRoadManuals, InstalledManualsBecomeTheirTextAfterTheStyleElement) {
  const std::vector<fs::path> files = vyk::tests::InstalledManuals(4 * 1024 * 1024);
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  const TempDir dir;
  size_t converted = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const fs::path out = dir / "out.html";
    ASSERT_TRUE(ConvertDocumentToHTML(U16(file), U16(out)));
    const std::string bytes = ::tests::ReadFileText(file);
    const std::string expected =
        "\xEF\xBB\xBF<style>body {background: white}</style>" + platform::StringToUtf8(vyk::HtDecodeHtmlBytes(bytes));
    ASSERT_EQ(::tests::ReadFileText(out), expected);
    ++converted;
  }
  EXPECT_EQ(converted, files.size());
}

// Without its extension a manual is named by its first bytes, and converts as the named
// file does.
TEST(ReaderRoadManuals, ManualsWithoutTheirExtensionConvertAsTheNamedFile) {
  const std::vector<fs::path> files = vyk::tests::InstalledManualSample(128 * 1024, 6);
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const TempDir dir;
    const std::string bytes = ::tests::ReadFileText(file);
    ::tests::WriteFileText(dir / "manual.html", bytes);
    ::tests::WriteFileText(dir / "manual", bytes);
    const std::string format = platform::StringToUtf8(SourceFormat(U16(dir / "manual")));
    EXPECT_TRUE(format == "HTML" || format.empty()) << format;
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "manual.html"), U16(dir / "named.pdf")));
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / "manual"), U16(dir / "bare.pdf")));
    const std::string named = RunTool("pdftotext '" + (dir / "named.pdf").string() + "' -");
    EXPECT_GT(named.size(), 20u);
    EXPECT_EQ(RunTool("pdftotext '" + (dir / "bare.pdf").string() + "' -"), named);
  }
}

}  // namespace
}  // namespace tarnel::tests
