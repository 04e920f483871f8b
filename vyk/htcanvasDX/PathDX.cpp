#include "vyk/htcanvasDX/PathDX.h"

#include <cmath>
#include <vector>

#include "platform/com/ComError.h"
#include "vyk/htcanvas/CustomPath.h"
#include "vyk/htcanvasDX/DXGeometry.h"
#include "vyk/htcanvasGDIP/PathGP.h"

namespace vyk {

using platform::graphics::TPointD;

HT_PATH_CLASS_IMPL(THtPathDX, THtPath);

namespace {

void Check(platform::com::HRESULT hr) { platform::com::OleCheck(hr); }

// The value with the sign of Reference (a zero reference counts as positive).
double CarrySign(double Value, double Reference) { return (Value < 0) != (Reference < 0) ? -Value : Value; }

// Where the ray from the centre at Angle (degrees) meets the ellipse of the radii.
TPointD ArcPoint(double Angle, TPointD Centre, double Rx, double Ry) {
  const float radians = static_cast<float>(Angle * 0.017453292519943295);
  const double s = std::sin(radians), c = std::cos(radians);
  const double f = s / c * Rx / Ry;
  if (!std::isfinite(f)) return {Centre.X, Centre.Y + CarrySign(Ry, s)};
  const double g = std::sqrt(f * f + 1);
  return {Centre.X + CarrySign(Rx / g, c), Centre.Y + CarrySign(Ry * f / g, s)};
}

}  // namespace

THtPathDX::THtPathDX(bool AForClip) : THtPath(AForClip) {
  FGeometry = std::make_shared<TDXGeometry>();
  Sink = FGeometry;
  FCustomPath = new THtCustomPath(AForClip);
}

THtPathDX::~THtPathDX() = default;

void THtPathDX::EnsureFigure(float X, float Y) {
  if (!FEmpty && !FEnded) return;
  if (Sink) Sink->BeginFigure({X, Y});
  FEmpty = false;
  FEnded = false;
}

void THtPathDX::EndFigure(bool Closed) {
  if (FEnded) return;
  if (Sink) Sink->EndFigure(Closed);
  FEnded = true;
}

void THtPathDX::SetFillModeWinding(bool Value) {
  if (Value == FFillModeWindings) return;
  if (Sink) Sink->SetFillMode(Value);
  FFillModeWindings = Value;
}

void THtPathDX::MoveTo(float CX, float CY) {
  EndFigure(false);
  if (Sink) Sink->BeginFigure({CX, CY});
  FEmpty = false;
  FEnded = false;
  FCustomPath->MoveTo(CX, CY);
}

void THtPathDX::LineTo(float X, float Y) {
  if (FEmpty || FEnded)
    EnsureFigure(X, Y);
  else if (Sink)
    Sink->AddLine({X, Y});
  FCustomPath->LineTo(X, Y);
}

void THtPathDX::AddLine(float x1, float y1, float x2, float y2) {
  EnsureFigure(x1, y1);
  if (Sink) Sink->AddLine({x2, y2});
  FCustomPath->AddLine(x1, y1, x2, y2);
}

void THtPathDX::AddBeziers(std::span<const TPointF> Points) {
  if (Points.empty()) return;
  EnsureFigure(Points[0].X, Points[0].Y);
  if (Sink)
    for (size_t i = 0; i + 3 <= Points.size(); i += 3)
      Sink->AddBezier({Points[i].X, Points[i].Y}, {Points[i + 1].X, Points[i + 1].Y},
                      {Points[i + 2].X, Points[i + 2].Y});
  FCustomPath->AddBeziers(Points);
}

void THtPathDX::AddArc(float X, float Y, float w, float h, float StartAngle, float SweepAngle, float) {
  if (!(w > 0) || !(h > 0)) {
    LineTo(X, Y);
    return;
  }
  const double rx = w / 2.0, ry = h / 2.0;
  const TPointD centre{X + rx, Y + ry};
  const TPointD p0 = ArcPoint(StartAngle, centre, rx, ry);
  if (FEmpty || FEnded)
    EnsureFigure(static_cast<float>(p0.X), static_cast<float>(p0.Y));
  else if (Sink)
    Sink->AddLine(p0);
  if (Sink) {
    const bool clockwise = SweepAngle > 0;
    if (std::fabs(SweepAngle) >= 360) {
      // Deliberately two halves: an arc onto its own start point draws nothing, and a
      // whole turn must draw the whole ellipse.
      const TPointD half = ArcPoint(StartAngle + (clockwise ? 180.0 : -180.0), centre, rx, ry);
      Sink->AddArc(half, rx, ry, 0, clockwise, false);
      Sink->AddArc(p0, rx, ry, 0, clockwise, false);
    } else {
      const TPointD p1 = ArcPoint(static_cast<double>(StartAngle) + SweepAngle, centre, rx, ry);
      Sink->AddArc(p1, rx, ry, 0, clockwise, std::fabs(SweepAngle) >= 180);
    }
  }
  FCustomPath->AddArc(X, Y, w, h, StartAngle, SweepAngle, 1.0f);
}

void THtPathDX::AddRectangle(float X, float Y, float w, float h) {
  if (FEmpty && Sink) Sink->SetFillMode(true);
  EnsureFigure(X, Y);
  if (Sink) {
    const TPointD corners[] = {{X + w, Y}, {X + w, Y + h}, {X, Y + h}, {X, Y}};
    for (const TPointD& p : corners) Sink->AddLine(p);
  }
  EndFigure(true);
  FCustomPath->AddLine(X, Y, X + w, Y);
  FCustomPath->LineTo(X + w, Y + h);
  FCustomPath->LineTo(X, Y + h);
  FCustomPath->LineTo(X, Y);
}

void THtPathDX::AddRoundRect(float X, float Y, float w, float h, float RadiusX, float RadiusY) {
  FGeometry = TDXGeometry::RoundedRectangle({X, Y, w, h}, RadiusX, RadiusY);
  FEmpty = false;
  FCustomPath->AddRoundRect(X, Y, w, h, RadiusX, RadiusY);
}

void THtPathDX::CloseFigure() {
  EndFigure(true);
  THtPath::CloseFigure();
  FCustomPath->CloseFigure();
}

void THtPathDX::EndPath() {
  THtPath::EndPath();
  EndFigure(false);
  if (FClosed) return;
  if (Sink) {
    const platform::com::HRESULT hr = Sink->Close();
    Sink.reset();
    Check(hr);
  }
  FClosed = true;
  GetBounds(R, nullptr);
}

void THtPathDX::GetBounds(TRectF& Rect, const THtMatrixData* M) {
  EndPath();
  if (FCustomPath->Empty()) {
    Rect = {};
    return;
  }
  platform::graphics::TAffine m;
  if (M) m = HtAffine(*M);
  const platform::graphics::TRectD b = FGeometry->Bounds(&m);
  Rect = {static_cast<float>(b.X), static_cast<float>(b.Y), static_cast<float>(b.Right()),
          static_cast<float>(b.Bottom())};
}

void THtPathDX::Clear() {
  FCustomPath->Clear();
  if (FEmpty) return;
  if (!FClosed) EndPath();
  FGeometry = std::make_shared<TDXGeometry>();
  Sink = FGeometry;
  FClosed = false;
  FEmpty = true;
  FEnded = true;
}

THtPath* THtPathDX::Clone() const {
  auto* self = const_cast<THtPathDX*>(this);
  self->EndPath();
  auto* copy = new THtPathDX(FForClip);
  copy->EndPath();
  copy->FGeometry = FGeometry;
  copy->R = R;
  copy->FEmpty = FEmpty;
  copy->FFillModeWindings = FFillModeWindings;
  copy->FCustomPath->Assign(*FCustomPath);
  return copy;
}

void THtPathDX::Transform(const THtMatrixData& M) { FCustomPath->Transform(M); }

void THtPathDX::AddPath(THtPath* APath) {
  if (!APath || !APath->CustomPath()) return;
  // A copy: APath may be this path.
  THtCustomPath records(false);
  records.Assign(*APath->CustomPath());
  for (int32_t i = 0; i < records.Count(); ++i) {
    const THtPathRec& r = *records.GetRec(i);
    const TPointFArray& p = r.Points;
    switch (r.Kind) {
      case prMoveTo: MoveTo(r.Point.X, r.Point.Y); break;
      case prLineTo: LineTo(r.Point.X, r.Point.Y); break;
      case prCurveTo: AddBeziers(p); break;
      case prArc:
        if (p.size() >= 3) AddArc(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, 1.0f);
        break;
      case prStartFigure: StartFigure(); break;
      case prCloseFigure: CloseFigure(); break;
      case prEllipse:
        if (p.size() >= 2) AddEllipse(p[0].X, p[0].Y, p[1].X, p[1].Y);
        break;
      case prQCurveto:
      case prPolyline: break;
    }
  }
}

}  // namespace vyk
