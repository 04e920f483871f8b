// DOCX documents on paper and in HTML as Word draws them (the fixtures of
// scripts/generate/docx_fixtures.py): table borders, page numbers in their section's
// format, list labels, the footnotes' separator, check boxes and a framed paragraph,
// Office Math and alternative-format chunks. Each is checked through the PDF (its text
// by pdftotext, its lines by their pixels) and through the HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "tests/tarnel/PdfWordBoxes.h"
#include "vyk/htoffice/docx/DOCXAltChunk.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

size_t Occurrences(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + Piece.size())) ++n;
  return n;
}

fs::path Fixture(const std::string& Name) { return ::tests::DataDir() / "office" / "docx" / Name; }

// The fixture converted to a PDF and to HTML in Work.
struct TConverted {
  fs::path Pdf;
  std::string Html;
};

TConverted Convert(const std::string& Name, const fs::path& Work) {
  TConverted out;
  out.Pdf = Work / (Name + ".pdf");
  const fs::path html = Work / (Name + ".html");
  const String source = platform::Utf8ToString(Fixture(Name).string());
  EXPECT_TRUE(conversion::HtmlToPdfProc(source, platform::Utf8ToString(out.Pdf.string()))) << Name;
  EXPECT_TRUE(tarnel::ConvertDocumentToHTML(source, platform::Utf8ToString(html.string()))) << Name;
  out.Html = ::tests::ReadFileText(html);
  return out;
}

// Page Page's text (pdftotext -layout), its runs of blanks made one and the
// bidirectional marks pdftotext puts round right-to-left words taken out.
std::string PageText(const fs::path& Pdf, int Page) {
  std::string text = RunTool("pdftotext -layout -f " + std::to_string(Page) + " -l " + std::to_string(Page) + " '" +
                             Pdf.string() + "' -");
  for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u200E", "\u200F"})
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, 3);
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Page 1 rendered at 72 dpi (a pixel a point, as the word boxes): how many pixels of a
// stretch show ink, a channel below 180 (a green dotted line counts, white paper not).
struct TPage {
  int Width = 0, Height = 0;
  std::string Pixels;
  int Ink(double X0, double Y0, double X1, double Y1) const {
    int n = 0;
    for (int y = std::max(0, int(Y0)); y <= std::min(Height - 1, int(Y1)); ++y)
      for (int x = std::max(0, int(X0)); x <= std::min(Width - 1, int(X1)); ++x) {
        const auto* p = reinterpret_cast<const uint8_t*>(Pixels.data()) + 3 * (size_t(y) * size_t(Width) + size_t(x));
        n += std::min({p[0], p[1], p[2]}) < 180 ? 1 : 0;
      }
    return n;
  }
};

TPage Render(const fs::path& Pdf, const fs::path& Work) {
  RunTool("pdftoppm -r 72 -f 1 -l 1 '" + Pdf.string() + "' '" + (Work / "page").string() + "'");
  const std::string ppm = ::tests::ReadFileText(Work / "page-1.ppm");
  TPage page;
  int depth = 0, read = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &page.Width, &page.Height, &depth, &read) != 3) return {};
  page.Pixels = ppm.substr(size_t(read) + 1);
  if (page.Pixels.size() != 3 * size_t(page.Width) * size_t(page.Height)) return {};
  return page;
}

// The right edge and bottom of a word's box (pdftotext -bbox gives the left and top).
struct TBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

std::vector<std::pair<std::string, TBox>> Boxes(const fs::path& Pdf) {
  const std::string text = RunTool("pdftotext -f 1 -l 1 -bbox '" + Pdf.string() + "' -");
  std::vector<std::pair<std::string, TBox>> out;
  for (size_t at = text.find("<word "); at != std::string::npos; at = text.find("<word ", at + 1)) {
    TBox b;
    if (std::sscanf(text.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &b.Left, &b.Top,
                    &b.Right, &b.Bottom) != 4)
      continue;
    const size_t open = text.find('>', at), close = text.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    out.emplace_back(text.substr(open + 1, close - open - 1), b);
  }
  return out;
}

TBox Box(const std::vector<std::pair<std::string, TBox>>& Boxes, const std::string& Word) {
  for (const auto& [w, b] : Boxes)
    if (w == Word) return b;
  ADD_FAILURE() << "no word " << Word;
  return {};
}

// Collapsed borders: the outside ones on the table's edge alone, the inside ones
// between the cells alone. Before, the outside borders framed every cell (a full grid
// for a box) and a table of inside borders alone drew no line.
TEST(DocxWordDraws, TableBordersStandWhereWordDrawsThem) {
  const ::tests::TempDir work;
  const TConverted c = Convert("table-borders.docx", work.Path());
  const TPage page = Render(c.Pdf, work.Path());
  ASSERT_GT(page.Width, 0);
  const auto boxes = Boxes(c.Pdf);
  struct TCase {
    std::string Table;
    bool Outside, Inside;
  };
  for (const TCase& t : {TCase{"box", true, false}, {"grid", false, true}, {"both", true, true}}) {
    SCOPED_TRACE(t.Table);
    const TBox b = Box(boxes, t.Table + "B"), d = Box(boxes, t.Table + "D"), e = Box(boxes, t.Table + "E");
    const double row = (d.Top + d.Bottom) / 2;
    // Between the first and the second column, and left of the first.
    const int between = page.Ink(d.Right + 2, row - 1, e.Left - 2, row + 1);
    const int left = page.Ink(d.Left - 9, row - 1, d.Left - 1, row + 1);
    // Between the first and the second row, and above the first, right of the words.
    const double x = b.Right + 12;
    const int under = page.Ink(x - 1, b.Bottom + 1, x + 1, e.Top - 1);
    const int above = page.Ink(x - 1, b.Top - 8, x + 1, b.Top - 1);
    EXPECT_EQ(left > 0, t.Outside) << left;
    EXPECT_EQ(above > 0, t.Outside) << above;
    EXPECT_EQ(between > 0, t.Inside) << between;
    EXPECT_EQ(under > 0, t.Inside) << under;
  }
  // The cell's own thick top over the inside border, the row's yellow exceptions.
  const TBox be = Box(boxes, "bothE");
  EXPECT_GT(page.Ink(be.Right + 10, be.Top - 6, be.Right + 10, be.Top - 1), 2);
  // In the markup: the box's middle cell has no border, the grid's corner none outside.
  const auto cellStyle = [&](const std::string& Word) {
    const size_t at = c.Html.find(">" + Word + "<");
    const size_t td = c.Html.rfind("<td", at);
    return at == std::string::npos || td == std::string::npos ? std::string("none found")
                                                              : c.Html.substr(td, c.Html.find('>', td) - td);
  };
  EXPECT_EQ(cellStyle("boxE").find("border"), std::string::npos) << cellStyle("boxE");
  EXPECT_NE(cellStyle("gridA").find("border-left:none;border-top:none"), std::string::npos) << cellStyle("gridA");
  EXPECT_NE(cellStyle("bothH").find("border-bottom:solid #ff0000 1pt"), std::string::npos) << cellStyle("bothH");
}

// PAGE fields and page-number blocks print in their section's format from its start
// (w:pgNumType): they printed decimal numbers running on.
TEST(DocxWordDraws, PageNumbersTakeTheirSectionsFormatAndStart) {
  const ::tests::TempDir work;
  const TConverted c = Convert("page-number-formats.docx", work.Path());
  ASSERT_EQ(PdfInfoField(c.Pdf, "Pages"), "8");
  const char* expected[][3] = {{"decimal", "1", "1"}, {"decimal", "2", "2"}, {"roman", "1", "I"},
                               {"roman", "2", "II"},  {"abjad", "1", "\u0623"}, {"abjad", "2", "\u0628"},
                               {"letter", "1", "c"},  {"letter", "2", "d"}};
  for (int page = 1; page <= 8; ++page) {
    const auto& [name, n, number] = expected[page - 1];
    const std::string text = PageText(c.Pdf, page);
    const std::string body = std::string("Body ") + name + " " + n + " on page ";
    EXPECT_NE(text.find(body), std::string::npos) << text;
    // The field and the block in the body, and the footer's field (blanks left out:
    // pdftotext puts them round a right-to-left letter as it reads it).
    const std::string squeezed = std::regex_replace(text, std::regex(" "), "");
    EXPECT_NE(squeezed.find(std::string("page") + number + "block" + number), std::string::npos) << text;
    EXPECT_NE(squeezed.find(std::string("Page") + number), std::string::npos) << text;
  }
  // The sections' markers carry their numbering.
  EXPECT_NE(c.Html.find("page-number=\"1\" band-pages=\"section\" page-number-style=\"upper-roman\""),
            std::string::npos);
  EXPECT_NE(c.Html.find("page-number-style=\"arabic-abjad\""), std::string::npos);
  EXPECT_NE(c.Html.find("page-number=\"continue\" band-pages=\"section\" page-number-style=\"lower-alpha\""),
            std::string::npos);
}

// Labels Word counts: ordinal and zero-padded numbers, a start override alone, levels
// of "%1.%2.". Before, ordinal and zero-padded levels had no labels and the override
// was ignored ((i), (ii)).
TEST(DocxWordDraws, ListLabelsCountAsWordCounts) {
  const ::tests::TempDir work;
  const TConverted c = Convert("list-label-counts.docx", work.Path());
  const std::string text = PageText(c.Pdf, 1);
  for (const char* line : {"1st Ordinal one", "2nd Ordinal two", "3rd Ordinal three", "4th Ordinal four",
                           "(v) Roman five", "(vi) Roman six", "01. Zero one", "02. Zero two", "1. Outer one",
                           "1.1. Inner one", "1.2. Inner two", "2. Outer two", "2.1. Inner three", "1. Last one",
                           "2. Last two", "3. Last three"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  EXPECT_EQ(text.find("%"), std::string::npos) << text;
  for (const char* label : {">1st&#9;<", ">4th&#9;<", ">(v)&#9;<", ">(vi)&#9;<", ">01.&#9;<"})
    EXPECT_NE(c.Html.find(label), std::string::npos) << label;
}

// A rule two inches long stands between the text and the page's footnotes, in the room
// of the separator note's line; the HTML for a browser keeps its own rule. Before, the
// page drew none.
TEST(DocxWordDraws, APagesFootnotesStandBelowTheSeparator) {
  const ::tests::TempDir work;
  const TConverted c = Convert("footnote-separator.docx", work.Path());
  const TPage page = Render(c.Pdf, work.Path());
  ASSERT_GT(page.Width, 0);
  const auto boxes = Boxes(c.Pdf);
  const TBox first = Box(boxes, "First");
  int rule = -1, length = 0;
  for (int y = int(first.Top) - 1; y > int(first.Top) - 20; --y)
    if (const int n = page.Ink(60, y, 300, y); n > length) {
      length = n;
      rule = y;
    }
  ASSERT_GE(rule, 0);
  EXPECT_NEAR(length, 144, 4);
  EXPECT_EQ(page.Ink(60, rule, 71, rule), 0) << "the rule starts at the margin";
  EXPECT_GT(page.Ink(72, rule, 74, rule), 0);
  // Nothing else between the body and the notes.
  EXPECT_EQ(page.Ink(60, Box(boxes, "Body").Bottom + 2, 540, rule - 2), 0);
  EXPECT_NE(c.Html.find("<div class=\"footnotes\" style=\"margin-top:1em\"><hr>"), std::string::npos);
  EXPECT_EQ(Occurrences(c.Html, "<hr>"), 1u);
}

// Check boxes checked by their default are drawn checked; a framed paragraph the text
// wraps around stands in the flow, above the text after it, which it covered before.
TEST(DocxWordDraws, CheckBoxesAndAFrameInTheFlow) {
  const ::tests::TempDir work;
  const TConverted c = Convert("checkboxes-and-frame.docx", work.Path());
  const std::string text = PageText(c.Pdf, 1);
  EXPECT_NE(text.find("Unchecked \u2610 by default \u2611 and checked \u2611"), std::string::npos) << text;
  EXPECT_NE(text.find("Control \u2612"), std::string::npos) << text;
  const auto boxes = Boxes(c.Pdf);
  const TBox framed = Box(boxes, "Framed"), label = Box(boxes, "Label"), cell = Box(boxes, "Cell");
  EXPECT_GT(label.Top, framed.Bottom);
  EXPECT_GT(cell.Top, label.Bottom);
  const TPage page = Render(c.Pdf, work.Path());
  // The frame's border runs between its words and the label.
  EXPECT_GT(page.Ink(framed.Left + 2, framed.Bottom, framed.Left + 4, label.Top), 0);
  EXPECT_EQ(c.Html.find("position:absolute"), std::string::npos);
  EXPECT_NE(c.Html.find("&#9745;"), std::string::npos);
}

// Office Math reads as written: roots with their sign, n-ary operators and delimiters
// with their signs, accents over their base. Before, √y read "y" and the sums, brackets
// and accents lost their signs.
TEST(DocxWordDraws, MathReadsAsWritten) {
  const ::tests::TempDir work;
  const TConverted c = Convert("math-elements.docx", work.Path());
  const std::string text = PageText(c.Pdf, 1);
  for (const char* equation : {"Equation 1: \u221Ay", "Equation 2: \u221Az3", "Equation 3: \u2211k=1nk",
                               "Equation 4: \u222B01f", "Equation 5: [a|b]", "Equation 6: x\u0303"})
    EXPECT_NE(text.find(equation), std::string::npos) << equation << " in " << text;
  for (const char* element : {"<msqrt><mrow><mi>y</mi></mrow></msqrt>",
                              "<mroot><mrow><mi>z</mi></mrow><mrow><mi>3</mi></mrow></mroot>",
                              "<munderover><mo>&Sum;</mo>", "<msubsup><mo>&int;</mo>", "<mo>[</mo>", "<mo>|</mo>",
                              "<mover accent=\"true\">"})
    EXPECT_NE(c.Html.find(element), std::string::npos) << element;
}

// With the system's readers installed as the conversion program and the converter
// install them, each chunk (HTML, RTF, text, a whole document holding a chunk of its own)
// stands where its w:altChunk stands; a chunk outside the package brings nothing, nor do
// a chunk's style sheets. Before, every chunk was dropped.
TEST(DocxWordDraws, AltChunksAreReadByTheSystemsReaders) {
  ASSERT_FALSE(vyk::AltChunkConverter);
  struct TInstalled {
    TInstalled() { vyk::InstallDocxAltChunkConverter(); }
    ~TInstalled() { vyk::AltChunkConverter = nullptr; }
  } installed;
  const ::tests::TempDir work;
  const TConverted c = Convert("alt-chunks.docx", work.Path());
  const std::string text = PageText(c.Pdf, 1);
  EXPECT_NE(text.find("Before the chunks. Chunk of HTML text. Between HTML and RTF. Chunk of RTF text. Between RTF "
                      "and text. Chunk of plain text. Between text and the document. Inner document paragraph. Chunk "
                      "inside the inner document. After the chunks."),
            std::string::npos)
      << text;
  EXPECT_EQ(c.Html.find("color: red"), std::string::npos);
  EXPECT_EQ(c.Html.find("<title>"), std::string::npos);
  // The inner document brings no sheet or bands of its own.
  EXPECT_EQ(Occurrences(c.Html, "<doc-section"), 1u);
  EXPECT_EQ(PdfInfoField(c.Pdf, "Pages"), "1");
}

}  // namespace
}  // namespace tarnel::tests
