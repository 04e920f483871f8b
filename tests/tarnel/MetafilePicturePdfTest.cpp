// Metafile pictures on the HTML-to-PDF road: every EMF and WMF file of the shared
// corpus (and the fixture whose window has its y axis up), shown by an img element on
// a page of the picture's size, converts to a PDF whose page pdftoppm renders to the
// pixels rsvg-convert draws from the metafile converter's own svg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "platform/process/Process.h"
#include "platform/rtl/String.h"
#include "tarnel/xVyk.h"
#include "tests/support/TestSupport.h"
#include "tests/tarnel/PdfTestSupport.h"
#include "vyk/htoffice/metafile/EMFImage.h"
#include "vyk/htoffice/metafile/MetafilePicture.h"

namespace tarnel::tests {
namespace {

namespace fs = std::filesystem;

// A pixel agrees when some pixel at its place or next to it in the other picture is
// within this in every channel ...
constexpr int kChannelTolerance = 48;
// ... and a page agrees when this share of its pixels does: two font rasterisers put
// the glyphs of a picture made mostly of large text a pixel apart here and there.
constexpr double kAgreement = 0.93;

std::vector<fs::path> MetafileFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"emf", "wmf"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(::tests::CorpusDir() / folder, ec))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  files.push_back(::tests::DataDir() / "metafile" / "wmf-y-up.wmf");
  return files;
}

platform::String U16(const fs::path& Path) { return platform::Utf8ToString(Path.string()); }


std::vector<uint8_t> Bytes(const fs::path& File) {
  const std::string text = ::tests::ReadFileText(File);
  return {text.begin(), text.end()};
}

size_t NonWhite(const std::vector<uint8_t>& Rgb) {
  size_t n = 0;
  for (size_t i = 0; i + 2 < Rgb.size(); i += 3) n += Rgb[i] < 240 || Rgb[i + 1] < 240 || Rgb[i + 2] < 240;
  return n;
}

TEST(MetafilePicturePdf, EveryCorpusPictureShowsAsItsSvgDoes) {
  for (const char* tool : {"rsvg-convert", "pdftoppm", "qpdf"})
    if (platform::process::FindProgram(tool).empty()) GTEST_SKIP() << tool << " is not installed";
  // Without the corpus beside the source tree, the fixture alone.
  const std::vector<fs::path> files = MetafileFiles();
  ::tests::TempDir dir;
  const char* keep = std::getenv("PDF_RENDER_TEST_KEEP");
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<uint8_t> bytes = Bytes(file);
    const platform::String svg = vyk::THtEMFImage::EmfBytesToSvg(bytes, {}, u"", false);
    const std::unique_ptr<vyk::THtMetafilePicture> picture = vyk::THtMetafilePicture::FromSvg(svg);
    ASSERT_NE(picture, nullptr) << "the converter gave no picture";
    const int w = int(std::lround(picture->Width)), h = int(std::lround(picture->Height));
    const std::string name = file.filename().string();
    fs::copy_file(file, dir / name, fs::copy_options::overwrite_existing);
    ::tests::WriteFileText(dir / (name + ".svg"), platform::StringToUtf8(svg));
    ::tests::WriteFileText(dir / (name + ".html"),
                           "<!doctype html><html><head><style>@page{size:" + std::to_string(w) + "px " +
                               std::to_string(h) + "px;margin:0}body{margin:0}img{display:block}</style></head>"
                               "<body><img src='" + name + "'></body></html>");
    const fs::path pdf = dir / (name + ".pdf");
    ASSERT_TRUE(HtmlToPdfEntry(U16(dir / (name + ".html")), U16(pdf)));
    EXPECT_EQ(QpdfProblems(pdf), "");
    RunTool("pdftoppm -r 96 -f 1 -l 1 -x 0 -y 0 -W " + std::to_string(w) + " -H " + std::to_string(h) + " '" +
            pdf.string() + "' '" + (dir / (name + "-pdf")).string() + "'");
    RunTool("rsvg-convert --background-color=white -w " + std::to_string(w) + " -h " + std::to_string(h) + " '" +
            (dir / (name + ".svg")).string() + "' -o '" + (dir / (name + "-svg.png")).string() + "'");
    const std::vector<uint8_t> ours = ::tests::PpmPixels(dir / (name + "-pdf-1.ppm"), w, h);
    const std::vector<uint8_t> theirs = PngRgb(dir / (name + "-svg.png"));
    ASSERT_EQ(ours.size(), size_t(w) * h * 3) << "no page of the picture's size";
    ASSERT_EQ(theirs.size(), ours.size()) << "rsvg-convert drew no picture";
    if (keep) {
      fs::copy_file(dir / (name + "-pdf-1.ppm"), fs::path(keep) / (name + "-pdf.ppm"),
                    fs::copy_options::overwrite_existing);
      fs::copy_file(dir / (name + "-svg.png"), fs::path(keep) / (name + "-svg.png"),
                    fs::copy_options::overwrite_existing);
    }
    // The picture shows: not a blank page where the svg draws something.
    ASSERT_GT(NonWhite(theirs), 0u);
    EXPECT_GT(NonWhite(ours), NonWhite(theirs) / 2);
    const double agreement =
        1.0 - double(::tests::DifferingPixels(ours, theirs, w, h, kChannelTolerance)) / (double(w) * h);
    if (std::getenv("TESSIVO_METAFILE_AGREEMENT")) std::printf("%.4f %dx%d %s\n", agreement, w, h, name.c_str());
    EXPECT_GE(agreement, kAgreement);
  }
}

}  // namespace
}  // namespace tarnel::tests
