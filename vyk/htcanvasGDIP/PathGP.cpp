#include "vyk/htcanvasGDIP/PathGP.h"

#include "vyk/htcanvas/CanvasMath.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvas/CanvasErrors.h"

namespace vyk {

using platform::graphics::TAffine;
using platform::graphics::TGraphicsPath;
using platform::graphics::TPointD;
using platform::graphics::TRectD;

HT_PATH_CLASS_IMPL(THtPathGP, THtPath);

TAffine HtAffine(const THtMatrixData& M) { return {M.a11(), M.a12(), M.a21(), M.a22(), M.a31(), M.a32()}; }

THtPathGP::THtPathGP(bool AForClip) : THtPath(AForClip) { FCustomPath = new THtCustomPath(AForClip); }

THtPathGP::~THtPathGP() = default;

void THtPathGP::Added() {
  LastIsMoveTo = false;
  InFigure = true;
}

void THtPathGP::SetFillModeWinding(bool Value) {
  THtPath::SetFillModeWinding(Value);
  FCustomPath->SetFillModeWinding(Value);
  Path.SetWinding(Value);
}

void THtPathGP::Clear() {
  Path.Reset();
  FCustomPath->Clear();
  InFigure = false;
}

THtPath* THtPathGP::Clone() const {
  auto* copy = new THtPathGP(FForClip);
  copy->Path = Path;
  delete copy->FCustomPath;
  copy->FCustomPath = static_cast<THtCustomPath*>(FCustomPath->Clone());
  CopyUseAndFillMode(*copy);
  copy->LastMoveTo = LastMoveTo;
  copy->LastIsMoveTo = LastIsMoveTo;
  copy->InFigure = InFigure;
  return copy;
}

void THtPathGP::StartFigure() {
  Path.StartFigure();
  FCustomPath->StartFigure();
  LastIsMoveTo = false;
  InFigure = false;
}

void THtPathGP::CloseFigure() {
  Path.CloseFigure();
  FCustomPath->CloseFigure();
  InFigure = false;
}

void THtPathGP::MoveTo(float CX, float CY) {
  LastMoveTo = {CX, CY};
  if (InFigure) Path.StartFigure();
  FCustomPath->MoveTo(CX, CY);
  LastIsMoveTo = true;
}

void THtPathGP::LineTo(float X, float Y) {
  const TPointD from = LastIsMoveTo ? TPointD{LastMoveTo.X, LastMoveTo.Y} : Path.LastPoint();
  Path.AddLine(from, {X, Y});
  FCustomPath->LineTo(X, Y);
  Added();
}

void THtPathGP::AddLine(float x1, float y1, float x2, float y2) {
  if (HtNearlyEqual(x1, x2) && HtNearlyEqual(y1, y2)) {
    MoveTo(x2, y2);
    return;
  }
  Path.AddLine({x1, y1}, {x2, y2});
  FCustomPath->AddLine(x1, y1, x2, y2);
  Added();
}

void THtPathGP::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float) {
  Path.AddArc({X, Y, w, h}, StartAngle, SweepAngle);
  FCustomPath->AddArc(X, Y, w, h, StartAngle, SweepAngle, 1);
  Added();
}

void THtPathGP::AddRectangle(float X, float Y, float w, float h) {
  Path.AddRectangle({X - 0.5, Y - 0.5, w, h});
  FCustomPath->AddRectangle(X, Y, w, h);
  Added();
}

void THtPathGP::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  THtPath::AddRoundRect(X, Y, w, h, RadiusX, RadiusY);
  Path.CloseFigure();
}

TPointF THtPathGP::CurrentPoint() const { return FCustomPath->LastPoint(); }

void THtPathGP::AddBeziers(std::span<const TPointF> Points) {
  if (Points.empty()) return;
  std::vector<TPointD> points;
  points.reserve(Points.size() + 1);
  const TPointF start = CurrentPoint();
  points.push_back({start.X, start.Y});
  for (const TPointF& p : Points) points.push_back({p.X, p.Y});
  Path.AddBeziers(points);
  FCustomPath->AddBeziers(Points);
  Added();
}

void THtPathGP::AddPath(THtPath* APath) {
  auto* other = dynamic_cast<THtPathGP*>(APath);
  if (!other) throw EInvalidCast();
  Path.AddPath(other->Path, true);
  FCustomPath->AddPath(other->FCustomPath);
  Added();
}

void THtPathGP::GetBounds(TRectF& R, const THtMatrixData* M) {
  const TAffine m = M ? HtAffine(*M) : TAffine{};
  const TRectD b = Path.Bounds(M ? &m : nullptr);
  R = {static_cast<float>(b.X), static_cast<float>(b.Y), static_cast<float>(b.Right()),
       static_cast<float>(b.Bottom())};
}

void THtPathGP::Transform(const THtMatrixData& M) {
  Path.Transform(HtAffine(M));
  FCustomPath->Transform(M);
}

const platform::graphics::TGraphicsPath& THtPathGP::VisRegion() {
  if (!fVisRegion) fVisRegion = std::make_unique<platform::graphics::TGraphicsPath>(Path);
  return *fVisRegion;
}

TGraphicsPath HtGraphicsPathOf(const THtCustomPath& Source) {
  TGraphicsPath out;
  out.SetWinding(Source.FillModeWinding());
  TPointD current;
  bool pending = false;  // a move not yet followed by a line
  const auto startAt = [&](TPointD P) {
    if (pending) out.StartFigure();
    current = P;
  };
  for (int32_t i = 0; i < Source.Count(); ++i) {
    const THtPathRec& r = *Source.GetRec(i);
    switch (r.Kind) {
      case prMoveTo:
        out.StartFigure();
        current = {r.Point.X, r.Point.Y};
        pending = true;
        break;
      case prLineTo:
        startAt(current);
        out.AddLine(current, {r.Point.X, r.Point.Y});
        current = {r.Point.X, r.Point.Y};
        pending = false;
        break;
      case prCurveTo:
      case prQCurveto: {
        std::vector<TPointD> pts{current};
        if (r.Kind == prCurveTo) {
          for (const TPointF& p : r.Points) pts.push_back({p.X, p.Y});
        } else {
          // Each quadratic pair as the cubic curve it equals.
          for (size_t k = 0; k + 1 < r.Points.size(); k += 2) {
            const TPointD q0 = pts.back(), q1{r.Points[k].X, r.Points[k].Y}, q2{r.Points[k + 1].X, r.Points[k + 1].Y};
            pts.push_back({q0.X + 2.0 / 3 * (q1.X - q0.X), q0.Y + 2.0 / 3 * (q1.Y - q0.Y)});
            pts.push_back({q2.X + 2.0 / 3 * (q1.X - q2.X), q2.Y + 2.0 / 3 * (q1.Y - q2.Y)});
            pts.push_back(q2);
          }
        }
        out.AddBeziers(pts);
        current = pts.back();
        pending = false;
        break;
      }
      case prPolyline: {
        std::vector<TPointD> pts{current};
        for (const TPointF& p : r.Points) pts.push_back({p.X, p.Y});
        out.AddLines(pts);
        current = pts.back();
        pending = false;
        break;
      }
      case prArc: {
        const TPointF box = r.Points.size() > 0 ? r.Points[0] : TPointF{};
        const TPointF size = r.Points.size() > 1 ? r.Points[1] : TPointF{};
        const TPointF angles = r.Points.size() > 2 ? r.Points[2] : TPointF{};
        out.AddArc({box.X, box.Y, size.X, size.Y}, angles.X, angles.Y);
        current = out.LastPoint();
        pending = false;
        break;
      }
      case prEllipse: {
        const TPointF box = r.Points.size() > 0 ? r.Points[0] : TPointF{};
        const TPointF size = r.Points.size() > 1 ? r.Points[1] : TPointF{};
        out.AddEllipse({box.X, box.Y, size.X, size.Y});
        break;
      }
      case prStartFigure:
        out.StartFigure();
        break;
      case prCloseFigure:
        out.CloseFigure();
        break;
    }
  }
  return out;
}

}  // namespace vyk
