#include "tests/vyk/htcanvasGDIP/Scenes.h"

#include <array>
#include <map>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Image.h"
#include "vyk/htcanvas/Shadows.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"

namespace tests {

namespace {

using namespace vyk;

std::unique_ptr<THtPath> NewPath(THtCanvas& C) { return std::unique_ptr<THtPath>(C.ClassType()->PathClass()->Create(false)); }
std::unique_ptr<THtPen> NewPen(THtCanvas& C, uint32_t Color, float Width) {
  return std::unique_ptr<THtPen>(C.ClassType()->PenClass()->Create(Color, Width));
}
std::unique_ptr<THtBrush> NewBrush(THtCanvas& C, uint32_t Color) {
  return std::unique_ptr<THtBrush>(C.ClassType()->BrushClass()->Create(Color));
}

void Shapes(THtCanvas& C, THtFontCollection&) {
  C.FillRectangle(C.GetBrush(0xFF2E86DE), 10, 10, 60, 40);
  C.FillRectangle(C.GetBrush(0x80E74C3C), 40, 30, 60, 40);  // half transparent over the first
  C.FillEllipse(C.GetBrush(0xFF27AE60), 120, 10, 70, 50);
  C.FillRoundRect(C.GetBrush(0xFF8E44AD), {210, 10, 290, 70}, 12, 12);
  // A five-pointed star, once filled alternate (a hole) and once winding (none).
  for (int k = 0; k < 2; ++k) {
    auto star = NewPath(C);
    const float cx = 50 + 100 * k, cy = 130;
    static constexpr float kPoints[5][2] = {{0, -40}, {23.5f, 32.4f}, {-38, -12.4f}, {38, -12.4f}, {-23.5f, 32.4f}};
    star->MoveTo(cx + kPoints[0][0], cy + kPoints[0][1]);
    for (int i = 1; i < 5; ++i) star->LineTo(cx + kPoints[i][0], cy + kPoints[i][1]);
    star->CloseFigure();
    star->SetFillModeWinding(k == 1);
    C.FillPath(C.GetBrush(0xFFF39C12), star.get());
  }
  auto bezier = NewPath(C);
  bezier->Parse(u"M220 170 C240 90 280 90 300 170 Q260 200 220 170 Z");
  C.FillPath(C.GetBrush(0xFF16A085), bezier.get());
}

void Strokes(THtCanvas& C, THtFontCollection&) {
  const THtLineJoin joins[] = {ljMiter, ljBevel, ljRound};
  const THtLineCap caps[] = {lcFlat, lcSquare, lcRound};
  for (int i = 0; i < 3; ++i) {
    auto pen = NewPen(C, 0xFF34495E, 10);
    pen->SetLineJoin(joins[i]);
    pen->SetLineCap(caps[i]);
    auto zigzag = NewPath(C);
    const float x = 20 + 100 * i;
    zigzag->MoveTo(x, 70);
    zigzag->LineTo(x + 25, 20);
    zigzag->LineTo(x + 50, 70);
    zigzag->LineTo(x + 75, 30);
    C.DrawPath(pen.get(), zigzag.get());
  }
  for (int w = 1; w <= 5; ++w) C.DrawLine(C.GetPen(0xFFC0392B, static_cast<float>(w)), 20, 80 + 8.0f * w, 140, 80 + 8.0f * w);
  C.DrawLine(C.GetPen(0xFF2980B9, 1), 20, 140, 140, 180);
  C.DrawRectangle(C.GetPen(0xFF27AE60, 1), 160, 90, 60, 40);
  C.DrawRectangle(C.GetPen(0xFF27AE60, 4), 230, 90, 60, 40);
  C.DrawEllipse(C.GetPen(0xFF8E44AD, 2), 160, 140, 60, 40);
  C.DrawArc(C.GetPen(0xFFD35400, 3), 240, 140, 50, 40, 30, 240);
  C.RoundRect(C.GetPen(0xFF7F8C8D, 2), {300, 20, 360, 180}, 10, 20);
}

void Dashes(THtCanvas& C, THtFontCollection&) {
  const THtPenStyle styles[] = {hpsDash, hpsDot, hpsDashDot, hpsDashDotDot};
  for (int i = 0; i < 4; ++i) {
    auto pen = NewPen(C, 0xFF2C3E50, 2);
    pen->SetStyle(styles[i]);
    C.DrawLine(pen.get(), 20, 20 + 15.0f * i, 300, 20 + 15.0f * i);
  }
  const float pattern[] = {12, 4, 2, 4};
  for (int i = 0; i < 3; ++i) {
    auto pen = NewPen(C, 0xFFC0392B, 1.0f + 2 * i);
    pen->SetDashes(pattern);
    pen->SetDashOffset(static_cast<float>(3 * i));
    auto path = NewPath(C);
    path->MoveTo(20, 100 + 25.0f * i);
    path->LineTo(150, 90 + 25.0f * i);
    path->LineTo(300, 110 + 25.0f * i);
    C.DrawPath(pen.get(), path.get());
  }
  auto pen = NewPen(C, 0xFF16A085, 3);
  const float dots[] = {3, 3};
  pen->SetDashes(dots);
  C.DrawEllipse(pen.get(), 320, 20, 60, 150);
}

void Gradients(THtCanvas& C, THtFontCollection&) {
  const float angles[] = {90, 135, 180, 45};
  for (int i = 0; i < 4; ++i) {
    const TRectF r{10 + 95.0f * i, 10, 95 + 95.0f * i, 90};
    std::unique_ptr<THtBrush> b(C.ClassType()->BrushClass()->CreateGradient(r, 0, 0, angles[i], r));
    b->SetGradientColors({0, 0.5f, 1}, {0xFFE74C3C, 0xFFF1C40F, 0xFF3498DB});
    C.FillRectangle(b.get(), r);
  }
  // Radial: centred, with a focal point, and through a path with a matrix.
  std::unique_ptr<THtBrush> radial(
      C.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 60, 150, 60, 150, 45, HtIdentityMatrix()));
  radial->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF8E44AD});
  C.FillEllipse(radial.get(), 15, 105, 90, 90);
  std::unique_ptr<THtBrush> focal(
      C.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 170, 150, 150, 135, 45, HtIdentityMatrix()));
  focal->SetGradientColors({0, 0.6f, 1}, {0xFFFFFF00, 0xFFE67E22, 0xFF2C3E50});
  C.FillRectangle(focal.get(), 120, 100, 100, 100);
  THtMatrixData squash;
  squash.Init(1.5f, 0, 0, 0.7f, -15, 45);
  std::unique_ptr<THtBrush> stretched(
      C.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 220, 150, 220, 150, 40, squash));
  stretched->SetGradientColors({0, 1}, {0xFF1ABC9C, 0x001ABC9C});
  auto path = NewPath(C);
  path->AddRoundRect(240, 105, 150, 90, 20, 20);
  C.FillPath(stretched.get(), path.get());
}

void Clips(THtCanvas& C, THtFontCollection&) {
  C.SaveState();
  C.IntersectClip(TRectF{20, 20, 120, 90});
  C.FillEllipse(C.GetBrush(0xFF3498DB), 0, 0, 160, 120);
  C.RestoreState();
  C.SaveState();
  auto circle = NewPath(C);
  circle->AddEllipse(160, 10, 100, 100);
  C.IntersectClip(circle.get());
  for (int i = 0; i < 10; ++i) C.FillRectangle(C.GetBrush(i % 2 ? 0xFFE74C3C : 0xFFF1C40F), 160 + 10.0f * i, 10, 10, 100);
  C.RestoreState();
  // Transforms saved and restored around a rotated, scaled drawing.
  C.SaveState();
  C.TranslateTransform(330, 60);
  C.RotateTransform(30);
  C.ScaleTransform(1.5f, 1);
  C.FillRectangle(C.GetBrush(0xFF27AE60), -20, -20, 40, 40);
  C.DrawRectangle(C.GetPen(0xFF2C3E50, 2), -20, -20, 40, 40);
  C.RestoreState();
  C.SaveState();
  C.IntersectClip(TRectF{20, 130, 380, 190});
  C.SetClip(TRectF{40, 140, 360, 180});
  C.FillRectangle(C.GetBrush(0xFF9B59B6), 0, 120, 400, 80);
  C.RestoreState();
}

void Text(THtCanvas& C, THtFontCollection& Fonts) {
  THtTextStyle style;
  style.Color = 0xFF000000;
  const auto draw = [&](const String& Family, float Size, THtFontStyles Styles, const String& S, float Y) {
    THtFont* f = Fonts.GetFont(Family, Size, Styles);
    C.DrawString(S, {10, Y, 390, Y + Size * 1.3f}, f, style, 1, -1);
  };
  THtFontStyles bold, italic, decorated;
  bold.Include(hfsBold);
  italic.Include(hfsItalic);
  decorated.Include(hfsUnderline);
  decorated.Include(hfsStrikeOut);
  draw(u"Arial", 16, {}, u"Arial: AVATAR Wave, office 0123", 5);
  draw(u"Times New Roman", 16, bold, u"Times New Roman bold: affluent", 27);
  draw(u"Courier New", 14, italic, u"Courier New italic {x = 1;}", 49);
  draw(u"DejaVu Sans", 14, {}, u"DejaVu: Жук Ωμέγα fi fl ffi", 70);
  style.DecorationColor = 0xFFC0392B;
  draw(u"Calibri", 16, decorated, u"Calibri underlined, struck", 91);
  style.DecorationColor = 0xFF000000;
  style.LetterSpacing = 3;
  draw(u"Arial", 14, {}, u"spaced letters", 114);
  style.LetterSpacing = 0;
  style.RTL = true;
  draw(u"Arial", 16, {}, u"שלום עולם", 134);
  style.RTL = false;
  draw(u"Arial", 16, {}, u"Fallback: 中文 and Ελληνικά", 156);
  // Filled with a gradient, and outlined.
  THtFont* big = Fonts.GetFont(u"Arial", 28, bold);
  const TRectF r{10, 178, 200, 215};
  std::unique_ptr<THtBrush> fill(C.ClassType()->BrushClass()->CreateGradient(r, 0, 0, 90, r));
  fill->SetGradientColors({0, 1}, {0xFF2980B9, 0xFFE74C3C});
  C.DrawStringEx(u"Gradient", r, big, style, {}, fill.get(), nullptr, 1, -1);
  std::unique_ptr<THtPen> outline(C.ClassType()->PenClass()->Create(0xFF2C3E50, 1));
  auto white = NewBrush(C, 0xFFFFFFFF);
  C.DrawStringEx(u"Outline", {220, 178, 390, 215}, big, style, {}, white.get(), outline.get(), 1, -1);
}

}  // namespace

THtBytes RampBmp(int32_t Width, int32_t Height) {
  const int32_t stride = (Width * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + static_cast<uint32_t>(stride * Height);
  THtBytes b(size, 0);
  const auto put32 = [&](size_t At, uint32_t V) {
    for (int i = 0; i < 4; ++i) b[At + i] = static_cast<uint8_t>(V >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(Width));
  put32(22, static_cast<uint32_t>(Height));
  b[26] = 1;
  b[28] = 24;
  for (int32_t y = 0; y < Height; ++y) {
    uint8_t* row = b.data() + 54 + static_cast<size_t>(Height - 1 - y) * stride;
    for (int32_t x = 0; x < Width; ++x) {
      const bool edge = x == 0 || y == 0 || x == Width - 1 || y == Height - 1 || x * Height == y * Width;
      row[3 * x] = edge ? 40 : static_cast<uint8_t>(255 * y / Height);                  // blue
      row[3 * x + 1] = edge ? 40 : static_cast<uint8_t>(160);                           // green
      row[3 * x + 2] = edge ? 40 : static_cast<uint8_t>(255 * x / Width);                // red
    }
  }
  return b;
}

namespace {

void Pictures(THtCanvas& C, THtFontCollection&) {
  // Decoded once per image class, as a document decodes its pictures once.
  static std::map<THtImageClass, std::unique_ptr<THtImage>> pictures;
  std::unique_ptr<THtImage>& picture = pictures[C.ClassType()->ImageClass()];
  if (!picture) picture.reset(C.ClassType()->ImageClass()->CreateFromData(RampBmp(48, 32)));
  THtImage* ramp = picture.get();
  C.DrawImage(ramp, {10, 10, 58, 42}, 1);
  C.DrawImage(ramp, {70, 10, 166, 74}, 1);   // twice the size
  C.DrawImage(ramp, {180, 10, 228, 42}, 0.4f);
  C.TileImage(ramp, 48, 32, {10, 90, 170, 170}, {12, 8}, true, true, 1, 0);
  C.TileImage(ramp, 48, 32, {180, 90, 390, 170}, {0, 0}, true, false, 0.6f, 0);
  THtColorMatrix grey{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grey.M[r][c] = 1.0f / 3;
  grey.M[3][3] = grey.M[4][4] = 1;
  C.SaveState();
  C.SetImageColorMatrix(grey);
  C.TranslateTransform(300, 40);
  C.RotateTransform(-20);
  C.DrawImage(ramp, {-40, -25, 56, 39}, 1);
  C.RestoreState();
}

void Shadows(THtCanvas& C, THtFontCollection& Fonts) {
  THtShadowProps props;
  const auto box = [&](const TRectF& R, float Radius, float Blur, uint32_t Color) {
    MakeShadowProps(props, R, Radius, true, 6, 6, Blur, Color, 200, false);
    C.DrawShadow(nullptr, props);
    C.FillRoundRect(C.GetBrush(0xFFFFFFFF), R, Radius, Radius);
    C.RoundRect(C.GetPen(0xFF7F8C8D, 1), R, Radius, Radius);
  };
  box({20, 20, 100, 80}, 0, 4, 0xFF000000);                // small: drawn whole
  box({130, 20, 380, 200}, 12, 6, 0xFF2C3E50);             // large: nine slices of a tile
  box({20, 110, 100, 190}, 20, 3, 0xFFC0392B);
  THtTextStyle style;
  style.Color = 0xFF2980B9;
  THtFont* font = Fonts.GetFont(u"Arial", 24, {});
  C.DrawTextShadow(u"Shadowed", {150, 90, 370, 130}, style, font, 2, 2, 0, 0x80000000);
  // A blurred patch of stripes.
  for (int i = 0; i < 8; ++i) C.FillRectangle(C.GetBrush(i % 2 ? 0xFF16A085 : 0xFFF1C40F), 150 + 25.0f * i, 140, 25, 40);
  C.BlurRect({150, 140, 350, 180}, nullptr, 4);
}

void Widgets(THtCanvas& C, THtFontCollection& Fonts) {
  for (int i = 0; i < 4; ++i) {
    const float x = 20 + 30.0f * i;
    C.DrawCheck({x, 20, x + 16, 36}, 96, i % 2 == 1, false, i == 2, i == 3);
    C.DrawRadio({x, 50, x + 16, 66}, 96, i % 2 == 1, false, i == 2, i == 3);
  }
  C.DrawButton({160, 20, 260, 48}, 96, false, false, false, false);
  C.DrawButton({270, 20, 370, 48}, 96, false, true, false, false);
  C.DrawButton({160, 56, 260, 84}, 96, false, false, true, false);
  C.DrawWavyLine(20, 100, 370, 100, C.GetPen(0xFFC0392B, 1));
  THtTextStyle style;
  style.Color = 0xFF000000;
  style.DecorationColor = 0xFF27AE60;
  style.DecorationStyle = tsWavy;
  THtFontStyles underline;
  underline.Include(hfsUnderline);
  C.DrawString(u"wavy underline", {20, 110, 220, 140}, Fonts.GetFont(u"Arial", 18, underline), style, 1, -1);
  style.DecorationStyle = tsDashed;
  C.DrawString(u"dashed underline", {200, 110, 390, 140}, Fonts.GetFont(u"Arial", 18, underline), style, 1, -1);
}

constexpr std::array kScenes = {
    TDrawingScene{"shapes", 320, 180, Shapes},       TDrawingScene{"strokes", 380, 200, Strokes},
    TDrawingScene{"dashes", 400, 180, Dashes},       TDrawingScene{"gradients", 400, 210, Gradients},
    TDrawingScene{"clips", 400, 200, Clips},         TDrawingScene{"text", 400, 220, Text},
    TDrawingScene{"pictures", 400, 180, Pictures},   TDrawingScene{"shadows", 400, 220, Shadows},
    TDrawingScene{"widgets", 400, 150, Widgets},
};

}  // namespace

std::span<const TDrawingScene> DrawingScenes() { return kScenes; }

}  // namespace tests
