// The sheet slides are printed on: the slide's own size without margins, a named paper
// where the size is one, and the landscape sheet for sizes no slide has.
#include "vyk/htoffice/presentation/SlidePage.h"

#include <gtest/gtest.h>

#include "platform/rtl/String.h"

namespace tests::office {
namespace {

TEST(SlidePage, PageRuleAndBreaks) {
  struct TCase {
    int64_t W, H;
    const char* Page;
  };
  const TCase cases[] = {
      {960, 720, "@page {size: 960px 720px; margin: 0}"},          // 10 x 7.5 inches
      {1280, 720, "@page {size: 1280px 720px; margin: 0}"},        // 16:9
      {1056, 816, "@page {size: letter landscape; margin: 0}"},    // 11 x 8.5 inches
      {1123, 794, "@page {size: A4 landscape; margin: 0}"},
      {720, 960, "@page {size: 720px 960px; margin: 0}"},          // portrait slides stay portrait
      {96, 5376, "@page {size: 96px 5376px; margin: 0}"},          // the bounds themselves
      {0, 0, "@page {size: landscape}"},                           // a deck without a size
      {95, 720, "@page {size: landscape}"},
      {960, 5377, "@page {size: landscape}"},
      {-960, 720, "@page {size: landscape}"},
      {int64_t{1} << 40, 720, "@page {size: landscape}"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(platform::StringToUtf8(vyk::SlidePageCss(c.W, c.H)), c.Page) << c.W << " x " << c.H;
    // Only the landscape sheet, which may be smaller than the slide, keeps slides whole.
    const bool sized = std::string(c.Page) != "@page {size: landscape}";
    EXPECT_EQ(vyk::SlidePageFits(c.W, c.H), sized) << c.W << " x " << c.H;
    EXPECT_EQ(platform::StringToUtf8(vyk::SlideBreakInsideCss(c.W, c.H)), sized ? "" : "page-break-inside: avoid; ");
  }
}

}  // namespace
}  // namespace tests::office
