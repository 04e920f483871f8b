// The second family's recording canvas: right-to-left text recorded with the
// family's measuring replays onto the raster canvas and the SVG canvas where it was
// measured; its pages have no metafile; the SVG canvas of the family measures with it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/graphics/Surface.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "platform/rtl/Exception.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/MetaList.h"
#include "vyk/htcanvas/MetaRecords.h"
#include "vyk/htcanvas/SVGWriter.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/FontDX.h"
#include "vyk/htcanvasDX/MetaCanvasDX.h"
#include "vyk/htcanvasGDIP/CanvasGP.h"

namespace vyk {
namespace {

struct TPlaced {
  String Text;
  TRectF R;
};

// Hebrew, Arabic and Latin words laid out one after another as measured.
std::vector<TPlaced> Line(THtFont* Font) {
  std::vector<TPlaced> out;
  float x = 10;
  for (const String& word : {String(u"\u05E9\u05DC\u05D5\u05DD"), String(u"\u0645\u0631\u062D\u0628\u0627"),
                             String(u"Hello")}) {
    const float w = THtMetaCanvasDX::ClassInfo.MeasureString(word, Font, THtTextStyle{}, 1, 1, -1);
    out.push_back({word, {x, 10, x + w, 40}});
    x = std::ceil(x + w) + 12;
  }
  return out;
}

class THtMetaCanvasDXTest : public testing::Test {
 protected:
  void SetUp() override {
    Fonts.reset(THtMetaCanvasDX::ClassInfo.CreateFontCollection());
    Font = Fonts->GetFont(u"Arial", 24, {});
    Words = Line(Font);
    THtCanvasScene scene;
    scene.Init({0, 0, 400, 50}, nullptr);
    Recorder.BeginScene(scene);
    THtTextStyle style;
    style.Color = 0xFF000000;
    for (const TPlaced& p : Words) Recorder.DrawString(p.Text, p.R, Font, style, 1, -1);
    Recorder.EndScene();
  }

  std::unique_ptr<THtFontCollection> Fonts;
  THtFont* Font = nullptr;
  std::vector<TPlaced> Words;
  THtMetaCanvasDX Recorder;
};

TEST_F(THtMetaCanvasDXTest, MeasuresAndAnswersAsTheFamilysCanvas) {
  EXPECT_EQ(Font->ClassType(), &THtFontDX::ClassInfo);
  EXPECT_EQ(THtMetaCanvasDX::ClassInfo.RefCanvas(), &THtCanvasDX::ClassInfo);
  EXPECT_EQ(THtMetaCanvasDX::ClassInfo.GetFlags(),
            (THtCanvasFlags{hcfCacheTextWidth, hcfScaleCanvasDrawing, hcfSupportsSimpleLayouts, hcfFullRepaint}));
  EXPECT_EQ(THtSVGCanvasDX::ClassInfo.RefCanvas(), &THtCanvasDX::ClassInfo);
  for (const TPlaced& p : Words) EXPECT_GT(p.R.Right - p.R.Left, 20) << "every word has glyphs";
  ASSERT_EQ(Recorder.Meta()->Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    auto* rec = dynamic_cast<THtMetaTextRec*>(Recorder.Meta()->GetRec(i));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->R.Left, Words[static_cast<size_t>(i)].R.Left);
    EXPECT_EQ(rec->R.Right, Words[static_cast<size_t>(i)].R.Right);
  }
}

TEST_F(THtMetaCanvasDXTest, ReplaysOntoTheRasterCanvasWhereTheWordsWereMeasured) {
  tests::TGPSceneOf<THtCanvasGP> s(400, 50);
  s.Canvas.Clear(0xFFFFFFFF);
  Recorder.Meta()->Play(&s.Canvas, 1);
  s.End();
  for (const TPlaced& p : Words) {
    int32_t left = 400, right = -1;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = static_cast<int32_t>(p.R.Left) - 6; x < static_cast<int32_t>(p.R.Right) + 8; ++x)
        if (tests::StraightPixel(s.Surface, x, y) != 0xFFFFFFFF) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "no ink for a word";
    EXPECT_NEAR(left, p.R.Left, 3);
    EXPECT_NEAR(right, p.R.Right, 4);
  }
}

TEST_F(THtMetaCanvasDXTest, ReplaysOntoTheSvgCanvasAtTheMeasuredPlaces) {
  THtSVGCanvasDX svg;
  THtCanvasScene scene;
  scene.Init({0, 0, 400, 50}, nullptr);
  svg.BeginScene(scene);
  Recorder.Meta()->Play(&svg, 1);
  const std::string out = platform::StringToUtf8(svg.Writer()->AsString());
  svg.EndScene();
  for (const TPlaced& p : Words) {
    EXPECT_NE(out.find("x=\"" + std::to_string(static_cast<int>(p.R.Left)) + "\""), std::string::npos) << out;
    EXPECT_NE(out.find(platform::StringToUtf8(p.Text)), std::string::npos);
  }
}

TEST(THtPageDX, HasNoMetafile) {
  THtPageDX page(210, 297, 1, 96);
  EXPECT_TRUE(page.AsMetaFileBytes().empty());
  try {
    page.AsMetaFile();
    ADD_FAILURE() << "no metafile";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), u"Metafile is not implemented for class THtPageDX");
  }
  THtMetaCanvasDX canvas;
  EXPECT_EQ(canvas.ClassType()->PageClass(), &THtPageDX::ClassInfo);
}

}  // namespace
}  // namespace vyk
