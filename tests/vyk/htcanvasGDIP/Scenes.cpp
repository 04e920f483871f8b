#include "tests/vyk/htcanvasGDIP/Scenes.h"

#include <array>
#include <memory>

#include "vyk/htcanvas/Brush.h"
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

constexpr std::array kScenes = {
    TDrawingScene{"shapes", 320, 180, Shapes},       TDrawingScene{"strokes", 380, 200, Strokes},
    TDrawingScene{"dashes", 400, 180, Dashes},       TDrawingScene{"gradients", 400, 210, Gradients},
    TDrawingScene{"clips", 400, 200, Clips},         TDrawingScene{"text", 400, 220, Text},
};

}  // namespace

std::span<const TDrawingScene> DrawingScenes() { return kScenes; }

}  // namespace tests
