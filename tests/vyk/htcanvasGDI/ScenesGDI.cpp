#include "tests/vyk/htcanvasGDI/ScenesGDI.h"

#include <array>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/CanvasClass.h"
#include "vyk/htcanvas/Font.h"
#include "vyk/htcanvas/FontCollection.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"
#include "vyk/htcanvas/TextRun.h"

namespace tests {

namespace {

using namespace vyk;

std::unique_ptr<THtPen> NewPen(THtCanvas& C, uint32_t Color, float Width) {
  return std::unique_ptr<THtPen>(C.ClassType()->PenClass()->Create(Color, Width));
}

std::unique_ptr<THtPath> NewPath(THtCanvas& C) { return std::unique_ptr<THtPath>(C.ClassType()->PathClass()->Create(false)); }

std::unique_ptr<THtBrush> Linear(THtCanvas& C, const TRectF& R, float Angle, const TCardinalArray& Colors,
                                 const TSingleArray& Positions) {
  std::unique_ptr<THtBrush> brush(C.ClassType()->BrushClass()->CreateGradient(R, 0, 0, Angle, R));
  brush->SetGradientColors(Positions, Colors);
  return brush;
}

// Lines at fractional coordinates, at scale 1 and 2, and pens of several widths.
void Snapping(THtCanvas& C, THtFontCollection&) {
  auto pen = NewPen(C, 0xFF000000, 1);
  C.DrawLine(pen.get(), 5.6f, 10.2f, 5.6f, 20.7f);
  C.DrawLine(pen.get(), 10.2f, 5.6f, 20.7f, 5.6f);
  C.DrawLine(pen.get(), 10.2f, 10.2f, 20.7f, 20.7f);
  const float widths[] = {0.4f, 1, 1.5f, 2, 3};
  for (int i = 0; i < 5; ++i) {
    auto p = NewPen(C, 0xFF1E3799, widths[i]);
    C.DrawLine(p.get(), 30 + 8 * i, 5, 30 + 8 * i, 40);
  }
  C.SaveState();
  C.TranslateTransform(80, 0);
  C.ScaleTransform(2, 2);
  for (int i = 0; i < 5; ++i) {
    auto p = NewPen(C, 0xFFB71540, widths[i]);
    C.DrawLine(p.get(), 5 + 6 * i, 2.3f, 5 + 6 * i, 20.6f);
    C.DrawLine(p.get(), 35, 2.3f + 4 * i, 55.7f, 2.3f + 4 * i);
  }
  auto dashed = NewPen(C, 0xFF079992, 1);
  const float dashes[] = {2, 2};
  dashed->SetDashes(dashes);
  C.DrawLine(dashed.get(), 5, 25, 55, 25);
  C.RestoreState();
  // Rectangle outlines: opaque, translucent, flat.
  auto opaque = NewPen(C, 0xFF000000, 3);
  C.DrawRectangle(opaque.get(), 10, 60, 50, 30);
  auto translucent = NewPen(C, 0x80E55039, 4);
  C.DrawRectangle(translucent.get(), 70, 60, 50, 30);
  C.DrawRectangle(translucent.get(), 130, 60, 50, 0);
  auto thin = NewPen(C, 0x80000000, 0.4f);
  C.DrawRectangle(thin.get(), 190, 60, 30, 30);
  // Arcs: a circle through the angle arc, an ellipse through the radial points.
  auto arcPen = NewPen(C, 0xFF6A89CC, 2);
  C.DrawArc(arcPen.get(), 10, 100, 40, 40, 30, 240);
  C.DrawArc(arcPen.get(), 60, 100, 60, 35, -45, 180);
  C.DrawEllipse(arcPen.get(), 130, 100, 50, 35);
  auto round = NewPen(C, 0xFF38ADA9, 2);
  C.RoundRect(round.get(), {190, 100, 250, 140}, 8, 8);
}

// Axis gradients in bands (90, 180), oblique ones in meshes (0, 45, 270), radial ones
// in ellipses, translucent stops per pixel; alpha 0 rules.
void Gradients(THtCanvas& C, THtFontCollection&) {
  const TCardinalArray three = {0xFFE55039, 0xFFF6B93B, 0xFF1E3799};
  const TSingleArray at = {0, 0.5f, 1};
  const float angles[] = {90, 180, 0, 45, 270};
  for (int i = 0; i < 5; ++i) {
    const TRectF r{10 + 70.0f * i, 10, 70 + 70.0f * i, 70};
    auto brush = Linear(C, r, angles[i], three, at);
    C.FillRectangle(brush.get(), r.Left, r.Top, 60, 60);
  }
  auto half = Linear(C, {10, 80, 130, 140}, 90, {0xFF1E3799, 0x001E3799}, {0, 1});
  half->SetColor(0);  // its own colour is transparent: the gradient still paints
  C.FillRectangle(half.get(), 10, 80, 120, 60);
  C.FillRectangle(C.GetBrush(0x00FF0000), 10, 80, 120, 60);  // a transparent solid paints nothing
  THtMatrixData identity;
  identity.Reset();
  std::unique_ptr<THtBrush> radial(C.ClassType()->BrushClass()->CreateRadialGradient(140, 80, 170, 110, 170, 110, 30, identity));
  radial->SetGradientColors({0, 1}, {0xFFFFFFFF, 0xFF0A3D62});
  C.FillRectangle(radial.get(), 140, 80, 60, 60);
  std::unique_ptr<THtBrush> focal(C.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 240, 110, 260, 110, 28, identity));
  focal->ExactGeometry = true;
  focal->SetGradientColors({0, 1}, {0xFFF8C291, 0xFF6A89CC});
  C.FillRectangle(focal.get(), 210, 80, 60, 60);
  std::unique_ptr<THtBrush> outside(C.ClassType()->BrushClass()->CreateRadialGradient(0, 0, 310, 110, 345, 110, 25, identity));
  outside->ExactGeometry = true;
  outside->SetGradientColors({0, 1}, {0xFFE55039, 0x80079992});
  C.FillRectangle(outside.get(), 280, 80, 70, 60);
  // A gradient through an elliptic path and a star.
  auto ellipse = NewPath(C);
  ellipse->AddEllipse(10, 150, 120, 50);
  auto diagonal = Linear(C, {10, 150, 130, 200}, 30, three, at);
  C.FillPath(diagonal.get(), ellipse.get());
  auto star = NewPath(C);
  star->Parse(u"M200 150 L212 190 L178 165 L222 165 L188 190 Z");
  auto vertical = Linear(C, {178, 150, 222, 190}, 180, three, at);
  C.FillPath(vertical.get(), star.get());
  // A stroke painted with a gradient.
  auto pen = NewPen(C, 0xFF000000, 8);
  pen->SetLineJoin(ljRound);
  auto zigzag = NewPath(C);
  zigzag->Parse(u"M250 190 L280 155 L310 190 L340 155");
  auto across = Linear(C, {250, 150, 340, 195}, 90, three, at);
  C.StrokePath(pen.get(), across.get(), zigzag.get());
}

// Rectangle and path clips, nested, restored, and a clip that is set.
void Clips(THtCanvas& C, THtFontCollection&) {
  C.SaveState();
  C.IntersectClip(TRectF{10.4f, 10.6f, 90.5f, 70.5f});
  auto circle = NewPath(C);
  circle->AddEllipse(30, 0, 80, 80);
  C.IntersectClip(circle.get());
  C.FillRectangle(C.GetBrush(0xFF3C6382), 0, 0, 200, 200);
  C.RestoreState();
  C.SaveState();
  auto triangle = NewPath(C);
  triangle->MoveTo(120, 10);
  triangle->LineTo(200, 10);
  triangle->LineTo(120, 90);
  triangle->CloseFigure();
  C.IntersectClip(triangle.get());
  auto brush = Linear(C, {110, 0, 210, 100}, 45, {0xFFE55039, 0xFF1E3799}, {0, 1});
  C.FillRectangle(brush.get(), 110, 0, 100, 100);
  C.RestoreState();
  C.SaveState();
  C.SetClip({220, 10, 260, 50});
  C.FillRectangle(C.GetBrush(0xFF78E08F), 210, 0, 80, 80);
  C.RestoreState();
  C.SaveState();
  C.ScaleTransform(2, 2);
  C.IntersectClip(TRectF{10, 50, 40, 70});
  C.FillRectangle(C.GetBrush(0xFFE58E26), 0, 0, 150, 150);
  C.RestoreState();
}

// Text in several scripts, with letter spacing, translucency and an underline. Each
// script is drawn in a family that holds it, of a font package scripts/setup.sh
// installs: a fallback would pick among whatever fonts the machine has.
void Text(THtCanvas& C, THtFontCollection& Fonts) {
  THtTextStyle style;
  style.Color = 0xFF000000;
  style.DecorationColor = 0xFFB71540;
  const auto draw = [&](const String& Family, float Size, THtFontStyles Styles, const String& S, float Y,
                        const THtTextStyle& St) {
    THtFont* f = Fonts.GetFont(Family, Size, Styles);
    C.DrawString(S, {10, Y, 390, Y + Size * 1.5f}, f, St, 1, -1);
  };
  draw(u"Arial", 18, {}, u"AVAWAY To office fluffy", 5, style);
  draw(u"Times New Roman", 18, {}, u"Wave écrit naïve", 30, style);
  // Runs of one line, one after the other.
  const auto run = [&](const String& Family, const String& S, float& X, float Y) {
    THtFont* f = Fonts.GetFont(Family, 18, {});
    C.DrawString(S, {X, Y, 390, Y + 27}, f, style, 1, -1);
    X += C.ClassType()->MeasureString(S, f, style, 1, 1, -1);
  };
  float x = 10;
  run(u"Noto Sans CJK JP", u"漢字 かな 한글", x, 55);
  run(u"Arial", u" and Ελληνικά", x, 55);
  draw(u"DejaVu Sans", 18, {}, u"مرحبا بالعالم", 85, [&] {
    THtTextStyle rtl = style;
    rtl.RTL = true;
    return rtl;
  }());
  x = 10;
  run(u"Noto Sans Devanagari", u"नमस्ते", x, 110);
  run(u"DejaVu Sans", u" ✓ ", x, 110);
  run(u"Noto Color Emoji", u"😀", x, 110);
  THtTextStyle spaced = style;
  spaced.LetterSpacing = 3;
  draw(u"Arial", 16, {}, u"spaced out", 140, spaced);
  THtTextStyle faint = style;
  faint.Color = 0x80000000;
  THtFontStyles underline;
  underline.Include(hfsUnderline);
  draw(u"Arial", 15, underline, u"translucent and underlined", 165, faint);
}

constexpr std::array kScenes = {
    TDrawingScene{"gdi_snapping", 280, 150, Snapping},
    TDrawingScene{"gdi_gradients", 360, 210, Gradients},
    TDrawingScene{"gdi_clips", 300, 150, Clips},
    TDrawingScene{"gdi_text", 400, 195, Text},
};

}  // namespace

std::span<const TDrawingScene> GdiScenes() { return kScenes; }

}  // namespace tests
