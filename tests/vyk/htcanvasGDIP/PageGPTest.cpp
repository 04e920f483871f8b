// Paging on the raster canvas: pages kept as recordings at their own pixel size, the
// page count drawn where text showed the marker once paging ends, the pages printed
// through the print layer (jobs go to a sink and are read back with pdftotext), and
// the raster canvas's recording canvas printing its recorded pages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvas/ReplayCanvases.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htprinters/PrintSupport.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/TextRun.h"
#include "vyk/htcanvasGDI/CanvasGDI.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"
#include "vyk/htcanvasGDIP/ImageGP.h"
#include "vyk/htcanvasGDIP/MetaCanvasGP.h"
#include "vyk/htcanvasGDIP/PageGP.h"
#include "vyk/htprinters/PrintPages.h"

namespace tests {
namespace {

using namespace vyk;
using platform::graphics::TSurface;

THtTextStyle Black() {
  THtTextStyle style;
  style.Color = 0xFF000000;
  return style;
}

THtFont* Arial(THtCanvas& Canvas, float Size = 24) {
  return Canvas.ClassType()->SharedFontCollection()->GetFont(u"Arial", Size, {});
}

String Ascii(const std::string& Text) { return platform::AsciiToString(Text); }

// Pages of 210 x 297 mm at 96 dots an inch, each with "Page <n> of $$|$#" drawn
// through a scene on the page's metafile canvas.
void PageFooters(THtCanvasGP& Canvas, int32_t Pages) {
  Canvas.BeginPaging(210, 297, 96, coPortrait);
  for (int32_t n = 1; n <= Pages; ++n) {
    if (n > 1) Canvas.NewPage(coPortrait);
    auto* page = dynamic_cast<THtPageGP*>(Canvas.GetPage(n - 1));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->MetaCanvas, nullptr);
    THtCanvasScene scene;
    scene.Init({0, 0, page->WidthPx, page->HeightPx}, static_cast<platform::graphics::TPaintTarget*>(page->MetaCanvas.get()));
    Canvas.BeginScene(scene);
    Canvas.DrawString(u"Page " + Ascii(std::to_string(n)) + u" of " + String(HtPageCountMarker), {40, 40, 500, 80},
                      Arial(Canvas), Black(), 1, -1);
    Canvas.EndScene();
  }
  Canvas.EndPaging();
}

TEST(THtCanvasGP, PagesAreRecordedAndPrintThroughItsRecordingCanvas) {
  struct TClassCase {
    const char* Service;
    const THtClassInfo* Got;
    const THtClassInfo* Want;
  };
  TRefCanvasScope ref(&THtCanvasGDI::ClassInfo);
  for (const TClassCase& c : {
           TClassCase{"PageClass", THtCanvasGP::ClassInfo.PageClass(), &THtPageGP::ClassInfo},
           TClassCase{"PrintCanvasClass", THtCanvasGP::ClassInfo.PrintCanvasClass(), &THtMetaCanvasGP::ClassInfo},
           TClassCase{"RefCanvas of the recording canvas", THtMetaCanvasGP::ClassInfo.RefCanvas(),
                      &THtCanvasGP::ClassInfo},
           TClassCase{"PageClass of the recording canvas", THtMetaCanvasGP::ClassInfo.PageClass(),
                      &THtPageMeta::ClassInfo},
           TClassCase{"PenClass of the recording canvas", THtMetaCanvasGP::ClassInfo.PenClass(),
                      THtCanvasGP::ClassInfo.PenClass()},
       })
    EXPECT_EQ(c.Got, c.Want) << c.Service;
}

TEST(HtPageCountText, PaddedToFiveAndCut) {
  const std::pair<int32_t, const char16_t*> cases[] = {
      {3, u"3    "}, {12, u"12   "}, {12345, u"12345"}, {1234567, u"12345"}, {0, u"0    "}};
  for (const auto& [count, text] : cases) EXPECT_EQ(HtPageCountText(count), text) << count;
}

TEST(THtPageGP, RecordsAtItsPixelSize) {
  THtPageGP page(210, 297, 1, 96);
  ASSERT_NE(page.Meta, nullptr);
  EXPECT_EQ(page.Meta->Width(), 794);
  EXPECT_EQ(page.Meta->Height(), 1123);
  ASSERT_NE(page.MetaCanvas, nullptr);
  EXPECT_TRUE(page.MetaCanvas->Transform().IsIdentity());
  EXPECT_EQ(&page.MetaCanvas->Page, &page);
  page.MetaCanvas->FillRectangle(platform::graphics::TPaint(0xFF0000FF), {100, 200, 50, 40});

  std::unique_ptr<THtImage> image(page.AsImage(0, 0));
  auto* picture = dynamic_cast<THtImageGP*>(image.get());
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->Loaded);
  EXPECT_EQ(picture->Width, 794);
  EXPECT_EQ(StraightPixel(*picture->GPImage, 120, 220), 0xFF0000FFu);
  EXPECT_EQ(StraightPixel(*picture->GPImage, 90, 220) >> 24, 0u);

  // The metafile: an enhanced-metafile header first (record type 1, " EMF" at 40),
  // made again while the canvas is open, kept once it is freed.
  const THtBytes open = page.AsMetaFileBytes();
  ASSERT_GT(open.size(), 44u);
  EXPECT_EQ(open[0], 1);
  EXPECT_EQ(std::string(open.begin() + 40, open.begin() + 44), " EMF");
  page.CloseMetaCanvas();
  TObject* kept = page.AsMetaFile();
  EXPECT_EQ(page.AsMetaFile(), kept);
  EXPECT_EQ(static_cast<THtPageMetafile*>(kept)->Width, 794);
  EXPECT_EQ(page.AsMetaFileBytes(), open);

  // A page too large to record has nothing to show.
  THtPageGP huge(1e7f, 10, 1, 96);
  EXPECT_EQ(huge.Meta, nullptr);
  EXPECT_EQ(huge.MetaCanvas, nullptr);
  EXPECT_EQ(huge.AsImage(0, 0), nullptr);
  EXPECT_TRUE(huge.AsMetaFileBytes().empty());
}

// The count takes the marker's places: the page reads as if "Page 1 of <count>" had
// been drawn, whatever the count's width.
TEST(THtCanvasGP, EndPagingDrawsThePageCountInTheMarkersPlace) {
  for (int32_t pages : {3, 12}) {
    THtCanvasGP canvas;
    PageFooters(canvas, pages);
    auto* first = dynamic_cast<THtPageGP*>(canvas.GetPage(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->MetaCanvas, nullptr) << "paging ended";
    std::unique_ptr<THtImage> image(first->AsImage(0, 0));
    const TSurface& got = *static_cast<THtImageGP*>(image.get())->GPImage;

    TSurface want(got.Width(), got.Height());
    {
      THtCanvasGP plain;
      THtCanvasScene scene;
      scene.Init({0, 0, want.Width(), want.Height()}, static_cast<platform::graphics::TPaintTarget*>(&want));
      plain.BeginScene(scene);
      plain.DrawString(u"Page 1 of " + Ascii(std::to_string(pages)), {40, 40, 500, 80}, Arial(plain), Black(), 1, -1);
      plain.EndScene();
    }
    EXPECT_EQ(Outliers(got, want, 24), 0) << pages << " pages";
  }
}

TEST(THtCanvasGP, PrintsItsPagesOnTheCurrentPrinter) {
  UseOfficePrinter();
  TJobSink sink;
  THtCanvasGP canvas;
  PageFooters(canvas, 3);
  ASSERT_TRUE(canvas.Print(nullptr, u"Paged"));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Title, "Paged");
  EXPECT_EQ(sink.Jobs[0].Option("media"), "iso_a4_210x297mm");
  EXPECT_EQ(PageTexts(sink.Jobs[0]), (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));

  // A range of the dialog, and a disabled page left out.
  canvas.GetPage(1)->Disabled = true;
  THtPrintDialog dialog;
  dialog.Execute = [](THtPrintDialog& D) {
    EXPECT_EQ(D.MaxPage, 3);
    D.PageRange = true;
    D.FromPage = 2;
    D.ToPage = 3;
    return true;
  };
  ASSERT_TRUE(canvas.Print(&dialog, u""));
  ASSERT_EQ(sink.Jobs.size(), 2u);
  EXPECT_EQ(sink.Jobs[1].Title, "Unnamed");
  EXPECT_EQ(PageTexts(sink.Jobs[1]), (std::vector<std::string>{"Page 3 of 3"}));

  // Nothing paged: nothing printed.
  THtCanvasGP unpaged;
  EXPECT_FALSE(unpaged.Print(nullptr, u"None"));
  EXPECT_EQ(sink.Jobs.size(), 2u);
}

TEST(THtMetaCanvasGP, PrintsItsRecordedPagesThroughTheRasterCanvas) {
  UseOfficePrinter();
  TJobSink sink;
  THtMetaCanvasGP canvas;
  canvas.BeginPaging(297, 210, 96, coLandscape);
  for (int32_t n = 1; n <= 3; ++n) {
    if (n > 1) canvas.NewPage(coLandscape);
    canvas.DrawString(u"Recorded " + Ascii(std::to_string(n)) + u" / " + String(HtPageCountMarker), {40, 40, 500, 80},
                      Arial(canvas), Black(), 1, -1);
  }
  canvas.EndPaging();
  ASSERT_TRUE(canvas.Print(nullptr, u"Recorded"));
  ASSERT_EQ(sink.Jobs.size(), 1u);
  EXPECT_EQ(sink.Jobs[0].Option("orientation-requested"), "4");
  EXPECT_EQ(PageTexts(sink.Jobs[0]),
            (std::vector<std::string>{"Recorded 1 / 3", "Recorded 2 / 3", "Recorded 3 / 3"}));
}

}  // namespace
}  // namespace tests
