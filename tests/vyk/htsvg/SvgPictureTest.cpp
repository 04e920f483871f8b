// SVG fixtures (gradients, patterns, viewBox variants) painted on the raster canvas and
// compared with an independent renderer's pictures of the same files (rsvg-convert,
// white background: see tests/data/htsvg/README.md). The svg element tree is drawn
// straight on the canvas at its natural size: the document does not lay out pages yet.
#include <gtest/gtest.h>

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
  TStandInRect rect;
  TTestDocument doc(String(platform::Utf8ToString(text.str())));
  auto* root = static_cast<TSVGElement*>(doc.ByTag(u"svg"));
  if (!root) return nullptr;
  root->ApplyNaturalSize();
  const int32_t w = int32_t(root->OuterRect.Right), h = int32_t(root->OuterRect.Bottom);
  ::tests::TGPScene scene(w, h);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc.Doc->Surface = &scene.Canvas;
  THtDrawInfo di;
  di.ZIndex = root->BaseStyle()->ZIndex;
  root->Draw(nullptr, di);
  doc.Doc->Surface = nullptr;
  scene.End();
  return scene.Surface.Copy();
}

class SvgPicture : public testing::TestWithParam<const char*> {};

TEST_P(SvgPicture, AgreesWithTheIndependentRenderer) {
  const std::string name = GetParam();
  auto drawn = Paint(name);
  ASSERT_NE(drawn, nullptr);
  auto reference = TSurface::ReadPng(Fixture(name + ".rsvg.png").string());
  ASSERT_NE(reference, nullptr);
  const int64_t outliers = ::tests::Outliers(*drawn, *reference, kChannelTolerance);
  EXPECT_LE(outliers, static_cast<int64_t>(kOutlierShare * reference->Width() * reference->Height()))
      << name << ": " << outliers << " of " << reference->Width() * reference->Height() << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SvgPicture,
                         testing::Values("linear-gradients", "radial-gradients", "patterns", "viewbox-meet",
                                         "viewbox-slice", "viewbox-none", "viewbox-sized", "nested"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           std::string n = Info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace vyk::tests
