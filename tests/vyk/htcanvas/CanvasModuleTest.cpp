// The canvas module's start-up and shut-down: a second start-up is counted, and the
// last shut-down frees the kern-gap cache while its lock still exists.
#include <gtest/gtest.h>

#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasModule.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/Hyphenation.h"
#include "vyk/htcanvas/KernGap.h"
#include "vyk/htcanvas/TextRun.h"
#include "tests/vyk/htcanvas/TestCanvas.h"

namespace vyk {
namespace {

TEST(TCanvasModule, StartsOnceAndShutsDownInOrder) {
  THtFont font(nullptr, u"Arial", 16, {});
  font.SetFontKey(u"arial|16|0");
  KernGap(&tests::TTestCanvas::ClassInfo, &font, u'A', u'V', 1, u"");
  ASSERT_GT(KernGapCacheCount(), 0);
  THtLanguage* ru = THtLanguage::GetLanguage(u"ru");
  // The last shut-down lets the font unit's service go; it comes back afterwards.
  const std::shared_ptr<IHtFontService> service = THtCanvas::FontService();
  InitializeCanvas();  // counted: the shut-down after it frees nothing
  FinalizeCanvas();
  EXPECT_GT(KernGapCacheCount(), 0);
  EXPECT_EQ(THtLanguage::GetLanguage(u"ru"), ru);
  // The last shut-down, then a fresh start-up for the tests that follow.
  FinalizeCanvas();
  EXPECT_EQ(KernGapCacheCount(), 0);
  EXPECT_EQ(HtDefaultTextStyle().Opacity, 1);
  EXPECT_EQ(THtCanvas::FontService(), nullptr);
  InitializeCanvas();
  THtCanvas::RegisterFontService(service);
  EXPECT_EQ(KernGapCacheCount(), 0);
  EXPECT_TRUE(THtLanguage::GetLanguage(u"ru")->Name == u"ru");
}

}  // namespace
}  // namespace vyk
