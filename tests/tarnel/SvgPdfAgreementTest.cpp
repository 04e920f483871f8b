// Installed SVG files on the HTML-to-PDF road: a sample of them, each shown as an img
// picture and inline on a page of the picture's size, converts to a PDF (qpdf finds
// nothing wrong) whose page pdftocairo renders to pixels that agree with rsvg-convert's
// picture of the same file within the figures below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/process/Process.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/InstalledSvgFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvasGDI/MetaCanvasGDI.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htutils/UrlUtils.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

constexpr size_t kSample = 40;
constexpr uintmax_t kMaxFileSize = 200 * 1024;
// Pictures larger than this on a side are left out (the pages stay quick to render).
constexpr int kMaxSide = 1500;
// A pixel agrees when no channel differs by more than this from the reference pixel at
// its place or next to it (the two rasterisers put an antialiased edge a pixel apart,
// and shade a faint fringe past the edges of shapes differently).
constexpr int kChannelTolerance = 32;
// The median file of the sample, on each road, and the worst one (the tablet layouts,
// whose labels are text in faces the two find apart).
constexpr double kMedianAgreement = 0.995;
constexpr double kWorstAgreement = 0.95;
// Each fixture of the SVG picture test, on each road.
constexpr double kFixtureAgreement = 0.98;

platform::String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }


// The picture's size as the document gives it to an img element.
bool PictureSize(const std::string& Markup, int& W, int& H) {
  vyk::THtDocument doc(&vyk::THtMetaCanvasGDI::ClassInfo, false);
  vyk::THtBytes bytes(Markup.begin(), Markup.end());
  vyk::THtImage* image = doc.GetImage(u"data:image/svg+xml;base64," + vyk::HtBase64Encode(bytes), nullptr, false);
  if (!image || !image->IsVector) return false;
  W = image->Width;
  H = image->Height;
  return W >= 2 && H >= 2 && W <= kMaxSide && H <= kMaxSide;
}

// The markup for inline use: without its XML declaration and DOCTYPE.
std::string InlineMarkup(const std::string& Markup) {
  const size_t svg = Markup.find("<svg");
  return svg == std::string::npos ? Markup : Markup.substr(svg);
}

double Median(std::vector<double> Figures) {
  std::sort(Figures.begin(), Figures.end());
  return Figures.empty() ? 0 : Figures[Figures.size() / 2];
}

// The share of pixels of Markup, drawn on the PDF road (as an img picture, or inline) in
// a page of W x H pixels, that agree with Reference (rsvg-convert's RGB pixels); the page
// is kept as <Stem>-1.png in Dir, beside the picture as <Stem>.svg.
double PdfRoadAgreement(const std::string& Markup, int W, int H, const std::vector<uint8_t>& Reference, bool Inline,
                        const fs::path& Dir, const std::string& Stem) {
  ::tests::WriteFileText(Dir / (Stem + ".svg"), Markup);
  const std::string head = "<!doctype html><html><head><meta charset='utf-8'><style>@page{size:" + std::to_string(W) +
                           "px " + std::to_string(H) +
                           "px;margin:0}body{margin:0}img,svg{display:block}</style></head><body>";
  const std::string body = Inline ? InlineMarkup(Markup) : "<img src='" + Stem + ".svg'>";
  ::tests::WriteFileText(Dir / (Stem + ".html"), head + body + "</body></html>");
  const fs::path pdf = Dir / (Stem + ".pdf");
  EXPECT_TRUE(HtmlToPdfEntry(U16(Dir / (Stem + ".html")), U16(pdf)));
  EXPECT_EQ(QpdfProblems(pdf), "");
  // Drawn with cairo, as the reference draws: poppler's own rasterizer widens fills
  // thinner than a pixel to a whole one, which a small icon's hairlines are. Both widen
  // strokes thinner than a pixel to one pixel.
  RunTool("pdftocairo -r 96 -f 1 -l 1 -x 0 -y 0 -W " + std::to_string(W) + " -H " + std::to_string(H) +
          " -png -singlefile '" + pdf.string() + "' '" + (Dir / Stem).string() + "-1'");
  const std::vector<uint8_t> ours = PngRgb(Dir / (Stem + "-1.png"));
  if (ours.size() != Reference.size()) return 0;
  return 1.0 - double(::tests::DifferingPixels(ours, Reference, W, H, kChannelTolerance)) / (double(W) * H);
}

// The SVG picture test's fixtures (tests/data/htsvg, each beside rsvg-convert's picture
// of it) on the PDF road.
TEST(SvgPdfAgreement, TheFixturesAgreeWithTheIndependentRenderer) {
  for (const char* tool : {"pdftocairo", "qpdf"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const ::tests::TempDir dir;
  const char* keep = std::getenv("TESSIVO_SVG_AGREEMENT");
  size_t checked = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(::tests::DataDir() / "htsvg")) {
    if (e.path().extension() != ".svg") continue;
    const std::string name = e.path().stem().string();
    const fs::path png = e.path().parent_path() / (name + ".rsvg.png");
    if (!fs::exists(png)) continue;
    const std::string markup = ::tests::ReadFileText(e.path());
    int w = 0, h = 0;
    ASSERT_TRUE(PictureSize(markup, w, h)) << name;
    const std::vector<uint8_t> reference = PngRgb(png);
    ASSERT_EQ(reference.size(), size_t(w) * h * 3) << name;
    for (const bool inlined : {false, true}) {
      SCOPED_TRACE(name + (inlined ? " inline" : " as img"));
      const double a = PdfRoadAgreement(markup, w, h, reference, inlined, dir.Path(), name + (inlined ? "-i" : "-p"));
      if (keep) std::printf("%.4f %s %s\n", a, inlined ? "inline" : "img   ", name.c_str());
      EXPECT_GE(a, kFixtureAgreement);
    }
    ++checked;
  }
  EXPECT_GE(checked, 10u);
}

TEST(SvgPdfAgreement, InstalledFilesAgreeWithTheIndependentRenderer) {
  for (const char* tool : {"rsvg-convert", "pdftocairo", "qpdf"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  const std::vector<fs::path> all = ::tests::InstalledSvgFiles(kMaxFileSize);
  if (all.size() < kSample * 2) GTEST_SKIP() << "only " << all.size() << " SVG files installed";
  // A few more than needed: some have no size of their own, or one the reference refuses.
  const std::vector<fs::path> sample = ::tests::SpreadOverFolders(all, kSample + kSample / 4);
  ::tests::TempDir dir;
  // TESSIVO_SVG_AGREEMENT=folder lists every figure and keeps the pictures there.
  const char* keep = std::getenv("TESSIVO_SVG_AGREEMENT");
  std::vector<double> figures[2];
  size_t taken = 0;
  for (size_t i = 0; i < sample.size(); ++i) {
    const std::string markup = ::tests::ReadFileText(sample[i]);
    int w = 0, h = 0;
    if (!PictureSize(markup, w, h)) continue;
    const std::string name = std::to_string(i);
    ::tests::WriteFileText(dir / (name + ".svg"), markup);
    RunTool("rsvg-convert --background-color=white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o '" +
            (dir / (name + "-ref.png")).string() + "' '" + (dir / (name + ".svg")).string() + "' 2>/dev/null");
    const std::vector<uint8_t> reference = PngRgb(dir / (name + "-ref.png"));
    // A file the reference renderer refuses has no picture to compare with.
    if (reference.size() != size_t(w) * h * 3) continue;
    ++taken;
    for (int road = 0; road < 2; ++road) {
      SCOPED_TRACE(sample[i].string() + (road ? " inline" : " as img"));
      const std::string stem = name + (road ? "-inline" : "-img");
      const double a = PdfRoadAgreement(markup, w, h, reference, road == 1, dir.Path(), stem);
      figures[road].push_back(a);
      if (keep) {
        std::printf("%.4f %s %dx%d %s %s\n", a, road ? "inline" : "img   ", w, h, name.c_str(), sample[i].c_str());
        fs::copy_file(dir / (stem + "-1.png"), fs::path(keep) / (stem + ".png"), fs::copy_options::overwrite_existing);
        fs::copy_file(dir / (name + "-ref.png"), fs::path(keep) / (name + "-ref.png"),
                      fs::copy_options::overwrite_existing);
      }
      EXPECT_GE(a, kWorstAgreement);
    }
  }
  ASSERT_GE(taken, kSample);
  if (keep) std::printf("median img %.4f inline %.4f over %zu files\n", Median(figures[0]), Median(figures[1]), taken);
  EXPECT_GE(Median(figures[0]), kMedianAgreement);
  EXPECT_GE(Median(figures[1]), kMedianAgreement);
}

}  // namespace
}  // namespace tarnel::tests
