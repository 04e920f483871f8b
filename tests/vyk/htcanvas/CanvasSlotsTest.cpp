// Every slot of the canvas called once on the test canvas: the dump shows each call
// and what the base behaviour made of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/Page.h"
#include "vyk/htcanvas/TextRun.h"

namespace vyk {
namespace {

using tests::TTestCanvas;
using tests::TTestPath;

using tests::M;

class TCanvasSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    THtCanvasScene scene;
    scene.Init({0, 0, 200, 100}, nullptr);
    scene.UpdateRects = {{0, 0, 50, 40}};
    C.BeginScene(scene);
    Pen = C.GetPen(0xFFFF0000, 2);
    Brush = C.GetBrush(0xFF00FF00);
    C.TakeLog();
  }

  TTestCanvas C;
  THtPen* Pen = nullptr;
  THtBrush* Brush = nullptr;
  const THtTextStyle& Style = tests::UnreadTextStyle();
};

TEST_F(TCanvasSlots, SceneAndState) {
  THtCanvasScene scene;
  scene.Init({10, 10, 110, 60}, nullptr);
  scene.Scale = 2;
  scene.ScrollY = 3;
  scene.UpdateRects = {{10, 20, 30, 40}};
  C.BeginScene(scene);
  C.SaveState();
  C.TranslateTransform(10, 20);
  C.ScaleTransform(2, 2);
  C.RotateTransform(90);
  C.RestoreState();
  C.MatrixTransform(M(1, 0, 0, 1, 5, 5), false);
  C.SetSmoothingLevel(2);
  C.SetSmoothingLevel(0);
  C.SetCompositingMode(true);
  C.IntersectClip(TRectF{1, 2, 3, 4});
  TTestPath clip(true);
  clip.AddRectangle(0, 0, 5, 5);
  C.IntersectClip(&clip);
  C.SetClip(TRectF{0, 0, 9, 9});
  C.CachedDraw(nullptr, TRectF{0, 0, 9, 9}, 1, 2, 0xFFFFFFFF, 1);
  EXPECT_FALSE(C.FastScale(scene, TRectF{0, 0, 9, 9}));
  EXPECT_FLOAT_EQ(C.CurrentScale(), 1);
  C.BeforeEndScene();
  C.EndScene();
  EXPECT_EQ(C.TakeLog(), R"(BeginScene(viewport (10,10,110,60) offset 0 0 scale 2 scroll 0 3 updates (10,20,30,40))
SaveState
TranslateTransform(10 20)
  MatrixTransform((1,0,0,1,10,20), add)
ScaleTransform(2 2)
  MatrixTransform((2,0,0,2,0,0), add)
RotateTransform(90)
  MatrixTransform((0,1,-1,0,0,0), add)
RestoreState
MatrixTransform((1,0,0,1,5,5), set)
SetSmoothingLevel(2)
  SetSmoothingMode(true)
SetSmoothingLevel(0)
  SetSmoothingMode(false)
SetCompositingMode(over)
IntersectClip((1,2,3,4))
IntersectClip([M 0 0 L 5 0 L 5 5 L 0 5 L 0 0])
SetClip((0,0,9,9))
CachedDraw(none, (0,0,9,9), 1 2, #ffffffff, 1)
FastScale(viewport (10,10,110,60), (0,0,9,9))
CurrentScale
  CurrentMatrix
BeforeEndScene
EndScene
)");
  // The scroll of 3 pixels up stretched the update rectangle's top over the strip.
  EXPECT_EQ(tests::RectText(C.Scene.UpdateRects[0]), "(10,17,30,40)");
}

TEST_F(TCanvasSlots, ShapesBuildPathsOfThePathClass) {
  C.DrawLine(Pen, 1, 2, 3, 4);
  C.DrawArc(Pen, 0, 0, 10, 10, 90, 180);
  C.FillEllipse(Brush, 0, 0, 10, 20);
  C.DrawEllipse(Pen, 1, 1, 4, 4);
  C.FillRectangle(Brush, 1, 2, 3, 4);
  C.DrawRectangle(Pen, TRectF{1, 2, 4, 6});
  C.RoundRect(Pen, TRectF{0, 0, 20, 10}, 4, 3);
  C.FillRoundRect(Brush, TRectF{0, 0, 20, 10}, 0.00005f, 0);
  C.FillRoundRect(Brush, TRectF{0, 0, 20, 10}, 15, 2);
  TTestPath path(false);
  path.AddLine(0, 0, 9, 9);
  C.StrokePath(Pen, Brush, &path);
  EXPECT_EQ(C.TakeLog(), R"(DrawLine(pen #ffff0000 w2, 1 2 3 4)
  DrawPath(pen #ffff0000 w2, [M 1 2 L 3 4])
DrawArc(pen #ffff0000 w2, 0 0 10 10 90 180)
  DrawPath(pen #ffff0000 w2, [A 0 0 10 10 90 180])
FillEllipse(brush #ff00ff00, 0 0 10 20)
  FillPath(brush #ff00ff00, [A 0 0 10 20 0 360 Z])
DrawEllipse(pen #ffff0000 w2, 1 1 4 4)
  DrawPath(pen #ffff0000 w2, [A 1 1 4 4 0 360 Z])
FillRectangle(brush #ff00ff00, 1 2 3 4)
  FillPath(brush #ff00ff00, [M 1 2 L 4 2 L 4 6 L 1 6 L 1 2])
DrawRectangle(pen #ffff0000 w2, 1 2 3 4)
  DrawPath(pen #ffff0000 w2, [M 1 2 L 4 2 L 4 6 L 1 6 L 1 2])
RoundRect(pen #ffff0000 w2, (0,0,20,10), 4 3)
  SetSmoothingMode(true)
  DrawPath(pen #ffff0000 w2, [M 4 0 L 16 0 A 12 0 8 6 270 90 L 20 7 A 12 4 8 6 360 90 L 4 10 A 0 4 8 6 90 90 L 0 7 A 0 0 8 6 180 90])
FillRoundRect(brush #ff00ff00, (0,0,20,10), 0 0)
  FillRectangle(brush #ff00ff00, 0 0 20 10)
    FillPath(brush #ff00ff00, [M 0 0 L 20 0 L 20 10 L 0 10 L 0 0])
FillRoundRect(brush #ff00ff00, (0,0,20,10), 15 2)
  FillPath(brush #ff00ff00, [M 10 0 L 10 0 A 0 0 20 4 270 90 L 20 8 A 0 6 20 4 360 90 L 10 10 A 0 6 20 4 90 90 L 0 8 A 0 0 20 4 180 90])
StrokePath(pen #ffff0000 w2, brush #ff00ff00, [M 0 0 L 9 9])
  DrawPath(pen #ffff0000 w2, [M 0 0 L 9 9])
)");
}

TEST_F(TCanvasSlots, TextLinksAndPictures) {
  const float spacing[] = {1, 2};
  C.DrawStringEx(u"Hello", TRectF{0, 0, 50, 10}, nullptr, Style, spacing, Brush, Pen, 2, 3);
  EXPECT_EQ(C.CreateTextObject(u"Hi", nullptr, Style, TRectF{0, 0, 10, 10}, 1, -1), nullptr);
  C.DrawTextObject(nullptr, TRectF{0, 0, 10, 10}, nullptr);
  C.BeginLink(u"https://example.org/", u"Example");
  C.DrawLink(TRectF{0, 0, 10, 10}, u"#top", true);
  C.EndLink();
  C.DrawTextShadow(u"Hi", TRectF{0, 0, 10, 10}, Style, nullptr, 1, 1, 2, 0x80000000);
  C.DrawShadow(nullptr, tests::UnreadShadowProps());
  C.BlurRect(TRectF{0, 0, 10, 10}, nullptr, 3);
  C.DrawImage(nullptr, TRectF{0, 0, 10, 10}, 0.5f);
  C.FillImage(TRectF{0, 0, 10, 10}, nullptr, 1, 2, nullptr, 1, 0);
  C.TileImage(nullptr, 4, 4, TRectF{0, 0, 10, 10}, TPointF{1, 1}, true, false, 1, 0);
  C.DrawBitmap(nullptr, TRectF{0, 0, 10, 10}, TRect{0, 0, 5, 5}, 1);
  C.DrawCheck(TRectF{0, 0, 13, 13}, 96, true, false, false, false);
  C.DrawRadio(TRectF{0, 0, 13, 13}, 96, false, true, false, false);
  C.DrawButton(TRectF{0, 0, 60, 20}, 96, false, false, true, false);
  C.DrawWavyLine(0, 10, 50, 10, Pen);
  THtColorMatrix cm;
  for (int i = 0; i < 5; ++i) cm.M[i][i] = 1;
  C.SetImageColorMatrix(cm);
  EXPECT_EQ(C.TakeLog(), R"(DrawStringEx("Hello", (0,0,50,10), none, [1 2], brush #ff00ff00, pen #ffff0000 w2, 2 3)
  DrawString("Hello", (0,0,50,10), none, 2 3)
CreateTextObject("Hi", none, (0,0,10,10), 1 -1)
  = none
DrawTextObject(none, (0,0,10,10), none)
BeginLink("https://example.org/", "Example")
DrawLink((0,0,10,10), "#top", true)
EndLink
DrawTextShadow("Hi", (0,0,10,10), none, 1 1 2, #80000000)
  DrawString("Hi", (1,1,11,11), none, 1 2)
  DrawString("Hi", (0,0,10,10), none, 1 2)
DrawShadow(none)
BlurRect((0,0,10,10), none, 3)
DrawImage(none, (0,0,10,10), .5)
FillImage((0,0,10,10), none, 1 2, none, 1 0)
TileImage(none, 4 4, (0,0,10,10), 1 1, true false, 1 0)
  DrawImage(none, (-1,-1,3,3), 1)
  DrawImage(none, (3,-1,7,3), 1)
  DrawImage(none, (7,-1,11,3), 1)
DrawBitmap(none, (0,0,10,10), (0,0,5,5), 1)
DrawCheck((0,0,13,13), 96, true false false false)
  DrawRectangle(pen #ff000000 w1, 1 1 11 11)
    DrawPath(pen #ff000000 w1, [M 1 1 L 12 1 L 12 12 L 1 12 L 1 1])
  DrawPath(pen #ff000000 w2, [M 4 5 L 6 8 L 11 3])
DrawRadio((0,0,13,13), 96, false true false false)
  DrawEllipse(pen #ff000000 w1, 1 1 10 10)
    DrawPath(pen #ff000000 w1, [A 1 1 10 10 0 360 Z])
DrawButton((0,0,60,20), 96, false false true false)
  FillRoundRect(gradient 1 over (0,0,60,20) stops [0 #ffe3f9ff, .5 #ffe3f9ff, .5 #ffbadff0, 1 #ffbadff0], (0,0,60,20), 5 5)
    FillPath(gradient 1 over (0,0,60,20) stops [0 #ffe3f9ff, .5 #ffe3f9ff, .5 #ffbadff0, 1 #ffbadff0], [M 5 0 L 55 0 A 50 0 10 10 270 90 L 60 15 A 50 10 10 10 360 90 L 5 20 A 0 10 10 10 90 90 L 0 15 A 0 0 10 10 180 90])
  RoundRect(pen #ff909090 w1, (0,0,60,20), 5 5)
    SetSmoothingMode(true)
    DrawPath(pen #ff909090 w1, [M 5 0 L 55 0 A 50 0 10 10 270 90 L 60 15 A 50 10 10 10 360 90 L 5 20 A 0 10 10 10 90 90 L 0 15 A 0 0 10 10 180 90])
DrawWavyLine(0 10 50 10, pen #ffff0000 w2)
  DrawPath(pen #ffff0000 w2, [M 0 11 L 3 9 L 6 11 L 9 9 L 12 11 L 15 9 L 18 11 L 21 9 L 24 11 L 27 9 L 30 11 L 33 9 L 36 11 L 39 9 L 42 11 L 45 9 L 48 11 L 50 9])
SetImageColorMatrix(diagonal 1 1 1 1 1)
)");
  EXPECT_TRUE(C.HasImageColorMatrix());
}

TEST_F(TCanvasSlots, ClearFillsTheUpdateRectsInDocumentSpace) {
  C.TranslateTransform(10, 0);
  C.ScaleTransform(2, 2);
  C.TakeLog();
  C.Clear(0xFFFFFFFF);
  EXPECT_EQ(C.TakeLog(), R"(Clear(#ffffffff)
  SetCompositingMode(copy)
  CurrentMatrix
  GetBrush(#ffffffff)
  FillRectangle(brush #ffffffff, -5 0 25 20)
    FillPath(brush #ffffffff, [M -5 0 L 20 0 L 20 20 L -5 20 L -5 0])
  SetCompositingMode(over)
)");
  // Without update rectangles the clip rectangle is filled.
  C.Scene.UpdateRects.clear();
  C.MatrixTransform(HtIdentityMatrix(), false);
  C.TakeLog();
  C.Clear(0xFF000000);
  EXPECT_NE(C.TakeLog().find("FillRectangle(brush #ff000000, 0 0 200 100)"), std::string::npos);
}

TEST_F(TCanvasSlots, PagingAndOutput) {
  C.BeginPaging(210, 297, 96, coPortrait);
  C.NewPage(coLandscape);
  EXPECT_EQ(C.GetPage(1)->Number, 2);
  C.DeleteLastPage();
  C.EndPaging();
  EXPECT_FALSE(C.Print(nullptr, u"Job"));
  EXPECT_EQ(C.TakeLog(), R"(BeginPaging(210 297, 96, portrait)
  NewPage(portrait)
NewPage(landscape)
GetPage(1)
DeleteLastPage
EndPaging
Print(none, "Job")
)");
  EXPECT_EQ(C.PageCount(), 1);
}

// The base text shadow is a copy in the shadow colour under the text in its own colour.
TEST(CanvasTextShadow, DrawsAShadowColouredCopyThenTheText) {
  struct TColourCanvas : THtCanvas {
    std::vector<std::pair<uint32_t, TRectF>> Drawn;
    void DrawString(const String&, const TRectF& R, THtFont*, const THtTextStyle& TextStyle, int32_t,
                    int32_t) override {
      Drawn.emplace_back(TextStyle.Color, R);
    }
  } canvas;
  THtTextStyle style = tests::UnreadTextStyle();
  style.Color = 0xFF112233;
  canvas.DrawTextShadow(u"Hi", TRectF{0, 0, 10, 10}, style, nullptr, 2, 3, 4, 0x80000000);
  ASSERT_EQ(canvas.Drawn.size(), 2u);
  EXPECT_EQ(canvas.Drawn[0].first, 0x80000000u);
  EXPECT_EQ(canvas.Drawn[0].second.Left, 2);
  EXPECT_EQ(canvas.Drawn[0].second.Top, 3);
  EXPECT_EQ(canvas.Drawn[0].second.Bottom, 13);
  EXPECT_EQ(canvas.Drawn[1].first, 0xFF112233u);
  EXPECT_EQ(canvas.Drawn[1].second.Right, 10);
}

}  // namespace
}  // namespace vyk

