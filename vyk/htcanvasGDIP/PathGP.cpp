#include "vyk/htcanvasGDIP/PathGP.h"

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CanvasErrors.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TPointD;
using platform::graphics::TRectD;

HT_PATH_CLASS_IMPL(THtPathGP, THtPath);

TAffine HtAffine(const THtMatrixData& M) { return {M.a11(), M.a12(), M.a21(), M.a22(), M.a31(), M.a32()}; }

THtPathGP::THtPathGP(bool AForClip) : THtPath(AForClip) {}

THtPathGP::~THtPathGP() = default;

void THtPathGP::Added() {
  LastIsMoveTo = false;
  InFigure = true;
}

void THtPathGP::SetFillModeWinding(bool Value) {
  THtPath::SetFillModeWinding(Value);
  Path.SetWinding(Value);
}

void THtPathGP::Clear() {
  Path.Reset();
  InFigure = false;
}

THtPath* THtPathGP::Clone() const {
  auto* copy = new THtPathGP(false);
  copy->Path = Path;
  copy->FFillModeWindings = FFillModeWindings;
  copy->LastMoveTo = LastMoveTo;
  copy->LastIsMoveTo = LastIsMoveTo;
  copy->InFigure = InFigure;
  return copy;
}

void THtPathGP::StartFigure() {
  Path.StartFigure();
  LastIsMoveTo = false;
  InFigure = false;
}

void THtPathGP::CloseFigure() {
  Path.CloseFigure();
  InFigure = false;
}

void THtPathGP::MoveTo(float CX, float CY) {
  LastMoveTo = {CX, CY};
  if (InFigure) Path.StartFigure();
  LastIsMoveTo = true;
}

void THtPathGP::LineTo(float X, float Y) {
  const TPointD from = LastIsMoveTo ? TPointD{LastMoveTo.X, LastMoveTo.Y} : Path.LastPoint();
  Path.AddLine(from, {X, Y});
  Added();
}

void THtPathGP::AddLine(float x1, float y1, float x2, float y2) {
  if (HtNearlyEqual(x1, x2) && HtNearlyEqual(y1, y2)) {
    MoveTo(x2, y2);
    return;
  }
  Path.AddLine({x1, y1}, {x2, y2});
  Added();
}

void THtPathGP::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float) {
  Path.AddArc({X, Y, w, h}, StartAngle, SweepAngle);
  Added();
}

void THtPathGP::AddRectangle(float X, float Y, float w, float h) {
  Path.AddRectangle({X - 0.5, Y - 0.5, w, h});
  Added();
}

void THtPathGP::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  THtPath::AddRoundRect(X, Y, w, h, RadiusX, RadiusY);
  Path.CloseFigure();
}

TPointF THtPathGP::CurrentPoint() const {
  if (LastIsMoveTo) return LastMoveTo;
  const TPointD p = Path.LastPoint();
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

void THtPathGP::AddBeziers(std::span<const TPointF> Points) {
  if (Points.empty()) return;
  std::vector<TPointD> points;
  points.reserve(Points.size() + 1);
  const TPointF start = CurrentPoint();
  points.push_back({start.X, start.Y});
  for (const TPointF& p : Points) points.push_back({p.X, p.Y});
  Path.AddBeziers(points);
  Added();
}

void THtPathGP::AddPath(THtPath* APath) {
  auto* other = dynamic_cast<THtPathGP*>(APath);
  if (!other) throw EInvalidCast();
  Path.AddPath(other->Path, true);
  Added();
}

void THtPathGP::GetBounds(TRectF& R, const THtMatrixData* M) {
  const TAffine m = M ? HtAffine(*M) : TAffine{};
  const TRectD b = Path.Bounds(M ? &m : nullptr);
  R = {static_cast<float>(b.X), static_cast<float>(b.Y), static_cast<float>(b.Right()),
       static_cast<float>(b.Bottom())};
}

void THtPathGP::Transform(const THtMatrixData& M) { Path.Transform(HtAffine(M)); }

const platform::graphics::TGraphicsPath& THtPathGP::VisRegion() {
  if (!fVisRegion) fVisRegion = std::make_unique<platform::graphics::TGraphicsPath>(Path);
  return *fVisRegion;
}

}  // namespace vyk
