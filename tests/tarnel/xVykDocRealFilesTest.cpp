// Traits of real .doc and .rtf files on paper, each from a small fixture: Word files
// written by hand (scripts/generate/word_real_file_fixtures.py) and one hand-written RTF
// file, converted to PDF through the conversion road and checked through the PDF's text,
// its words' places and its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "conversion/xWeb.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// A word of the PDF and its box, in points from the page's top left (pdftotext -bbox).
struct TBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::string Text;
};

std::vector<TBox> Boxes(const fs::path& Pdf) {
  const std::string xml = RunTool("pdftotext -f 1 -l 1 -bbox '" + Pdf.string() + "' -");
  std::vector<TBox> out;
  for (size_t at = xml.find("<word "); at != std::string::npos; at = xml.find("<word ", at + 1)) {
    TBox b;
    if (std::sscanf(xml.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &b.Left, &b.Top,
                    &b.Right, &b.Bottom) != 4)
      continue;
    const size_t open = xml.find('>', at), close = xml.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    b.Text = xml.substr(open + 1, close - open - 1);
    out.push_back(b);
  }
  return out;
}

const TBox* FindBox(const std::vector<TBox>& Boxes, const std::string& Text) {
  for (const TBox& b : Boxes)
    if (b.Text == Text) return &b;
  return nullptr;
}

// The PDF's text with every run of blanks and line ends as one blank.
std::string FlatText(const fs::path& Pdf) {
  std::string out;
  for (char c : RunTool("pdftotext -enc UTF-8 '" + Pdf.string() + "' -")) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Page 1 at 72 dpi: one pixel a point.
struct TPixels {
  int Width = 0, Height = 0;
  std::string Rgb;
  const uint8_t* At(int X, int Y) const {
    return reinterpret_cast<const uint8_t*>(Rgb.data()) + 3 * (size_t(Y) * size_t(Width) + size_t(X));
  }
  // Pixels of the box darker than Level in every channel.
  int Dark(int Left, int Top, int Right, int Bottom, int Level) const {
    int n = 0;
    for (int y = std::max(0, Top); y < std::min(Height, Bottom); ++y)
      for (int x = std::max(0, Left); x < std::min(Width, Right); ++x) {
        const uint8_t* p = At(x, y);
        n += p[0] < Level && p[1] < Level && p[2] < Level ? 1 : 0;
      }
    return n;
  }
};

TPixels Render(const fs::path& Pdf, const fs::path& Dir) {
  RunTool("pdftoppm -r 72 -f 1 -l 1 '" + Pdf.string() + "' '" + (Dir / "page").string() + "'");
  const std::string ppm = ::tests::ReadFileText(Dir / "page-1.ppm");
  TPixels page;
  int depth = 0, read = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &page.Width, &page.Height, &depth, &read) != 3) return {};
  page.Rgb = ppm.substr(size_t(read) + 1);
  if (page.Rgb.size() != 3 * size_t(page.Width) * size_t(page.Height)) return {};
  return page;
}

class DocRealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdftoppm", "pdffonts"})
      if (RunTool(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is not installed";
  }
  // The fixture converted to PDF through the conversion road.
  fs::path Pdf(const std::string& Folder, const std::string& Name) {
    const fs::path source = ::tests::DataDir() / "office" / Folder / "real" / Name;
    const fs::path pdf = Work / (Name + ".pdf");
    EXPECT_TRUE(conversion::HtmlToPdfProc(platform::Utf8ToString(source.string()), platform::Utf8ToString(pdf.string())))
        << Name;
    EXPECT_EQ(QpdfProblems(pdf), "") << Name;
    return pdf;
  }
  ::tests::TempDir Work;
};

// Pages written for other FCs than the piece's cut words and lost the text before their
// first run ("ords begi n the text here"); their bold and 20-point runs fell on other words.
TEST_F(DocRealFiles, PagesThatDoNotMapOntoThePiecesLoseNoCharacter) {
  const fs::path pdf = Pdf("word", "pages-off.doc");
  EXPECT_EQ(FlatText(pdf),
            "Whole words begin the text here. The second paragraph keeps its words together. The last paragraph "
            "ends the document.");
  const std::string fonts = RunTool("pdffonts '" + pdf.string() + "'");
  EXPECT_EQ(fonts.find("Bold"), std::string::npos) << fonts;
  // Three paragraphs of one size: three lines, each starting at the margin.
  const std::vector<TBox> boxes = Boxes(pdf);
  for (const char* first : {"Whole", "The"}) {
    const TBox* b = FindBox(boxes, first);
    ASSERT_TRUE(b) << first;
    EXPECT_NEAR(b->Left, 72, 1) << first;
    EXPECT_LT(b->Bottom - b->Top, 16) << first;
  }
}

// A Word 6 section's margins in Word 6 codes: read as Word 97 sprms they were 0 and
// the text ran from the paper's left edge to its right edge.
TEST_F(DocRealFiles, Word6TextStandsWithinItsSectionsMargins) {
  const fs::path pdf = Pdf("word", "word6-margins.doc");
  EXPECT_EQ(PdfInfoField(pdf, "Page size"), "612 x 792 pts (letter)");
  const std::vector<TBox> boxes = Boxes(pdf);
  ASSERT_FALSE(boxes.empty());
  double left = 1e9, right = 0, top = 1e9;
  for (const TBox& b : boxes) {
    left = std::min(left, b.Left);
    right = std::max(right, b.Right);
    top = std::min(top, b.Top);
  }
  // 1 inch at the left and the top, 2 inches at the right.
  EXPECT_NEAR(left, 72, 1);
  EXPECT_GE(top, 72);
  EXPECT_LE(right, 612 - 144 + 1);
  EXPECT_GE(right, 612 - 144 - 40);
}

// Justification and an indent that live in the Normal style: the paragraph came out
// ragged at the margin.
TEST_F(DocRealFiles, NormalsJustificationAndIndentApply) {
  const fs::path pdf = Pdf("word", "normal-justified.doc");
  std::map<int, std::pair<double, double>> lines;  // top -> first left, last right
  for (const TBox& b : Boxes(pdf)) {
    auto [it, fresh] = lines.try_emplace(int(b.Top + 0.5), b.Left, b.Right);
    if (!fresh) {
      it->second.first = std::min(it->second.first, b.Left);
      it->second.second = std::max(it->second.second, b.Right);
    }
  }
  // Nine lines of the long paragraph and the short one; all but the last two fill the
  // measure from the 2-inch indent to the right margin.
  ASSERT_GE(lines.size(), 4u);
  size_t k = 0;
  for (const auto& [top, edges] : lines) {
    EXPECT_NEAR(edges.first, 144, 1) << top;
    if (k + 2 < lines.size()) {
      EXPECT_NEAR(edges.second, 540, 1) << top;
    }
    ++k;
  }
}

// A 20% black pattern over white: drawn as its foreground, a black bar hid the black
// text; it is a light grey that the text stands on.
TEST_F(DocRealFiles, PatternedShadingIsItsShareOfTheForeground) {
  const fs::path pdf = Pdf("word", "shading.doc");
  const TPixels page = Render(pdf, Work.Path());
  ASSERT_GT(page.Width, 0);
  // The boxes are kept: the word found points into them.
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* word = FindBox(boxes, "TEXT");
  ASSERT_TRUE(word);
  // The band right of the words, inside the margins.
  const int y = int((word->Top + word->Bottom) / 2);
  for (int x = int(word->Right) + 20; x < 520; x += 25) {
    const uint8_t* p = page.At(x, y);
    EXPECT_NEAR(p[0], 204, 6) << x;
    EXPECT_EQ(p[0], p[1]) << x;
    EXPECT_EQ(p[1], p[2]) << x;
  }
  // The glyphs are dark on it.
  EXPECT_GT(page.Dark(int(word->Left), int(word->Top), int(word->Right), int(word->Bottom), 80), 20);
  // The paragraphs before and after are on white.
  const TBox* plain = FindBox(boxes, "before");
  ASSERT_TRUE(plain);
  const uint8_t* white = page.At(500, int((plain->Top + plain->Bottom) / 2));
  EXPECT_EQ(white[0], 255);
}

// Outline-numbered headings keep their numbers, hung at the margin before their text.
TEST_F(DocRealFiles, NumberedHeadingsShowTheirNumbers) {
  const fs::path pdf = Pdf("word", "heading-numbers.doc");
  EXPECT_EQ(FlatText(pdf),
            "1. Introduction Body text of the introduction. 1.1. Scope Body text of the scope. 1.2. Terms 2. Method");
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* number = FindBox(boxes, "1.1.");
  const TBox* title = FindBox(boxes, "Scope");
  ASSERT_TRUE(number && title);
  EXPECT_NEAR(number->Left, 72, 1);
  // The TAB goes to the 0.3-inch hanging indent.
  EXPECT_NEAR(title->Left, 72 + 21.6, 1);
}

// List items indented by sprmPDxaLeft alone: the indents were lost and the nested item
// stood where its list level's own indent put it.
TEST_F(DocRealFiles, TheNewerIndentSprmIndentsListItems) {
  const fs::path pdf = Pdf("word", "list-indents.doc");
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* parent = FindBox(boxes, "Parent");
  const TBox* nested = FindBox(boxes, "Nested");
  const TBox* next = FindBox(boxes, "Next");
  ASSERT_TRUE(parent && nested && next);
  EXPECT_NEAR(nested->Left - parent->Left, 72, 2);
  EXPECT_NEAR(next->Left, parent->Left, 0.5);
  EXPECT_GE(parent->Left, 72 + 72 - 1);
}

// Check box form fields wrote an empty span; each is a box, the checked one ticked.
TEST_F(DocRealFiles, CheckBoxesAreDrawn) {
  const fs::path pdf = Pdf("word", "checkboxes.doc");
  EXPECT_EQ(FlatText(pdf), "Yes \u2713 No done.");
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* yes = FindBox(boxes, "Yes");
  const TBox* no = FindBox(boxes, "No");
  const TBox* done = FindBox(boxes, "done.");
  ASSERT_TRUE(yes && no && done);
  const TPixels page = Render(pdf, Work.Path());
  ASSERT_GT(page.Width, 0);
  // Between the words: the outline of each box.
  const int top = int(yes->Top) - 2, bottom = int(yes->Bottom) + 2;
  EXPECT_GT(page.Dark(int(yes->Right) + 1, top, int(no->Left) - 1, bottom, 128), 20);
  EXPECT_GT(page.Dark(int(no->Right) + 1, top, int(done->Left) - 1, bottom, 128), 20);
}

// Shapes whose anchors are measured from their paragraph but whose own position says the
// page (as LibreOffice writes them, scripts/generate/word_shape_fixtures.sh) were lifted
// by the top margin; both stand where their anchor puts them, the WordArt as text of
// its box's size and the rectangle 9 cm below and 12 cm right of the paragraph's start.
TEST_F(DocRealFiles, ShapesStandWhereTheirParagraphAnchorsPutThem) {
  const fs::path pdf = Pdf("word", "shapes.doc");
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* body = FindBox(boxes, "The");
  const TBox* art = FindBox(boxes, "DRAFT");
  ASSERT_TRUE(body && art);
  // The anchor's rectangle, which LibreOffice writes 166.5 points right and 85 points
  // below the paragraph's start (the text's own box centred in the shape), 120 points wide.
  EXPECT_NEAR(art->Left - body->Left, 166.5, 2);
  EXPECT_NEAR(art->Right - art->Left, 120, 3);
  EXPECT_GT(art->Top - body->Top, 80);
  EXPECT_LT(art->Bottom - body->Top, 130);
  const TPixels page = Render(pdf, Work.Path());
  ASSERT_GT(page.Width, 0);
  int left = page.Width, top = page.Height, right = -1, bottom = -1;
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x) {
      const uint8_t* p = page.At(x, y);
      if (std::abs(p[0] - 0x72) < 12 && std::abs(p[1] - 0x9f) < 12 && std::abs(p[2] - 0xcf) < 12) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(right, 0);
  // 12 cm and 9 cm from the paragraph's top left, 4 x 2 cm.
  EXPECT_NEAR(left - body->Left, 340, 3);
  EXPECT_NEAR(top - body->Top, 255, 4);
  EXPECT_NEAR(right - left, 113, 3);
  EXPECT_NEAR(bottom - top, 57, 3);
}

// RTF words the fixed table did not hold: hidden text was printed, small capitals
// ignored and the text for readers without nested tables printed beside the nested
// table; the \info title is the HTML's title and a text box's div stands on its own; a
// backslash before a line end ends the paragraph.
TEST_F(DocRealFiles, RtfWordsOutsideTheTable) {
  const fs::path pdf = Pdf("rtf", "words.rtf");
  const std::string text = FlatText(pdf);
  for (const char* words : {"Visible words stay; Small Capitals follow.", "Outer cell", "Inner cell", "Box words"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
  for (const char* gone : {"hidden", "FALLBACK"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  const std::vector<TBox> boxes = Boxes(pdf);
  const TBox* end = FindBox(boxes, "end");
  const TBox* ends = FindBox(boxes, "ends");
  ASSERT_TRUE(end && ends);
  EXPECT_GT(ends->Top, end->Bottom - 1);
  EXPECT_NEAR(ends->Left, 72, 1);
  const fs::path html = Work / "words.html";
  ASSERT_TRUE(tarnel::ConvertDocumentToHTML(
      platform::Utf8ToString((::tests::DataDir() / "office" / "rtf" / "real" / "words.rtf").string()),
      platform::Utf8ToString(html.string())));
  const std::string markup = ::tests::ReadFileText(html);
  EXPECT_NE(markup.find("<title>Words outside the table</title>"), std::string::npos);
  EXPECT_NE(markup.find("font-variant:small-caps;\">Small Capitals"), std::string::npos);
  EXPECT_EQ(markup.find("<p class=\"MsoNormal\" style=\"\"><div"), std::string::npos);
  EXPECT_NE(markup.find("<div class=\"textbox\""), std::string::npos);
}

}  // namespace
}  // namespace tarnel::tests
