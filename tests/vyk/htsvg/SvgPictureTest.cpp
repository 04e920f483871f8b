// SVG fixtures (gradients, patterns, viewBox variants, shapes, paths with both fill
// rules, clip paths and masks that reduce to clips) painted on the raster canvas and
// compared with an independent renderer's pictures of the same files (rsvg-convert,
// white background: see tests/data/htsvg/README.md). The svg element tree is drawn
// straight on the canvas at its natural size: the document does not lay out pages yet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htsvg/SvgTestSupport.h"

namespace vyk::tests {
namespace {

using platform::graphics::TSurface;

// Both draw through the same rasteriser family, so edges and gradients agree to a level
// or two; a pixel counts as different beyond 8 levels in some channel, and at most
// 0.5 % of the pixels may differ (room for another rasteriser version).
constexpr int kChannelTolerance = 8;
constexpr double kOutlierShare = 0.005;

std::filesystem::path Fixture(const std::string& Name) { return ::tests::DataDir() / "htsvg" / Name; }

std::unique_ptr<TSurface> Paint(const std::string& Name) {
  std::ifstream in(Fixture(Name + ".svg"));
  std::stringstream text;
  text << in.rdbuf();
  // TESSIVO_SVG_PICTURES=folder: our pictures are written there to be looked at.
  const char* dir = std::getenv("TESSIVO_SVG_PICTURES");
  return PaintSvgMarkup(String(platform::Utf8ToString(text.str())), {}, dir ? dir : "", Name);
}

// Pixels of the drawing that no reference pixel within one pixel matches. The raster
// canvas clips without antialiasing (as its device clip regions do), so along a curved or
// slanted clip outline a pixel is either fully in or fully out where the reference shades
// it; a pixel that some neighbour matches is such an edge, not a misplaced shape.
int64_t OutliersBeyondEdges(const TSurface& Drawn, const TSurface& Reference, int Tolerance) {
  if (Drawn.Width() != Reference.Width() || Drawn.Height() != Reference.Height())
    return int64_t(Reference.Width()) * Reference.Height();
  const auto close = [&](uint32_t A, uint32_t B) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > Tolerance) return false;
    return true;
  };
  int64_t n = 0;
  for (int32_t y = 0; y < Drawn.Height(); ++y)
    for (int32_t x = 0; x < Drawn.Width(); ++x) {
      const uint32_t p = Drawn.Pixel(x, y);
      bool matched = false;
      for (int32_t dy = -1; dy <= 1 && !matched; ++dy)
        for (int32_t dx = -1; dx <= 1 && !matched; ++dx) {
          const int32_t rx = x + dx, ry = y + dy;
          if (rx >= 0 && ry >= 0 && rx < Reference.Width() && ry < Reference.Height())
            matched = close(p, Reference.Pixel(rx, ry));
        }
      n += !matched;
    }
  return n;
}

struct TFixture {
  const char* Name;
  // Clip outlines that are curved or slanted: edge pixels may differ (see above).
  bool ClipEdges;
  // Glyphs: the two font rasterisers hint and shade edges differently, so the share of
  // pixels beyond the tolerance may be larger (the positions still have to agree).
  double Share = kOutlierShare;
};

class SvgPicture : public testing::TestWithParam<TFixture> {};

TEST_P(SvgPicture, AgreesWithTheIndependentRenderer) {
  const std::string name = GetParam().Name;
  auto drawn = Paint(name);
  ASSERT_NE(drawn, nullptr);
  auto reference = TSurface::ReadPng(Fixture(name + ".rsvg.png").string());
  ASSERT_NE(reference, nullptr);
  const int64_t outliers = GetParam().ClipEdges ? OutliersBeyondEdges(*drawn, *reference, kChannelTolerance)
                                                : ::tests::Outliers(*drawn, *reference, kChannelTolerance);
  EXPECT_LE(outliers, static_cast<int64_t>(GetParam().Share * reference->Width() * reference->Height()))
      << name << ": " << outliers << " of " << reference->Width() * reference->Height() << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SvgPicture,
                         testing::Values(TFixture{"linear-gradients", false}, TFixture{"radial-gradients", false},
                                         TFixture{"patterns", false}, TFixture{"viewbox-meet", false},
                                         TFixture{"viewbox-slice", false}, TFixture{"viewbox-none", false},
                                         TFixture{"viewbox-sized", false}, TFixture{"nested", false},
                                         TFixture{"shapes", false}, TFixture{"paths", false},
                                         TFixture{"clip-paths", true}, TFixture{"masks", true},
                                         TFixture{"use-symbol", false}, TFixture{"lines", false},
                                         TFixture{"image", false}, TFixture{"text", true, 0.02},
                                         TFixture{"rounded-strokes", false}),
                         [](const testing::TestParamInfo<TFixture>& Info) {
                           std::string n = Info.param.Name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vyk::tests
