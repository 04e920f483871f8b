// The SVG files installed on this machine (icons, tablet layouts, documentation pictures
// under /usr/share) drawn inside HTML documents: a sample of them draws without a crash,
// and a smaller sample agrees with an independent renderer (rsvg-convert, skipped when it
// is not installed) within the tolerances below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Surface.h"
#include "tests/support/InstalledSvgFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;
using platform::graphics::TSurface;

const fs::path& kShare = ::tests::kInstalledShare;
constexpr size_t kSweepSample = 240;
constexpr size_t kCompareSample = 20;
// Files past this size are left out of the samples (the sweep stays fast).
constexpr uintmax_t kMaxFileSize = 200 * 1024;
// A pixel agrees when no channel differs by more than this, over white.
constexpr int kChannelTolerance = 8;
// The median file and the worst file of the comparison sample.
constexpr double kMedianAgreement = 0.995;
constexpr double kWorstAgreement = 0.90;

std::vector<fs::path> InstalledSvgFiles() { return ::tests::InstalledSvgFiles(kMaxFileSize); }
std::vector<fs::path> Spread(const std::vector<fs::path>& Files, size_t Count) { return ::tests::SpreadFiles(Files, Count); }
using ::tests::SpreadOverFolders;

// TESSIVO_SVG_PICTURES=folder: our pictures are written there to be looked at.
std::unique_ptr<TSurface> PaintFile(const fs::path& File);

String FileMarkup(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return platform::Utf8ToString(text.str());
}

std::unique_ptr<TSurface> PaintFile(const fs::path& File) {
  const char* dir = std::getenv("TESSIVO_SVG_PICTURES");
  std::string name = File.string().substr(kShare.string().size() + 1);
  std::replace(name.begin(), name.end(), '/', '_');
  return PaintSvgMarkup(u"<html><body>" + FileMarkup(File) + u"</body></html>", {}, dir ? dir : "", name);
}

TEST(SvgInstalledFiles, DrawInsideDocuments) {
  const std::vector<fs::path> all = InstalledSvgFiles();
  if (all.size() < 200) GTEST_SKIP() << "only " << all.size() << " SVG files installed";
  const std::vector<fs::path> sample = Spread(all, kSweepSample);
  size_t drawn = 0;
  for (const fs::path& file : sample) {
    SCOPED_TRACE(file.string());
    auto picture = PaintFile(file);
    ASSERT_NE(picture, nullptr);
    drawn += picture->Width() > 1 && picture->Height() > 1;
  }
  // Nearly every file has a size of its own; a few may have none and draw at 1 x 1.
  EXPECT_GE(drawn, sample.size() * 9 / 10);
}

// The share of pixels that agree within the channel tolerance.
double Agreement(const TSurface& A, const TSurface& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return 0;
  const int64_t total = int64_t(A.Width()) * A.Height();
  return total ? 1.0 - double(::tests::Outliers(A, B, kChannelTolerance)) / double(total) : 1;
}

TEST(SvgInstalledFiles, AgreeWithTheIndependentRenderer) {
  if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  const std::vector<fs::path> all = InstalledSvgFiles();
  if (all.size() < kCompareSample) GTEST_SKIP() << "too few SVG files installed";
  ::tests::TempDir dir;
  const std::vector<fs::path> sample = SpreadOverFolders(all, kCompareSample);
  std::vector<std::unique_ptr<TSurface>> ours;
  // The reference pictures are made at our sizes, all at once.
  std::string commands;
  for (size_t i = 0; i < sample.size(); ++i) {
    ours.push_back(PaintFile(sample[i]));
    ASSERT_NE(ours.back(), nullptr) << sample[i];
    commands += "rsvg-convert --background-color=white -w " + std::to_string(ours.back()->Width()) + " -h " +
                std::to_string(ours.back()->Height()) + " -o '" + (dir / (std::to_string(i) + ".png")).string() + "' '" +
                sample[i].string() + "' 2>/dev/null & ";
  }
  ASSERT_EQ(std::system((commands + "wait").c_str()), 0);
  std::vector<double> figures;
  for (size_t i = 0; i < sample.size(); ++i) {
    // A file the reference renderer refuses (a font file without a size) has no picture.
    auto reference = TSurface::ReadPng((dir / (std::to_string(i) + ".png")).string());
    if (!reference) continue;
    const double a = Agreement(*ours[i], *reference);
    figures.push_back(a);
    // TESSIVO_SVG_AGREEMENT=1 lists the figure of every file.
    if (std::getenv("TESSIVO_SVG_AGREEMENT")) std::printf("%.4f %s\n", a, sample[i].c_str());
    EXPECT_GE(a, kWorstAgreement) << sample[i];
  }
  ASSERT_GE(figures.size(), kCompareSample * 3 / 4);
  std::sort(figures.begin(), figures.end());
  EXPECT_GE(figures[figures.size() / 2], kMedianAgreement);
}

}  // namespace
}  // namespace vyk::tests
