// The second family's recording canvas: right-to-left text recorded with the
// family's measuring replays onto the raster canvas where it was measured and with
// the glyph positions the family's own canvas gives, and onto the SVG canvas at the
// measured places; its pages have no metafile; the SVG canvas of the family measures with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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

// How dark each column of the rows 0 .. 49 of S is, from Left up to Right.
std::vector<double> ColumnInk(const platform::graphics::TSurface& S, int32_t Left, int32_t Right) {
  std::vector<double> ink;
  for (int32_t x = Left; x < Right; ++x) {
    double sum = 0;
    for (int32_t y = 0; y < 50; ++y) {
      const uint32_t p = tests::StraightPixel(S, x, y);
      sum += 255 - std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
    }
    ink.push_back(sum);
  }
  return ink;
}

// How alike two column profiles are with the second moved by Shift columns (1: the
// same shape).
double Likeness(const std::vector<double>& A, const std::vector<double>& B, int32_t Shift) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < A.size(); ++i) {
    const int64_t j = static_cast<int64_t>(i) + Shift;
    const double b = j >= 0 && j < static_cast<int64_t>(B.size()) ? B[static_cast<size_t>(j)] : 0;
    ab += A[i] * b;
    aa += A[i] * A[i];
    bb += b * b;
  }
  return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

TEST_F(THtMetaCanvasDXTest, ReplaysOntoTheRasterCanvasWithTheFamilysGlyphPositions) {
  tests::TGPSceneOf<THtCanvasGP> raster(400, 50);
  raster.Canvas.Clear(0xFFFFFFFF);
  Recorder.Meta()->Play(&raster.Canvas, 1);
  raster.End();
  tests::TGPSceneOf<THtCanvasDX> ours(400, 50);
  ours.Canvas.Clear(0xFFFFFFFF);
  Recorder.Meta()->Play(&ours.Canvas, 1);
  ours.End();
  for (const TPlaced& p : Words) {
    // Arabic: Arial has none, and the raster canvas falls back to a face of its own
    // where this family's script fallback names Tahoma; only the word's box compares
    // (see above).
    if (p.Text[0] >= 0x0600 && p.Text[0] <= 0x06FF) continue;
    const int32_t left = static_cast<int32_t>(p.R.Left) - 6, right = static_cast<int32_t>(p.R.Right) + 8;
    const std::vector<double> a = ColumnInk(ours.Surface, left, right);
    const std::vector<double> b = ColumnInk(raster.Surface, left, right);
    int32_t best = 0;
    for (int32_t shift = -4; shift <= 4; ++shift)
      if (Likeness(a, b, shift) > Likeness(a, b, best)) best = shift;
    // Glyph by glyph in the same columns, within the half pixel this family's plain
    // strings move left: a glyph out of place or drawn in another order would move
    // the profile or change its shape.
    EXPECT_LE(std::abs(best), 1) << platform::StringToUtf8(p.Text);
    EXPECT_GT(Likeness(a, b, best), 0.9) << platform::StringToUtf8(p.Text);
  }
}

// The text elements of an SVG text in their order: x, y and the text.
std::vector<std::tuple<double, double, std::string>> TextElements(const std::string& Svg) {
  std::vector<std::tuple<double, double, std::string>> out;
  for (size_t at = Svg.find("<text "); at != std::string::npos; at = Svg.find("<text ", at + 1)) {
    const size_t x = Svg.find(" x=\"", at), y = Svg.find(" y=\"", at), open = Svg.find('>', at),
                 close = Svg.find("</text>", at);
    if (x > open || y > open || close == std::string::npos) break;
    out.emplace_back(std::stod(Svg.substr(x + 4)), std::stod(Svg.substr(y + 4)), Svg.substr(open + 1, close - open - 1));
  }
  return out;
}

TEST_F(THtMetaCanvasDXTest, ReplaysOntoTheSvgCanvasAtTheMeasuredPlaces) {
  THtSVGCanvasDX svg;
  THtCanvasScene scene;
  scene.Init({0, 0, 400, 50}, nullptr);
  svg.BeginScene(scene);
  Recorder.Meta()->Play(&svg, 1);
  const std::string out = platform::StringToUtf8(svg.Writer()->AsString());
  svg.EndScene();
  const auto texts = TextElements(out);
  ASSERT_EQ(texts.size(), Words.size()) << out;
  for (size_t i = 0; i < Words.size(); ++i) {
    const TPlaced& p = Words[i];
    // Each word starts where it was measured to, on the font's baseline.
    EXPECT_NEAR(std::get<0>(texts[i]), p.R.Left, 0.01) << out;
    EXPECT_NEAR(std::get<1>(texts[i]), p.R.Top + static_cast<THtFontDX*>(Font)->Ascent, 0.01) << out;
    EXPECT_EQ(std::get<2>(texts[i]), platform::StringToUtf8(p.Text));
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
