// PDF files on the road to HTML and PDF through the conversion entry: every file of the
// corpus's pdf folder and every installed manual becomes an HTML file with a "part
// pdfpage" container per page the reader reads, and a PDF with pages, or fails with the
// reader's error or the road's refusal of a document that shows nothing (pages that are
// only pictures, forms or shadings, which the reader does not draw yet); none takes
// longer than a hang would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/BufferedFileStream.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFCorpusFiles.h"
#include "vyk/htcanvas/DocumentConverter.h"
#include "vyk/htoffice/OfficeErrors.h"
#include "vyk/htoffice/pdf/PDFDocument.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;
using ::tests::TempDir;

// A file that takes longer than this on one road is a hang, not a slow conversion. The
// slowest, bug1978317.pdf, takes about 70 seconds to PDF: 15,000 paths, each with a clip
// of its own, which the road draws slowly.
constexpr double kHangSeconds = 240;
// The files are shared out over this many tests, which run side by side.
constexpr int kShards = 8;

String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }

std::string Quoted(const fs::path& File) { return "'" + File.string() + "'"; }

int PdfinfoPages(const fs::path& File) {
  const std::string out = ::tests::CommandOutput("pdfinfo " + Quoted(File) + " 2>/dev/null");
  const size_t at = out.find("\nPages:");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 7);
}

// The reader's page count, or -1 when it refuses the file.
int ReaderPages(const fs::path& File) {
  vyk::TPDFDocument doc;
  try {
    doc.LoadFromFile(U16(File));
  } catch (const vyk::EHtOfficeFileCorrupted&) {
    return -1;
  } catch (const vyk::EHtOfficeFileEncrypted&) {
    return -1;
  }
  return doc.PageCount();
}

int Count(const std::string& Text, std::string_view Part) {
  int n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

class PdfRoad : public ::testing::TestWithParam<int> {};

TEST_P(PdfRoad, EveryCorpusFileAndManualConvertsOrFailsWithTheReadersError) {
  const std::vector<fs::path> all = ::tests::pdf::RealPdfFiles();
  if (all.empty()) GTEST_SKIP() << "no corpus at " << ::tests::pdf::PdfCorpusDir();
  std::vector<fs::path> files;
  for (size_t i = static_cast<size_t>(GetParam()); i < all.size(); i += kShards) files.push_back(all[i]);
  const TempDir work;
  int pdfs = 0, htmls = 0, refused = 0;
  for (const fs::path& original : files) {
    SCOPED_TRACE(original.string());
    fs::path file = original;
    if (file.extension() == ".gz") {
      file = work / file.stem().string();
      ASSERT_EQ(std::system(("gzip -dc " + Quoted(original) + " > " + Quoted(file)).c_str()), 0);
    }
    const int pages = ReaderPages(file);
    const fs::path pdf = work / "out.pdf", html = work / "out.html";
    fs::remove(pdf);
    fs::remove(html);

    auto start = std::chrono::steady_clock::now();
    const bool wroteHtml = ConvertDocumentToHTML(U16(file), U16(html));
    EXPECT_LT(SecondsSince(start), kHangSeconds);
    // A file without a page fails on both roads with the reader's error (the road to HTML
    // wrote an empty file for it).
    EXPECT_EQ(wroteHtml, pages > 0);
    if (wroteHtml) {
      ++htmls;
      EXPECT_EQ(Count(::tests::ReadFileText(html), "<div class=\"part pdfpage\""), pages);
    }

    start = std::chrono::steady_clock::now();
    const bool wrotePdf = conversion::HtmlToPdfProc(U16(file), U16(pdf));
    EXPECT_LT(SecondsSince(start), kHangSeconds);
    if (wrotePdf) {
      ++pdfs;
      EXPECT_TRUE(wroteHtml);
      EXPECT_GE(PdfinfoPages(pdf), 1);
      continue;
    }
    ++refused;
    const std::string why = platform::StringToUtf8(HtmlToPdfFailure());
    // A PDF's pages are delivered, blank ones too: only a file without a page is refused
    // for what it holds (it was "The PDF holds nothing to show" for pages drawing nothing).
    EXPECT_LE(pages, 0) << why;
    if (pages == 0)
      EXPECT_NE(why.find("The PDF has no page that can be read"), std::string::npos) << why;
    else
      EXPECT_FALSE(why.empty());
  }
  std::printf("%zu files: %d HTML files, %d PDF files, %d refused on the road to PDF\n", files.size(), htmls, pdfs,
              refused);
  // Some 90 of the 189 files show text or paths.
  EXPECT_GE(pdfs, 5);
}

INSTANTIATE_TEST_SUITE_P(Shards, PdfRoad, ::testing::Range(0, kShards));

// pdftotext's words of the file, each folded as the viewer text checks fold it.
std::vector<std::string> PdftotextWords(const fs::path& File) {
  std::istringstream in(::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(File) + " - 2>/dev/null"));
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    if (std::string folded = ::tests::FoldedText(w); !folded.empty()) words.push_back(std::move(folded));
  return words;
}

// The first page of a PDF at 60 dpi as gray pixels (pdftoppm's PGM), with its size.
struct TGrayPage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

TGrayPage FirstPageGray(const fs::path& File) {
  TGrayPage page;
  const std::string pgm = ::tests::CommandOutput("pdftoppm -gray -r 60 -f 1 -l 1 " + Quoted(File) + " 2>/dev/null");
  std::istringstream in(pgm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> page.Width >> page.Height >> maxValue;
  in.get();
  if (magic != "P5" || page.Width <= 0 || page.Height <= 0 || maxValue != 255) return {};
  const size_t at = static_cast<size_t>(in.tellg());
  if (pgm.size() < at + size_t(page.Width) * size_t(page.Height)) return {};
  page.Pixels.assign(pgm.begin() + static_cast<std::ptrdiff_t>(at), pgm.end());
  return page;
}

// How far two pages show the same ink: the harmonic mean of the shares of each page's
// ink pixels that have ink of the other page within one pixel (1 for the same page).
double InkSimilarity(const TGrayPage& A, const TGrayPage& B) {
  const int w = std::min(A.Width, B.Width), h = std::min(A.Height, B.Height);
  const auto ink = [](const TGrayPage& P, int X, int Y) {
    return X >= 0 && Y >= 0 && X < P.Width && Y < P.Height && P.Pixels[size_t(Y) * size_t(P.Width) + size_t(X)] < 160;
  };
  const auto near = [&](const TGrayPage& P, int X, int Y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ink(P, X + dx, Y + dy)) return true;
    return false;
  };
  double inkA = 0, inkB = 0, metA = 0, metB = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (ink(A, x, y)) ++inkA, metA += near(B, x, y);
      if (ink(B, x, y)) ++inkB, metB += near(A, x, y);
    }
  if (inkA == 0 || inkB == 0) return inkA == inkB ? 1 : 0;
  const double a = metA / inkA, b = metB / inkB;
  return a + b == 0 ? 0 : 2 * a * b / (a + b);
}

// The first pages, drawn with the web fonts made from the embedded programs, beside
// pdftoppm's picture of the source: the share of ink they agree on (looked at: the
// glyph shapes are the source's, placed where the source places them).
constexpr double kMinFirstPageInk = 0.97;

// Each manual through the whole road: as many pages as the source, and its words where
// pdftotext finds them in the source, in order (the letters of a line are placed by dx
// lists, and each page is a container a page tall in a section of its own).
TEST(PdfRoadText, TheManualsKeepTheirPagesAndWords) {
  const TempDir work;
  for (const char* manual : ::tests::pdf::kPdfManuals) {
    fs::path file(manual);
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(manual);
    if (file.extension() == ".gz") {
      const fs::path plain = work / file.stem().string();
      ASSERT_EQ(std::system(("gzip -dc " + Quoted(file) + " > " + Quoted(plain)).c_str()), 0);
      file = plain;
    }
    const fs::path pdf = work / "road.pdf";
    fs::remove(pdf);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(pdf)));
    EXPECT_EQ(PdfinfoPages(pdf), PdfinfoPages(file));
    const std::vector<std::string> theirs = PdftotextWords(file), ours = PdftotextWords(pdf);
    ASSERT_GT(theirs.size(), 1000u);
    const double share = double(::tests::CommonWordCount(theirs, ours)) / double(theirs.size());
    std::printf("%-28s %6zu pdftotext words, %.1f%% of them in order through the road\n", file.filename().c_str(),
                theirs.size(), 100 * share);
    EXPECT_GE(share, 0.95);
    const double ink = InkSimilarity(FirstPageGray(file), FirstPageGray(pdf));
    std::printf("  first page: %.3f of the ink agrees with the source's\n", ink);
    EXPECT_GE(ink, kMinFirstPageInk);
  }
}

// The characters of an HTML file's text elements, in the file's order.
std::string HtmlTextElements(const std::string& Html) {
  std::string out;
  for (size_t at = Html.find("<text"); at != std::string::npos; at = Html.find("<text", at + 1)) {
    const size_t open = Html.find('>', at), close = Html.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    std::string text = Html.substr(open + 1, close - open - 1);
    for (const auto& [entity, ch] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (size_t e = text.find(entity); e != std::string::npos; e = text.find(entity, e + 1))
        text.replace(e, std::string_view(entity).size(), ch);
    out += text + "\n";
  }
  return out;
}

// The script and symbol samples through the road: the text of our HTML and pdftotext
// of our PDF beside pdftotext of the source, as the share of the source's characters
// (blanks left out, compatibility forms folded) each keeps in order, and why it keeps
// less.
struct TRoadSample {
  const char* File;
  double HtmlShare;
  double PdfShare;
  const char* Reason;
};
constexpr TRoadSample kRoadSamples[] = {
    {"ArabicCIDTrueType.pdf", 1, 0.94,
     "the road draws the lam of its third word with the glyph of the lam-khah ligature, and our PDF's text gives "
     "that ligature"},
    {"90ms_rksj_h_sample.pdf", 1, 1, ""},
    {"XiaoBiaoSong.pdf", 0.95, 0.95,
     "all give the GBK bytes of its font as Latin-1 characters (it has no ToUnicode map); ours keeps the order of "
     "the content, where pdftotext puts the page numbers of its contents before their leaders"},
    {"SimFang-variant.pdf", 0.95, 0.95,
     "its letter A is a Type 3 glyph named G065, a name with no character in the glyph list, which pdftotext "
     "reads as the code it spells"},
    {"ZapfDingbats.pdf", 0.75, 0.85,
     "its table sets each dingbat beside its name: pdftotext of the source reads the column of dingbats before the "
     "column of names, ours row by row as the content draws them; the HTML writes its FreeText annotation as a "
     "paragraph, not a text element"},
    {"TrueType_without_cmap.pdf", 1, 1, ""},
};

TEST(PdfRoadText, TheScriptAndSymbolSamplesKeepPdftotextsText) {
  if (!fs::is_directory(::tests::pdf::PdfCorpusDir())) GTEST_SKIP() << "no corpus";
  const TempDir work;
  for (const TRoadSample& sample : kRoadSamples) {
    SCOPED_TRACE(sample.File);
    const fs::path file = ::tests::pdf::PdfCorpusDir() / sample.File;
    const fs::path html = work / "sample.html", pdf = work / "sample.pdf";
    fs::remove(pdf);
    ASSERT_TRUE(ConvertDocumentToHTML(U16(file), U16(html)));
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(pdf)));
    const std::string theirs = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(file) + " - 2>/dev/null");
    const std::string ourHtml = HtmlTextElements(::tests::ReadFileText(html)),
                      ourPdf = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    // Both ways: what ours keeps of theirs, and how much of ours is theirs.
    const double htmlShare = std::min(::tests::pdf::FoldedCharactersInOrder(theirs, ourHtml),
                                      ::tests::pdf::FoldedCharactersInOrder(ourHtml, theirs));
    const double pdfShare = std::min(::tests::pdf::FoldedCharactersInOrder(theirs, ourPdf),
                                     ::tests::pdf::FoldedCharactersInOrder(ourPdf, theirs));
    std::printf("%-28s %5zu characters of pdftotext: %.1f%% in order in the HTML, %.1f%% in our PDF%s%s\n",
                sample.File, ::tests::pdf::FoldedCharacters(theirs).size(), 100 * htmlShare, 100 * pdfShare,
                *sample.Reason ? ": " : "", sample.Reason);
    EXPECT_GE(htmlShare, sample.HtmlShare);
    EXPECT_GE(pdfShare, sample.PdfShare);
  }
}

// The text fixtures (scripts/generate/pdf_text_fixtures.py) through the road: the HTML
// text elements in reading order (a composite font read through its collection's
// Unicode values; right-to-left text placed glyph by glyph, one element a line), our
// PDF's text beside pdftotext's of the source, and its ink beside the source's, drawn
// with the web fonts made from the fixtures' programs.
struct TTextFixture {
  const char* File;
  const char* HtmlText;
  double PdfShare;
  const char* Reason;
};
constexpr TTextFixture kTextFixtures[] = {
    {"cid-unijis-truetype.pdf", "日本語のテキスト、１２３。\n", 1, ""},
    {"cid-unigb-truetype.pdf", "中文文本，测试。\n", 1, ""},
    {"cid-gbk-truetype.pdf", "中文编码，测试\n", 1, ""},
    {"cid-unijis-tounicode-truetype.pdf", "日本語のテキスト、１２３。\n", 1, ""},
    {"cid-unijis-tounicode-cff.pdf", "日本語AB\n", 1, ""},
    {"cid-identity-cff.pdf", "日本語AA0\uFE00\uE000\n", 0.7,
     "CID 632 is 0 U+FE00 in the collection's map, where pdftotext's table has nothing for it, and CID 65000 has no "
     "character at all: ours writes it as a private value that draws its glyph"},
    {"rtl-glyph-by-glyph.pdf",
     "שלום עולם זהו טקסט\nספר\nחדש\n\uFEE3\uFEAE\uFEA3\uFE92\uFE8E \uFE91\uFE8E\uFEDF\uFECC\uFE8E\uFEDF\uFEE2\n"
     "Left to right.\n",
     1, ""},
};

TEST(PdfRoadText, TheTextFixturesReadAndDrawAsTheirSources) {
  const TempDir work;
  for (const TTextFixture& fixture : kTextFixtures) {
    SCOPED_TRACE(fixture.File);
    const fs::path file = ::tests::DataDir() / "pdf" / "text" / fixture.File;
    const fs::path html = work / "fixture.html", pdf = work / "fixture.pdf";
    fs::remove(pdf);
    ASSERT_TRUE(ConvertDocumentToHTML(U16(file), U16(html)));
    EXPECT_EQ(HtmlTextElements(::tests::ReadFileText(html)), fixture.HtmlText);
    ASSERT_TRUE(conversion::HtmlToPdfProc(U16(file), U16(pdf)));
    const std::string theirs = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(file) + " - 2>/dev/null"),
                      ours = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    EXPECT_GE(::tests::pdf::FoldedCharactersInOrder(theirs, ours), 1.0) << ours;
    const double share = ::tests::pdf::FoldedCharactersInOrder(ours, theirs);
    const double ink = InkSimilarity(FirstPageGray(file), FirstPageGray(pdf));
    std::printf("%-26s our PDF's text %.1f%% pdftotext's of the source%s%s; ink %.3f of the source's\n", fixture.File,
                100 * share, *fixture.Reason ? ": " : "", fixture.Reason, ink);
    EXPECT_GE(share, fixture.PdfShare) << ours;
    EXPECT_GE(ink, kMinFirstPageInk);
    // The reader's plain text (its text mode) keeps pdftotext's characters in order too.
    platform::TBufferedFileStream stream(file, platform::FileMode::OpenRead, 32768);
    const std::string plain =
        platform::StringToUtf8(vyk::THtDocumentConverter::GetConverter(u".pdf")->StreamtoText(stream, nullptr, nullptr));
    EXPECT_GE(::tests::pdf::FoldedCharactersInOrder(theirs, plain), 1.0) << plain;
  }
}

// Arabic and Hebrew through our own road and back: HTML, our PDF, the reader's HTML.
// Our PDF's ToUnicode map gives every positional glyph its letter; the reader tells the
// glyphs of one letter apart by the presentation forms the subset's cmap keeps for
// them, so each letter of every form reads as itself (before, all but the first glyph
// of a letter read as private values: "مرحبا" as "رحب"). pdftotext of our PDF reads the
// same words.
TEST(PdfRoadText, ArabicAndHebrewReadBackThroughOurOwnPdf) {
  const TempDir work;
  const fs::path source = work / "rtl.html", pdf = work / "rtl.pdf", html = work / "rtl-back.html";
  // Beh, teh, noon, yeh, lam, meem in isolated, initial, medial and final forms; lam-alef
  // final inside a word and isolated at a word's start; Hebrew with its final letters.
  const std::string text[] = {"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
                              "\u0628 \u0628\u0628\u0628 \u0628\u064A\u062A \u0646\u0628\u064A \u062A\u0645\u0644",
                              "\u0633\u0644\u0627\u0645 \u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0644\u0627\u0639\u0628",
                              "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05E1\u05E4\u05E8 \u05DE\u05DC\u05DA"};
  std::string body;
  for (const std::string& line : text) body += "<p dir='rtl'>" + line + "</p>";
  ::tests::WriteFileText(source, "<!DOCTYPE html><html><head><meta charset='utf-8'></head>"
                                 "<body style='font-size:24pt'>" +
                                     body + "</body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(source), U16(pdf)));
  ASSERT_TRUE(ConvertDocumentToHTML(U16(pdf), U16(html)));
  const std::string back = HtmlTextElements(::tests::ReadFileText(html)),
                    extracted = ::tests::CommandOutput("pdftotext -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
  for (const std::string& line : text) {
    SCOPED_TRACE(line);
    EXPECT_EQ(::tests::pdf::FoldedCharactersInOrder(line, back), 1.0) << back;
    EXPECT_EQ(::tests::pdf::FoldedCharactersInOrder(line, extracted), 1.0) << extracted;
  }
  // Nothing reads as a private value, and nothing more than the source's letters.
  for (const char32_t c : ::tests::pdf::FoldedCharacters(back)) EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << int(c);
  std::string all;
  for (const std::string& line : text) all += line;
  EXPECT_EQ(::tests::pdf::FoldedCharactersInOrder(back, all), 1.0) << back;
}

// A family named with a style suffix ("Calibri Light", measured in Calibri's stand-in)
// draws in that family too: drawn in the fallback face, wider, its words covered the
// blank after them ("Title1").
TEST(PdfRoadText, AStyleSuffixedFamilyDrawsInTheFamilyItWasMeasuredIn) {
  const ::tests::TempDir work;
  const fs::path html = work / "suffixed.html", pdf = work / "suffixed.pdf";
  ::tests::WriteFileText(html,
                         "<!DOCTYPE html><html><body style='font-size:28pt'>"
                         "<p><span style=\"font-family:'Calibri Light'\">Title</span>"
                         "<span style=\"font-family:'Calibri Light'\"> 1</span></p>"
                         "<p><span style='font-family:Calibri'>Title</span><span style='font-family:Calibri'> 1</span></p>"
                         "</body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(html), U16(pdf)));
  const std::string text = ::tests::CommandOutput("pdftotext '" + pdf.string() + "' -");
  EXPECT_EQ(text.find("Title1"), std::string::npos) << text;
  // One face for both lines, the "1" at the same place.
  const std::string fonts = ::tests::CommandOutput("pdffonts '" + pdf.string() + "'");
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '\n'), 3) << fonts;
  const std::string bbox = ::tests::CommandOutput("pdftotext -bbox '" + pdf.string() + "' -");
  std::vector<std::string> ones;
  for (size_t at = bbox.find(">1<"); at != std::string::npos; at = bbox.find(">1<", at + 1)) {
    const size_t x = bbox.rfind("xMin=\"", at);
    ones.push_back(bbox.substr(x + 6, bbox.find('"', x + 6) - x - 6));
  }
  ASSERT_EQ(ones.size(), 2u) << bbox;
  EXPECT_EQ(ones[0], ones[1]) << bbox;
}


// List markers drawn as shapes (disc, circle, square) carry their character as invisible
// text: pdftotext reads "•", "◦" and "▪" before the items, and no glyph is painted over
// the shapes.
TEST(PdfRoadText, MarkersDrawnAsShapesReadAsTheirCharacters) {
  const ::tests::TempDir work;
  const fs::path html = work / "markers.html", pdf = work / "markers.pdf";
  ::tests::WriteFileText(html,
                         "<!DOCTYPE html><html><body>"
                         "<ul><li>disc item</li></ul><ul style='list-style-type:circle'><li>circle item</li></ul>"
                         "<ul style='list-style-type:square'><li>square item</li></ul>"
                         "<ol><li>numbered item</li></ol></body></html>");
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(html), U16(pdf)));
  const std::string text = ::tests::CommandOutput("pdftotext '" + pdf.string() + "' -");
  for (const char* line : {"\u2022 disc item", "\u25E6 circle item", "\u25AA square item", "1. numbered item"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
  // Invisible: drawn in the rendering mode that paints nothing.
  const std::string qdf = ::tests::CommandOutput("qpdf --qdf --object-streams=disable '" + pdf.string() + "' -");
  EXPECT_NE(qdf.find("3 Tr"), std::string::npos);
}

// The file road writes the reader's pages as they are done: the file is the byte-order
// mark and what the reader streams, and a file the reader refuses leaves the
// destination as it was.
TEST(PdfRoadStream, TheHtmlFileIsTheReadersStreamAndARefusalLeavesTheDestination) {
  const TempDir work;
  const fs::path source = ::tests::DataDir() / "pdf" / "fax" / "gradient-g4.pdf";
  const fs::path html = work / "out.html";
  ASSERT_TRUE(ConvertDocumentToHTML(U16(source), U16(html)));
  vyk::TPDFDocument doc;
  doc.LoadFromFile(U16(source));
  platform::TMemoryStream stream;
  doc.SaveStyledHTML(stream);
  EXPECT_EQ(::tests::ReadFileText(html), "\xEF\xBB\xBF" + std::string(stream.Bytes().begin(), stream.Bytes().end()));

  // Its user password is not given.
  const fs::path locked = ::tests::DataDir() / "pdf" / "encrypted" / "aes-128-user.pdf";
  ::tests::WriteFileText(html, "kept");
  EXPECT_FALSE(ConvertDocumentToHTML(U16(locked), U16(html)));
  EXPECT_EQ(::tests::ReadFileText(html), "kept");
  const fs::path fresh = work / "fresh.html";
  EXPECT_FALSE(ConvertDocumentToHTML(U16(locked), U16(fresh)));
  EXPECT_FALSE(fs::exists(fresh));
  // No temporary is left beside it.
  for (const auto& e : fs::directory_iterator(work.Path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

std::vector<std::string> PageRenderings(const fs::path& Pdf, const fs::path& Dir, const std::string& Stem) {
  const std::string prefix = (Dir / Stem).string();
  EXPECT_EQ(std::system(("pdftoppm -gray -r 40 " + Quoted(Pdf) + " " + Quoted(prefix) + " 2>/dev/null").c_str()), 0);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Dir))
    if (e.path().filename().string().rfind(Stem + "-", 0) == 0) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> pages;
  for (const fs::path& f : files) pages.push_back(::tests::ReadFileText(f));
  return pages;
}

// The streamed file spreads the style sheet over the pages (each page's new web fonts
// and classes in a style element before it); through the HTML-to-PDF road it draws
// every page as the one-string HTML, with its single style element in front, does.
TEST(PdfRoadStream, TheStreamedHtmlDrawsAsTheOneStringHtml) {
  fs::path file("/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz");
  if (!fs::exists(file)) GTEST_SKIP() << "no crc-doc manual";
  const TempDir work;
  const fs::path plain = work / "crc-doc.pdf";
  ASSERT_EQ(std::system(("gzip -dc " + Quoted(file) + " > " + Quoted(plain)).c_str()), 0);
  const fs::path streamed = work / "streamed.html", whole = work / "whole.html";
  ASSERT_TRUE(ConvertDocumentToHTML(U16(plain), U16(streamed)));
  ::tests::WriteFileText(whole, "\xEF\xBB\xBF" + platform::StringToUtf8(ReaderHtml(U16(plain), u"pdf")));
  const std::string a = ::tests::ReadFileText(streamed), b = ::tests::ReadFileText(whole);
  EXPECT_NE(a, b);
  EXPECT_GT(Count(a, "</div><style>"), 5);
  const fs::path pdfA = work / "streamed.pdf", pdfB = work / "whole.pdf";
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(streamed), U16(pdfA)));
  ASSERT_TRUE(conversion::HtmlToPdfProc(U16(whole), U16(pdfB)));
  const std::vector<std::string> pagesA = PageRenderings(pdfA, work.Path(), "a"),
                                 pagesB = PageRenderings(pdfB, work.Path(), "b");
  EXPECT_EQ(pagesA.size(), size_t(PdfinfoPages(plain)));
  ASSERT_EQ(pagesA.size(), pagesB.size());
  for (size_t i = 0; i < pagesA.size(); ++i) EXPECT_TRUE(pagesA[i] == pagesB[i]) << "page " << i + 1;
}

}  // namespace
}  // namespace tarnel::tests
