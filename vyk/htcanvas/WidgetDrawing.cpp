// The canvas's default faces of form controls and its wavy line, built from the
// primitive slots so that every back end has them.
#include <algorithm>
#include <memory>

#include "vyk/htcanvas/Brush.h"
#include "vyk/htcanvas/Canvas.h"
#include "vyk/htcanvas/Path.h"
#include "vyk/htcanvas/Pen.h"

namespace vyk {

namespace {

// The half period of the wavy line.
constexpr float kWavyStep = 3;
// Zig-zags per wavy line: far beyond any page, and a bound on the work when the ends
// are absurd (at large magnitudes a float stops advancing by 6).
constexpr int32_t kMaxWavyPeriods = 1 << 16;

std::unique_ptr<THtPen> WidgetPen(const THtCanvas& C, bool HOver, bool Disabled) {
  std::unique_ptr<THtPen> pen(C.ClassType()->PenClass()->Create(0xFF000000, 1));
  if (Disabled)
    pen->SetColor(0xFFAAAAAA);
  else if (HOver)
    pen->SetColor(0xFF000050);
  return pen;
}

float WidthOf(const TRectF& R) { return R.Right - R.Left; }
float HeightOf(const TRectF& R) { return R.Bottom - R.Top; }

}  // namespace

void THtCanvas::DrawCheck(const TRectF& R, int32_t, bool Checked, bool, bool HOver, bool Disabled) {
  auto pen = WidgetPen(*this, HOver, Disabled);
  DrawRectangle(pen.get(), R.Left + 1, R.Top + 1, WidthOf(R) - 2, HeightOf(R) - 2);
  if (!Checked) return;
  pen->SetWidth(2);
  std::unique_ptr<THtPath> tick(ClassType()->PathClass()->Create(false));
  tick->MoveTo(R.Left + 4, R.Bottom - 8);
  tick->LineTo(R.Left + 6, R.Bottom - 5);
  tick->LineTo(R.Left + 11, R.Top + 3);
  DrawPath(pen.get(), tick.get());
}

void THtCanvas::DrawRadio(const TRectF& R, int32_t, bool Checked, bool, bool HOver, bool Disabled) {
  auto pen = WidgetPen(*this, HOver, Disabled);
  std::unique_ptr<THtBrush> brush(ClassType()->BrushClass()->Create(0xFF000000));
  DrawEllipse(pen.get(), R.Left + 1, R.Top + 1, WidthOf(R) - 3, HeightOf(R) - 3);
  if (Checked) FillEllipse(brush.get(), R.Left + 4, R.Top + 4, WidthOf(R) - 9, HeightOf(R) - 9);
}

void THtCanvas::DrawButton(const TRectF& R, int32_t, bool, bool Active, bool HOver, bool) {
  std::unique_ptr<THtPen> pen(ClassType()->PenClass()->Create(Active ? 0xFF505090 : 0xFF909090, 1));
  uint32_t c1 = 0xFFEEEEEE, c2 = 0xFFDDDDDD;
  if (Active) {
    c1 = 0xFFE3F9FF;
    c2 = 0xFFA5D0E5;
  } else if (HOver) {
    c1 = 0xFFE3F9FF;
    c2 = 0xFFBADFF0;
  }
  // A hard split at half height.
  std::unique_ptr<THtBrush> brush(ClassType()->BrushClass()->CreateGradient(R, 0, 0, 1, R));
  brush->SetGradientColors({0, 0.5f, 0.5f, 1}, {c1, c1, c2, c2});
  FillRoundRect(brush.get(), R, 5, 5);
  RoundRect(pen.get(), R, 5, 5);
}

void THtCanvas::DrawWavyLine(float x1, float y1, float x2, float, THtPen* Pen) {
  std::unique_ptr<THtPath> path(ClassType()->PathClass()->Create(false));
  path->MoveTo(x1, y1 + 1);
  float x = x1;
  for (int32_t periods = 0; x2 > x && periods < kMaxWavyPeriods; ++periods) {
    path->LineTo(std::min(x + kWavyStep, x2), y1 - 1);
    x += 2 * kWavyStep;
    if (x2 > x) path->LineTo(std::min(x, x2), y1 + 1);
  }
  DrawPath(Pen, path.get());
}

}  // namespace vyk
