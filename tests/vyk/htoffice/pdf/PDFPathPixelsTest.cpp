// The page's SVG beside poppler: each path-only page of the fixtures (made by
// scripts/generate/pdf_path_fixtures.py) and of the third-party corpus files without
// text or images is rendered from our SVG by rsvg-convert and from the PDF by
// pdftoppm at the same size; the pictures may differ in at most 2% of the pixels.
// TESSIVO_PDF_PIXELS=folder prints every figure and keeps the pictures there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htoffice/pdf/PDFTestSupport.h"
#include "vyk/htmlcss/StyleIndexer.h"
#include "vyk/htoffice/pdf/PDFDocument.h"
#include "vyk/htoffice/pdf/PDFPage.h"
#include "vyk/htutils/Numbers.h"

namespace tests::pdf {
namespace {

namespace fs = std::filesystem;
using namespace vyk;

constexpr int kChannelTolerance = 32;
constexpr double kMostDiffering = 0.02;

// The pixels of Ours outside what the reference shows around the same place: each
// channel must lie within the range of the reference's 3 by 3 neighbourhood, widened by
// Tolerance. Two rasterisers cover an edge at a fractional position differently (one
// blends the edge pixel, the other snaps it whole to a side); a shape missing, extra or
// of another colour still counts in full.
size_t PixelsOutsideTheReference(const std::vector<uint8_t>& Ours, const std::vector<uint8_t>& Reference, int W, int H,
                                 int Tolerance) {
  size_t count = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
            const int v = Reference[(size_t(ny) * W + nx) * 3 + c];
            low = std::min(low, v);
            high = std::max(high, v);
          }
        const int v = Ours[(size_t(y) * W + x) * 3 + c];
        if (v < low - Tolerance || v > high + Tolerance) {
          ++count;
          break;
        }
      }
  return count;
}

std::vector<uint8_t> PngRgb(const fs::path& File) {
  const auto surface = platform::graphics::TSurface::ReadPng(File.string());
  std::vector<uint8_t> rgb;
  if (!surface) return rgb;
  for (int32_t y = 0; y < surface->Height(); ++y)
    for (int32_t x = 0; x < surface->Width(); ++x) {
      const uint32_t px = surface->Pixel(x, y);
      rgb.insert(rgb.end(), {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)});
    }
  return rgb;
}

// The fraction of the page's pixels that differ; negative when a tool gave no picture.
double DifferingFraction(const fs::path& Pdf, int PageIndex, const fs::path& Dir, const std::string& Stem) {
  const auto bytes = ReadPdfFile(Pdf);
  if (!bytes) return -1;
  TPDFDocument document;
  document.LoadFromBytes(*bytes);
  if (PageIndex >= document.PageCount()) return -1;
  TPDFPage& page = *document.Pages(PageIndex);
  const int w = static_cast<int>(HtRoundHalfEven(page.Width)), h = static_cast<int>(HtRoundHalfEven(page.Height));
  WriteFileText(Dir / (Stem + ".svg"), StandalonePageSvg(document, page, w, h));
  CommandOutput("rsvg-convert --background-color=white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o '" +
                (Dir / (Stem + "-ours.png")).string() + "' '" + (Dir / (Stem + ".svg")).string() + "' 2>&1");
  const std::string n = std::to_string(PageIndex + 1);
  CommandOutput("pdftoppm -r 96 -f " + n + " -l " + n + " -x 0 -y 0 -W " + std::to_string(w) + " -H " +
                std::to_string(h) + " -singlefile -png '" + Pdf.string() + "' '" +
                (Dir / (Stem + "-poppler")).string() + "' 2>&1");
  const std::vector<uint8_t> ours = PngRgb(Dir / (Stem + "-ours.png"));
  const std::vector<uint8_t> reference = PngRgb(Dir / (Stem + "-poppler.png"));
  if (ours.empty() || ours.size() != reference.size() || ours.size() != size_t(w) * h * 3) {
    ADD_FAILURE() << "pictures of " << ours.size() << " and " << reference.size() << " bytes, not " << w << "x" << h;
    return -1;
  }
  return double(PixelsOutsideTheReference(ours, reference, w, h, kChannelTolerance)) / (double(w) * h);
}

struct TPixelRow {
  const char* File;
  int Page;
  // Empty: within the bound. Otherwise the known reason it is not, kept visible.
  const char* KnownDifference;
};

void Compare(const fs::path& Folder, const std::vector<TPixelRow>& Rows) {
  for (const char* tool : {"rsvg-convert", "pdftoppm"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  TempDir dir;
  const char* keep = std::getenv("TESSIVO_PDF_PIXELS");
  for (const TPixelRow& row : Rows) {
    const std::string stem = fs::path(row.File).stem().string() + "-" + std::to_string(row.Page + 1);
    SCOPED_TRACE(stem);
    const double differing = DifferingFraction(Folder / row.File, row.Page, dir.Path(), stem);
    if (differing < 0 && *row.KnownDifference) continue;
    ASSERT_GE(differing, 0) << "no picture to compare";
    if (keep) {
      std::printf("%.4f %s\n", differing, stem.c_str());
      for (const char* suffix : {".svg", "-ours.png", "-poppler.png"})
        fs::copy_file(dir / (stem + suffix), fs::path(keep) / (stem + suffix), fs::copy_options::overwrite_existing);
    }
    if (*row.KnownDifference)
      EXPECT_GT(differing, kMostDiffering) << "now agrees: " << row.KnownDifference;
    else
      EXPECT_LE(differing, kMostDiffering);
  }
}

TEST(PDFPathPixels, TheFixturePagesAgreeWithPoppler) {
  Compare(DataDir() / "pdf",
          {
              {"paths-cairo.pdf", 0, ""},
              {"paths-cairo.pdf", 1, ""},
              {"paths-cairo.pdf", 2, ""},
              {"paths-cairo.pdf", 3, ""},
              {"paths-cairo.pdf", 4, ""},
              {"paths-cairo.pdf", 5, ""},
              {"paths-cairo.pdf", 6, ""},
              {"paths-spaces.pdf", 0, ""},
              {"paths-spaces.pdf", 1, ""},
              {"paths-spaces.pdf", 2, ""},
              {"paths-spaces.pdf", 3, ""},
              {"paths-spaces.pdf", 4, ""},
              {"paths-spaces.pdf", 5, "poppler stops drawing at the operator with too few operands, we skip it"},
          });
}

TEST(PDFPathPixels, TheCorpusPagesWithoutTextOrImagesAgreeWithPoppler) {
  Compare(CorpusDir() / "pdf",
          {
              {"close-path-bug.pdf", 0, ""},
              {"colors.pdf", 0, ""},
              {"colors.pdf", 1, ""},
              {"gradientfill.pdf", 0, ""},
          });
}

}  // namespace
}  // namespace tests::pdf
