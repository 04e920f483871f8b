// The graphics layer's drawing model: whole coordinates on pixel centres, clips by
// whole pixels, states restored by token, strokes, dashes, gradients, pictures and
// glyph runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsFont.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Paint.h"
#include "platform/graphics/StrokeStyle.h"
#include "platform/graphics/Surface.h"
#include "platform/text/FontFace.h"

namespace platform::graphics {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

uint8_t AlphaAt(const TSurface& S, int X, int Y) { return static_cast<uint8_t>(S.Pixel(X, Y) >> 24); }

// The columns of row Y whose alpha is at least Level, as a string of '#' and '.'.
std::string Row(const TSurface& S, int Y, uint8_t Level = 255) {
  std::string out;
  for (int x = 0; x < S.Width(); ++x) out += AlphaAt(S, x, Y) >= Level ? '#' : '.';
  return out;
}

TEST(TGraphics, PixelsCoverWholeUnits) {
  TSurface s(20, 20);
  {
    TGraphics g(s);
    // Whole edges cover whole pixels: columns 10 to 14.
    g.FillRectangle(TPaint(kRed), {10, 10, 5, 5});
    // Half-unit edges half cover the pixels at either end.
    g.FillRectangle(TPaint(kBlue), {9.5, 16.5, 5, 2});
  }
  EXPECT_EQ(Row(s, 12, 1), "..........#####.....");
  EXPECT_EQ(Row(s, 12, 255), "..........#####.....");
  EXPECT_EQ(Row(s, 17, 1), ".........######.....");
  EXPECT_EQ(Row(s, 17, 255), "..........####......");
  TSurface line(20, 20);
  {
    TGraphics g(line);
    TStrokeStyle pen;
    pen.Paint = TPaint(kBlue);
    TGraphicsPath half, whole;
    half.AddLine({10.5, 2}, {10.5, 18});
    g.StrokePath(pen, half);
    // Aliased, a line on a whole coordinate is that column.
    whole.AddLine({4, 2}, {4, 18});
    g.SetSmoothing(TSmoothing::None);
    g.StrokePath(pen, whole);
  }
  EXPECT_EQ(Row(line, 9, 1), "....#.....#.........");
  EXPECT_EQ(line.Pixel(10, 9), kBlue);
  EXPECT_EQ(line.Pixel(4, 9), kBlue);
}

TEST(TGraphics, ClipsByWholePixelsAndRestoresByToken) {
  TSurface s(20, 4);
  TGraphics g(s);
  const uint32_t outer = g.Save();
  g.SetTransform(TAffine::Translation(2, 0));
  g.IntersectClip(TRectD{3.5, 0, 5, 4});  // 5.5 to 10.5 after the shift: pixels 6 to 10
  const uint32_t inner = g.Save();
  g.SetTransform(TAffine::Scaling(3, 3));
  g.Restore(inner);
  EXPECT_DOUBLE_EQ(g.Transform().Dx, 2);
  g.Clear(kRed);
  EXPECT_EQ(Row(s, 1), "......#####.........");
  g.Restore(outer);
  EXPECT_TRUE(g.Transform().IsIdentity());
  g.Restore(outer);  // already gone: nothing happens
  g.Restore(77);
  g.Clear(kBlue);
  EXPECT_EQ(s.Pixel(0, 0), kBlue);
}

TEST(TGraphics, DeviceClipOutlivesResetClip) {
  TSurface s(10, 1);
  TGraphics g(s);
  const TRectI rects[] = {{1, 0, 3, 1}, {6, 0, 8, 1}};
  g.IntersectDeviceClip(rects, true);
  g.SetClip(TRectD{0, 0, 10, 1});
  g.Clear(kRed);
  EXPECT_EQ(Row(s, 0), ".##...##..");
}

TEST(TGraphics, CopyModeReplacesAlpha) {
  TSurface s(4, 1);
  TGraphics g(s);
  g.Clear(kRed);
  g.SetCompositing(TCompositing::SourceCopy);
  g.FillRectangle(TPaint(0x80000000), {0, 0, 2, 1});
  g.SetCompositing(TCompositing::SourceOver);
  EXPECT_EQ(AlphaAt(s, 0, 0), 0x80);
  EXPECT_EQ(s.Pixel(2, 0), kRed);
}

TEST(TGraphics, DashesInWidthsAndInsetStrokes) {
  TSurface s(24, 3);
  {
    TGraphics g(s);
    g.SetSmoothing(TSmoothing::None);
    TGraphicsPath p;
    p.AddLine({0, 1}, {24, 1});
    TStrokeStyle pen;
    pen.Width = 1;
    pen.DashStyle = TDashStyle::Custom;
    pen.DashPattern = {3, 1};
    g.StrokePath(pen, p);
  }
  EXPECT_EQ(Row(s, 1), "###.###.###.###.###.###.");
  TSurface box(12, 12);
  {
    TGraphics g(box);
    TGraphicsPath p;
    p.AddRectangle({2, 2, 8, 8});
    TStrokeStyle pen;
    pen.Width = 2;
    pen.Inset = true;
    g.StrokePath(pen, p);
  }
  // Two pixels inside the outline, none outside it.
  EXPECT_EQ(Row(box, 5, 1), "..##....##..");
  EXPECT_EQ(Row(box, 1, 1), "............");
}

TEST(TGraphics, LinearGradientSpansTheRectangleAtItsAngle) {
  TSurface s(101, 11);
  TPaint horizontal = TPaint::LinearInRect({0, 0, 101, 11}, 0, kRed, kBlue);
  {
    TGraphics g(s);
    g.FillRectangle(horizontal, {0, 0, 101, 11});
  }
  EXPECT_GT((s.Pixel(0, 5) >> 16) & 0xFF, 250u);
  EXPECT_GT(s.Pixel(100, 5) & 0xFF, 250u);
  const uint32_t middle = s.Pixel(50, 5);
  EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), 128, 3);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 3);
  // At 90 degrees the colour runs down: one row is one colour.
  TSurface v(10, 100);
  {
    TGraphics g(v);
    g.FillRectangle(TPaint::LinearInRect({0, 0, 10, 100}, 90, kRed, kBlue), {0, 0, 10, 100});
  }
  EXPECT_EQ(v.Pixel(0, 30), v.Pixel(9, 30));
  EXPECT_NE(v.Pixel(0, 30), v.Pixel(0, 60));
}

TEST(TGraphics, EllipseGradientRunsFromTheCentrePointOut) {
  TSurface s(41, 41);
  TPaint radial = TPaint::EllipseGradient({0.5, 0.5, 40, 40}, {20.5, 20.5}, TAffine{});
  radial.SetStops({{0, kRed}, {1, kBlue}});
  {
    TGraphics g(s);
    g.FillRectangle(radial, {0, 0, 41, 41});
  }
  EXPECT_GT((s.Pixel(20, 20) >> 16) & 0xFF, 240u);
  EXPECT_EQ(s.Pixel(0, 0), kBlue);  // beyond the ellipse: the last colour
  // A centre point off the middle moves the first colour with it.
  TSurface f(41, 41);
  TPaint focal = TPaint::EllipseGradient({0.5, 0.5, 40, 40}, {10.5, 20.5}, TAffine{});
  focal.SetStops({{0, kRed}, {1, kBlue}});
  {
    TGraphics g(f);
    g.FillRectangle(focal, {0, 0, 41, 41});
  }
  EXPECT_GT((f.Pixel(10, 20) >> 16) & 0xFF, 240u);
  EXPECT_LT((f.Pixel(20, 20) >> 16) & 0xFF, 240u);
}

TEST(TGraphics, PicturesLandOnPixelsAndTakeColourMatrices) {
  TSurface picture(2, 2);
  {
    TGraphics g(picture);
    g.FillRectangle(TPaint(kRed), {0, 0, 1, 2});
    g.FillRectangle(TPaint(kBlue), {1, 0, 1, 2});
  }
  TSurface s(6, 4);
  {
    TGraphics g(s);
    g.DrawImage(picture, {0, 0, 2, 2}, {2, 1, 2, 2});
    TColorMatrix half;
    half.M[3][3] = 0.5f;
    g.DrawImage(picture, {0, 0, 2, 2}, {0, 1, 2, 2}, &half);
    TColorMatrix swap;
    swap.M[0][0] = 0;
    swap.M[0][2] = 1;
    swap.M[2][2] = 0;
    swap.M[2][0] = 1;
    g.DrawImage(picture, {0, 0, 1, 1}, {4, 0, 1, 1}, &swap);
  }
  EXPECT_EQ(s.Pixel(2, 1), kRed);
  EXPECT_EQ(s.Pixel(3, 2), kBlue);
  EXPECT_EQ(s.Pixel(1, 3), 0u);
  EXPECT_NEAR(AlphaAt(s, 0, 1), 128, 1);
  EXPECT_EQ(s.Pixel(4, 0), kBlue);
}

TEST(TGraphics, GlyphRunsAndTheirOutlines) {
  const auto location =
      text::LocateInstalledFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  ASSERT_TRUE(location);
  auto face = text::TFontFace::OpenInstalled(*location);
  ASSERT_TRUE(face);
  TGraphicsFont font(face, 20, false, false);
  text::TGlyphPlacement placed;
  face->PlaceText(u"HI", false, text::TShapeFeatures::KerningAndLigatures, placed);
  ASSERT_EQ(placed.Count(), 2u);
  const TPointD origins[] = {{2, 20}, {2 + placed.Advances[0] * 20 / 1000.0, 20}};
  TSurface s(40, 24);
  {
    TGraphics g(s);
    g.DrawGlyphs(font, placed.Glyphs, origins, TPaint(kRed));
  }
  // The H's stem starts 1.6 units in from its origin: partly in pixel 3, then whole.
  EXPECT_EQ(Row(s, 12, 1).find('#'), 3u);
  EXPECT_EQ(Row(s, 12, 255).find('#'), 4u);
  TGraphicsPath outline;
  AddGlyphOutlines(outline, font, placed.Glyphs, origins);
  const TRectD b = outline.Bounds();
  EXPECT_NEAR(b.Bottom(), 20, 0.01);                   // the baseline
  EXPECT_NEAR(b.Height, 20 * 1409 / 2048.0, 0.05);    // the cap height
  // Far from the origin every glyph still has its outline.
  const TPointD far[] = {{5000, 20}, {5000 + placed.Advances[0] * 20 / 1000.0, 20}};
  TGraphicsPath distant;
  AddGlyphOutlines(distant, font, placed.Glyphs, far);
  EXPECT_NEAR(distant.Bounds().Width, b.Width, 1e-6);
}

}  // namespace
}  // namespace platform::graphics

namespace platform::graphics {
namespace {

// Arcs follow the desktop angles: degrees clockwise from the x axis, taken at the
// ellipse's own points, the sweep never more than a turn.
// A recording keeps the drawing, not pixels: drawn again under a scale it covers the
// scaled pixels, clipped as it was recorded; sides past the limit are refused.
TEST(TSurface, RecordingsDrawAgainAtAnyScale) {
  std::unique_ptr<TSurface> recording = TSurface::Recording(20, 10);
  ASSERT_FALSE(recording->Empty());
  EXPECT_EQ(recording->Rows(), nullptr);
  {
    TGraphics g(*recording);
    g.IntersectClip(TRectD{0, 0, 15, 10});
    g.FillRectangle(TPaint(0xFF0000FF), {5, 2, 20, 4});
  }
  for (double scale : {1.0, 3.0}) {
    TSurface pixels(60, 30);
    TGraphics g(pixels);
    g.SetTransform(TAffine::Scaling(scale, scale));
    g.DrawRecording(*recording);
    EXPECT_EQ(AlphaAt(pixels, static_cast<int>(6 * scale), static_cast<int>(3 * scale)), 255) << scale;
    EXPECT_EQ(AlphaAt(pixels, static_cast<int>(4 * scale), static_cast<int>(3 * scale)), 0) << scale;
    // The clip it was recorded under.
    EXPECT_EQ(AlphaAt(pixels, static_cast<int>(16 * scale), static_cast<int>(3 * scale)), 0) << scale;
  }
  EXPECT_TRUE(TSurface::Recording(0, 10)->Empty());
  EXPECT_TRUE(TSurface::Recording(TSurface::kMaxRecordingSide + 1, 10)->Empty());
  EXPECT_FALSE(TSurface::Recording(TSurface::kMaxRecordingSide, 10)->Empty());
}

TEST(TGraphicsPath, ArcsEndWhereTheirAnglesPoint) {
  struct TCase {
    double Start, Sweep;
    TPointD First, Last;
  };
  const TCase cases[] = {
      {0, 90, {20, 5}, {10, 10}},      {270, 90, {10, 0}, {20, 5}},   {90, -90, {10, 10}, {20, 5}},
      {180, 180, {0, 5}, {20, 5}},     {0, 360, {20, 5}, {20, 5}},    {0, 720, {20, 5}, {20, 5}},
      {360, 90, {20, 5}, {10, 10}},    {-90, 45, {10, 0}, {10 + 10 / std::sqrt(5.0), 5 - 10 / std::sqrt(5.0)}},
  };
  for (const TCase& c : cases) {
    TGraphicsPath p;
    p.AddArc({0, 0, 20, 10}, c.Start, c.Sweep);
    ASSERT_EQ(p.Figures().size(), 1u);
    const auto& f = p.Figures()[0];
    EXPECT_NEAR(f.Points.front().X, c.First.X, 1e-9) << c.Start << " " << c.Sweep;
    EXPECT_NEAR(f.Points.front().Y, c.First.Y, 1e-9) << c.Start << " " << c.Sweep;
    EXPECT_NEAR(f.Points.back().X, c.Last.X, 1e-9) << c.Start << " " << c.Sweep;
    EXPECT_NEAR(f.Points.back().Y, c.Last.Y, 1e-9) << c.Start << " " << c.Sweep;
    // One cubic curve per quarter turn at most.
    EXPECT_LE(f.Points.size(), 1 + 3 * static_cast<size_t>(std::ceil(std::min(360.0, std::fabs(c.Sweep)) / 90)));
  }
  // An arc added to an open figure joins it with a line; a rectangle stands alone.
  TGraphicsPath p;
  p.AddLine({0, 0}, {5, 0});
  p.AddArc({0, 0, 20, 10}, 0, 90);
  p.AddRectangle({1, 1, 2, 2});
  ASSERT_EQ(p.Figures().size(), 2u);
  EXPECT_EQ(p.Figures()[0].Kinds[2], TGraphicsPath::TPointKind::Line);
  EXPECT_TRUE(p.Figures()[1].Closed);
  const TRectD b = p.Bounds();
  EXPECT_EQ(b.X, 0);
  EXPECT_EQ(b.Right(), 20);
  EXPECT_TRUE(p.Contains({2, 2}));
  EXPECT_FALSE(p.Contains({30, 2}));
}

}  // namespace
}  // namespace platform::graphics
