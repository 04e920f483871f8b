// What reaches the paper on the HTML-to-PDF road: small documents converted by the
// driver, their first page rendered by pdftoppm at 96 dpi (a pixel a CSS pixel, the
// page's 15 px margin before the body) and read back at the places layout gave the
// boxes: box shadows (hard, blurred, inset), clips by a path (rounded overflow) and
// collapsed table borders; and where pdftotext finds the words of letter-spaced text
// and of absolutely positioned boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/Process.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"

namespace tarnel::tests {
namespace {

using ::tests::TempDir;

constexpr int kPageWidthPx = 794, kPageHeightPx = 1123;
// The page's margin: where the body's top left lands.
constexpr int kMargin = 15;

bool ToolsInstalled() {
  for (const char* tool : {"pdftoppm", "qpdf"})
    if (platform::process::FindProgram(tool).empty()) return false;
  return true;
}

#define REQUIRE_TOOLS() \
  if (!ToolsInstalled()) GTEST_SKIP() << "poppler-utils or qpdf is not installed (scripts/setup.sh installs them)"

struct TRgb {
  int R = 0, G = 0, B = 0;
};

std::ostream& operator<<(std::ostream& Out, const TRgb& C) { return Out << C.R << "," << C.G << "," << C.B; }

// The first page of Html converted to PDF, as pixels.
class TPaper {
 public:
  explicit TPaper(const std::string& Html) {
    ::tests::WriteFileText(FDir / "in.html", Html);
    const std::filesystem::path pdf = FDir / "out.pdf";
    EXPECT_TRUE(HtmlToPdfEntry(platform::Utf8ToString((FDir / "in.html").string()),
                               platform::Utf8ToString(pdf.string())));
    EXPECT_EQ(QpdfProblems(pdf), "");
    RunTool("pdftoppm -r 96 -x 0 -y 0 -W " + std::to_string(kPageWidthPx) + " -H " + std::to_string(kPageHeightPx) +
            " -f 1 -l 1 '" + pdf.string() + "' '" + (FDir / "page").string() + "'");
    FPixels = ::tests::PpmPixels(FDir / "page-1.ppm", kPageWidthPx, kPageHeightPx);
    EXPECT_FALSE(FPixels.empty());
  }
  // The pixel at (X, Y) of the body's coordinates.
  // The runs of dark pixels down the column X from Y0 to Y1 (body coordinates): where
  // each starts and how long it is.
  std::vector<std::pair<int, int>> DarkRunsDown(int X, int Y0, int Y1) const {
    std::vector<std::pair<int, int>> runs;
    for (int y = Y0; y <= Y1; ++y) {
      const TRgb c = At(X, y);
      const bool dark = c.R + c.G + c.B < 3 * 128;
      if (dark && (runs.empty() || runs.back().first + runs.back().second != y)) runs.push_back({y, 0});
      if (dark) ++runs.back().second;
    }
    return runs;
  }
  TRgb At(int X, int Y) const {
    X += kMargin;
    Y += kMargin;
    if (FPixels.empty() || X < 0 || Y < 0 || X >= kPageWidthPx || Y >= kPageHeightPx) return {};
    const uint8_t* p = &FPixels[(size_t(Y) * kPageWidthPx + X) * 3];
    return {p[0], p[1], p[2]};
  }

 private:
  TempDir FDir;
  std::vector<uint8_t> FPixels;
};

bool IsWhite(const TRgb& C) { return C.R > 245 && C.G > 245 && C.B > 245; }
bool NearWithin(const TRgb& C, const TRgb& Want, int Tolerance) {
  return std::abs(C.R - Want.R) <= Tolerance && std::abs(C.G - Want.G) <= Tolerance &&
         std::abs(C.B - Want.B) <= Tolerance;
}
bool Near(const TRgb& C, const TRgb& Want) { return NearWithin(C, Want, 24); }

// Each box 200 x 60 at its own place, positioned absolutely from the body's top left.
constexpr const char* kShadows =
    "<!doctype html><html><head><style>body{margin:0} div{position:absolute;width:200px;height:60px}</style>"
    "</head><body>"
    "<div style='left:100px;top:100px;background:#fff;box-shadow:10px 10px 0 #f00'></div>"
    "<div style='left:100px;top:250px;box-shadow:0 0 20px #00f'></div>"
    "<div style='left:100px;top:400px;box-shadow:inset 0 0 0 10px #0a0'></div>"
    "<div style='left:400px;top:100px;box-shadow:4px 4px 0 4px rgba(0,0,0,0.5)'></div>"
    "</body></html>";

// A hard shadow is its box moved by the offsets, seen only where the box does not
// cover it; before, no shadow reached the PDF at all.
TEST(VykPaper, AHardShadowIsTheBoxMovedByItsOffsets) {
  REQUIRE_TOOLS();
  const TPaper page(kShadows);
  const TRgb red{255, 0, 0};
  EXPECT_PRED2(Near, page.At(305, 140), red);  // the strip right of the box
  EXPECT_PRED2(Near, page.At(200, 165), red);  // the strip below it
  EXPECT_PRED2(Near, page.At(309, 169), red);  // the moved box's last corner pixel
  EXPECT_PRED1(IsWhite, page.At(200, 130));    // the box's own white
  EXPECT_PRED1(IsWhite, page.At(305, 105));    // above where the shadow starts
  EXPECT_PRED1(IsWhite, page.At(105, 165));    // left of where it starts
  EXPECT_PRED1(IsWhite, page.At(311, 140));    // past its right edge
}

// A spread grows the moved box on every side, and a half-transparent colour is drawn
// half over the paper.
TEST(VykPaper, ASpreadGrowsTheShadowAndItsAlphaShows) {
  REQUIRE_TOOLS();
  const TPaper page(kShadows);
  const TRgb grey{128, 128, 128};
  // Box 400..600 x 100..160, shadow 400..608 x 100..168 (moved 4, grown 4).
  EXPECT_PRED3(NearWithin, page.At(605, 130), grey, 8);
  EXPECT_PRED3(NearWithin, page.At(500, 166), grey, 8);
  EXPECT_PRED1(IsWhite, page.At(609, 130));
  EXPECT_PRED1(IsWhite, page.At(500, 169));
  // Transparent box: the shadow is not painted under it.
  EXPECT_PRED1(IsWhite, page.At(500, 130));
}

// A blurred shadow fades out from the box's edge over about the blur radius and is
// not painted inside the box, which has no background of its own.
TEST(VykPaper, ABlurredShadowFadesOutsideTheBoxOnly) {
  REQUIRE_TOOLS();
  const TPaper page(kShadows);
  // Box 100..300 x 250..310; the blur is 20 px (a Gaussian of deviation 10).
  const TRgb edge = page.At(97, 280), mid = page.At(90, 280), far = page.At(70, 280);
  EXPECT_LT(edge.R, 170) << edge;  // about half the colour next to the edge
  EXPECT_GT(edge.B, 240) << edge;
  EXPECT_GT(mid.R, edge.R) << mid;  // fading outwards
  EXPECT_LT(mid.R, 240) << mid;
  EXPECT_PRED1(IsWhite, far);
  EXPECT_PRED1(IsWhite, page.At(200, 280));  // inside the box
  EXPECT_PRED1(IsWhite, page.At(110, 280));
  // The same on all four sides.
  const TRgb right = page.At(302, 280), top = page.At(200, 247), bottom = page.At(200, 312);
  for (const TRgb& c : {right, top, bottom}) EXPECT_NEAR(c.R, edge.R, 24) << c;
}

// An inset shadow is painted inside the box only: with no offset and a 10 px spread, a
// 10 px band along the inner edge.
TEST(VykPaper, AnInsetShadowIsABandInsideTheBox) {
  REQUIRE_TOOLS();
  const TPaper page(kShadows);
  const TRgb green{0, 170, 0};
  // Box 100..300 x 400..460.
  for (const auto& [x, y] : {std::pair{101, 430}, {108, 430}, {200, 401}, {200, 458}, {298, 430}})
    EXPECT_PRED2(Near, page.At(x, y), green) << x << "," << y;
  for (const auto& [x, y] : {std::pair{112, 430}, {200, 430}, {200, 412}, {97, 430}, {200, 463}})
    EXPECT_PRED1(IsWhite, page.At(x, y)) << x << "," << y;
}

// A box with rounded corners and overflow hidden clips its child to its rounded
// outline: the corners stay paper, the rest takes the child's colour. Before, a clip
// with a path clipped nothing and the child showed whole, beyond the box too.
TEST(VykPaper, OverflowHiddenClipsToTheRoundedOutline) {
  REQUIRE_TOOLS();
  const TPaper page(
      "<!doctype html><html><head><style>body{margin:0} div{position:absolute}</style></head><body>"
      "<div style='left:100px;top:100px;width:200px;height:60px;border-radius:30px;overflow:hidden'>"
      "<div style='left:-50px;top:-50px;width:300px;height:160px;background:#fa0'></div></div>"
      "</body></html>");
  const TRgb orange{255, 170, 0};
  EXPECT_PRED2(Near, page.At(200, 130), orange);
  EXPECT_PRED2(Near, page.At(102, 130), orange);  // the middle of the rounded left end
  EXPECT_PRED1(IsWhite, page.At(102, 102));       // a rounded corner
  EXPECT_PRED1(IsWhite, page.At(297, 157));
  EXPECT_PRED1(IsWhite, page.At(80, 130));  // the child beyond the box
  EXPECT_PRED1(IsWhite, page.At(200, 90));
}

// Collapsed borders are drawn once between rows: the cells straddle the line between
// two rows by half their borders, as they straddle the lines between columns (they
// stood inside their rows, so each border between rows was drawn twice, 4 px of 1.5 pt
// borders). A row of empty cells keeps its bottom border under the block that follows
// the table: the table holds the bottom half of its last row's border.
TEST(VykPaper, CollapsedBordersAreDrawnOnce) {
  REQUIRE_TOOLS();
  const TPaper page(
      "<!doctype html><html><head><style>body{margin:0} table{border-collapse:collapse}"
      "td{border:1.5pt solid #000;width:80px;height:30px;padding:1px} .e td{height:auto}</style></head><body>"
      "<table><tr><td><td><tr><td><td><tr><td><td></table>"
      "<div style='height:40px'></div>"
      "<table class=e><tr><td><div style='height:20px'></div><td><tr><td><td></table>"
      "<div style='height:20px;background:#ff0'></div>"
      "</body></html>");
  using TRuns = std::vector<std::pair<int, int>>;
  // Three rows of 30 px, 1 px of padding above and below, 2 px borders: a border every
  // 34 px, the first at the table's top.
  EXPECT_EQ(page.DarkRunsDown(40, 0, 110), (TRuns{{0, 2}, {34, 2}, {68, 2}, {102, 2}}));
  EXPECT_EQ(page.DarkRunsDown(82, 0, 110).size(), 4u);  // the same beside the column line
  // Below 40 px, a row of 20 px, then one of empty cells: 2 px of padding between its
  // borders; the yellow block starts under the last one.
  EXPECT_EQ(page.DarkRunsDown(40, 140, 200), (TRuns{{144, 2}, {168, 2}, {172, 2}}));
  EXPECT_PRED2(Near, page.At(40, 174), (TRgb{255, 255, 0}));
}

// A style sheet linked in a data URL, after the page's own style element, takes the red
// off a box as Acid2's does for its picture: no red reaches the paper (once the page
// printed a large red rectangle: the sheet was never read, and a linked sheet lost to
// every style element anyway).
TEST(VykPaper, ALinkedDataSheetOverridesTheStyleBeforeIt) {
  REQUIRE_TOOLS();
  const TPaper page(
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head><style type=\"text/css\">"
      "body{margin:0} .picture { background: red; height: 200px; border: 1em solid transparent }</style>"
      "<link rel=\"appendix stylesheet\" href=\"data:text/css,.picture%20%7B%20background%3A%20none%3B%20%7D\">"
      "</head><body><div class=\"picture\"></div><p>Below the picture</p></body></html>");
  for (int y = 0; y < 240; y += 4)
    for (int x = 0; x < 700; x += 4) {
      const TRgb c = page.At(x, y);
      ASSERT_FALSE(c.R > 200 && c.G < 60 && c.B < 60) << x << "," << y;
    }
}

// --- text

struct TWord {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Text;
};

// pdftotext's words of the first page of Html converted, in its order (points).
std::vector<TWord> WordsOf(const std::string& Html) {
  const TempDir dir;
  ::tests::WriteFileText(dir / "in.html", Html);
  const std::filesystem::path pdf = dir / "out.pdf";
  EXPECT_TRUE(
      HtmlToPdfEntry(platform::Utf8ToString((dir / "in.html").string()), platform::Utf8ToString(pdf.string())));
  std::vector<TWord> words;
  std::istringstream in(RunTool("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -"));
  for (std::string row; std::getline(in, row);) {
    TWord w;
    char text[256] = {};
    if (std::sscanf(row.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]", &w.XMin,
                    &w.YMin, &w.XMax, &w.YMax, text) == 5) {
      w.Text = text;
      words.push_back(w);
    }
  }
  return words;
}

// Letter- and word-spaced text is drawn with the spacing layout measured it with: each character
// one advance and the spacing after the one before, across the spans of a line, and
// what follows the spaced text stands where layout put it. Before, the spaced runs were
// drawn unspaced at their laid-out places, so "t" and "he" of two spans stood apart
// (and negative spacing ran into what follows).
TEST(VykPaper, LetterSpacingIsDrawnAsLaidOut) {
  REQUIRE_TOOLS();
  // A monospaced face: every character the same advance. The page's margin is 15 px,
  // 11.25 pt.
  const std::vector<TWord> words = WordsOf(
      "<!doctype html><html><body style=\"margin:0;font:20px 'DejaVu Sans Mono'\">"
      "<p><span style='letter-spacing:3px'>ab t</span><span style='letter-spacing:3px'>he x</span>|</p>"
      "<p><span style='letter-spacing:-3px'>ab t</span><span style='letter-spacing:-3px'>he x</span>|</p>"
      "<p>ab the x|</p>"
      "<p><span style='word-spacing:12px'>ab cd</span>|</p>"
      "</body></html>");
  std::vector<std::string> texts;
  for (const TWord& w : words) texts.push_back(w.Text);
  ASSERT_EQ(texts,
            (std::vector<std::string>{"ab", "the", "x|", "ab", "the", "x|", "ab", "the", "x|", "ab", "cd|"}));
  // The unspaced line gives the advance (in points); 3 px are 2.25 pt.
  const double left = 11.25, advance = (words[7].XMin - left) / 3;
  EXPECT_NEAR(advance, 20 * 0.6021 * 0.75, 0.02);
  for (const auto& [line, spacing] : {std::pair{0, 2.25}, {1, -2.25}}) {
    SCOPED_TRACE(line);
    const TWord* w = &words[size_t(line) * 3];
    EXPECT_NEAR(w[0].XMin, left, 0.05);
    EXPECT_NEAR(w[1].XMin, left + 3 * (advance + spacing), 0.05);  // "t" at character 3, "he" right after it
    EXPECT_NEAR(w[1].XMax, left + 5 * (advance + spacing) + advance, 0.05);
    EXPECT_NEAR(w[2].XMin, left + 7 * (advance + spacing), 0.05);
    // The unspaced "|" where layout put it: after the spacing of the last spaced "x".
    EXPECT_NEAR(w[2].XMax, left + 8 * (advance + spacing) + advance, 0.05);
  }
  // Word spacing (12 px, 9 pt) widens the space: the word after it stands there, and so
  // does what follows the span (before, the spaced run was drawn whole, unspaced).
  EXPECT_NEAR(words[10].XMin, left + 3 * advance + 9, 0.05);
  EXPECT_NEAR(words[10].XMax, left + 6 * advance + 9, 0.05);
}

// Absolutely positioned boxes keep their size and their text. A table at bottom: 0 with
// wide borders is as wide as its columns and as high as its rows and borders (once it
// took the containing block's width and no height: an empty frame cut into trapezoids
// over its rows); a multi-column list at right: 0 is as wide as its content in each
// column (once one column's width, its values cut off at the paper's edge).
TEST(VykPaper, AbsolutelyPositionedBoxesKeepTheirSizeAndText) {
  REQUIRE_TOOLS();
  const std::string html =
      "<!doctype html><html><head><style>body{margin:0;font:14px 'DejaVu Sans'}"
      ".wrap{position:relative;height:400px} td{border:1px solid #000;padding:4px}"
      "table{position:absolute;bottom:0;border:solid #ccc;border-width:75px 113px}"
      "dl{position:absolute;right:0;top:0;margin:0;columns:2;column-gap:20px}</style></head><body>"
      "<div class=wrap><table><tr><td>Alpha</td><td>Beta</td></tr><tr><td>Gamma</td><td>Delta</td></tr></table></div>"
      "<div class=wrap><dl><dt>Flight</dt><dd>DL31</dd><dt>Gate</dt><dd>29</dd></dl></div></body></html>";
  const TPaper page(html);
  const TRgb grey{204, 204, 204};
  // The table: two rows of about 29 px and 75 px borders above and below, ending at the
  // bottom of its 400 px block; 113 px borders left and right of its columns.
  EXPECT_PRED2(Near, page.At(50, 395), grey);
  EXPECT_PRED2(Near, page.At(50, 200), grey);
  EXPECT_PRED1(IsWhite, page.At(50, 180));
  EXPECT_PRED1(IsWhite, page.At(500, 300));  // right of the table
  const std::vector<TWord> words = WordsOf(html);
  const auto find = [&](const std::string& Text) -> const TWord* {
    for (const TWord& w : words)
      if (w.Text == Text) return &w;
    return nullptr;
  };
  constexpr double kPt = 0.75;  // points per pixel
  for (const char* word : {"Alpha", "Beta", "Gamma", "Delta"}) {
    const TWord* w = find(word);
    ASSERT_NE(w, nullptr) << word;
    // Between the top and bottom borders: 400 - 75 - about 58 of rows, and 400 - 75.
    EXPECT_GT(w->YMin, (kMargin + 400 - 75 - 62) * kPt) << word;
    EXPECT_LT(w->YMax, (kMargin + 400 - 75) * kPt) << word;
  }
  // The list: both values, on the paper, each in its term's column.
  const TWord *gate = find("Gate"), *value = find("29"), *flight = find("Flight"), *dl31 = find("DL31");
  ASSERT_TRUE(gate && value && flight && dl31);
  EXPECT_LE(value->XMax, (kPageWidthPx - kMargin) * kPt + 0.5);
  EXPECT_GT(value->XMin, gate->XMin);
  EXPECT_LT(dl31->XMax, gate->XMin);
  EXPECT_GT(dl31->XMin, flight->XMin);
}

// A two-part card, as a boarding pass prints: a main part (flex: 1, a list in two
// columns) and a stub beside it right of a dashed border, the card a flex item of the
// root, centred on a landscape page. Before, the root's flex ended before the body (the
// root counted as an item of itself, and the paged pass turned it into a block), and the
// list's columns sent the card to the line builder, which stacked the stub under the
// main part at the page's top left.
TEST(VykPaper, ATwoPartCardIsCentredWithItsStubBeside) {
  REQUIRE_TOOLS();
  const std::vector<TWord> words = WordsOf(
      "<!doctype html><html><head><style>@page{margin:0;size:landscape}"
      "html{display:flex;height:100%;justify-content:center;align-items:center}"
      "body{display:flex;flex-wrap:wrap;justify-content:space-between;width:600px;height:200px;margin:0;"
      "font:16px 'DejaVu Sans'} #main{flex:1} #main dl{columns:2;margin:0}"
      "#stub{display:flex;flex-direction:column;justify-content:space-around;border-left:1px dashed #000;"
      "padding:0 20px} #stub p{margin:0}</style></head><body>"
      "<section id=main><dl><dt>Flight<dd>DL31<dt>Gate<dd>29</dl></section>"
      "<section id=stub><p>Stub</p><p>Pass</p></section></body></html>");
  const auto find = [&](const std::string& Text) -> const TWord* {
    for (const TWord& w : words)
      if (w.Text == Text) return &w;
    return nullptr;
  };
  const TWord *flight = find("Flight"), *gate = find("Gate"), *stub = find("Stub"), *pass = find("Pass");
  ASSERT_TRUE(flight && gate && stub && pass);
  // A landscape A4 sheet is 1123 x 794 px: the 600 x 200 card starts at (261.5, 297).
  constexpr double kPt = 0.75;
  EXPECT_NEAR(flight->XMin, 261.5 * kPt, 1.5);
  EXPECT_GE(flight->YMin, 297 * kPt);
  // The list's second column, then the stub to the right, within the card's band.
  EXPECT_GT(gate->XMin, flight->XMax);
  EXPECT_GT(stub->XMin, gate->XMax);
  EXPECT_LT(stub->XMax, (261.5 + 600) * kPt);
  for (const TWord* w : {stub, pass}) {
    EXPECT_GE(w->YMin, 297 * kPt);
    EXPECT_LE(w->YMax, (297 + 200) * kPt);
  }
  EXPECT_GT(pass->YMin, stub->YMax);  // the stub's own column
}

}  // namespace
}  // namespace tarnel::tests
