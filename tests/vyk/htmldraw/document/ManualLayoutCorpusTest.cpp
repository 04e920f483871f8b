// Real documents: every HTML manual Debian packages install under
// /usr/share/doc loads from its file (with the style sheets it links beside
// it), styles and lays out at the width of an A4 page at 96 dpi, and every box
// it gets is a sane size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/vyk/htmldraw/document/InstalledManuals.h"
#include "vyk/htmlcss/BaseElementStyle.h"
#include "vyk/htmldraw/document/HtDocument.h"
#include "vyk/htmldraw/element/Element.h"

namespace vyk::tests {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kA4Width = 794, kA4Height = 1123;
constexpr uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr uint32_t kRunawayBudgetMS = 60000;
// The corpus runs in this many parts, side by side under ctest.
constexpr int32_t kShards = 4;

std::vector<fs::path> Manuals() { return InstalledManuals(kMaxFileBytes); }

// Sizes come out of float sums: a millionth below nothing is nothing.
bool Sane(float V) { return std::isfinite(V) && V >= -0.01f; }

std::string Describe(TElement* E) {
  return platform::StringToUtf8(E->Tag()) + " class=\"" + platform::StringToUtf8(E->GetAttribute(u"class")) +
         "\" display " + std::to_string(int(E->BaseStyle()->Display()));
}

void CheckLaidOut(const fs::path& File) {
  SCOPED_TRACE(File.string());
  THtDocument doc;
  // Far above the slowest manual's time (about 1.5 s): this catches a layout
  // that runs away, it does not time one.
  doc.SetLayoutBudgetMS(kRunawayBudgetMS);
  ASSERT_NO_THROW(doc.LoadfromFile(platform::Utf8ToString(File.string())));
  ASSERT_NO_THROW(doc.CalcSize(kA4Width, kA4Height));
  int32_t boxes = 0;
  for (THtNode* n = &doc; n; n = n->NextNode()) {
    TElement* e = TElement::From(n);
    // Elements with no line block of their own (display none, or inside such)
    // get no box.
    if (!e || !e->BaseStyle() || !e->FirstRun()) continue;
    ++boxes;
    // The margin box may be narrower than nothing (a float with
    // margin-left:-100%); the content box and the border box may not. (Vertical
    // margins collapse, so the margin box's height says nothing of the border
    // box's.)
    const TRectF& r = e->OuterRect;
    ASSERT_TRUE(std::isfinite(r.Left) && std::isfinite(r.Top) && std::isfinite(r.Right) && std::isfinite(r.Bottom))
        << Describe(e);
    ASSERT_TRUE(Sane(e->InnerWidth) && Sane(e->InnerHeight))
        << Describe(e) << " " << e->InnerWidth << "x" << e->InnerHeight;
    // Text runs and inline boxes are measured by their pieces on the lines, not
    // by one rectangle.
    if (!e->IsText() && e->BaseStyle()->Display() != dsInline) {
      EXPECT_GE(r.Right - r.Left - e->MarginLeft - e->MarginRight, -0.5f) << Describe(e);
    }
  }
  EXPECT_GT(boxes, 0);
  EXPECT_FALSE(doc.LayoutTimedOut);
  EXPECT_TRUE(Sane(doc.ContentHeight));
}

class ManualLayoutCorpus : public ::testing::TestWithParam<int32_t> {};

TEST_P(ManualLayoutCorpus, InstalledManualsLayOutAtPageWidth) {
  const std::vector<fs::path> files = Manuals();
  if (files.empty()) GTEST_SKIP() << "no HTML manuals installed under /usr/share/doc";
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) CheckLaidOut(files[i]);
}

INSTANTIATE_TEST_SUITE_P(Shards, ManualLayoutCorpus, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vyk::tests
