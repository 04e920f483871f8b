// Metafiles given as the document: an EMF and a WMF picture of our own (libuemf),
// named by their extension and without one, each become one page of the picture's own
// size to PDF and the picture's svg to HTML. They were read as a page of text to PDF
// (mojibake, exit 0) and refused to HTML ("no converter").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/vyk/htoffice/metafile/MetafileBuilder.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::tests::TempDir;
using ::tests::metafile::Pt;
using ::tests::metafile::Rectl;
using ::tests::metafile::Rgb;
using ::tests::metafile::TBytes;
using ::tests::metafile::TEmf;
using ::tests::metafile::TWmf;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

// 200 x 100 device pixels: a red box and the words "Metafile words" in Arial.
TBytes WordsEmf() {
  TEmf e(Rectl(0, 0, 200, 100));
  e.Brush(1, Rgb(255, 0, 0)).Pen(2, Rgb(255, 0, 0));
  e.Add(U_EMRRECTANGLE_set(Rectl(10, 50, 60, 90)));
  e.Font(3, u"Arial", -16).Add(U_EMRSETBKMODE_set(U_TRANSPARENT)).Add(U_EMRSETTEXTCOLOR_set(Rgb(0, 0, 0)));
  e.Add(U_EMRSETTEXTALIGN_set(U_TA_TOP)).TextW(10, 10, u"Metafile words");
  return e.Bytes();
}

// A placeable WMF, 300 x 160 pixels (96 units to the inch): a green box and "Windows".
TBytes WordsWmf() {
  TWmf w;
  w.Placeable(0, 0, 300, 160, 96).Window(300, 160);
  w.Pen(Rgb(0, 128, 0)).Brush(Rgb(0, 128, 0));
  w.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(10, 60), point16_set(90, 140))));
  w.Add(U_WMRSETBKMODE_set(U_TRANSPARENT)).Add(U_WMRSETTEXTCOLOR_set(Rgb(0, 0, 0)));
  w.Font("Arial", -20).Add(U_WMRSETTEXTALIGN_set(U_TA_TOP)).Add(U_WMRTEXTOUT_set(point16_set(10, 10), (char*)"Windows"));
  return w.Bytes();
}

std::string Trimmed(std::string S) {
  while (!S.empty() && (S.back() == '\n' || S.back() == '\f' || S.back() == ' ')) S.pop_back();
  return S;
}

TEST(MetafileRoad, AMetafileIsOnePageOfItsOwnSize) {
  const struct {
    const char* Name;
    TBytes Bytes;
    const char* PageSize;  // pdfinfo's, in points
    const char* Words;
    int X, Y;  // a pixel inside the box
    std::string Box;  // its colour
  } kCases[] = {
      {"picture.emf", WordsEmf(), "150 x 75 pts", "Metafile words", 30, 70, "\xFF\x00\x00"s},
      {"picture-emf", WordsEmf(), "150 x 75 pts", "Metafile words", 30, 70, "\xFF\x00\x00"s},  // by its bytes
      {"picture.wmf", WordsWmf(), "225 x 120 pts", "Windows", 30, 100, "\x00\x80\x00"s},
      {"picture-wmf", WordsWmf(), "225 x 120 pts", "Windows", 30, 100, "\x00\x80\x00"s},
  };
  const TempDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    ::tests::WriteFileText(dir / c.Name, std::string(c.Bytes.begin(), c.Bytes.end()));
    const fs::path pdf = dir / "out.pdf", html = dir / "out.html";
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(dir / c.Name), U16(pdf))) << platform::StringToUtf8(HtmlToPdfFailure());
    EXPECT_EQ(QpdfProblems(pdf), "");
    EXPECT_EQ(PdfInfoField(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfoField(pdf, "Page size"), c.PageSize);
    EXPECT_EQ(Trimmed(RunTool("pdftotext -enc UTF-8 '" + pdf.string() + "' -")), c.Words);
    // The box is drawn: a pixel inside it is the box's colour.
    const std::string ppm = RunTool("pdftoppm -r 96 -singlefile -x " + std::to_string(c.X) + " -y " +
                                    std::to_string(c.Y) + " -W 1 -H 1 '" + pdf.string() + "'");
    ASSERT_GE(ppm.size(), 3u);
    EXPECT_EQ(ppm.substr(ppm.size() - 3), c.Box);
    ASSERT_TRUE(ConvertDocumentToHTML(U16(dir / c.Name), U16(html)));
    const std::string page = ::tests::ReadFileText(html);
    EXPECT_NE(page.find("<doc-section margins=\"0 0 0 0\" size=\""), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
  }
}

TEST(MetafileRoad, ADamagedMetafileIsRefusedOnBothRoads) {
  TBytes bytes = WordsEmf();
  bytes.resize(60);  // the header's first bytes only
  const TempDir dir;
  ::tests::WriteFileText(dir / "cut.emf", std::string(bytes.begin(), bytes.end()));
  EXPECT_FALSE(conversion::HtmlToPdfProc(U16(dir / "cut.emf"), U16(dir / "cut.pdf")));
  EXPECT_FALSE(fs::exists(dir / "cut.pdf"));
  const std::string cause = platform::StringToUtf8(HtmlToPdfFailure());
  EXPECT_NE(cause.find("The metafile is damaged"), std::string::npos) << cause;
  EXPECT_FALSE(ConvertDocumentToHTML(U16(dir / "cut.emf"), U16(dir / "cut.html")));
  EXPECT_EQ(platform::StringToUtf8(HtmlToPdfFailure()), cause);
}

}  // namespace
}  // namespace tarnel::tests
