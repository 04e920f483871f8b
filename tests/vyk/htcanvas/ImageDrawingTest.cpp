// Widgets, wavy lines, tiling, background placement and vector pictures drawn through
// the logging test canvas; the SVG sizing readers.
#include "vyk/htcanvas/ImageDrawing.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vyk/htcanvas/TestCanvas.h"
#include "vyk/htcanvas/BackgroundSeam.h"
#include "vyk/htcanvas/Image.h"

namespace vyk {
namespace {

using tests::TTestCanvas;

class TDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    THtCanvasScene scene;
    scene.Init({0, 0, 1000, 1000}, nullptr);
    C.BeginScene(scene);
    C.TakeLog();
  }
  TTestCanvas C;
};

TEST_F(TDrawing, CheckBoxesAndRadioButtons) {
  C.DrawCheck({10, 20, 23, 33}, 96, true, false, false, true);
  C.DrawCheck({0, 0, 13, 13}, 96, false, false, true, false);
  C.DrawRadio({0, 0, 13, 13}, 96, true, false, true, false);
  EXPECT_EQ(C.TakeLog(), R"(DrawCheck((10,20,23,33), 96, true false false true)
  DrawRectangle(pen #ffaaaaaa w1, 11 21 11 11)
    DrawPath(pen #ffaaaaaa w1, [M 11 21 L 22 21 L 22 32 L 11 32 L 11 21])
  DrawPath(pen #ffaaaaaa w2, [M 14 25 L 16 28 L 21 23])
DrawCheck((0,0,13,13), 96, false false true false)
  DrawRectangle(pen #ff000050 w1, 1 1 11 11)
    DrawPath(pen #ff000050 w1, [M 1 1 L 12 1 L 12 12 L 1 12 L 1 1])
DrawRadio((0,0,13,13), 96, true false true false)
  DrawEllipse(pen #ff000050 w1, 1 1 10 10)
    DrawPath(pen #ff000050 w1, [A 1 1 10 10 0 360 Z])
  FillEllipse(brush #ff000000, 4 4 4 4)
    FillPath(brush #ff000000, [A 4 4 4 4 0 360 Z])
)");
}

TEST_F(TDrawing, ButtonFacesSplitAtHalfHeight) {
  const struct {
    bool Active, HOver;
    const char* Pen;
    const char* Stops;
  } cases[] = {
      {true, true, "#ff505090", "0 #ffe3f9ff, .5 #ffe3f9ff, .5 #ffa5d0e5, 1 #ffa5d0e5"},
      {false, true, "#ff909090", "0 #ffe3f9ff, .5 #ffe3f9ff, .5 #ffbadff0, 1 #ffbadff0"},
      {false, false, "#ff909090", "0 #ffeeeeee, .5 #ffeeeeee, .5 #ffdddddd, 1 #ffdddddd"},
  };
  for (const auto& c : cases) {
    C.DrawButton({0, 0, 60, 20}, 96, false, c.Active, c.HOver, false);
    const std::string log = C.TakeLog();
    EXPECT_NE(log.find(std::string("FillRoundRect(gradient 1 over (0,0,60,20) stops [") + c.Stops +
                       "], (0,0,60,20), 5 5)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(std::string("RoundRect(pen ") + c.Pen + " w1, (0,0,60,20), 5 5)"), std::string::npos) << log;
  }
}

TEST_F(TDrawing, WavyLine) {
  THtPen* pen = C.GetPen(0xFFFF0000, 1);
  C.TakeLog();
  C.DrawWavyLine(0, 5, 10, 99, pen);
  EXPECT_EQ(C.TakeLog(), R"(DrawWavyLine(0 5 10 99, pen #ffff0000 w1)
  DrawPath(pen #ffff0000 w1, [M 0 6 L 3 4 L 6 6 L 9 4])
)");
  C.DrawWavyLine(0, 5, 4, 5, pen);
  EXPECT_NE(C.TakeLog().find("[M 0 6 L 3 4]"), std::string::npos);
  // Absurd ends stop at a bounded number of zig-zags.
  C.DrawWavyLine(1e9f, 5, 3e38f, 5, pen);
  EXPECT_LT(C.TakeLog().size(), size_t{1} << 22);
}

TEST_F(TDrawing, TilingPhase) {
  THtImage image;
  C.TileImage(&image, 20, 10, {0, 0, 50, 15}, {-5, 3}, true, true, 1, 0);
  // Phase 15 across, 3 down: ceil(65 / 20) = 4 columns from -15, two rows from -3.
  EXPECT_EQ(C.TakeLog(), R"(TileImage(image, 20 10, (0,0,50,15), -5 3, true true, 1 0)
  DrawImage(image, (-15,-3,5,7), 1)
  DrawImage(image, (5,-3,25,7), 1)
  DrawImage(image, (25,-3,45,7), 1)
  DrawImage(image, (45,-3,65,7), 1)
  DrawImage(image, (-15,7,5,17), 1)
  DrawImage(image, (5,7,25,17), 1)
  DrawImage(image, (25,7,45,17), 1)
  DrawImage(image, (45,7,65,17), 1)
)");
  C.TileImage(&image, 20, 10, {0, 0, 50, 15}, {45, 0}, false, true, .5f, 0);
  EXPECT_EQ(C.TakeLog(), R"(TileImage(image, 20 10, (0,0,50,15), 45 0, false true, .5 0)
  DrawImage(image, (-5,0,15,10), .5)
  DrawImage(image, (-5,10,15,20), .5)
)");
  // No tile size, or more tiles than the limit: nothing.
  C.TileImage(&image, 0, 10, {0, 0, 50, 15}, {0, 0}, true, true, 1, 0);
  C.TileImage(&image, 0.001f, 0.001f, {0, 0, 5000, 5000}, {0, 0}, true, true, 1, 0);
  const std::string log = C.TakeLog();
  EXPECT_EQ(log.find("DrawImage"), std::string::npos) << log;
}

class TBackgrounds : public TDrawing {
 protected:
  std::string Fill(const TRectF& R, float DX = 0, float DY = 0) {
    C.FillImage(R, &Image, DX, DY, &Background, 1, 0);
    std::string log = C.TakeLog();
    return log.substr(log.find('\n') + 1);
  }
  THtImage Image;
  TElementBackground Background;
};

TEST_F(TBackgrounds, ContainAndCover) {
  Image.Width = 400;
  Image.Height = 400;
  Background.Size = bsContain;
  EXPECT_EQ(Fill({0, 0, 100, 50}), "  DrawImage(image, (0,0,50,50), 1)\n");
  Background.Size = bsCover;
  EXPECT_EQ(Fill({0, 0, 100, 50}), "  DrawImage(image, (0,0,100,100), 1)\n");
  // Centred: the area moves, there is no tiling.
  Background.Size = bsContain;
  Background.PositionX.Flags.Include(mfCenter);
  Background.PositionY.Flags.Include(mfBottom);
  EXPECT_EQ(Fill({10, 10, 110, 60}), "  DrawImage(image, (35,10,85,60), 1)\n");
  Image.Width = 0;
  EXPECT_EQ(Fill({0, 0, 100, 50}), "");
}

TEST_F(TBackgrounds, SizesAndPositions) {
  Image.Width = 40;
  Image.Height = 20;
  // Only a width: the height keeps the aspect. No repeat: the image moves.
  Background.SizeX.SetPx(20);
  Background.Repeat = brNoRepeat;
  Background.PositionX.Flags.Include(mfRight);
  Background.PositionY.SetPx(5);
  EXPECT_EQ(Fill({0, 0, 100, 50}, 1, 2), "  DrawImage(image, (81,3,101,13), 1)\n");
  // Repeating across: the position shifts the tiling origin instead.
  Background.Repeat = brRepeatX;
  const std::string tiles = Fill({0, 0, 100, 50}, 1, 2);
  EXPECT_EQ(tiles.substr(0, tiles.find('\n')), "  TileImage(image, 20 10, (0,5,100,50), -79 2, true false, 1 0)");
  // A left keyword shifts nothing.
  Background.PositionX.Flags.Exclude(mfRight);
  Background.PositionX.SetPx(30);
  Background.PositionX.Flags.Include(mfLeft);
  const std::string left = Fill({0, 0, 100, 50});
  EXPECT_EQ(left.substr(0, left.find('\n')), "  TileImage(image, 20 10, (0,5,100,50), 0 0, true false, 1 0)");
}

// Records what the recording hook was asked to play.
std::string Played;
void PlayForTest(THtCanvas*, TObject* Recording, float Opacity) {
  Played = std::string(Recording ? "recording" : "none") + " at " + tests::Num(Opacity);
}

TEST_F(TDrawing, VectorPicturesPlayTheirRecording) {
  const THtPlayRecordingProc saved = HtPlayRecording;
  HtPlayRecording = PlayForTest;
  THtImage picture;
  picture.Width = 100;
  picture.Height = 50;
  C.DrawImage(&picture, {0, 0, 200, 200}, 1);
  EXPECT_EQ(C.TakeLog(), "DrawImage(image, (0,0,200,200), 1)\n");
  picture.IsVector = true;
  picture.Recording = new TObject();
  // A viewBox, meet, mid: scale 2, the spare height split.
  picture.SvgSizing = ReadSvgSizing(u"<svg viewBox='0 0 100 50'>");
  C.DrawImage(&picture, {10, 20, 210, 220}, .5f);
  EXPECT_EQ(C.TakeLog(), R"(DrawImage(image, (10,20,210,220), .5)
  SaveState
  IntersectClip((10,20,210,220))
  TranslateTransform(10 70)
    MatrixTransform((1,0,0,1,10,70), add)
  ScaleTransform(2 2)
    MatrixTransform((2,0,0,2,0,0), add)
  RestoreState
)");
  EXPECT_EQ(Played, "recording at .5");
  // Without a fit: placed, and scaled by width when the width differs.
  picture.NoAspectFit = true;
  C.DrawImage(&picture, {0, 0, 50, 25}, 1);
  EXPECT_EQ(C.TakeLog(), R"(DrawImage(image, (0,0,50,25), 1)
  SaveState
  IntersectClip((0,0,50,25))
  ScaleTransform(.5 .5)
    MatrixTransform((.5,0,0,.5,0,0), add)
  RestoreState
)");
  HtPlayRecording = saved;
}

TEST(SvgSizing, ReadsViewBoxAndAspect) {
  const struct {
    const char16_t* Text;
    uint32_t Packed;
  } cases[] = {
      {u"<svg viewBox=\"0,0,100,50\">", 0x00000001},
      {u"<?xml?><SVG VIEWBOX = '0 0 1e2 5E1' preserveAspectRatio='xMinYMax slice'>", 0x02010101},
      {u"<svg viewBox='0 0 100 0'>", 0},
      {u"<svg viewBox='0 0 100'>", 0},
      {u"<svg viewBox='0 0 100 5O'>", 0},
      {u"<svg preserveAspectRatio='none'>", 0x00000200},
      {u"<svg preserveAspectRatio='xMaxYMid'>", 0x00020000},
      // Only inside a comment; a tag that merely begins with svg.
      {u"<!-- <svg viewBox='0 0 1 1'> --><p>", 0},
      {u"<svgx viewBox='0 0 1 1'><svg/>", 0},
      {u"<!-- open <svg viewBox='0 0 1 1'>", 0},
      // Quotes hide a '>' inside the tag.
      {u"<svg data-x='a>b' viewBox='0 0 4 4'>", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadSvgSizing(c.Text), c.Packed) << platform::StringToUtf8(c.Text);
  EXPECT_EQ(SvgAttrValue(u"<svg\twidth=\"10\" xwidth='3'", u"width"), u"10");
  EXPECT_EQ(SvgAttrValue(u"<svg xwidth='3' height=4", u"width"), u"");
}

TEST(SvgSizing, AspectFit) {
  float sx, sy, dx, dy;
  const uint32_t valid = 1;
  EXPECT_FALSE(SvgAspectFit(100, 50, 200, 100, valid, sx, sy, dx, dy));
  EXPECT_TRUE(SvgAspectFit(100, 50, 200, 200, valid, sx, sy, dx, dy));
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 2);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 50);
  EXPECT_TRUE(SvgAspectFit(100, 50, 200, 200, valid | 0x01000100 | 0x00020000, sx, sy, dx, dy));
  EXPECT_EQ(sx, 4);
  EXPECT_EQ(dx, -200);
  EXPECT_EQ(dy, 0);
  EXPECT_TRUE(SvgAspectFit(100, 50, 200, 200, valid | 0x00000200, sx, sy, dx, dy));
  EXPECT_EQ(sx, 2);
  EXPECT_EQ(sy, 4);
  EXPECT_FALSE(SvgAspectFit(100, 50, 200, 200, 0, sx, sy, dx, dy));
  EXPECT_EQ(sx, 1);
  EXPECT_FALSE(SvgAspectFit(0, 50, 200, 200, valid, sx, sy, dx, dy));
  EXPECT_FALSE(SvgAspectFit(100, 50, 200, 0, valid, sx, sy, dx, dy));
  EXPECT_EQ(RectFWH(1, 2, 3, 4).Right, 4);
}

}  // namespace
}  // namespace vyk
