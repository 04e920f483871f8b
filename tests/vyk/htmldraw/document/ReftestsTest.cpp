// Reference pairs: a test page and a reference page that reaches the same picture by
// plainer means are laid out at one width and painted with the raster canvas; the two
// pictures must agree within the tolerance the fixture pictures have (a channel may
// differ by 24, and at most 0.2 % of the pixels by more). The pairs live in
// tests/data/htmldraw/reftests (NAME.html beside NAME-ref.html).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htmldraw/document/HtDocument.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kPageWidth = 420;
constexpr int kChannelTolerance = 24;
constexpr double kOutlierShare = 0.002;

fs::path PairDir() { return ::tests::DataDir() / "htmldraw" / "reftests"; }

// One page laid out kPageWidth px wide and painted on white; the picture is as high as
// the page's content, at least 100 px.
std::unique_ptr<platform::graphics::TSurface> Painted(const fs::path& File) {
  auto doc = std::make_unique<THtDocument>(&THtCanvasGP::ClassInfo, false);
  doc->CurrentFile = platform::Utf8ToString(File.string());
  doc->Parse(platform::Utf8ToString(::tests::ReadFileText(File)));
  doc->CalcSize(kPageWidth, 100);
  const int32_t height = std::max(100, int32_t(std::ceil(doc->CalcHeight())));
  ::tests::TGPScene scene(kPageWidth, height);
  scene.Canvas.Clear(0xFFFFFFFF);
  doc->RawPaint(&scene.Canvas, TRect{0, 0, kPageWidth, height}, TRect{0, 0, kPageWidth, height});
  scene.End();
  return scene.Surface.Copy();
}

class TReftest : public testing::TestWithParam<const char*> {};

TEST_P(TReftest, PaintsAsItsReference) {
  const std::string name = GetParam();
  const auto test = Painted(PairDir() / (name + ".html"));
  const auto reference = Painted(PairDir() / (name + "-ref.html"));
  ASSERT_EQ(test->Width(), reference->Width());
  ASSERT_EQ(test->Height(), reference->Height());
  const int64_t outliers = ::tests::Outliers(*test, *reference, kChannelTolerance);
  if (outliers > int64_t(kOutlierShare * test->Width() * test->Height())) {
    // Both pictures are kept for a look.
    const fs::path out = fs::temp_directory_path() / "tessivo-reftests";
    fs::create_directories(out);
    test->WritePng((out / (name + ".png")).string());
    reference->WritePng((out / (name + "-ref.png")).string());
    ADD_FAILURE() << name << ": " << outliers << " pixels differ; the pictures are in " << out;
  }
}

// One pair per mended feature.
const char* const kPairs[] = {
    "multicol",      // the columns shorthand, the gap and the rule
    "column-span",   // a column-span: all box between two balanced column sets
    "column-fill",   // column-fill: auto fills the first column to the box's height
    "column-widows",  // widows: 3 moves a balanced column break up a line
    "table-column",  // column boxes are not rendered
    "rowspan-zero",  // rowspan="0" spans the rest of its group
    "clip",          // clip: rect() on absolute boxes, background and border included
    "counters",      // counter-increment without a reset, with a step
    "content-url",   // pictures among the strings of generated content
    "static-position",  // fixed and absolute boxes with auto offsets stay at their static place
    "anonymous-tables",  // divs of table displays lay out as the table they describe
    "block-in-inline",  // an inline split around a block box inside it: pieces before and after only
    "inline-table-baseline",  // an inline table of spans on its first row's baseline, its cells on one
    "inline-block-margins",  // inline-blocks aligned by their margin boxes, on the baseline and at the top
};

INSTANTIATE_TEST_SUITE_P(Pairs, TReftest, testing::ValuesIn(kPairs), [](const testing::TestParamInfo<const char*>& Info) {
  std::string n = Info.param;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});

}  // namespace
}  // namespace vyk::tests
