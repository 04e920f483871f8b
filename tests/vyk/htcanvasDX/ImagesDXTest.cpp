// The second family's pictures: bitmaps made at the drawn size and kept per target,
// tiles, snapped picture edges, bitmaps of the family, and check boxes and radio
// buttons drawn through a bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/Surface.h"
#include "tests/support/TestSupport.h"
#include "tests/vyk/htcanvasGDIP/GPSupport.h"
#include "tests/vyk/htcanvasGDIP/Scenes.h"
#include "vyk/htcanvasDX/BitmapDX.h"
#include "vyk/htcanvasDX/CanvasDX.h"
#include "vyk/htcanvasDX/ImageDX.h"

namespace vyk {
namespace {

using platform::graphics::TSurface;
using tests::AlphaRow;
using tests::StraightPixel;
using TDXScene = tests::TGPSceneOf<THtCanvasDX>;

// A 48 x 32 ramp with a dark frame of colour 0x282828.
std::unique_ptr<THtImageDX> Ramp() {
  auto image = std::make_unique<THtImageDX>();
  image->LoadFromBytes(tests::RampBmp(48, 32));
  return image;
}

TEST(THtCanvasDXImages, APictureDecodes) {
  const auto image = Ramp();
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_EQ(image->Width, 48);
  EXPECT_EQ(image->Height, 32);
  THtImageDX broken;
  broken.LoadFromBytes({1, 2, 3});
  EXPECT_FALSE(broken.IsLoaded());
}

// A metafile is rendered over white at its own size through the metafile readers and
// drawn from those pixels, as every other picture of this family is (it stayed unloaded:
// the load returned before it). The fixture: a red rectangle (10..90) and a blue
// triangle near the top on a 100 x 100 window whose y axis is up.
TEST(THtCanvasDXImages, AMetafileIsRenderedOverWhite) {
  const std::vector<uint8_t> wmf = tests::FileBytes((::tests::DataDir() / "metafile" / "wmf-y-up.wmf").string());
  ASSERT_FALSE(wmf.empty());
  THtImageDX image;
  image.LoadFromBytes(wmf);
  ASSERT_TRUE(image.IsLoaded());
  EXPECT_FALSE(image.IsVector);
  EXPECT_EQ(image.Recording, nullptr);
  EXPECT_FALSE(image.Animated);
  ASSERT_EQ(image.Width, 100);
  ASSERT_EQ(image.Height, 100);
  ASSERT_TRUE(image.Source);
  const TSurface& pixels = *image.Source;
  EXPECT_EQ(StraightPixel(pixels, 3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(StraightPixel(pixels, 96, 96), 0xFFFFFFFFu);
  EXPECT_EQ(StraightPixel(pixels, 60, 80), 0xFFFF0000u);
  EXPECT_EQ(StraightPixel(pixels, 23, 23), 0xFF0000FFu);
  // Drawn at twice its size, it scales from those pixels.
  TDXScene scene(200, 200);
  scene.Canvas.DrawImage(&image, TRectF{0, 0, 200, 200}, 1);
  scene.End();
  EXPECT_EQ(StraightPixel(scene.Surface, 120, 160), 0xFFFF0000u);
  EXPECT_EQ(StraightPixel(scene.Surface, 4, 4), 0xFFFFFFFFu);
  // Bytes that are no metafile the readers take leave it unloaded.
  THtImageDX broken;
  broken.LoadFromBytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0});
  EXPECT_FALSE(broken.IsLoaded());
}

// Drawing one picture at these widths in a row: whether each made a new bitmap, and
// its width.
struct TRealizeStep {
  float Width;
  bool NewBitmap;
  int32_t BitmapWidth;
};

TEST(THtCanvasDXImages, ABitmapServesUntilThePictureIsDrawnClearlyWider) {
  const TRealizeStep steps[] = {
      {24, true, 24},   // half size
      {24, false, 24},  // the same size
      {26, false, 24},  // up to two pixels wider
      {27, true, 27},   // three pixels wider
      {96, true, 96},   // beyond the picture's own width, once
      {150, false, 96}, // the bitmap is wider than the picture already
      {20, false, 96},  // smaller is served by a wider bitmap
  };
  const auto image = Ramp();
  TDXScene s(200, 100);
  int32_t count = 0;
  for (const TRealizeStep& step : steps) {
    s.Canvas.DrawImage(image.get(), {0, 0, step.Width, step.Width * 2 / 3}, 1);
    if (step.NewBitmap) ++count;
    EXPECT_EQ(image->RealizeCount, count) << step.Width;
    ASSERT_NE(image->D2DBitmap, nullptr);
    EXPECT_EQ(image->D2DBitmap->Width(), step.BitmapWidth) << step.Width;
  }
  s.End();
  // A new target: a new bitmap.
  TDXScene again(200, 100);
  again.Canvas.DrawImage(image.get(), {0, 0, 24, 16}, 1);
  EXPECT_EQ(image->RealizeCount, count + 1);
}

TEST(THtCanvasDXImages, APictureAtItsOwnSizeLandsOnWholePixels) {
  const auto image = Ramp();
  TDXScene s(70, 50);
  s.Canvas.DrawImage(image.get(), {10.3f, 10.3f, 58.3f, 42.3f}, 1);
  s.End();
  EXPECT_EQ(StraightPixel(s.Surface, 10, 10), 0xFF282828u);  // the frame, unblended
  EXPECT_EQ(StraightPixel(s.Surface, 57, 41), 0xFF282828u);
  EXPECT_EQ(StraightPixel(s.Surface, 9, 9), 0u);
  EXPECT_EQ(StraightPixel(s.Surface, 58, 42), 0u);
}

TEST(THtCanvasDXImages, ATileThatDoesNotRepeatCoversAtMostTheTileSize) {
  const auto image = Ramp();
  TDXScene s(200, 80);
  s.Canvas.TileImage(image.get(), 30, 20, {10, 10, 190, 70}, {0, 0}, false, true, 1, 0);
  s.Canvas.TileImage(image.get(), 48, 32, {10, 10, 190, 70}, {0, 0}, true, false, 1, 0);
  s.End();
  // Across: the first tiling stops after 30 pixels, the second repeats to the end.
  EXPECT_EQ(AlphaRow(s.Surface, 60), std::string(10, '.') + std::string(30, '#') + std::string(160, '.'));
  EXPECT_EQ(AlphaRow(s.Surface, 20), std::string(10, '.') + std::string(180, '#') + std::string(10, '.'));
  // Down: the second stops after 32 rows; the tiles' corners lie on R's corner.
  EXPECT_EQ(StraightPixel(s.Surface, 100, 41), 0xFF282828u);
  EXPECT_EQ(StraightPixel(s.Surface, 100, 45), 0u);
  EXPECT_EQ(StraightPixel(s.Surface, 58, 20), 0xFF282828u);  // the next tile's frame
}

TEST(THtCanvasDXImages, ABitmapOfTheFamilyIsDrawn) {
  THtBitmapDX bitmap(4, 4, true);
  bitmap.FillRect({0, 0, 4, 4}, 0xFFFF0000);
  TDXScene s(10, 10);
  s.Canvas.DrawBitmap(&bitmap, {2, 2, 6, 6}, {0, 0, 4, 4}, 1);
  s.End();
  EXPECT_EQ(AlphaRow(s.Surface, 3), "..####....");
  EXPECT_EQ(StraightPixel(s.Surface, 3, 3), 0xFFFF0000u);
}

struct TElementCase {
  bool Radio, Checked, Active, HOver, Disabled;
  THtThemedButton Element;
};

class TThemedButtonTable : public testing::TestWithParam<TElementCase> {};

TEST_P(TThemedButtonTable, Chooses) {
  const TElementCase& c = GetParam();
  EXPECT_EQ(HtThemedButton(c.Radio, c.Checked, c.Active, c.HOver, c.Disabled), c.Element);
}

INSTANTIATE_TEST_SUITE_P(
    States, TThemedButtonTable,
    testing::Values(TElementCase{false, true, true, true, true, THtThemedButton::CheckBoxCheckedDisabled},
                    TElementCase{false, true, true, true, false, THtThemedButton::CheckBoxCheckedPressed},
                    TElementCase{false, true, false, true, false, THtThemedButton::CheckBoxCheckedHot},
                    TElementCase{false, true, false, false, false, THtThemedButton::CheckBoxCheckedNormal},
                    TElementCase{false, false, false, false, true, THtThemedButton::CheckBoxUncheckedDisabled},
                    TElementCase{false, false, true, false, false, THtThemedButton::CheckBoxUncheckedPressed},
                    TElementCase{true, false, false, true, false, THtThemedButton::RadioButtonUncheckedHot},
                    TElementCase{true, true, false, false, false, THtThemedButton::RadioButtonCheckedNormal},
                    TElementCase{true, true, true, false, true, THtThemedButton::RadioButtonCheckedDisabled}));

TEST(THtCanvasDXImages, CheckBoxesAreDrawnThroughABitmapAtTheResolution) {
  const TRectF box{10.4f, 20.6f, 26.4f, 36.6f};
  const THtButtonLayout at96 = HtCheckLayout(box, 96);
  EXPECT_EQ(at96.Width, 18);
  EXPECT_EQ(at96.Height, 18);
  const THtButtonLayout at144 = HtCheckLayout(box, 144);
  // 1.5 times the box with its two extra pixels.
  EXPECT_EQ(at144.Width, 27);
  EXPECT_EQ(at144.Height, 27);
  EXPECT_FLOAT_EQ(at144.Scale, 1.5f);
  EXPECT_FLOAT_EQ(at144.Face.Right, 25);
  // Drawn into the box, moved up by a pixel, whatever the resolution.
  for (const THtButtonLayout& l : {at96, at144}) {
    EXPECT_FLOAT_EQ(l.Dest.Left, 10);
    EXPECT_FLOAT_EQ(l.Dest.Top, 20);
    EXPECT_FLOAT_EQ(l.Dest.Right, 28);
    EXPECT_FLOAT_EQ(l.Dest.Bottom, 38);
  }
  const THtButtonLayout radio = HtRadioLayout(box);
  EXPECT_EQ(radio.Width, 16);
  EXPECT_FLOAT_EQ(radio.Dest.Top, 21);
  // Drawn at 144 dpi the box is where it is at 96.
  for (int32_t dpi : {96, 144}) {
    TDXScene s(40, 40);
    s.Canvas.DrawCheck(box, dpi, true, false, false, false);
    s.End();
    EXPECT_EQ(StraightPixel(s.Surface, 9, 28), 0u) << dpi;
    EXPECT_EQ(StraightPixel(s.Surface, 28, 28), 0u) << dpi;
    EXPECT_GT(StraightPixel(s.Surface, 12, 28) >> 24, 128u) << dpi;  // the box's left side
  }
}

}  // namespace
}  // namespace vyk
