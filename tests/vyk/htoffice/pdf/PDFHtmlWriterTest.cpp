// The PDF reader's HTML written page by page: the UTF-8 writer under it, and the
// document's pages, classes and web fonts beside those of the one-string output on
// small files, on the corpus and on the installed manuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/BinaryStream.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "tests/vyk/htoffice/pdf/PDFFileBuilder.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htfonts/GlyphNames.h"
#include "vyk/htfonts/OTFFontHeaderTable.h"
#include "vyk/htoffice/HtmlLimits.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFFontStream.h"
#include "vyk/htoffice/pdf/PDFHtmlWriter.h"
#include "vyk/htoffice/pdf/PDFTextStrings.h"

namespace tests::pdf {
namespace {

using namespace vyk;

std::string Utf8Of(const std::vector<std::u16string>& Pieces) {
  platform::TMemoryStream stream;
  TUtf8StreamWriter writer(stream);
  for (const std::u16string& piece : Pieces) writer.Write(piece);
  writer.Flush();
  EXPECT_EQ(writer.BytesWritten(), static_cast<int64_t>(stream.Bytes().size()));
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

TEST(PDFHtmlWriter, TheUtf8WriterGivesTheBytesOfTheJoinedText) {
  const std::u16string big(200000, u'\u00E9');
  const std::vector<std::vector<std::u16string>> cases = {
      {u"plain ascii", u"", u" and more"},
      {u"\u00E9t\u00E9 \u4E2D"},
      // A pair cut between two pieces is one character.
      {u"a\xD83D", u"\xDE00" u"b"},
      // A high surrogate before a piece that does not go on with a low one, and at the end.
      {u"a\xD83D", u"b"},
      {u"a", u"\xD83D"},
      {u"\xDE00 lone low"},
      {u"\xD83D", u"", u"\xDE00"},
      // Longer than the buffer, with a pair across the writer's slices.
      {big + u"\xD83D\xDE00" + big},
  };
  for (const auto& pieces : cases) {
    std::u16string joined;
    for (const std::u16string& piece : pieces) joined += piece;
    EXPECT_EQ(Utf8Of(pieces), platform::StringToUtf8(joined)) << platform::StringToUtf8(joined).substr(0, 40);
  }
  EXPECT_EQ(Utf8Of({u"x\xD83D", u"\xDE00"}), "x\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Of({u"x\xD83D"}), "x\xEF\xBF\xBD");
}

// Raw bytes keep their place among the text, also when longer than the buffer (written
// straight through) or when they would overfill it.
TEST(PDFHtmlWriter, RawBytesKeepTheirPlaceAmongTheText) {
  const std::string raw(100000, 'b'), part(40000, 'c');
  platform::TMemoryStream stream;
  TUtf8StreamWriter writer(stream);
  writer.Write(u"a\u00E9");
  writer.WriteRaw(raw);
  writer.Write(std::u16string(30000, u'd'));
  writer.WriteRaw(part);
  writer.WriteRaw(part);
  writer.Write(u"z");
  writer.Flush();
  const std::string expected = "a\xC3\xA9" + raw + std::string(30000, 'd') + part + part + "z";
  EXPECT_EQ(writer.BytesWritten(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), expected);
}

// The output cut into the text of its style elements between pages and the rest
// (the pages keep the style elements of their drawings). Such an element opens the
// document or follows a page, and a page or the end follows it.
struct TSplitHtml {
  std::string Styles;
  std::string Pages;
  int Elements = 0;
};

TSplitHtml Split(const std::string& Html) {
  TSplitHtml out;
  size_t at = 0;
  const auto take = [&](size_t Open) {
    const size_t close = Html.find("</style>", Open);
    if (close == std::string::npos) return false;
    const size_t after = close + 8;
    if (after != Html.size() && Html.compare(after, 12, "<doc-section") != 0) return false;
    out.Pages += Html.substr(at, Open - at);
    out.Styles += Html.substr(Open + 7, close - Open - 7);
    ++out.Elements;
    at = after;
    return true;
  };
  if (Html.compare(0, 7, "<style>") == 0) take(0);
  for (size_t end = Html.find("\r\n</div><style>", at); end != std::string::npos;
       end = Html.find("\r\n</div><style>", std::max(at, end + 1)))
    take(end + 8);
  out.Pages += Html.substr(at);
  return out;
}

std::map<std::string, int> Rules(const std::string& Styles) {
  std::map<std::string, int> rules;
  for (size_t at = 0; at < Styles.size();) {
    size_t end = Styles.find("\r\n", at);
    if (end == std::string::npos) end = Styles.size();
    ++rules[Styles.substr(at, end - at)];
    at = end + 2;
  }
  return rules;
}

std::string Streamed(TPDFDocument& Document) {
  platform::TMemoryStream stream;
  Document.SaveStyledHTML(stream);
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

int64_t FixedClock() { return 3'000'000'000; }

class PDFHtmlStream : public ::testing::Test {
 protected:
  void SetUp() override { TOTFFontHeaderTable::SetClock(FixedClock); }
  void TearDown() override {
    TOTFFontHeaderTable::SetClock(nullptr);
    PdfEarlyStopLimit = 0;
    MaxHtmlLength = kDefaultMaxHtmlLength;
  }
};

// Every class and web font a page uses is written before the page.
void ExpectRulesBeforeUse(const std::string& Html) {
  std::map<std::string, size_t> defined;
  for (size_t at = Html.find("<style>"); at != std::string::npos; at = Html.find("<style>", at + 1)) {
    const size_t close = Html.find("</style>", at);
    for (size_t c = Html.find(".f", at); c != std::string::npos && c < close; c = Html.find(".f", c + 1)) {
      size_t d = c + 2;
      while (d < close && Html[d] >= '0' && Html[d] <= '9') ++d;
      if (d > c + 2 && d < close && Html[d] == '{') defined.emplace(Html.substr(c + 1, d - c - 1), c);
    }
  }
  for (size_t use = Html.find(" class=\"f"); use != std::string::npos; use = Html.find(" class=\"f", use + 1)) {
    const size_t end = Html.find_first_of(" \"", use + 8);
    const std::string name = Html.substr(use + 8, end - use - 8);
    const auto it = defined.find(name);
    ASSERT_TRUE(it != defined.end()) << name;
    EXPECT_LT(it->second, use) << name;
  }
  for (size_t face = Html.find("@font-face {font-family: '"); face != std::string::npos;
       face = Html.find("@font-face {font-family: '", face + 1)) {
    const size_t from = face + 26;
    const std::string family = Html.substr(from, Html.find('\'', from) - from);
    const size_t use = Html.find("font-family:'" + family + "'");
    if (use != std::string::npos) {
      EXPECT_LT(face, use) << family;
    }
  }
}

// The streamed output holds GetStyledHTML's pages byte for byte and its rules, each
// once; one page, or none, gives the same bytes.
void ExpectSameAsString(const THtBytes& Data) {
  TPDFDocument streamed, whole;
  try {
    streamed.LoadFromBytes(Data);
    whole.LoadFromBytes(Data);
  } catch (const EHtOfficeFileCorrupted&) {
    return;
  } catch (const EHtOfficeFileEncrypted&) {
    return;
  }
  std::string stream, string;
  try {
    stream = Streamed(streamed);
  } catch (const EHtOfficeTooLarge&) {
    EXPECT_THROW(whole.GetStyledHTML(), EHtOfficeTooLarge);
    return;
  }
  string = platform::StringToUtf8(whole.GetStyledHTML());
  if (streamed.PageCount() <= 1) {
    EXPECT_EQ(stream, string);
    return;
  }
  const TSplitHtml a = Split(stream), b = Split(string);
  EXPECT_EQ(b.Elements, 1);
  EXPECT_GE(a.Elements, 1);
  EXPECT_EQ(a.Pages, b.Pages);
  EXPECT_EQ(Rules(a.Styles), Rules(b.Styles));
  EXPECT_EQ(stream.substr(0, 7), "<style>");
  ExpectRulesBeforeUse(stream);
}

TEST_F(PDFHtmlStream, NoPagesAndOnePageGiveTheStringsBytes) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog >>");
  ExpectSameAsString(Bytes(b.Finish()));
  ExpectSameAsString(Bytes(SimplePdf({"/MediaBox [0 0 612 792]"})));
}

TEST_F(PDFHtmlStream, EveryCorpusFileAndManualGivesTheStringsPagesAndRules) {
  const std::vector<std::filesystem::path> files = RealPdfFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << PdfCorpusDir();
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto data = ReadPdfFile(file);
    ASSERT_TRUE(data);
    ExpectSameAsString(*data);
  }
}

TEST_F(PDFHtmlStream, ThePagesBringTheirFontsAndClasses) {
  // crc-doc's fonts come page by page: its second page adds rules of its own.
  const auto data = ReadPdfFile("/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz");
  if (!data) GTEST_SKIP() << "no crc-doc manual";
  TPDFDocument doc;
  doc.LoadFromBytes(*data);
  const std::string html = Streamed(doc);
  const TSplitHtml split = Split(html);
  EXPECT_GT(split.Elements, 2);
  const size_t firstPage = html.find("<div class=\"part pdfpage\"");
  const size_t secondStyle = html.find("<style>", firstPage);
  const size_t secondPage = html.find("<div class=\"part pdfpage\"", firstPage + 1);
  ASSERT_NE(secondStyle, std::string::npos);
  EXPECT_LT(secondStyle, secondPage);
  EXPECT_NE(html.find("@font-face", firstPage), std::string::npos);
  ExpectRulesBeforeUse(html);
  // Every program is let go once its rules are out.
  size_t released = 0;
  for (const std::unique_ptr<TPDFFontStream>& program : doc.FFontPrograms) {
    EXPECT_FALSE(program->Loaded());
    released += program->Released();
  }
  EXPECT_GT(released, 5u);
}

TEST_F(PDFHtmlStream, TheLimitsStopTheStreamAsTheyStopTheString) {
  TPdfFileBuilder b;
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int n = 13; n < 33; ++n) kids += std::to_string(n) + " 0 R ";
  b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] >>");
  b.Stream(9, "", "BT /F1 12 Tf 10 10 Td (" + std::string(200, 'x') + ") Tj ET");
  for (int n = 13; n < 33; ++n) b.Obj(n, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>");
  const std::string file = b.Finish();
  const auto doc = OpenPdf(file);
  ASSERT_EQ(doc->PageCount(), 20);
  PdfEarlyStopLimit = 1000;
  platform::TMemoryStream stream;
  try {
    doc->SaveStyledHTML(stream);
    ADD_FAILURE() << "no limit";
  } catch (const EHtOfficeTooLarge& e) {
    EXPECT_STREQ(e.what(), "The document is too large to be converted to HTML: more than 1000 characters");
  }
  EXPECT_EQ(doc->FHtmlLimit, 0);
  // The pages before the limit went out whole; the one that passed it did not.
  const auto pages = [](const std::string& Html) {
    size_t n = 0;
    for (size_t at = Html.find("part pdfpage"); at != std::string::npos; at = Html.find("part pdfpage", at + 1)) ++n;
    return n;
  };
  const std::string written(stream.Bytes().begin(), stream.Bytes().end());
  EXPECT_GE(pages(written), 1u);
  EXPECT_LT(pages(written), 20u);
  EXPECT_EQ(written.substr(written.size() - 6), "</div>");
  PdfEarlyStopLimit = 0;
  EXPECT_EQ(pages(Streamed(*doc)), 20u);
  // The process-wide ceiling a document takes at its load holds over all its pages, as
  // it holds for the string.
  MaxHtmlLength = 2000;
  const auto capped = OpenPdf(file);
  MaxHtmlLength = kDefaultMaxHtmlLength;
  EXPECT_THROW(Streamed(*capped), EHtOfficeTooLarge);
  EXPECT_THROW(capped->GetStyledHTML(), EHtOfficeTooLarge);
  EXPECT_EQ(pages(Streamed(*OpenPdf(file))), 20u);
}


// The glyph tables load for fonts that need glyph names, not for a document: a file
// whose page shows a title and no fonts never holds them, one with Differences does.
TEST(PDFGlyphTables, OnlyFontsThatNeedGlyphNamesLoadThem) {
  const auto file = [](std::string_view Font) {
    TPdfFileBuilder b;
    b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
             ">> >> >>");
    b.Stream(4, "", Font.empty() ? "0 0 m 100 100 l S" : "BT /F1 12 Tf 10 10 Td (A) Tj ET");
    b.Obj(5, Font.empty() ? "<< >>" : Font);
    b.Obj(6, "<< /Title (\x80 Bullet) >>");
    return b.Finish("/Info 6 0 R");
  };
  FreeGlyphTables();
  {
    const auto doc = OpenPdf(file(""));
    EXPECT_EQ(platform::StringToUtf8(doc->Title), "\xE2\x80\xA2 Bullet");
    EXPECT_NE(Streamed(*doc).find("<path"), std::string::npos);
  }
  EXPECT_EQ(AdobeGlyphList, nullptr);
  {
    const auto doc = OpenPdf(file("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                  "/Encoding << /Differences [65 /B] >> >>"));
    EXPECT_NE(Streamed(*doc).find(">B<"), std::string::npos);
  }
  EXPECT_NE(AdobeGlyphList, nullptr);
}

}  // namespace
}  // namespace tests::pdf
